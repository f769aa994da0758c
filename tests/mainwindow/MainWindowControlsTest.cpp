// The status bar's global controls: volume and mute, monitor, preamplifier, PA, antennas and the
// CW key inputs, with the built radio plug-in (four preamplifier steps) and the window wired as at start.
#include "MainWindowFixture.h"

#include "AntSwitcher.h"
#include "CatLoader.h"
#include "CwKeyControl.h"
#include "DeviceControl.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "VolumeMenu.h"
#include "vtrCommand.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

using namespace mainwindowtest;

namespace {

// Decodes what a command object sends, as "name args".
class Sent : public CommandDecoder
{
public:
    explicit Sent(vtrCommand* source) : CommandDecoder(source)
    {
        on(&vtrCommand::sRxMute, [this](quint32 r, int c, bool s) { add("rxMute", r, c, s); });
        on(&vtrCommand::sRxVolume, [this](quint32 r, int c, int v) { add("rxVolume", r, c, v); });
        on(&vtrCommand::sRxPream, [this](quint32 i) { add("rxPreamp", i); });
        on(&vtrCommand::sTxMon, [this](quint32 t, bool s) { add("txMon", t, s); });
        on(&vtrCommand::sTxMonValue, [this](quint32 t, int v) { add("txMonValue", t, v); });
        on(&vtrCommand::sTxPA, [this](quint32 t, bool s) { add("txPA", t, s); });
        on(&vtrCommand::sCwKey, [this](quint32 t, quint32 s, bool on) { add("cwKey", t, s, on); });
        on(&vtrCommand::sMonEnableInSsbForVac, [this](bool s) { add("monEnableInSsbForVac", s); });
        on(&vtrCommand::sCatAttPreAmp, [this](quint32 t, bool a, bool p) { add("setCatAttPreAmp", t, a, p); });
    }
};

class MainWindowControlsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clearSettings();
        folder.built("device", "Marlet2dx");
        lineOutChannels = LineOutManager::instance()->channelCount();
    }
    void TearDown() override
    {
        LineOutManager::instance()->setChannelCount(lineOutChannels);
        MainWindowTest::TearDown();
    }

    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    QSlider* slider(const char* name) { return child<QSlider>(name); }
    QLabel* label(const char* name) { return child<QLabel>(name); }

    uint lineOutChannels = 0;
};

} // namespace

TEST_F(MainWindowControlsTest, VolumeAndMuteReachTheRadioAndTheManager)
{
    vtrMainWindow& w = build();
    Sent radio(w.command());
    Manager* mgr = w.manager();

    // A volume change unmutes.
    button("ButtonMute")->setChecked(true);
    radio.take();
    slider("SliderVolume")->setValue(-25);
    EXPECT_FALSE(button("ButtonMute")->isChecked());
    EXPECT_EQ(label("LabelMainVolume")->text(), QStringLiteral("-25dB"));
    EXPECT_EQ(radio.take(), QStringList({"rxMute 0 -1 false", "rxVolume 0 -1 -25"}));
    EXPECT_EQ(mgr->mainVolume(), -25.0);
    EXPECT_FALSE(mgr->mainMute());

    w.leaeveVolume();
    EXPECT_EQ(label("LabelMainVolume")->text(), QStringLiteral("Volume:"));
    w.enterVolume();
    EXPECT_EQ(label("LabelMainVolume")->text(), QStringLiteral("-25dB"));

    // From elsewhere: the button follows without a second command, and its own link stays single.
    QSignalSpy muteChanged(mgr, &DeviceManagerAbstract::mainMuteChanged);
    w.setMute(true);
    EXPECT_TRUE(button("ButtonMute")->isChecked());
    EXPECT_EQ(radio.take(), QStringList({"rxMute 0 -1 true"}));
    EXPECT_EQ(muteChanged.count(), 1);
    // Again with the button showing it already: the radio hears it again, the manager has it.
    w.setMute(true);
    EXPECT_EQ(radio.take(), QStringList({"rxMute 0 -1 true"}));
    EXPECT_EQ(muteChanged.count(), 1);
    button("ButtonMute")->click();
    EXPECT_EQ(radio.take(), QStringList({"rxMute 0 -1 false"}));

    // The manager's values, steps from receiver windows and the panel.
    w.setMainVolumeFromManager(-12.7);
    EXPECT_EQ(slider("SliderVolume")->value(), -12);
    w.addMainVolume(1u, -3);
    EXPECT_EQ(slider("SliderVolume")->value(), -15);
    w.setMainMuteFromManager(true);
    EXPECT_TRUE(button("ButtonMute")->isChecked());
}

