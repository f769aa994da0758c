// Frame time of the external meter under Xvfb with Mesa's software renderer: transmitting with both
// power needles and both overlays, beside the same meter filling black only; then the meter left to
// its own timers for 10 s while transmitting (every 33 ms tick paints), with the CPU time of the GUI
// thread and of the process.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_extmeter_gl
#include "BenchSupport.h"
#include "ExtMeter.h"
#include "PowerMeterProc.h"
#include "SMeter.h"
#include "SurfaceFormat.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuMs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The same meter, painting only its black fill.
class BlackMeter : public ExtMeter
{
public:
    using ExtMeter::ExtMeter;
    int blackFrames = 0;

protected:
    void paintGL() override
    {
        ++blackFrames;
        QPainter p(this);
        p.fillRect(0, 0, width(), height(), QBrush(Qt::black, Qt::SolidPattern));
    }
};

// Transmitting, both power needles, SWR 2.5 and microphone -12 dB behind the windows.
void transmitting(SMeter& source, ExtMeter& meter)
{
    PowerMeterProc::instance()->peakMode = true;
    PowerMeterProc::instance()->setPeak(100.0f);
    PowerMeterProc::instance()->setRms(40.0f);
    source.setMicLevel(-12);
    for (int i = 0; i < 600; ++i)
        source.updatePower();
    meter.setTx(true);
    meter.showBothPowerMeters(true);
    meter.setSwr(2.5);
    meter.updateMic();
}

template <typename Frames>
void frames(benchmark::State& state, ExtMeter& meter, Frames drawn)
{
    meter.show();
    if (!QTest::qWaitForWindowExposed(&meter))
        state.SkipWithError("the meter was never shown");
    const double process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        // One frame painted and put on the screen.
        const int before = drawn();
        meter.update();
        while (drawn() == before)
            QCoreApplication::processEvents();
    }
    state.counters["process_cpu_ms_per_frame"] =
        (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    meter.hide();
}

void BM_MeterFrame(benchmark::State& state)
{
    SMeter source;
    ExtMeter meter(&source);
    transmitting(source, meter);
    frames(state, meter, [&] { return meter.framesDrawn(); });
}
void BM_BlackFrame(benchmark::State& state)
{
    SMeter source;
    BlackMeter meter(&source);
    transmitting(source, meter);
    frames(state, meter, [&] { return meter.blackFrames; });
}

BENCHMARK(BM_MeterFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlackFrame)->Unit(benchmark::kMillisecond);

class FrameReporter : public vtr::bench::MedianReporter
{
public:
    FrameReporter() : MedianReporter(1.0) {}

    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nFrame time (median ms): meter %.3f, black only %.3f, ratio %.2f\n", m_time["BM_MeterFrame"],
                    m_time["BM_BlackFrame"], m_time["BM_MeterFrame"] / m_time["BM_BlackFrame"]);
    }
};

// The meter as a receiver window runs it while transmitting: its own 16 ms and 33 ms timers, fed
// level, SWR and microphone every 20 ms.
template <typename Meter>
void runFor10s(const char* what, int (*drawn)(const Meter&))
{
    SMeter source;
    Meter meter(&source);
    transmitting(source, meter);
    meter.show();
    if (!QTest::qWaitForWindowExposed(&meter))
        std::printf("the meter was never shown\n");
    QTest::qWait(200);

    int n = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, &meter, [&] {
        ++n;
        meter.setLevel(-80 + n % 20);
        meter.setSwr(1.5 + (n % 10) * 0.2);
        source.setMicLevel(-20 + n % 15);
        meter.updateMic();
        PowerMeterProc::instance()->setPeak(float(50 + n % 100));
        PowerMeterProc::instance()->setRms(float(20 + n % 40));
    });
    feed.start(20);

    const int frames0 = drawn(meter);
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(10000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0, process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const double ms = double(wall.elapsed());
    const int painted = drawn(meter) - frames0;
    std::printf("\n%s, transmitting for %.1f s on the meter's own timers: %d frames painted (%d ticks of 33 ms)\n",
                what, ms / 1000.0, painted, int(ms / 33.0));
    std::printf("GUI-thread CPU %.0f ms = %.2f ms per frame, %.2f %% of a core (wanted < 5 %%); "
                "process CPU %.0f ms = %.2f %% of a core\n",
                gui, gui / std::max(1, painted), 100.0 * gui / ms, process, 100.0 * process / ms);
}

} // namespace

int main(int argc, char** argv)
{
    vtr::installProgramSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    FrameReporter reporter;
    const int rc = vtr::bench::runInterleaved(argc, argv, 5, reporter);
    runFor10s<ExtMeter>("Meter", [](const ExtMeter& m) { return m.framesDrawn(); });
    runFor10s<BlackMeter>("Black only", [](const BlackMeter& m) { return m.blackFrames; });
    return rc;
}
