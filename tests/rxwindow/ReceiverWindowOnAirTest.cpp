/*
 * Drives one receiver window through its slots and child widgets, without showing it, and checks
 * what it sends, stores and displays. The fixture ties two command pairs together, one for the
 * radio and one for CAT, so a command sent on the window's end comes out as a signal on the far
 * end, where a log or a signal spy records it. A manual clock and shortened delays take the place
 * of real waiting. The transmit state, NFM settings, antenna switcher, antenna saver, sensors and
 * knob are singletons that outlive a test, so several tests put values back at their end. Each
 * test must call build() before it touches the window.
 */
#include "AntSaver.h"
#include "AntSwitcher.h"
#include "FiltersWidgets.h"
#include "FreeTx.h"
#include "KnobControl.h"
#include "Manager.h"
#include "ModulationWidget.h"
#include "ManagerLoader.h"
#include "ManualClock.h"
#include "Modulation.h"
#include "NfmSync.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "Scale.h"
#include "SensorsControl.h"
#include "SmallRadio.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Reads the panorama's level offset (a friend of the panorama).
class PanoramaPeer
{
public:
    static float levelOffset(const Panorama& p) { return p.dbmOffset; }
};

namespace {

// Kept outside the fixture because a Qt message handler is a plain function and can't carry an
// object. SetUp empties the list and TearDown requires it to be empty.
QStringList onAirWarnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform's note about menus built off screen is not a fault.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.contains("propagateSizeHints"))
        onAirWarnings << text;
}

// The names of the commands that reach one end of a command pair, in order.
class CommandLog
{
public:
    // Connect it to the receiving end of a pair. The context object is declared after the list and
    // so destroyed first, which cuts the connections before the list goes away.
    explicit CommandLog(vtrCommand* end)
    {
        QObject::connect(end, &vtrCommand::sTrxMode, &ctx, [this](quint32, quint32, bool) { names << "trxMode"; });
        QObject::connect(end, &vtrCommand::sTonMode, &ctx, [this](quint32, quint32, bool) { names << "tonMode"; });
        QObject::connect(end, &vtrCommand::sMox, &ctx, [this](quint32, bool) { names << "mox"; });
        QObject::connect(end, &vtrCommand::sTxMic, &ctx, [this](quint32, quint32) { names << "txMic"; });
        QObject::connect(end, &vtrCommand::sTxMicGain, &ctx, [this](quint32, int) { names << "txMicValue"; });
        QObject::connect(end, &vtrCommand::sBurstToneParam, &ctx,
                         [this](quint32, double, double) { names << "burstToneParam"; });
        // Entries that carry a value append it, and a bool prints as 1 or 0, so switching on is
        // logged as "ctcssEnable 1".
        QObject::connect(end, &vtrCommand::sCtcssEnable, &ctx,
                         [this](quint32, bool on) { names << QString("ctcssEnable %1").arg(on); });
        QObject::connect(end, &vtrCommand::sCtcssTxEnable, &ctx,
                         [this](quint32, bool on) { names << QString("ctcssTxEnable %1").arg(on); });
        QObject::connect(end, &vtrCommand::sTxDrive, &ctx, [this](quint32, quint32) { names << "txDrive"; });
        QObject::connect(end, &vtrCommand::sCtcssTone, &ctx,
                         [this](quint32, int i) { names << QString("ctcssTone %1").arg(i); });
        QObject::connect(end, &vtrCommand::sCtcssTxTone, &ctx,
                         [this](quint32, int i) { names << QString("ctcssTxTone %1").arg(i); });
        QObject::connect(end, &vtrCommand::sRxRit, &ctx,
                         [this](quint32, quint32, int v) { names << QString("rxRit %1").arg(v); });
    }
    // Tests clear this between steps to leave out commands caused by their own preparation.
    QStringList names;

private:
    QObject ctx;
};

// Holds everything the window points to. A test may change the radio's functions or the antenna
// lists first and then call build(), which hands them to a new window.
class ReceiverWindowOnAirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        onAirWarnings.clear();
        previous = qInstallMessageHandler(collect);
        // These delays are static, so they apply to any window built afterwards and not just to
        // this test's.
        vtrReceiverWindow::delays = {5, 10, 5, 5};
        vtrReceiverWindow::onAirDelays = {5, 5, 5};
        scopedClock = std::make_unique<vtr::test::ScopedClock>(&clock);
        // The transmit state is shared by the whole process, so its values are set afresh instead
        // of relying on what an earlier test left.
        RpxManager::instance()->trxState()->setTrxCount(2);
        RpxManager::instance()->trxState()->setVfoLimits(0, 160000000);
        // Transmission enabled, as a window in its band reports it.
        RpxManager::instance()->trxState()->setTxEnable(0, true);
        RpxManager::instance()->trxState()->setTxEnable(1, true);
        manager = new Manager;
        manager->setTranceivers(2);
        manager->setBands(4);
        loader.setManager(manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        // From here on, whatever goes out on command is replayed as signals of radio. The next
        // line does the same for CAT, which lets a test tell the two receivers apart.
        QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        QObject::connect(&cat, &vtrCommand::sCommand, &catRadio, &vtrCommand::setCommand);
    }
    void TearDown() override
    {
        // The window goes first because it was given a pointer to the options. The handler is
        // still installed at this point, so warnings raised while the window is torn down count as
        // well.
        window.reset();
        options.reset();
        scopedClock.reset();
        // Undoes SetUp in the shared transmit state, so that no later test finds transmission
        // enabled by accident.
        RpxManager::instance()->trxState()->setTxEnable(0, false);
        RpxManager::instance()->trxState()->setTxEnable(1, false);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(onAirWarnings.isEmpty()) << onAirWarnings.join('\n').toStdString();
    }

    vtrReceiverWindow& build(uint trx = 0)
    {
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, trx, nullptr);
        // The window gets its ranges and antennas from the functions here; tests that need other
        // lists must change them before calling build().
        window->reinitGui(&functions);
        window->setCatCmd(&cat);
        clock.advance(1000);
        return *window;
    }
    template<typename... Args>
    void call(const char* slot, Args... args)
    {
        // The direct connection runs the slot before returning, so results can be checked at once.
        // The argument types must match the slot's, which is why tests cast to uint or qlonglong.
        // The assertion ends just this helper: the calling test goes on after a failure.
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection, args...)) << slot;
    }
    template<typename T = QPushButton>
    T* child(const char* name)
    {
        T* found = window->findChild<T*>(name);
        // A missing child is reported and then returned as null, so a caller may dereference the
        // result just when the name exists.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Panorama* panorama() { return window->findChild<Panorama*>(); }
    Scale* scaleA() { return child<Scale>("ScaleVFOA"); }
    Scale* scaleB() { return child<Scale>("ScaleVFOB"); }
    Korvane::RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }
    QList<QComboBox*> toneBoxes() { return window->findChildren<QComboBox*>("CTCSS_ToneId"); }
    // Searched by type alone, without a name; a further QDoubleSpinBox in the window could be
    // found in its place.
    QDoubleSpinBox* shiftBox() { return window->findChild<QDoubleSpinBox*>(); }
    // A 48 kHz span centred on 'centre' with VFO A on it.
    void placeSpan(double centre)
    {
        Panorama* p = panorama();
        // The panorama counts in tenths of a hertz here, so 480000 is 48 kHz. Positions checked in
        // the tests use the same unit: 15 kHz reads 150000.
        p->sampleRate = 480000;
        p->setCenterFreq(centre, false);
        // With the offset at zero the VFO sits exactly on the centre, so the scale can be given
        // the same frequency.
        p->setFilterAFreq(0, false);
        scaleA()->setFreq(centre);
    }

    QtMessageHandler previous = nullptr;
    // Declared before the scoped clock that points to it, so it is destroyed later.
    vtr::test::ManualClock clock;
    std::unique_ptr<vtr::test::ScopedClock> scopedClock;
    SmallRadio functions;
    vtrCommand command{true, false};
    vtrCommand radio{true, false};
    vtrCommand cat{true, false};
    vtrCommand catRadio{true, false};
    vtrCommand pageCommand{true, false};
    Manager* manager = nullptr;
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    // Declared last, so it is destroyed before the members it points to even if TearDown didn't
    // run.
    std::unique_ptr<vtrReceiverWindow> window;
};

