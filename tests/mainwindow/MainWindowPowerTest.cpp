// The main window's power switch, close request, spectrum hand-off and sample-rate change, with
// the recording device in the program folder and the window wired as at start.
#include "MainWindowFixture.h"

#include "ControlFft.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "FreeTx.h"
#include "KeySequence.h"
#include "Manager.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "PanBandScope.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"
#include "TestEnv.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace mainwindowtest;

// Reads what a panorama took in.
class PanoramaPeer
{
public:
    explicit PanoramaPeer(Panorama* p) : p(*p) {}
    const std::vector<float>& lastRxTrace() const { return p.lastRxTrace; }
    const std::vector<float>& txTrace() const { return p.txTrace; }
    int binCount() const { return p.binCount; }
    bool& txEnabled() { return p.txEnabled; }
    qint64 sampleRate() const { return p.sampleRate; }
    qint64 txSpan() const { return p.txSpan; }

private:
    Panorama& p;
};

namespace {

Korvane::RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }

// The radio's side of MainWindowCommand: a second command object decodes every command, and the
// ones the power switch sends are written down in order. The receiver windows' own volume and
// mute (channel 0 or 1) are left out; the main window's use channel -1.
class CommandLog : public CommandDecoder
{
public:
    explicit CommandLog(vtrCommand* source) : CommandDecoder(source)
    {
        on(QOverload<bool>::of(&vtrCommand::sOpen), [this](bool s) { add("open", s); });
        on(QOverload<bool>::of(&vtrCommand::sStart), [this](bool s) { add("start", s); });
        on(&vtrCommand::sRxMute, [this](quint32 r, int c, bool s) {
            if (c == -1)
                add("rxMute", r, c, s);
        });
        on(&vtrCommand::sRxVolume, [this](quint32 r, int c, int v) {
            if (c == -1)
                add("rxVolume", r, c, v);
        });
        on(&vtrCommand::sRxPream, [this](quint32 i) { add("rxPreamp", i); });
        on(&vtrCommand::sFftSize, [this](quint32 v) { add("fftSize", v); });
        on(&vtrCommand::sFftAveragingType, [this](quint32 v) { add("fftAveragingType", v); });
        on(&vtrCommand::sFftAveragingNum, [this](quint32 v) { add("fftAveragingNum", v); });
        on(&vtrCommand::sFftUpdateTime, [this](quint32 v) { add("fftUpdateTime", v); });
        on(&vtrCommand::sTxMon, [this](quint32 t, bool s) { add("txMon", t, s); });
        on(&vtrCommand::sTxMonValue, [this](quint32 t, int v) { add("txMonValue", t, v); });
        on(&vtrCommand::sTxPA, [this](quint32 t, bool s) { add("txPA", t, s); });
        on(&vtrCommand::sGenTX, [this](bool s) { add("genTX", s); });
        on(&vtrCommand::sMonEnableInSsbForVac, [this](bool s) { add("monEnableInSsbForVac", s); });
        on(&vtrCommand::sMonEnableInSsbForVoiceRecorder, [this](bool s) { add("monEnableInSsbForVoiceRecorder", s); });
    }
};

// Hands the device's spectrum accessor of 'kind' (0 receive, 1 transmit, 2 band scope) a view of
// 'trace' (and 'wf' when given).
void setDeviceSpectrum(QObject* device, int kind, std::vector<float>& trace, std::vector<float>* wf = nullptr)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setSpectrum", Qt::DirectConnection, Q_ARG(int, kind),
                                          Q_ARG(qulonglong, trace.size()),
                                          Q_ARG(quintptr, quintptr(wf ? wf->data() : nullptr)),
                                          Q_ARG(quintptr, quintptr(trace.data()))));
}

std::vector<float> ramp(std::size_t n, float from)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = from + 0.01f * float(i);
    return v;
}

} // namespace

class MainWindowPowerTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        saved = vtrMainWindow::delays;
        vtrMainWindow::delays.rpxStart = DelayMs;
        vtrMainWindow::delays.deviceUnlock = DelayMs;
        rpx()->stop();
        FreeTx::instance()->genTx = false;
        clearSettings();
        folder.recording("device", "RecordingDevice", "Device0");
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        vtrMainWindow::delays = saved;
        rpx()->stop();
        FreeTx::instance()->genTx = false;
    }

    QPushButton* power() { return child<QPushButton>("ButtonPower"); }
    PanoramaOptions* page() { return window->optionsDialog()->panoramaOptions; }
    // The receiver windows in transceiver order.
    QList<vtrReceiverWindow*> receivers()
    {
        QList<vtrReceiverWindow*> list = window->findChildren<vtrReceiverWindow*>();
        std::sort(list.begin(), list.end(),
                  [](vtrReceiverWindow* a, vtrReceiverWindow* b) { return a->transceiver() < b->transceiver(); });
        return list;
    }
    static QPushButton* button(vtrReceiverWindow* w, const char* name)
    {
        return w->findChild<QPushButton*>(QLatin1String(name));
    }
    // Powered on and the RPX state started by the delayed step.
    void powerOn()
    {
        power()->setChecked(true);
        ASSERT_TRUE(vtr::test::waitFor([] { return rpx()->isStart(); }));
    }

    static constexpr int DelayMs = 30;
    vtrMainWindow::Delays saved;
};

// --- Power ----------------------------------------------------------------------------------

TEST_F(MainWindowPowerTest, PowerOnAndOffSendTheirCommandsInOrder)
{
    vtrMainWindow& w = build();
    const QList<vtrReceiverWindow*> windows = receivers();
    ASSERT_FALSE(windows.isEmpty());

    // Inputs the commands carry, each away from its default (a volume change unmutes: it comes first).
    child<QSlider>("SliderVolume")->setValue(-25);
    child<QPushButton>("ButtonMute")->setChecked(true);
    child<QPushButton>("ButtonMonitor")->setChecked(true);
    child<QSlider>("SliderMonitor")->setValue(40);
    child<QPushButton>("ButtonPA")->setChecked(true);
    page()->ui->cbFftSize->setCurrentIndex(4);
    page()->ui->cbAveragingType->setCurrentIndex(2);
    page()->ui->sbAveragingNum->setValue(7);
    page()->ui->sbUpdatePeriod->setValue(45);
    page()->ui->checkBoxchbWfLicker->setChecked(true);
    const QList<QCheckBox*> monitorBoxes = w.findChildren<QCheckBox*>(QStringLiteral("CheckBoxMonSsbVac"));
    ASSERT_EQ(monitorBoxes.size(), 3);
    monitorBoxes[0]->setChecked(true);
    monitorBoxes[1]->setChecked(false);
    FreeTx::instance()->genTx = true;
    for (vtrReceiverWindow* rx : windows) {
        QSignalBlocker moxQuiet(button(rx, "ButtonMox"));
        QSignalBlocker tuneQuiet(button(rx, "ButtonTone"));
        button(rx, "ButtonMox")->setChecked(true);
        button(rx, "ButtonTone")->setChecked(true);
    }

    CommandLog log(w.command());
    QSignalSpy waterfallFilter(w.manager(), &DeviceManagerAbstract::waterfallFilterChanged);
    power()->setChecked(true);
    EXPECT_EQ(log.take(), QStringList({"open true", "start true", "rxMute 0 -1 true", "rxVolume 0 -1 -25",
                                       "rxPreamp 0", "fftSize 16384", "fftAveragingType 2", "fftAveragingNum 7",
                                       "fftUpdateTime 45", "txMon 0 true", "txMonValue 0 40", "txPA 0 true",
                                       "genTX true", "monEnableInSsbForVac true",
                                       "monEnableInSsbForVoiceRecorder false"}));
    ASSERT_EQ(waterfallFilter.count(), 1);
    EXPECT_TRUE(waterfallFilter.at(0).at(0).toBool());
    EXPECT_FALSE(w.deviceControl()->selector()->isEnabled());
    EXPECT_TRUE(w.manager()->started());
    for (vtrReceiverWindow* rx : windows) {
        EXPECT_FALSE(button(rx, "ButtonMox")->isChecked()) << rx->transceiver();
        EXPECT_FALSE(button(rx, "ButtonTone")->isChecked()) << rx->transceiver();
    }

    power()->setChecked(false);
    EXPECT_EQ(log.take(), QStringList({"start false", "open false"}));
    EXPECT_TRUE(w.deviceControl()->selector()->isEnabled());
    EXPECT_FALSE(w.manager()->started());
    EXPECT_FALSE(rpx()->isStart());
}

