// Frame time of the KT9 needle meter at 400 x 240: updateData() and onRender() with the receive
// face (both needles, all marks) and with the transmit face (both power needles), against one
// QPainter pass that fills a pixmap of the same size and draws a face image on it.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_smeterkt9
#include "BenchSupport.h"
#include "PowerMeterProc.h"
#include "SmeterKT9.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QSize meterSize(400, 240);

void setMarks(SmeterKT9& m)
{
    m.setMeterSize(meterSize);
    m.setPa(true);
    m.setLock(true);
    m.setRec(true);
    m.setRecIQ(true);
    m.setVhfLna(true);
    m.setAtuMode(1);
}

void BM_ReceiveFrame(benchmark::State& state)
{
    SmeterKT9 m;
    setMarks(m);
    m.setSql(true);
    m.setSqlLevel(-100);
    double level = -73;
    for (auto _ : state) {
        m.setSmeter(level);
        level = level > -20 ? -120 : level + 0.5;
        m.updateData();
        m.onRender();
    }
}
BENCHMARK(BM_ReceiveFrame)->Unit(benchmark::kMicrosecond);

void BM_TransmitFrame(benchmark::State& state)
{
    PowerMeterProc* p = PowerMeterProc::instance();
    p->peakMode = true;
    p->peakHold = p->peakSmoothed = 80.0f;
    p->rmsHold = p->rmsSmoothed = 40.0f;
    SmeterKT9 m;
    setMarks(m);
    m.setTrxMode(true);
    m.showBothPowerMeters(true);
    m.setSwr(2.5f);
    m.setMic(-12);
    for (auto _ : state) {
        m.updateData();
        m.onRender();
    }
}
BENCHMARK(BM_TransmitFrame)->Unit(benchmark::kMicrosecond);

// The least a frame can do: fill the pixmap and draw one face image over it.
void BM_FillAndFace(benchmark::State& state)
{
    QPixmap pixmap(meterSize);
    QImage face(meterSize, QImage::Format_ARGB32_Premultiplied);
    {
        face.fill(Qt::transparent);
        QPainter p(&face);
        QRadialGradient g(QPointF(201, 360), 360);
        g.setColorAt(0.55, Qt::transparent);
        g.setColorAt(0.8, QColor(20, 40, 60, 140));
        g.setColorAt(1.0, Qt::transparent);
        p.fillRect(face.rect(), g);
    }
    for (auto _ : state) {
        QPainter p(&pixmap);
        p.fillRect(0, 0, meterSize.width(), meterSize.height(), Qt::black);
        p.drawImage(QRect(QPoint(0, 0), meterSize), face);
        p.end();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(BM_FillAndFace)->Unit(benchmark::kMicrosecond);

class FrameReporter : public vtr::bench::MedianReporter
{
public:
    FrameReporter() : MedianReporter(1.0) {} // the benchmarks report microseconds

    void Finalize() override
    {
        MedianReporter::Finalize();
        for (const char* name : {"BM_ReceiveFrame", "BM_TransmitFrame", "BM_FillAndFace"}) {
            const auto t = m_time.find(name);
            if (t != m_time.end())
                std::printf("%s: %.1f us per frame\n", name, t->second);
        }
        ratio("%s: %.2f x the fill-and-face frame (limit 3)\n", "receive", "BM_ReceiveFrame",
              "BM_FillAndFace");
        ratio("%s: %.2f x the fill-and-face frame (limit 3)\n", "transmit", "BM_TransmitFrame",
              "BM_FillAndFace");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FrameReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 5, reporter);
}