TEST_F(MainWindowControlsTest, MonitorLevelAndEnable)
{
    vtrMainWindow& w = build();
    Sent radio(w.command());
    Sent cat(w.catLoader()->command());
    Manager* mgr = w.manager();

    button("ButtonMonitor")->setChecked(true);
    EXPECT_EQ(radio.take(), QStringList({"txMon 0 true"}));
    EXPECT_TRUE(mgr->mon());

    // A device without line-out channels: the level still reaches the radio, CAT and manager.
    LineOutManager::instance()->setChannelCount(0);
    slider("SliderMonitor")->setValue(40);
    EXPECT_EQ(label("LabelMonitor")->text(), QStringLiteral("40%"));
    EXPECT_EQ(radio.take(), QStringList({"txMonValue 0 40"}));
    EXPECT_EQ(cat.take(), QStringList({"txMonValue 0 40"}));
    EXPECT_DOUBLE_EQ(mgr->monVolume(), 0.4);
    LineOutManager::instance()->setChannelCount(1);
    slider("SliderMonitor")->setValue(41);
    EXPECT_EQ(radio.take(), QStringList({"txMonValue 0 41"}));
    w.leaeveMon();
    EXPECT_EQ(label("LabelMonitor")->text(), QStringLiteral("Mon:"));
    w.enterMon();
    EXPECT_EQ(label("LabelMonitor")->text(), QStringLiteral("41%"));

    // The manager's fraction, halves away from zero (12.5 -> 13, 62.5 -> 63).
    const struct
    {
        double fraction;
        int value;
    } rounding[] = {{0.125, 13}, {0.625, 63}, {0.374, 37}, {0.0, 0}, {1.0, 100}};
    for (const auto& r : rounding) {
        w.seMonVolumeFromManager(r.fraction);
        EXPECT_EQ(slider("SliderMonitor")->value(), r.value) << r.fraction;
    }
    w.addMonVolume(-5);
    EXPECT_EQ(slider("SliderMonitor")->value(), 95);
    radio.take();

    // The VAC flag reaches the manager every time, changed or not.
    QSignalSpy vac(mgr, &DeviceManagerAbstract::monVacChanged);
    w.changedMonEnableInSsbForVac(true);
    w.changedMonEnableInSsbForVac(true);
    EXPECT_EQ(vac.count(), 2);
    EXPECT_EQ(radio.take(), QStringList({"monEnableInSsbForVac true", "monEnableInSsbForVac true"}));

    // The monitor controls never show for a receive-only radio.
    w.onVisibleMonitorControls(true);
    EXPECT_FALSE(button("ButtonMonitor")->isHidden());
    w.volumeMenu()->setReceiveOnly(true);
    w.onVisibleMonitorControls(true);
    for (const char* name : {"ButtonMonitor", "ButtonMonitorMenu", "SliderMonitor", "LabelMonitor"})
        EXPECT_TRUE(child(name)->isHidden()) << name;
    w.volumeMenu()->setReceiveOnly(false);
}