// With preamplifier steps but none checked the radio gets no index (never -1).
TEST_F(MainWindowPowerTest, NoPreampIndexWithoutACheckedStep)
{
    vtrMainWindow& w = build();
    auto* group = w.findChild<QActionGroup*>();
    QList<QAction*> steps;
    for (QAction* a : child<QMenu>("MenuPreamp")->actions())
        if (a->isCheckable())
            steps << a;
    ASSERT_FALSE(steps.isEmpty());
    for (QAction* a : steps)
        a->setChecked(false);
    ASSERT_NE(group, nullptr);

    CommandLog log(w.command());
    power()->setChecked(true);
    for (const QString& line : log.take())
        EXPECT_FALSE(line.startsWith(QLatin1String("rxPreamp"))) << line.toStdString();
}

// The RPX state starts one delay after power-on, only while the power stays on, and one
// connection follows the power button however quickly it is switched.
TEST_F(MainWindowPowerTest, RpxStateStartsOnceAfterTheDelay)
{
    build();
    QSignalSpy started(rpx(), &Korvane::RpxTrxState::started);

    QElapsedTimer clock;
    clock.start();
    power()->setChecked(true);
    EXPECT_EQ(started.count(), 0);
    ASSERT_TRUE(vtr::test::waitFor([&] { return started.count() == 1; }));
    EXPECT_GE(clock.elapsed(), DelayMs * 9 / 10); // coarse timers may fire up to 5 % early

    // Off within the delay: nothing starts.
    power()->setChecked(false);
    EXPECT_FALSE(rpx()->isStart());
    started.clear();
    power()->setChecked(true);
    power()->setChecked(false);
    QTest::qWait(4 * DelayMs);
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(rpx()->isStart());

    // Off and on again within the delay: one start, and the off's delayed unlock of the device
    // selector does not free it while the power is on.
    power()->setChecked(true);
    power()->setChecked(false);
    power()->setChecked(true);
    ASSERT_TRUE(vtr::test::waitFor([&] { return started.count() == 1; }));
    QTest::qWait(4 * DelayMs);
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(window->deviceControl()->selector()->isEnabled());

    // A later switch starts it again only through the delayed step: a power connection left
    // behind by a second delayed step would start it at once.
    power()->setChecked(false);
    started.clear();
    power()->setChecked(true);
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(vtr::test::waitFor([&] { return started.count() == 1; }));
}

// The radio's close request switches the power off once, without the button's own power-off.
TEST_F(MainWindowPowerTest, CloseRequestSwitchesOffOnce)
{
    vtrMainWindow& w = build();
    powerOn();
    CommandLog log(w.command());
    QSignalSpy stopped(rpx(), &Korvane::RpxTrxState::stoped);

    // Code 0 with false from the device path: open(false) arrives, sClose follows.
    w.command()->setCommand(QVariant(QVariantList{0, false}));
    EXPECT_FALSE(power()->isChecked());
    EXPECT_EQ(log.take(), QStringList({"start false", "open false"}));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(w.manager()->started());
    EXPECT_TRUE(w.deviceControl()->selector()->isEnabled());

    // The button still switches the power.
    power()->setChecked(true);
    EXPECT_EQ(log.take().value(0), QStringLiteral("open true"));
}

