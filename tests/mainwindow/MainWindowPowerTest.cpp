// The main window's power switch, close request, spectrum hand-off and sample-rate change, with
// the recording device in the program folder and the window wired as at start.
#include "MainWindowFixture.h"

#include "ControlFft.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "FreeTx.h"
#include "Manager.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SettingsWorkingCopy.h"
#include "ConfigDirectory.h"
#include "SkimmerControl.h"
#include "TestEnv.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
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
    qint64 sampleRate() const { return p.sampleRate; }
    qint64 txSpan() const { return p.txSpan; }

private:
    Panorama& p;
};

namespace {

void clearSettings()
{
    SettingsWorkingCopy::resolve();
    SettingsWorkingCopy::removeFiles();
    QDir().mkpath(configDirectory());
}

Korvane::RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }

// The radio's side of MainWindowCommand: a second command object decodes every command, and the
// ones the power switch sends are written down in order. The receiver windows' own volume and
// mute (channel 0 or 1) are left out; the main window's use channel -1.
class CommandLog
{
public:
    explicit CommandLog(vtrCommand* source)
    {
        QObject::connect(source, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        auto on = [this](auto signal, auto text) { QObject::connect(&radio, signal, &radio, text); };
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

    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }

private:
    template <typename... Args>
    void add(const char* name, Args... args)
    {
        QStringList parts{QLatin1String(name)};
        (parts << ... << QVariant(args).toString());
        lines << parts.join(QLatin1Char(' '));
    }

    vtrCommand radio{false, false};
    QStringList lines;
};

} // namespace

class MainWindowPowerTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        saved = vtrMainWindow::delays;
        vtrMainWindow::delays = {DelayMs, DelayMs};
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

    // Inputs the commands carry, each away from its default.
    child<QPushButton>("ButtonMute")->setChecked(true);
    child<QSlider>("SliderVolume")->setValue(-25);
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
    EXPECT_GE(clock.elapsed(), DelayMs - 1);

    // Off within the delay: nothing starts.
    power()->setChecked(false);
    EXPECT_FALSE(rpx()->isStart());
    started.clear();
    power()->setChecked(true);
    power()->setChecked(false);
    QTest::qWait(4 * DelayMs);
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(rpx()->isStart());

    // Off and on again within the delay: one start.
    power()->setChecked(true);
    power()->setChecked(false);
    power()->setChecked(true);
    ASSERT_TRUE(vtr::test::waitFor([&] { return started.count() == 1; }));
    QTest::qWait(4 * DelayMs);
    EXPECT_EQ(started.count(), 1);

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