// ---- State push and view adaptation ------------------------------------------------------------

TEST_F(ReceiverWindowOnAirTest, InitStatesSendsRitOffToTheRadioButTheRawOffsetToCat)
{
    build();
    child<QSpinBox>("SpinBoxRitOffset");
    // With signals blocked, the box holds 120 without the window reacting. That leaves a stored
    // offset of 120 while the RIT button is off.
    window->findChild<QSpinBox*>("SpinBoxRitOffset")->blockSignals(true);
    window->findChild<QSpinBox*>("SpinBoxRitOffset")->setValue(120);
    window->findChild<QSpinBox*>("SpinBoxRitOffset")->blockSignals(false);
    ASSERT_FALSE(child("ButtonRit")->isChecked());
    // The logs start after the preparation, so they hold what initStates() sends and nothing from
    // building the window.
    CommandLog radioLog(&radio);
    CommandLog catLog(&catRadio);
    QSignalSpy vfos(window.get(), &vtrReceiverWindow::currentVfoChanged);
    window->initStates();
    EXPECT_TRUE(radioLog.names.contains("rxRit 0"));
    EXPECT_FALSE(radioLog.names.contains("rxRit 120"));
    EXPECT_TRUE(catLog.names.contains("rxRit 120"));
    EXPECT_DOUBLE_EQ(manager->ritOffset(0), 120);
    EXPECT_TRUE(radioLog.names.contains("txDrive")); // window 0 only
    // The second argument is the VFO number. The push must end with VFO 0 and then VFO 1; the size
    // check protects the index of the last but one entry.
    ASSERT_GE(vfos.size(), 2);
    EXPECT_EQ(vfos[vfos.size() - 2].at(1).toUInt(), 0u);
    EXPECT_EQ(vfos.last().at(1).toUInt(), 1u);
}

TEST_F(ReceiverWindowOnAirTest, SecondWindowSendsNoDrive)
{
    build(1);
    CommandLog radioLog(&radio);
    window->initStates();
    EXPECT_FALSE(radioLog.names.contains("txDrive"));
    // The microphone command shows that the push did take place, so the missing drive isn't just a
    // push that never ran.
    EXPECT_TRUE(radioLog.names.contains("txMic"));
}

TEST_F(ReceiverWindowOnAirTest, InitStatesRestoresTheSavedSplitOnlyOnAFullPush)
{
    build();
    // Stands for settings already read: receiver B off and the transmission on VFO B. The live
    // state is set to the opposite, so each of the two calls shows which side it keeps.
    window->settingsRead = true;
    window->settingsRxBEnable = false;
    window->settingsRxBTx = true;
    QAbstractButton* rx2 = child("ButtonRx2");
    QButtonGroup* txVfo = window->findChild<QButtonGroup*>("GroupVfoTx");
    rx2->setChecked(true);
    // A partial push must leave the live choice alone; the full push below replaces it with the
    // saved one and passes it on to the panorama.
    window->initStates(false);
    EXPECT_TRUE(rx2->isChecked());
    EXPECT_TRUE(txVfo->button(0)->isChecked());
    window->initStates(true);
    EXPECT_FALSE(rx2->isChecked());
    EXPECT_TRUE(txVfo->button(1)->isChecked());
    EXPECT_TRUE(panorama()->vfoB.carriesTx);
}

TEST_F(ReceiverWindowOnAirTest, WaterfallStepFromTheRateSlider)
{
    // The table fits 1 - slider / 50 held between 0.05 and 0.9. A slider of 20 gives 0.6; 48 would
    // give 0.04 and is raised to 0.05; 2 would give 0.96 and is lowered to 0.9.
    const struct
    {
        int slider;
        float step;
    } cases[] = {{60, 0.05f}, {2, 0.9f}, {20, 0.6f}, {5, 0.9f}, {48, 0.05f}};
    for (const auto& c : cases)
        EXPECT_NEAR(vtrReceiverWindow::waterfallStep(c.slider), c.step, 1e-6) << c.slider;
}