// The shortcut "start" switches the power both ways, as the button does.
TEST_F(MainWindowPowerTest, StartShortcutTogglesThePower)
{
    vtrMainWindow& w = build();
    CommandLog log(w.command());
    emit KeySequence::instance()->start();
    EXPECT_TRUE(power()->isChecked());
    EXPECT_EQ(log.take().value(0), QStringLiteral("open true"));
    emit KeySequence::instance()->start();
    EXPECT_FALSE(power()->isChecked());
    EXPECT_EQ(log.take(), QStringList({"start false", "open false"}));
}

// --- Spectra --------------------------------------------------------------------------------

TEST_F(MainWindowPowerTest, ReceiveSpectraReachTheirWindowsPanoramaAsTheDeviceHandsThem)
{
    vtrMainWindow& w = build();
    const QList<vtrReceiverWindow*>& windows = w.receiverWindows();
    ASSERT_EQ(windows.size(), 2);
    PanoramaPeer first(windows[0]->findChild<Panorama*>());
    PanoramaPeer second(windows[1]->findChild<Panorama*>());
    DeviceControl* control = w.deviceControl();
    std::vector<float> trace = ramp(1024, -120.0f);
    std::vector<float> wf = ramp(1024, -110.0f);
    setDeviceSpectrum(control->devices().first(), 0, trace, &wf);

    emit control->rxSpectrum(1);
    EXPECT_EQ(second.lastRxTrace(), trace);
    EXPECT_TRUE(first.lastRxTrace().empty());
    emit control->rxSpectrum(0);
    EXPECT_EQ(first.lastRxTrace(), trace);
    EXPECT_EQ(first.binCount(), 1024);

    // The same bins again, changed in place by the device: the panorama takes the new values.
    trace[100] = -20.0f;
    emit control->rxSpectrum(0);
    EXPECT_EQ(first.lastRxTrace()[100], -20.0f);

    // A receiver beyond the window list, and any spectrum while no device is selected, change nothing.
    trace[100] = -30.0f;
    for (quint32 receiver : {2u, 0xFFFFFFFFu})
        emit control->rxSpectrum(receiver);
    control->selector()->setCurrentIndex(-1);
    emit control->rxSpectrum(0);
    emit control->txSpectrum(0);
    emit control->bsSpectrum();
    EXPECT_EQ(first.lastRxTrace()[100], -20.0f);
}

TEST_F(MainWindowPowerTest, TransmitSpectraOnlyUnderMoxOrTuneAndHeldWhenAsked)
{
    vtrMainWindow& w = build();
    const QList<vtrReceiverWindow*>& windows = w.receiverWindows();
    ASSERT_FALSE(windows.isEmpty());
    PanoramaPeer panorama(windows[0]->findChild<Panorama*>());
    panorama.txEnabled() = true; // the panorama in its transmit view
    DeviceControl* control = w.deviceControl();
    std::vector<float> trace = ramp(512, -90.0f);
    setDeviceSpectrum(control->devices().first(), 1, trace);
    QPushButton* mox = button(windows[0], "ButtonMox");
    QPushButton* tune = button(windows[0], "ButtonTone");
    QCheckBox* hold = page()->ui->chbStopInTxMode;
    // Only the checked state counts here, not what the buttons set off.
    const auto setQuietly = [](QPushButton* b, bool on) {
        QSignalBlocker quiet(b);
        b->setChecked(on);
    };

    const struct
    {
        bool mox, tune, hold, taken;
    } cases[] = {
        {false, false, false, false}, {true, false, false, true}, {false, true, false, true},
        {true, false, true, false},   {false, true, true, false},
    };
    float level = -60.0f;
    for (const auto& c : cases) {
        setQuietly(mox, c.mox);
        setQuietly(tune, c.tune);
        hold->setChecked(c.hold);
        const std::vector<float> before = panorama.txTrace();
        trace[7] = level;
        emit control->txSpectrum(0);
        if (c.taken)
            EXPECT_EQ(panorama.txTrace(), trace) << c.mox << c.tune << c.hold;
        else
            EXPECT_EQ(panorama.txTrace(), before) << c.mox << c.tune << c.hold;
        level += 1.0f;
    }
    // A transmitter beyond the window list.
    setQuietly(mox, true);
    hold->setChecked(false);
    emit control->txSpectrum(quint32(windows.size()));
    setQuietly(mox, false);
}

