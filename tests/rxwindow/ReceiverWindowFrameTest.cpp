// The receiver window's frames on a real X server with Mesa: while spectra arrive and the S-meter
// moves, which widgets each window update paints and how often the window is composed.
#include "KeepGlDriverLoaded.h"
#include "Panorama.h"
#include "ReceiverWindowHost.h"
#include "SMeter.h"
#include "TestEnv.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Groups the paint events of a window's widgets by the update that sent them: the window's, or the
// panorama's own (it draws in a native window of its own).
class UpdateRecorder : public QObject
{
public:
    struct Update
    {
        bool ofPanorama = false;
        int panorama = 0;
        int meter = 0;
        int others = 0;
    };

    UpdateRecorder(QWidget* window, QWidget* panorama, QWidget* meter)
        : window(window), panorama(panorama), meter(meter)
    {
        qApp->installEventFilter(this);
    }
    ~UpdateRecorder() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && (watched == window || watched == panorama)) {
            updates.emplace_back();
            updates.back().ofPanorama = watched == panorama;
        } else if (event->type() == QEvent::Paint && !updates.empty()) {
            Update& u = updates.back();
            if (watched == panorama)
                ++u.panorama;
            else if (watched == meter)
                ++u.meter;
            else
                ++u.others;
        }
        return false;
    }

    QWidget* window;
    QWidget* panorama;
    QWidget* meter;
    std::vector<Update> updates;
};

} // namespace

// Every 10 ms a spectrum, every 20 ms a new level that moves the needle, for two seconds: the
// panorama's frames go out in updates of their own, and the meter's repaints draw no frame of it.
TEST(ReceiverWindowFrames, MeterRepaintsStayOutOfThePanoramasFrames)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    vtr::test::useProgramFormat();

    vtr::test::ReceiverWindowHost host(1);
    vtrReceiverWindow window(nullptr, &host.command, &host.options, &host.loader, 0, nullptr);
    window.resize(1200, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    vtr::test::keepGlDriverLoaded();
    auto* panorama = window.findChild<Panorama*>();
    auto* meter = window.findChild<SMeter*>();
    ASSERT_TRUE(panorama && meter);
    panorama->setSampleRate(312500);
    QTest::qWait(300);

    int composed = 0;
    QObject::connect(panorama, &DirectGlWidget::frameSwapped, [&] { ++composed; });
    UpdateRecorder recorder(&window, panorama, meter);
    const int bins = 4096;
    std::vector<float> line(bins);
    int frames = 0, meterUpdates = 0, mixed = 0;
    auto count = [&] {
        frames = meterUpdates = mixed = 0;
        for (const UpdateRecorder::Update& u : recorder.updates) {
            frames += u.panorama;
            meterUpdates += u.meter > 0;
            mixed += u.panorama > 0 && (u.meter + u.others > 0 || !u.ofPanorama);
        }
    };
    // At least two seconds of input, longer while a loaded machine has not yet shown enough of
    // both (bounded).
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < 200 || ((count(), frames <= 10 || meterUpdates <= 10) && clock.elapsed() < 20000);
         ++n) {
        for (int i = 0; i < bins; ++i)
            line[size_t(i)] = -110.0f + 6.0f * std::sin(0.013f * float(i) + 0.2f * float(n));
        panorama->setRxSpectrum(SpectrumView{quint64(bins), line.data(), line.data()});
        if (n % 2 == 0)
            emit host.command.sMeterDbm(0, 0, (n / 2) % 2 == 0 ? -100.0 : -40.0);
        QTest::qWait(10);
    }
    QTest::qWait(100);
    count();
    ASSERT_GT(frames, 10);
    ASSERT_GT(meterUpdates, 10);
    // The panorama paints only in updates of its own, never with the meter or another widget, and
    // never in the window's ...
    EXPECT_EQ(mixed, 0);
    // ... and each of its frames is one buffer swap of its own window.
    EXPECT_EQ(composed, frames);
}