// Four steps: "-20dB" (attenuator), "-10dB" (both), "0dB" (neither), "+10dB" (preamplifier).
TEST_F(MainWindowControlsTest, PreampStepsFromEverySource)
{
    vtrMainWindow& w = build();
    ASSERT_EQ(w.preampActions().size(), 4);
    Sent radio(w.command());
    Sent cat(w.catLoader()->command());
    Manager* mgr = w.manager();
    vtrReceiverWindow* first = w.receiverWindows().value(0);
    ASSERT_NE(first, nullptr);
    QSignalSpy windowStep(first, SIGNAL(preampChanged(int)));

    // From a list index, clamped; the radio gets the index once (the manager's echo sends nothing).
    const struct
    {
        int asked, step;
        const char* text;
        const char* flags;
    } clamped[] = {{7, 3, "+10dB", "setCatAttPreAmp 0 false true"}, {-3, 0, "-20dB", "setCatAttPreAmp 0 true false"}};
    for (const auto& c : clamped) {
        w.changedPreamp(c.asked);
        EXPECT_EQ(checkedPreamp(), c.step) << c.asked;
        EXPECT_EQ(button("ButtonPreampSwitch")->text(), QLatin1String(c.text));
        EXPECT_EQ(mgr->preamp(), c.step);
        EXPECT_EQ(cat.take(), QStringList({c.flags}));
        const QString index = QStringLiteral("rxPreamp %1").arg(c.step);
        EXPECT_EQ(radio.take(), QStringList({index}));
    }

    // The switch button steps on, wrapping after the last.
    for (int expected : {1, 2, 3, 0}) {
        button("ButtonPreampSwitch")->click();
        EXPECT_EQ(checkedPreamp(), expected);
        EXPECT_EQ(mgr->preamp(), expected);
    }
    cat.take();
    radio.take();

    // The panel's keys tell neither the manager nor the CAT plug-in.
    w.panelPreampDown();
    EXPECT_EQ(checkedPreamp(), 3);
    EXPECT_EQ(button("ButtonPreampSwitch")->text(), QStringLiteral("+10dB"));
    w.panelPreampUp();
    EXPECT_EQ(checkedPreamp(), 0);
    EXPECT_EQ(radio.take(), QStringList({"rxPreamp 3", "rxPreamp 0"}));
    EXPECT_EQ(cat.take(), QStringList());
    EXPECT_EQ(mgr->preamp(), 0);

    // CAT flags: only transceiver 0 moves the step; the manager hears it, the CAT does not.
    w.setFromCatAttAmp(1, false, true);
    EXPECT_EQ(checkedPreamp(), 0);
    EXPECT_EQ(radio.take(), QStringList());
    w.setFromCatAttAmp(0, false, false);
    EXPECT_EQ(checkedPreamp(), 2);
    EXPECT_EQ(mgr->preamp(), 2);
    EXPECT_EQ(cat.take(), QStringList());
    w.setPreampFromManager(4);
    EXPECT_EQ(checkedPreamp(), 2);
}

// Without steps the switch moves the continuous value through fixed stops.
TEST_F(MainWindowControlsTest, ContinuousPreampStops)
{
    vtrMainWindow& w = build();
    QSignalSpy value(w.manager(), &DeviceManagerAbstract::preampValueChanged);
    w.onPreampList({}, 0);
    ASSERT_TRUE(w.preampActions().isEmpty());
    QAction* popup = nullptr;
    for (QAction* a : child<QMenu>("MenuPreamp")->actions())
        if (!a->isCheckable())
            popup = a;
    ASSERT_NE(popup, nullptr);
    popup->setVisible(true);

    QSlider* gain = slider("PreampSlider");
    const int steps[][2] = {{9, 10}, {10, -60}, {-55, -50}, {-63, -50}, {-1, 0}};
    for (const auto& s : steps) {
        gain->setValue(s[0]);
        button("ButtonPreampSwitch")->click();
        EXPECT_EQ(gain->value(), s[1]) << s[0];
    }
    gain->setValue(-7);
    EXPECT_EQ(button("ButtonPreampSwitch")->text(), QStringLiteral("-3.5 dB"));
    ASSERT_FALSE(value.isEmpty());
    EXPECT_FLOAT_EQ(value.last().at(0).toFloat(), -3.5f);
    w.onDeltaPreamp(3);
    EXPECT_EQ(gain->value(), -4);

    // A new list checks its first step and then the current one.
    w.onPreampList({"A", "B", "C"}, 1);
    EXPECT_EQ(checkedPreamp(), 1);
    EXPECT_EQ(child<QMenu>("MenuPreamp")->actions().size(), 4);
}