TEST_F(ReceiverWindowOnAirTest, WidthDecidesAntennasStepAndFilterRow)
{
    build();
    QWidget* antennas = child<QLabel>("LbRxAntInd")->parentWidget();
    QWidget* step = child<QLabel>("LabelVfoStep");
    // The rows sit on the edges of the limits. Without 4K the antennas appear from 950 and the
    // filter buttons from 1081; with 4K the same happens from 1380 and 1564. The step label comes
    // in between, shown at 1035 and at 1508.
    const struct
    {
        bool k4;
        int width;
        bool antennas;
        bool step;
        bool compact;
    } cases[] = {{false, 949, false, false, true},  {false, 950, true, false, true},
                 {false, 1035, true, true, true},   {false, 1081, true, true, false},
                 {false, 1080, true, true, true},   {true, 1379, false, false, true},
                 {true, 1380, true, false, true},   {true, 1508, true, true, true},
                 {true, 1564, true, true, false},   {true, 1563, true, true, true},
                 {false, 1920, true, true, false}};
    // Every window is narrow while it is built: the filter buttons come back once it is wide.
    auto* filters = window->findChild<FiltersWidgets*>();
    ASSERT_NE(filters, nullptr);
    for (const auto& c : cases) {
        window->on4K(c.k4);
        window->adaptToWidth(QSize(c.width, 600));
        // isVisibleTo asks whether the child would show if the window did. The window is not shown
        // here, so isVisible would be false for each row.
        EXPECT_EQ(antennas->isVisibleTo(window.get()), c.antennas) << c.k4 << " " << c.width;
        EXPECT_EQ(step->isVisibleTo(window.get()), c.step) << c.k4 << " " << c.width;
        EXPECT_EQ(filters->compactMode(), c.compact) << c.k4 << " " << c.width;
    }
    window->on4K(false);
    // The width follows on4K() directly, without another call to adaptToWidth().
    EXPECT_EQ(toneBoxes().first()->width(), 70);
    window->on4K(true);
    EXPECT_EQ(toneBoxes().first()->width(), 110);
}

// The S-meter's least width comes from the window's width alone (three quarters of the frequency
// line's right-hand third), not from the width the meter was laid out to: after a narrower or a
// wider spell (the second receiver on and off) it is what the width gives, never squeezed for good.
TEST_F(ReceiverWindowOnAirTest, MeterLeastWidthFollowsTheWidthWhateverCameBefore)
{
    build();
    SMeter* meter = window->findChild<SMeter*>();
    ASSERT_NE(meter, nullptr);
    // Three quarters of a third is a quarter of the width: 860 gives 215, and 1366 gives 341 with
    // the fraction dropped. The result is held between 100 and 600, or 200 and 830 in 4K, so 300
    // gives 100 instead of 75 and 4000 gives 600 instead of 1000.
    const struct
    {
        bool k4;
        int width;
        int least;
    } cases[] = {{false, 860, 215}, {false, 1366, 341}, {false, 1920, 480}, {false, 300, 100},
                 {false, 4000, 600}, {true, 1920, 480}, {true, 500, 200},   {true, 4000, 830}};
    for (const auto& c : cases)
        for (const int before : {200, 860, 2600}) {
            window->on4K(c.k4);
            // The earlier width may be narrower or wider than the tested one. If the old layout
            // had any influence, the three starting widths would give different results.
            window->adaptToWidth(QSize(before, 600));
            window->adaptToWidth(QSize(c.width, 600));
            EXPECT_EQ(meter->minimumWidth(), c.least) << c.k4 << " " << c.width << " after " << before;
        }
    window->on4K(false);
}

TEST_F(ReceiverWindowOnAirTest, CwIsActiveInCwOrSidebandWithBreakIn)
{
    build();
    QAbstractButton* breakIn = child("ButtonBreakInEnable");
    // Break-in makes no difference in CW, decides in the sidebands, and can't make AM count as CW.
    const struct
    {
        int mode;
        bool breakIn;
        bool active;
    } cases[] = {{CW, false, true}, {CW, true, true}, {LSB, false, false}, {LSB, true, true},
                 {USB, true, true}, {AM, true, false}};
    for (const auto& c : cases) {
        call("changedMode", Q_ARG(int, c.mode));
        breakIn->setChecked(c.breakIn);
        EXPECT_EQ(window->isCwActive(), c.active) << c.mode << " " << c.breakIn;
    }
}

TEST_F(ReceiverWindowOnAirTest, ExternalMeterDockFollowsOnlyItsOwnTransceiver)
{
    build();
    QWidget* dock = child<QWidget>("DockSmeterKT9");
    const bool before = dock->isVisibleTo(window.get());
    // The request is the opposite of the present state and names transceiver 1 while the window is
    // number 0. Had it been accepted, the dock would visibly change.
    call("setRxEnable", Q_ARG(int, 1), Q_ARG(bool, !before));
    EXPECT_EQ(dock->isVisibleTo(window.get()), before);
}

// ---- Transmit state ----------------------------------------------------------------------------

TEST_F(ReceiverWindowOnAirTest, MoxPreparesTheTransmitterBeforeSwitchingIt)
{
    build();
    CommandLog radioLog(&radio);
    CommandLog catLog(&catRadio);
    child("ButtonMox")->setChecked(true);
    // The order matters: microphone, tones and drive have to reach the radio before trxMode puts
    // it on the air, so the lists are compared as a whole and not entry by entry.
    const QStringList expected = {"txMic", "burstToneParam", "ctcssTxEnable 0", "txDrive", "ctcssTone 0",
                                  "ctcssTxTone 0", "trxMode"};
    EXPECT_EQ(radioLog.names, expected);
    EXPECT_EQ(catLog.names, (QStringList{"txMicValue", "mox"}));
    // Holds the number of the transceiver on the air, here the window's own 0; after a release it
    // reads -1.
    EXPECT_EQ(rpx()->transmittingTrx(), 0);
    EXPECT_FALSE(panorama()->wfSuspended);
    EXPECT_FALSE(child<Scale>("ScaleVFOA")->isEnabled());
    EXPECT_FALSE(child("ButtonDspNr")->isEnabled());
}