// The band scope gets the device's own arrays: it trims them in place to their middle half.
TEST_F(MainWindowPowerTest, BandScopeSpectraAreTheDevicesOwnArrays)
{
    vtrMainWindow& w = build();
    DeviceControl* control = w.deviceControl();
    std::vector<float> trace = ramp(400, -100.0f);
    const std::vector<float> original = trace;
    setDeviceSpectrum(control->devices().first(), 2, trace);
    emit control->bsSpectrum();
    EXPECT_EQ(w.bandScope()->bandScope->binCount, 200);
    EXPECT_EQ(std::vector<float>(trace.begin(), trace.begin() + 200),
              std::vector<float>(original.begin() + 100, original.begin() + 300));
}

// --- Sample rate ----------------------------------------------------------------------------

TEST_F(MainWindowPowerTest, SampleRateChangeFollowsTheDevicesRates)
{
    vtrMainWindow& w = build();
    const QList<vtrReceiverWindow*>& windows = w.receiverWindows();
    ASSERT_EQ(windows.size(), 2);
    QObject* device = w.deviceControl()->devices().first();
    ControlFft* fft = ControlFft::instance();
    fft->lowIndex = 0;
    fft->highIndex = 3;

    const struct
    {
        double rate, rxBandwidth, txBandwidth;
        int fftIndex;
    } cases[] = {// Both of the radio's rates lie above 39000 Hz: the high-rate FFT size.
                 {39062.5, 36000.0, 36000.0, 3},
                 {312500.0, 288000.0, 36000.0, 3},
                 {19531.25, 18000.0, 18000.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(QMetaObject::invokeMethod(device, "setRates", Qt::DirectConnection, Q_ARG(double, c.rate),
                                              Q_ARG(double, c.rxBandwidth), Q_ARG(double, c.txBandwidth)));
        QSet<quint32> synced;
        vtrCommand radio{false, false};
        QObject::connect(w.command(), &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        QObject::connect(&radio, &vtrCommand::sRxMode, [&](quint32 trx, quint32, quint32) { synced << trx; });

        // The radio's announcement; its value is only the trigger.
        w.command()->setCommand(QVariant(QVariantList{11, 1.0}));

        for (vtrReceiverWindow* rx : windows) {
            PanoramaPeer panorama(rx->findChild<Panorama*>());
            EXPECT_EQ(panorama.sampleRate(), qint64(c.rxBandwidth * 10)) << rx->transceiver();
            EXPECT_EQ(panorama.txSpan(), qint64(c.txBandwidth * 10)) << rx->transceiver();
        }
        EXPECT_EQ(synced, QSet<quint32>({0, 1}));
        EXPECT_TRUE(fft->sampleRateKnown);
        EXPECT_EQ(fft->sampleRate, c.rate);
        EXPECT_EQ(page()->ui->cbFftSize->currentIndex(), c.fftIndex);
        ASSERT_FALSE(w.skimmerControl()->items.isEmpty());
        for (SkimmerControlItem* item : w.skimmerControl()->items)
            EXPECT_EQ(item->inputRate(), c.rate);
        EXPECT_EQ(rpx()->sampleRate(), c.rate);
    }
}

// --- Status pictures ------------------------------------------------------------------------

// The radio's fan report picks the fan picture.
TEST_F(MainWindowPowerTest, FanReportPicksItsPicture)
{
    vtrMainWindow& w = build();
    auto* fan = child<QLabel>("LabelFan");
    for (bool on : {true, false, true}) {
        w.command()->setCommand(QVariant(QVariantList{106, on}));
        const QImage expected(on ? QStringLiteral("://resource/mainWindow/fan_on.png")
                                 : QStringLiteral("://resource/mainWindow/fan_off.png"));
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(fan->pixmap(Qt::ReturnByValue).toImage().convertToFormat(expected.format()), expected) << on;
    }
}