TEST_F(MainWindowControlsTest, PaAndAntennas)
{
    vtrMainWindow& w = build();
    Sent radio(w.command());
    Manager* mgr = w.manager();
    w.panelPA(0);
    EXPECT_TRUE(button("ButtonPA")->isChecked());
    EXPECT_EQ(radio.take(), QStringList({"txPA 0 true"}));
    EXPECT_TRUE(mgr->pa());
    w.setPaFromManager(false);
    EXPECT_FALSE(button("ButtonPA")->isChecked());

    AntSwitcher* antennas = AntSwitcher::instance();
    antennas->rxHfAntennas = QStringList{"H1", "H2", "H3"};
    antennas->txHfAntennas = QStringList{"T1", "T2"};
    antennas->rxVhfAntennas = QStringList{"V1", "V2"};
    antennas->txVhfAntennas = QStringList{"W1"};
    antennas->build();
    ASSERT_FALSE(antennas->rowWidget()->isHidden());
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();

    // Index selection: within the count only; transmit HF is the first transceiver's.
    w.setRxHfSw(2u);
    EXPECT_EQ(antennas->rxHfCombo->currentIndex(), 2);
    w.setRxHfSw(3u);
    EXPECT_EQ(antennas->rxHfCombo->currentIndex(), 2);
    w.rxAntSwitch(0u);
    EXPECT_EQ(antennas->rxHfCombo->currentIndex(), 0);
    w.setTxHfSw(1u);
    EXPECT_EQ(antennas->txHfCombos.value(0)->currentIndex(), 1);
    w.txAntSwitch(2u);
    EXPECT_EQ(antennas->txHfCombos.value(0)->currentIndex(), 1);
    w.setRxVhfSw(1u);
    EXPECT_EQ(antennas->rxVhfCombo->currentIndex(), 1);

    // Stepping by the band of VFO A: HF below 80 MHz, VHF from it on.
    rpx->setVfo(0, 0, 79999999);
    ASSERT_EQ(rpx->vfo(0, 0), 79999999.0);
    w.onIncreaseRxAnt();
    EXPECT_EQ(antennas->rxHfCombo->currentIndex(), 1);
    w.onIncreaseTxAnt();
    EXPECT_EQ(antennas->txHfCombos.value(0)->currentIndex(), 0);
    rpx->setVfo(0, 0, 80000000);
    ASSERT_EQ(rpx->vfo(0, 0), 80000000.0);
    w.onIncreaseRxAnt();
    EXPECT_EQ(antennas->rxVhfCombo->currentIndex(), 0);
    EXPECT_EQ(antennas->rxHfCombo->currentIndex(), 1);
    w.onIncreaseTxAnt(); // a single VHF transmit antenna
    EXPECT_EQ(antennas->txVhfCombo->currentIndex(), 0);

    // One receive antenna, or the switcher's row hidden: no step.
    antennas->rxVhfAntennas = QStringList{"V1"};
    w.onIncreaseRxAnt();
    EXPECT_EQ(antennas->rxVhfCombo->currentIndex(), 0);
    rpx->setVfo(0, 0, 7000000);
    antennas->rowWidget()->hide();
    w.onIncreaseRxAnt();
    EXPECT_EQ(antennas->rxHfCombo->currentIndex(), 1);

    antennas->rxHfAntennas.clear();
    antennas->txHfAntennas.clear();
    antennas->rxVhfAntennas.clear();
    antennas->txVhfAntennas.clear();
    antennas->build();
}

TEST_F(MainWindowControlsTest, CwKeysReachTheKeyControlAsTheMainWindow)
{
    vtrMainWindow& w = build();
    Sent radio(w.command());
    QSignalSpy straight(CwKeyControl::instance(), SIGNAL(key(uint, uint, bool)));
    QSignalSpy paddles(CwKeyControl::instance(), SIGNAL(key(uint, uint, bool, bool)));
    ASSERT_TRUE(straight.isValid());
    ASSERT_TRUE(paddles.isValid());

    w.onCwKey(0, true);
    ASSERT_EQ(straight.count(), 1);
    EXPECT_EQ(straight.at(0), QVariantList({0u, 2u, true}));
    w.onCwDashDot(1, true, false);
    ASSERT_EQ(paddles.count(), 1);
    EXPECT_EQ(paddles.at(0), QVariantList({1u, 2u, true, false}));

    w.setCwKey(0, 5, true);
    EXPECT_EQ(radio.take(), QStringList({"cwKey 0 5 true"}));
}