TEST_F(ReceiverWindowOnAirTest, StopDuringMoxSendsNothingAndUnlocks)
{
    build();
    child("ButtonMox")->setChecked(true);
    // Logging starts once the transmission is running, so any entry comes from setStop() itself.
    CommandLog radioLog(&radio);
    CommandLog catLog(&catRadio);
    window->setStop();
    EXPECT_FALSE(child("ButtonMox")->isChecked());
    EXPECT_FALSE(radioLog.names.contains("trxMode"));
    EXPECT_FALSE(catLog.names.contains("mox"));
    EXPECT_EQ(rpx()->transmittingTrx(), -1);
    // MOX disables tuning and processing controls. Losing the connection must free them too,
    // although no release is sent to the radio.
    for (const char* name : {"ScaleVFOA", "WidgetVfoATx", "WidgetScaleVfoB", "ButtonLockAll", "ButtonNumPad",
                             "ButtonDspNr", "LeftWidget", "WidgetBandModeTools"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    // The connection is back: the next click transmits.
    child("ButtonMox")->setChecked(true);
    EXPECT_TRUE(radioLog.names.contains("trxMode"));
    child("ButtonMox")->setChecked(false);
}

TEST_F(ReceiverWindowOnAirTest, TuneDuringMoxLeavesDriveAndModeAlone)
{
    build();
    child("ButtonMox")->setChecked(true);
    CommandLog radioLog(&radio);
    CommandLog catLog(&catRadio);
    // The log has no entry for the tone drive, so it gets a spy of its own.
    QSignalSpy tuneDrive(&radio, &vtrCommand::sTxToneDrive);
    call("changedTone", Q_ARG(bool, true));
    EXPECT_EQ(tuneDrive.size(), 1);
    // The radio is already on the air through MOX. Sending the normal drive or the tone mode again
    // would change a running transmission.
    EXPECT_FALSE(radioLog.names.contains("txDrive"));
    EXPECT_FALSE(radioLog.names.contains("tonMode"));
    EXPECT_EQ(catLog.names, QStringList{"mox"});
    EXPECT_TRUE(manager->tone(0));
}

TEST_F(ReceiverWindowOnAirTest, DeviceMoxReportIsFiltered)
{
    build();
    CommandLog radioLog(&radio);
    // The first three rows must be turned down. The accepted one comes last because it leaves MOX
    // on for the release checked below.
    const struct
    {
        uint trx;
        bool state;
        int band;
        bool genTx;
        bool checked;
    } cases[] = {
        {1, true, 0, false, false}, // another transceiver
        {0, false, 0, false, false}, // same state as the button
        {0, true, 3, false, false},  // "GEN" without free transmit
        {0, true, 0, false, true},
    };
    for (const auto& c : cases) {
        call("changedBand", Q_ARG(int, c.band), Q_ARG(bool, false));
        // Changing the band may send commands of its own; clearing here leaves just those caused
        // by the report.
        radioLog.names.clear();
        call("setMoxChacked", Q_ARG(uint, c.trx), Q_ARG(bool, c.state));
        EXPECT_EQ(child("ButtonMox")->isChecked(), c.checked) << c.trx << c.state << c.band;
        // The report comes from the radio, so the button follows it without sending the mode back.
        EXPECT_FALSE(radioLog.names.contains("trxMode"));
        EXPECT_FALSE(panorama()->wfSuspended);
    }
    EXPECT_EQ(rpx()->transmittingTrx(), 0);
    // The radio's release on "GEN" always goes through.
    call("changedBand", Q_ARG(int, 3), Q_ARG(bool, false));
    // Band 3 refused the keying in the third row, yet a release there must pass, or the window
    // would stay in transmit after the radio had stopped.
    call("setMoxChacked", Q_ARG(uint, 0u), Q_ARG(bool, false));
    EXPECT_FALSE(child("ButtonMox")->isChecked());
    EXPECT_EQ(rpx()->transmittingTrx(), -1);
}

TEST_F(ReceiverWindowOnAirTest, LowPowerReportsAFlatSwr)
{
    build();
    SensorsControl* sensors = SensorsControl::instance();
    sensors->setSwr(3.0f);
    // The sensor keeps an SWR of 3 throughout. At 2.5 W the window reports 1 instead, while
    // exactly 3 W already reports the measured value.
    const struct
    {
        float watts;
        float swr;
    } cases[] = {{2.5f, 1.0f}, {3.0f, 3.0f}, {10.0f, 3.0f}};
    child("ButtonMox")->setChecked(true);
    for (const auto& c : cases) {
        sensors->setPowerRms(c.watts);
        sensors->setPowerPeak(c.watts);
        // The spies are new for each row, so a size of one counts the reports of this single call.
        QSignalSpy power(rpx(), &Korvane::RpxTrxState::txPower);
        QSignalSpy swr(rpx(), &Korvane::RpxTrxState::txSwr);
        call("onTxInfo");
        ASSERT_EQ(swr.size(), 1) << c.watts;
        EXPECT_EQ(power.size(), 1);
        EXPECT_FLOAT_EQ(rpx()->txSwrValue(), c.swr) << c.watts;
    }
    child("ButtonMox")->setChecked(false);
    QSignalSpy idle(rpx(), &Korvane::RpxTrxState::txSwr);
    // Without MOX the slot must stay silent, even though the sensors still hold the last power.
    call("onTxInfo");
    EXPECT_TRUE(idle.isEmpty());
}

TEST_F(ReceiverWindowOnAirTest, VoicePlayOnAirRespectsRecordingAndPower)
{
    build();
    QPushButton power;
    power.setCheckable(true);
    // The manager is lent a button that lives in this test. The pointer is taken back at the end,
    // because the window is destroyed after the local button is gone.
    manager->powerButton = &power;
    QAbstractButton* mox = child("ButtonMox");
    call("changedTxVoicePlay", Q_ARG(bool, true));
    EXPECT_FALSE(mox->isChecked()); // power off
    // The power is on from here, so the next refusal can be due to nothing but the recording.
    power.setChecked(true);
    child("ButtonVoiceRec")->setChecked(true);
    call("changedTxVoicePlay", Q_ARG(bool, true));
    EXPECT_FALSE(mox->isChecked()); // recording
    child("ButtonVoiceRec")->setChecked(false);
    QSignalSpy plays(manager, &DeviceManagerAbstract::voicePlay);
    call("changedTxVoicePlay", Q_ARG(bool, true));
    EXPECT_TRUE(mox->isChecked());
    // Recording is locked while the voice plays on the air, the reverse of the refusal above.
    EXPECT_FALSE(child("ButtonVoiceRec")->isEnabled());
    EXPECT_EQ(plays.size(), 1);
    call("changedTxVoicePlay", Q_ARG(bool, false));
    EXPECT_FALSE(mox->isChecked());
    manager->powerButton = nullptr;
}

// ---- Tuning ------------------------------------------------------------------------------------

TEST_F(ReceiverWindowOnAirTest, RxVfoSplitsBetweenCentreAndOffset)
{
    build();
    // The offset may reach 19.2 kHz, 0.4 of the 48 kHz span. For 7115000 the centre stays and the
    // offset is 15 kHz. For 7130000 the offset stops at 19200 and the centre moves to 7110800. The
    // distant 7300000 becomes the centre itself with offset 0.
    const struct
    {
        double target;
        double centre;
        double offset;
    } cases[] = {{7115000, 7100000, 15000}, {7130000, 7110800, 19200}, {7300000, 7300000, 0},
                 {7085000, 7100000, -15000}, {7070000, 7089200, -19200}};
    for (const auto& c : cases) {
        // Each row starts again from the same centre; otherwise the previous target would decide
        // how far the span has to move.
        placeSpan(7100000);
        call("setRxVfo", Q_ARG(uint, 0u), Q_ARG(uint, 0u), Q_ARG(qlonglong, qlonglong(c.target)),
             Q_ARG(bool, false));
        EXPECT_DOUBLE_EQ(panorama()->centerFreq(), c.centre) << c.target;
        EXPECT_EQ(panorama()->vfoA.pos, qint64(c.offset * 10)) << c.target;
        EXPECT_EQ(scaleA()->frequency(), qint64(c.target)) << c.target;
    }
}

TEST_F(ReceiverWindowOnAirTest, RxVfoIsBlockedByMoxLockAndOtherTransceivers)
{
    build();
    placeSpan(7100000);
    // Each obstacle is removed before the next is tried, so each call is held back by one cause
    // alone. The target is the same throughout, so a call that got through would show in the final
    // check.
    child("ButtonLockAll")->setChecked(true);
    call("setRxVfo", Q_ARG(uint, 0u), Q_ARG(uint, 0u), Q_ARG(qlonglong, 7115000LL), Q_ARG(bool, false));
    child("ButtonLockAll")->setChecked(false);
    call("setRxVfo", Q_ARG(uint, 1u), Q_ARG(uint, 0u), Q_ARG(qlonglong, 7115000LL), Q_ARG(bool, false));
    child("ButtonMox")->setChecked(true);
    call("setRxVfo", Q_ARG(uint, 0u), Q_ARG(uint, 0u), Q_ARG(qlonglong, 7115000LL), Q_ARG(bool, false));
    child("ButtonMox")->setChecked(false);
    EXPECT_EQ(scaleA()->frequency(), 7100000);
    EXPECT_EQ(panorama()->vfoA.pos, 0);
}

TEST_F(ReceiverWindowOnAirTest, PanelIfSnapsToTheStep)
{
    build();
    call("changedVfoStep", Q_ARG(int, 9)); // 1 kHz
    // The start of 7050400 lies off the 1 kHz grid. One step up gives 7051400, which rounds up to
    // 7052000; one down gives 7049400, which rounds down to 7049000. The snap thus follows the
    // direction of turning.
    const struct
    {
        int step;
        qint64 expected;
    } cases[] = {{+1, 7052000}, {-1, 7049000}, {+2, 7053000}};
    for (const auto& c : cases) {
        placeSpan(7050000);
        scaleA()->setFreq(7050400);
        call("panelIF", Q_ARG(uint, 0u), Q_ARG(int, c.step));
        EXPECT_EQ(scaleA()->frequency(), c.expected) << c.step;
    }
    scaleA()->setFreq(7050400);
    call("panelIF", Q_ARG(uint, 1u), Q_ARG(int, 1));
    EXPECT_EQ(scaleA()->frequency(), 7050400);
}

TEST_F(ReceiverWindowOnAirTest, KnobStepsSnapThePanoramaPositions)
{
    build();
    // Id 2 moves by 10 Hz and then up to a multiple of 10: -17 becomes -7 and ends at 0, -23
    // becomes -13 and ends at -10, and -3 becomes 7 and ends at 10. Starting from 0, id 3 moves by
    // 50 Hz and id 4 by 100 Hz.
    const struct
    {
        int id;
        double startOffset; // Hz from the centre
        int step;
        qint64 expected; // 0.1 Hz
    } cases[] = {{2, -17, 1, 0}, {2, -23, 1, -100}, {2, -3, 1, 100}, {3, -25, 1, 0}, {3, 0, 1, 500},
                 {3, -75, 1, 0}, {4, 0, -1, -1000}};
    for (const auto& c : cases) {
        KnobControl::instance()->setCurrentStepId(c.id);
        placeSpan(7100000);
        scaleA()->setFreq(7100000 + c.startOffset);
        call("panelKt9Vfo2", Q_ARG(uint, 0u), Q_ARG(uint, 0u), Q_ARG(int, c.step));
        EXPECT_EQ(panorama()->vfoA.pos, c.expected) << c.id << " " << c.startOffset;
    }
    // The knob is shared by the process, so the step goes back to 0 for later tests.
    KnobControl::instance()->setCurrentStepId(0);
}

TEST_F(ReceiverWindowOnAirTest, XitKnobStopsUnderLockRitDoesNot)
{
    build();
    call("changedVfoStep", Q_ARG(int, 6)); // 100 Hz
    child("ButtonLockAll")->setChecked(true);
    // Two steps of 100 Hz would give 200. The lock keeps XIT at 0, while the same turn on RIT gets
    // through.
    call("panelXitOffset", Q_ARG(uint, 0u), Q_ARG(uint, 0u), Q_ARG(int, 2));
    call("panelRitOffset", Q_ARG(uint, 0u), Q_ARG(uint, 0u), Q_ARG(int, 2));
    EXPECT_EQ(child<QSpinBox>("SpinBoxXitOffset")->value(), 0);
    EXPECT_EQ(child<QSpinBox>("SpinBoxRitOffset")->value(), 200);
    child("ButtonLockAll")->setChecked(false);
}

TEST_F(ReceiverWindowOnAirTest, RitWithItsButtonOffSendsZero)
{
    build();
    CommandLog catLog(&catRadio);
    ASSERT_FALSE(child("ButtonRit")->isChecked());
    call("setRitValue", Q_ARG(int, 300));
    EXPECT_EQ(child<QSpinBox>("SpinBoxRitOffset")->value(), 300);
    // Here CAT is sent 0, unlike the full push by initStates(), which gives it the raw offset. The
    // box and the panorama keep 300 Hz, shown there as 3000 tenths of a hertz.
    EXPECT_EQ(catLog.names, QStringList{"rxRit 0"});
    EXPECT_DOUBLE_EQ(manager->ritOffset(0), 0);
    EXPECT_EQ(panorama()->vfoA.rit, 3000);
}

TEST_F(ReceiverWindowOnAirTest, KeypadOutsideEveryRangeIsIgnored)
{
    // The gap from 30 to 50 MHz is what the test needs: 40 MHz belongs to no range, and 50.1 MHz
    // falls into the second one, index 1. The ranges must be in place before the window is built.
    functions.ranges = {{0, 30000000, "HF"}, {50000000, 54000000, "6M"}};
    build();
    const qint64 before = scaleA()->frequency();
    call("setVfoAFromNuPad", Q_ARG(double, 40000000.0));
    EXPECT_EQ(scaleA()->frequency(), before);
    call("setVfoAFromNuPad", Q_ARG(double, 50100000.0));
    EXPECT_EQ(scaleA()->frequency(), 50100000);
    EXPECT_EQ(window->findChild<QButtonGroup*>("ReceiverWindowGroupGlobalBand")->checkedId(), 1);
}

// ---- CTCSS and repeater ------------------------------------------------------------------------

TEST_F(ReceiverWindowOnAirTest, CtcssModesSendTheirSwitches)
{
    build();
    CommandLog radioLog(&radio);
    call("setCTCSS_Mode", Q_ARG(int, 1));
    // The mode is chosen while CTCSS is off; what that sends is not part of the check.
    radioLog.names.clear();
    call("setEnableCTCSS", Q_ARG(bool, true));
    // Enabling first switches both directions on and then applies mode 1 again, which turns
    // transmit off and keeps receive on. The later entries decide the final state.
    EXPECT_EQ(radioLog.names, (QStringList{"ctcssEnable 1", "ctcssTxEnable 1", "ctcssTxEnable 0", "ctcssEnable 1"}));
    EXPECT_EQ(NfmSync::instance()->ctcss(0), true);
    radioLog.names.clear();
    call("setCTCSS_Mode", Q_ARG(int, 2));
    EXPECT_EQ(radioLog.names, (QStringList{"ctcssTxEnable 1", "ctcssEnable 0"}));
    // The setting also lives in a shared object, so it is switched off for the tests that follow.
    call("setEnableCTCSS", Q_ARG(bool, false));
}

// The window's indicator shows while the receiver detects the tone: enabled, in a mode other
// than send only.
TEST_F(ReceiverWindowOnAirTest, CtcssIndicatorShowsWhileTheToneIsDetected)
{
    build();
    auto* indicator = window->findChild<QLabel*>("LabelCtcssIndicator");
    ASSERT_NE(indicator, nullptr);
    // isHidden looks at the label's own flag, so it works although the window itself is not shown.
    EXPECT_TRUE(indicator->isHidden());
    const struct
    {
        int mode;
        bool enabled;
        bool shown;
    } steps[] = {{1, true, true}, {2, true, false}, {0, true, true}, {0, false, false}, {1, false, false}};
    // The steps build on each other. The second changes the mode while CTCSS is still enabled from
    // the first, and the last picks a detecting mode while it is off.
    for (const auto& step : steps) {
        call("setCTCSS_Mode", Q_ARG(int, step.mode));
        call("setEnableCTCSS", Q_ARG(bool, step.enabled));
        EXPECT_EQ(!indicator->isHidden(), step.shown) << step.mode << " " << step.enabled;
    }
}

TEST_F(ReceiverWindowOnAirTest, ToneIndicesOutsideTheListGoNowhere)
{
    build();
    CommandLog radioLog(&radio);
    // Valid tone numbers run from 0 to 41, so these are the neighbours just outside. Neither the
    // shared settings nor the radio may see them.
    for (int index : {-1, 42}) {
        call("setToneCTCSS", Q_ARG(int, index));
        call("setTxToneCTCSS", Q_ARG(int, index));
        EXPECT_NE(NfmSync::instance()->ctcssTxId(0), index);
        EXPECT_NE(NfmSync::instance()->ctcssRxId(0), index);
    }
    EXPECT_TRUE(radioLog.names.isEmpty()) << radioLog.names.join(',').toStdString();
    // The last valid number must still pass, which proves that the upper limit is not one too low.
    call("setTxToneCTCSS", Q_ARG(int, 41));
    EXPECT_EQ(radioLog.names, QStringList{"ctcssTxTone 41"});
    EXPECT_EQ(NfmSync::instance()->ctcssTxId(0), 41);
}

TEST_F(ReceiverWindowOnAirTest, RepeaterSurvivesABandChangeAndRestoresOnce)
{
    build();
    // The frequency and the mode are set before the repeater is enabled. VFO B gets a frequency
    // far away, so its return can't be mistaken for the shifted one.
    call("changedVfoA", Q_ARG(double, 145500000.0));
    call("changedMode", Q_ARG(int, int(NFM)));
    call("changedVfoB", Q_ARG(double, 14200000.0));
    QAbstractButton* rx2 = child("ButtonRx2");
    rx2->setChecked(true);
    ASSERT_TRUE(window->findChild<QButtonGroup*>("GroupVfoTx")->button(0)->isChecked());

    QAbstractButton* rptr = child("ButtonRPTREnable");
    rptr->setChecked(true);
    // VFO B is VFO A plus the 600 kHz shift: 145.5 MHz becomes 146.1 MHz. The repeater also moves
    // the transmission to B, turns the second receiver off and locks B's scale.
    EXPECT_EQ(scaleB()->frequency(), 146100000);
    EXPECT_TRUE(window->findChild<QButtonGroup*>("GroupVfoTx")->button(1)->isChecked());
    EXPECT_FALSE(rx2->isChecked());
    EXPECT_FALSE(scaleB()->isEnabled());
    EXPECT_TRUE(manager->split(0));

    // The mode re-applied with the repeater on pushes again: the saved state must stay.
    call("changedMode", Q_ARG(int, int(NFM)));
    // This second push finds the repeater already on. If it saved the state again, 146.1 MHz and
    // split would replace the user's 14.2 MHz, and switching off would restore the wrong values.
    call("setRPTR", Q_ARG(bool, true));
    rptr->setChecked(false);
    EXPECT_EQ(scaleB()->frequency(), 14200000);
    EXPECT_TRUE(window->findChild<QButtonGroup*>("GroupVfoTx")->button(0)->isChecked());
    EXPECT_TRUE(rx2->isChecked());
    EXPECT_TRUE(scaleB()->isEnabled());
    EXPECT_FALSE(manager->split(0));
}

TEST_F(ReceiverWindowOnAirTest, FractionalShiftStaysInTheBox)
{
    build();
    QDoubleSpinBox* shift = shiftBox();
    ASSERT_NE(shift, nullptr);
    // The box takes fractions of a kilohertz, while the shared shift is a whole number: -1.5 is
    // stored as -1, cut towards zero.
    shift->setValue(-1.5);
    call("updateStateRPTR");
    EXPECT_EQ(NfmSync::instance()->rptrShift(0), -1);
    // The shared value coming back must not cut the box to whole kilohertz.
    call("onRptrShiftChanged", Q_ARG(int, 0), Q_ARG(int, -1));
    EXPECT_DOUBLE_EQ(shift->value(), -1.5);
    // Transceiver 1 is not this window's, so its shift must not reach the box.
    call("onRptrShiftChanged", Q_ARG(int, 1), Q_ARG(int, 5));
    EXPECT_DOUBLE_EQ(shift->value(), -1.5);
    // A shift that differs from the box's own whole part is a real change and is taken over.
    call("onRptrShiftChanged", Q_ARG(int, 0), Q_ARG(int, 5));
    EXPECT_DOUBLE_EQ(shift->value(), 5);
    // The shift is shared, so 600 kHz goes back into it; the repeater tests count on that value.
    shift->setValue(600);
    call("updateStateRPTR");
}

// ---- Antennas ----------------------------------------------------------------------------------

TEST_F(ReceiverWindowOnAirTest, AntennaIndicatorsFollowTheFrequencies)
{
    build();
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    // Without split the transmit side follows the receive side, so in the first row 14 MHz on VFO
    // B has no effect. With split it follows VFO B. The last two rows mark the limit: 60 MHz is
    // still HF, one hertz more is VHF.
    const struct
    {
        double centre;
        double vfoB;
        bool split;
        const char* rx;
        const char* tx;
    } cases[] = {{145000000, 14000000, false, "RX VHF", "TX VHF"},
                 {50000000, 144000000, true, "RX HF", "TX VHF"},
                 {60000000, 14000000, false, "RX HF", "TX HF"},
                 {60000001, 14000000, true, "RX VHF", "TX HF"}};
    for (const auto& c : cases) {
        panorama()->sampleRate = 480000;
        panorama()->setCenterFreq(c.centre, false);
        scaleB()->setFreq(c.vfoB);
        window->findChild<QButtonGroup*>("GroupVfoTx")->button(c.split ? 1 : 0)->setChecked(true);
        // New spies for each row keep earlier signals out. The last one counts, since an update
        // may report more than once.
        QSignalSpy rxVhf(antSwitcher, &AntSwitcher::rxVhfMode);
        QSignalSpy txVhf(antSwitcher, &AntSwitcher::txVhfMode);
        call("onAntSwUpdate");
        EXPECT_EQ(child<QLabel>("LbRxAntInd")->text(), c.rx) << c.centre;
        EXPECT_EQ(child<QLabel>("LbTxAntInd")->text(), c.tx) << c.centre;
        const QList<QComboBox*> rxBoxes = window->findChildren<QComboBox*>("CbRxAntWindow");
        const QList<QComboBox*> txBoxes = window->findChildren<QComboBox*>("CbTxAntWindow");
        const bool rxIsVhf = QString(c.rx) == "RX VHF";
        const bool txIsVhf = QString(c.tx) == "TX VHF";
        EXPECT_EQ(rxBoxes[0]->isVisibleTo(window.get()), !rxIsVhf);
        EXPECT_EQ(rxBoxes[1]->isVisibleTo(window.get()), rxIsVhf);
        EXPECT_EQ(txBoxes[0]->isVisibleTo(window.get()), !txIsVhf);
        EXPECT_EQ(txBoxes[1]->isVisibleTo(window.get()), txIsVhf);
        ASSERT_FALSE(rxVhf.isEmpty());
        EXPECT_EQ(rxVhf.last().at(1).toBool(), rxIsVhf);
        ASSERT_FALSE(txVhf.isEmpty());
        EXPECT_EQ(txVhf.last().at(1).toBool(), txIsVhf);
    }
}

TEST_F(ReceiverWindowOnAirTest, NoAntennasLeaveTheIndicatorsAlone)
{
    // Must come before build(). At 145 MHz the label would normally change to VHF; with the HF
    // lists empty the update leaves the text as it was.
    functions.rxHf.clear();
    functions.txHf.clear();
    build();
    panorama()->setCenterFreq(145000000, false);
    call("onAntSwUpdate");
    EXPECT_EQ(child<QLabel>("LbRxAntInd")->text(), "RX HF");
}

TEST_F(ReceiverWindowOnAirTest, TransmitAntennaItemsEnableAndColour)
{
    build();
    QComboBox* tx = window->findChildren<QComboBox*>("CbTxAntWindow").first();
    ASSERT_GE(tx->count(), 2);
    // Index -1 addresses the whole list, as items 0 and 1 show. Role 9 is Qt's text colour; an
    // item enabled by its own number gets another colour than one enabled through -1.
    call("onTxHfEnable", Q_ARG(int, -1), Q_ARG(bool, true));
    EXPECT_EQ(tx->itemData(0, 255).toInt(), 33);
    EXPECT_EQ(tx->itemData(1, 9).value<QColor>(), QColor(236, 42, 42));
    call("onTxHfEnable", Q_ARG(int, 1), Q_ARG(bool, false));
    EXPECT_EQ(tx->itemData(1, 255).toInt(), 0);
    EXPECT_EQ(tx->itemData(1, 9).value<QColor>(), QColor(Qt::gray));
    call("onTxHfEnable", Q_ARG(int, 1), Q_ARG(bool, true));
    EXPECT_EQ(tx->itemData(1, 9).value<QColor>(), QColor(0, 0, 42));
    // The count is one past the last item, so the call must be dropped without touching the
    // others.
    call("onTxHfEnable", Q_ARG(int, tx->count()), Q_ARG(bool, false)); // ignored
    EXPECT_EQ(tx->itemData(0, 255).toInt(), 33);
}

TEST_F(ReceiverWindowOnAirTest, PerBandTransmitAntennaSkipsReceiveOnlyOnes)
{
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    // The switcher's lists are filled before the window is built, so both sides number the
    // antennas alike.
    antSwitcher->rxHfAntennas = QStringList{"A1", "A2", "A3"};
    antSwitcher->txHfAntennas = QStringList{"A1", "A2", "A3"};
    antSwitcher->build();
    AntSaver* saver = AntSaver::instance();
    saver->setBandCount(4);
    build();
    QComboBox* txHf = window->findChildren<QComboBox*>("CbTxAntWindow").first();
    // The small radio offers two antennas; a third item brings the box in line with the switcher's
    // three.
    txHf->addItem("A3");
    ASSERT_EQ(txHf->count(), 3);
    antSwitcher->savePerBandBox->setChecked(true);

    // The window's choice reaches the switcher and the saver for the band of VFO A.
    call("onAntHfTx", Q_ARG(int, 1));
    EXPECT_EQ(antSwitcher->txHfCombos[0]->currentIndex(), 1);
    EXPECT_EQ(saver->txAnt(0), 1);
    {
        // Blocking the signals keeps this change from being saved as the band's new choice. The
        // update then has to bring back antenna 1 from the saver.
        const QSignalBlocker blocker(txHf);
        txHf->setCurrentIndex(0);
    }
    call("onAntSwUpdate");
    EXPECT_EQ(txHf->currentIndex(), 1);

    // A saved antenna marked receive-only keeps the current choice.
    antSwitcher->rxOnlyButtons[1]->setChecked(true);
    {
        const QSignalBlocker blocker(txHf);
        txHf->setCurrentIndex(0);
    }
    // Antenna 1 is still the saved one but is marked receive-only, so the box must stay at 0
    // instead of selecting an antenna that may not transmit.
    call("onAntSwUpdate");
    EXPECT_EQ(txHf->currentIndex(), 0);

    // The switcher is shared, so both marks are removed for the tests that follow.
    antSwitcher->rxOnlyButtons[1]->setChecked(false);
    antSwitcher->savePerBandBox->setChecked(false);
}

TEST_F(ReceiverWindowOnAirTest, AntennaBandSlotsIgnoreRepeatsAndTheSecondWindow)
{
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    AntSaver* saver = AntSaver::instance();
    saver->setBandCount(4);
    build(1);
    antSwitcher->savePerBandBox->setChecked(true);
    const int band = saver->currentBand();
    // The band asked for differs from the current one, so an accepted call would show. The second
    // window must not move the saver's receive band.
    call("setRxAntBand", Q_ARG(int, band == 2 ? 1 : 2));
    EXPECT_EQ(saver->currentBand(), band);

    // Split is on before the transmit band is set. Unlike the receive band, this slot does act in
    // the second window.
    window->findChild<QButtonGroup*>("GroupVfoTx")->button(1)->setChecked(true);
    QSignalSpy updates(antSwitcher, &AntSwitcher::txVhfMode);
    call("setTxAntSplitBand", Q_ARG(int, 2));
    EXPECT_EQ(updates.size(), 1);
    // The same band again and the invalid -1 must not trigger another update, so the count stays
    // at one.
    call("setTxAntSplitBand", Q_ARG(int, 2));
    call("setTxAntSplitBand", Q_ARG(int, -1));
    EXPECT_EQ(updates.size(), 1);
    antSwitcher->savePerBandBox->setChecked(false);
}

TEST_F(ReceiverWindowOnAirTest, KeypadVfoBWaitsForTheRepeater)
{
    build();
    call("changedVfoA", Q_ARG(double, 145500000.0));
    call("changedMode", Q_ARG(int, int(NFM)));
    child("ButtonRPTREnable")->setChecked(true);
    call("setVfoBFromNuPad", Q_ARG(double, 14100000.0));
    // While the repeater is on, VFO B belongs to it and stays 600 kHz above VFO A. The same keypad
    // entry is accepted once the repeater is off.
    EXPECT_EQ(scaleB()->frequency(), 146100000);
    child("ButtonRPTREnable")->setChecked(false);
    call("setVfoBFromNuPad", Q_ARG(double, 14100000.0));
    EXPECT_EQ(scaleB()->frequency(), 14100000);
}

TEST_F(ReceiverWindowOnAirTest, SyncStatesLeavesTheRepeaterOutsideNfm)
{
    build();
    call("changedVfoA", Q_ARG(double, 145500000.0));
    call("changedMode", Q_ARG(int, int(NFM)));
    call("changedVfoB", Q_ARG(double, 14200000.0));
    child("ButtonRPTREnable")->setChecked(true);
    ASSERT_TRUE(manager->split(0));
    {
        // The modulation moved on without the mode slot (as after a power cycle).
        ModulationWidget* modes = window->findChild<ModulationWidget*>();
        // With the widget's signals blocked, the window doesn't learn of USB, so the repeater
        // stays on in a mode that has none. syncStates() has to notice this by itself.
        const QSignalBlocker blocker(modes);
        modes->setModulation(USB);
    }
    QSignalSpy modesSent(&radio, &vtrCommand::sRxMode);
    window->syncStates();
    // The saved 14.2 MHz comes back and split ends, just as if the repeater had been switched off
    // by hand.
    EXPECT_EQ(scaleB()->frequency(), 14200000);
    EXPECT_FALSE(manager->split(0));
    ASSERT_FALSE(modesSent.isEmpty());
    EXPECT_EQ(modesSent.last().at(2).toUInt(), uint(USB));
    EXPECT_EQ(panorama()->mode, int(USB));
}

TEST_F(ReceiverWindowOnAirTest, LevelDisplayFollowsMoxUnlessCwIsUnmonitored)
{
    build();
    Panorama* p = panorama();
    // In these rows the transmit levels read 80. CW without the monitor keeps the receive value of
    // -20, so the display doesn't jump while keying.
    const struct
    {
        int mode;
        bool monitor;
        bool txLevels;
    } cases[] = {{USB, false, true}, {CW, false, false}, {CW, true, true}};
    for (const auto& c : cases) {
        call("changedMode", Q_ARG(int, c.mode));
        manager->setMon(c.monitor);
        // Set again for each row, so every transmission starts from a known receive level.
        p->applyPanOffset(-20.0f);
        child("ButtonMox")->setChecked(true);
        EXPECT_FLOAT_EQ(PanoramaPeer::levelOffset(*p), c.txLevels ? 80.0f : -20.0f) << c.mode << c.monitor;
        child("ButtonMox")->setChecked(false);
        EXPECT_FALSE(p->wfSuspended);
    }
    manager->setMon(false);
    // Released on "GEN" (beyond the band list).
    call("changedMode", Q_ARG(int, int(USB)));
    // The device report test shows that band 3 refuses keying without free transmit, so it is
    // allowed for this one transmission and withdrawn right after.
    FreeTx::instance()->genTx = true;
    call("changedBand", Q_ARG(int, 3), Q_ARG(bool, false));
    p->applyPanOffset(-33.0f);
    child("ButtonMox")->setChecked(true);
    child("ButtonMox")->setChecked(false);
    FreeTx::instance()->genTx = false;
    // The panorama's own receive levels come back; the window adds no band levels.
    EXPECT_FLOAT_EQ(PanoramaPeer::levelOffset(*p), -33.0f);
}

} // namespace
