/*
 * Drives the antenna switcher through its selectors, check box and setters and checks what is
 * shown, announced and stored. A rig builds the switcher over short name lists and turns its
 * signals into strings in one log, so a test can compare the values and the order of the
 * announcements. Tests therefore empty the log after their setup and before the step they look at.
 * The settings tests go through an ini file in a fresh directory, and the last test wires the
 * switcher to a Manager both ways.
 */
#include "AntSwitcher.h"
#include "Manager.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QWidgetAction>

#include <memory>

namespace {

// A built switcher over "A2", "A3", "ADC" and two transceivers; every signal goes into one log.
struct Rig
{
    // The lists must be set before build(), which makes the selectors from them. The signals are
    // connected after it, so nothing emitted while building reaches the log. The lambdas capture
    // this, so a Rig has to stay at the address where it was constructed.
    explicit Rig(int trx = 2, QStringList rxHf = {"A2", "A3", "ADC"})
    {
        sw = std::make_unique<AntSwitcher>();
        sw->setTrxCount(trx);
        sw->rxHfAntennas = rxHf;
        sw->txHfAntennas = QStringList{"A2", "A3"};
        sw->rxVhfAntennas = QStringList{"V1", "V2"};
        sw->txVhfAntennas = QStringList{"V1", "V2"};
        sw->build();
        auto *s = sw.get();
        auto num = [](int i) { return QString::number(i); };
        QObject::connect(s, &AntennaSwitcherAbstract::rxHfChanged, [=](int i) { log << "rxHf" + num(i); });
        QObject::connect(s, &AntennaSwitcherAbstract::rxVhfChanged, [=](int i) { log << "rxVhf" + num(i); });
        QObject::connect(s, &AntennaSwitcherAbstract::txVhfChanged, [=](int i) { log << "txVhf" + num(i); });
        QObject::connect(s, QOverload<uint, uint>::of(&AntSwitcher::txHfChanged),
                         [=](uint t, uint i) { log << "txHf" + num(int(t)) + ":" + num(int(i)); });
        // The last character is the flag: "txEn1-" is index 1 with false, "txEn-1+" is index -1
        // with true.
        QObject::connect(s, &AntSwitcher::txHfEnableChanged,
                         [=](int i, bool on) { log << "txEn" + num(i) + (on ? "+" : "-"); });
        QObject::connect(s, &AntSwitcher::restoreHfAnt, [=](int i) { log << "restore" + num(i); });
        QObject::connect(s, &AntSwitcher::rxOnlyChanged, [=](bool on) { log << QString("rxAnt") + (on ? "+" : "-"); });
    }
    QStringList take()
    {
        QStringList out;
        out.swap(log);
        return out;
    }
    // Qt's standard item model keeps an item's flags under this role. An item whose flags were
    // never set has no value there and also reads as 0, so 0 alone does not tell a disabled item
    // from an untouched one.
    static int flags(QComboBox *c, int i) { return c->itemData(i, Qt::UserRole - 1).toInt(); }

    std::unique_ptr<AntSwitcher> sw;
    QStringList log;
};

QStringList itemTexts(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

TEST(AntSwitcher, BuildMakesSelectorsAndRxOnlyButtons)
{
    Rig rig;
    AntSwitcher &sw = *rig.sw;
    EXPECT_EQ(itemTexts(sw.rxAntCombo), QStringList({"A2", "A3"}));
    ASSERT_EQ(sw.rxOnlyButtons.size(), 2);
    EXPECT_EQ(sw.rxOnlyButtons[0]->text(), " A2 RX ONLY ");
    EXPECT_EQ(sw.rxOnlyButtons[1]->objectName(), "ButtonRxOnly");
    // Both transceivers start on A2, and an antenna in use for transmitting cannot be marked RX
    // ONLY.
    EXPECT_FALSE(sw.rxOnlyButtons[0]->isEnabled());
    EXPECT_TRUE(sw.rxOnlyButtons[1]->isEnabled());
    EXPECT_FALSE(sw.buttonRxAnt->isEnabled()); // A2 shown in the Antenna selector
    EXPECT_FALSE(sw.rowWidget()->isHidden());
    ASSERT_EQ(sw.txHfCombos.size(), 2);
    EXPECT_EQ(sw.txHfCombos[1]->objectName(), "cbAntSwitcher");

    // Menu order: title, separator, box, separator, RX HF, TRX1, TRX2, RX ONLY grid, separator, VHF rows.
    const QList<QAction *> actions = sw.menuRxAnt->actions();
    // Nine entries up to the third separator and two VHF rows make 11. The count is asserted first
    // because the lines below index the list; their cast holds for widget actions but not for the
    // separators at 1, 3 and 8.
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(static_cast<QWidgetAction *>(actions[0])->defaultWidget()->objectName(), "LabelAntSwitchTitle");
    EXPECT_EQ(static_cast<QWidgetAction *>(actions[2])->defaultWidget(), sw.savePerBandBox);
    EXPECT_TRUE(static_cast<QWidgetAction *>(actions[5])->defaultWidget()->isAncestorOf(sw.txHfCombos[0]));
    EXPECT_TRUE(static_cast<QWidgetAction *>(actions[6])->defaultWidget()->isAncestorOf(sw.txHfCombos[1]));
    EXPECT_TRUE(static_cast<QWidgetAction *>(actions[7])->defaultWidget()->isAncestorOf(sw.rxOnlyButtons[1]));
    EXPECT_TRUE(actions[8]->isSeparator());
}

TEST(AntSwitcher, OneNameAndRebuildAndNoLists)
{
    Rig one(1, {"A1"});
    EXPECT_EQ(itemTexts(one.sw->rxAntCombo), QStringList({"A1"}));
    ASSERT_EQ(one.sw->rxOnlyButtons.size(), 1);
    EXPECT_FALSE(one.sw->rxOnlyButtons[0]->isEnabled());

    // A rebuild with other lists replaces selectors and buttons.
    one.sw->setTrxCount(3);
    one.sw->rxHfAntennas = QStringList{"A1", "ADC"};
    one.sw->build();
    EXPECT_EQ(one.sw->txHfCombos.size(), 3);
    EXPECT_EQ(one.sw->rxOnlyButtons.size(), 1);
    EXPECT_EQ(one.sw->menuRxAnt->actions().size(), 12);

    // Without lists there is no item to be current, yet the getters answer 0, even for transceiver
    // 5, which does not exist.
    AntSwitcher empty;
    empty.build();
    EXPECT_TRUE(empty.rowWidget()->isHidden());
    EXPECT_EQ(empty.rxHfIndex(), 0);
    EXPECT_EQ(empty.txHfIndex(5), 0);
}

TEST(AntSwitcher, RxOnlyMarksGreyTransmitItemsAndCoupleRxAnt)
{
    Rig rig;
    AntSwitcher &sw = *rig.sw;
    sw.savePerBandBox->setChecked(true);
    rig.take();

    sw.setRxOnlyAnt(1, true); // A3 is not shown in the Antenna selector: RX ANT stays off
    // Index -1 with true goes first, as a reset, and the marked index is disabled after it;
    // switching RX ANT off sends the reset alone.
    EXPECT_EQ(rig.take(), QStringList({"txEn-1+", "txEn1-"}));
    EXPECT_FALSE(sw.isRxAntOn());
    EXPECT_TRUE(sw.isRxOnly(1));
    EXPECT_FALSE(sw.isRxOnly(7));
    for (QComboBox *c : sw.txHfCombos) {
        // 33 is ItemIsSelectable (1) plus ItemIsEnabled (32); 0 has neither, so the marked antenna
        // cannot be picked in the transmit lists.
        EXPECT_EQ(Rig::flags(c, 0), 33);
        EXPECT_EQ(Rig::flags(c, 1), 0);
        EXPECT_EQ(c->itemData(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    }

    // Transmitting on A3 disables its RX ONLY button.
    sw.setRxOnlyAnt(1, false);
    sw.setTxHfIndex(1u, 1u);
    EXPECT_FALSE(sw.rxOnlyButtons[1]->isEnabled());
    EXPECT_FALSE(sw.rxOnlyButtons[0]->isEnabled()); // transceiver 1 stays on A2

    // Marking the antenna shown in the Antenna selector switches RX ANT on and clearing it off.
    sw.setTxHfIndex(1u, 0u);
    sw.setTxHfIndex(0u, 0u);
    // Now A3 is the shown antenna, so the same call that left RX ANT off at the start of this test
    // switches it on.
    sw.rxAntCombo->setCurrentIndex(1);
    rig.take();
    sw.setRxOnlyAnt(1, true);
    EXPECT_TRUE(sw.isRxAntOn());
    EXPECT_TRUE(rig.take().contains("rxHf1"));
    sw.setRxOnlyAnt(1, false);
    EXPECT_FALSE(sw.isRxAntOn());
}

TEST(AntSwitcher, TransmitCouplingWithoutSavePerBand)
{
    Rig rig;
    AntSwitcher &sw = *rig.sw;
    sw.savePerBandBox->setChecked(true);
    sw.setTxHfIndex(0u, 0u);
    sw.setTxHfIndex(1u, 1u);
    sw.savePerBandBox->setChecked(false); // both follow transceiver 1
    EXPECT_EQ(sw.txHfIndex(1), 0);
    rig.take();

    // The coupling works from either selector: a choice on the second transceiver moves the first
    // as well, and both are announced.
    sw.txHfCombos[1]->setCurrentIndex(1);
    EXPECT_EQ(sw.txHfIndex(0), 1);
    const QStringList log = rig.take();
    EXPECT_TRUE(log.contains("txHf0:1"));
    EXPECT_TRUE(log.contains("txHf1:1"));

    // An index without an item clears the selector; the getter still answers an index.
    sw.setTxHfIndex(0u, 9u);
    EXPECT_EQ(sw.txHfCombos[0]->currentIndex(), -1);
    EXPECT_EQ(sw.txHfIndex(0), 0);
}

TEST(AntSwitcher, RxAntOnAndOffRestoresLastAnnouncedAntenna)
{
    Rig rig;
    AntSwitcher &sw = *rig.sw;
    sw.setRxHfIndex(2); // announced
    sw.rxAntCombo->setCurrentIndex(1);
    rig.take();

    sw.switchRxAnt();
    // Switching on first blocks the RX ANT antenna for transmitting, then announces it as the
    // receive antenna and reports the new state last.
    EXPECT_EQ(rig.take(), QStringList({"txEn-1+", "txEn1-", "rxHf1", "rxAnt+"}));
    EXPECT_FALSE(sw.buttonRxAntMenu->isEnabled());
    sw.setRxHfIndex(0); // shown but not announced while RX ANT is on
    EXPECT_TRUE(rig.take().isEmpty());
    sw.switchRxAnt();
    // Switching off sends the remembered index 2 in restoreHfAnt, not the 0 the selector shows by
    // now. The selector itself is not moved back, so rxHfIndex() is still 0 at the end.
    EXPECT_EQ(rig.take(), QStringList({"txEn-1+", "restore2", "rxAnt-"}));
    EXPECT_TRUE(sw.buttonRxAntMenu->isEnabled());

    sw.setRxHfIndex(5); // out of range: ignored
    EXPECT_EQ(sw.rxHfIndex(), 0);
}

TEST(AntSwitcher, SettingsRoundTripAndRxAntBackLater)
{
    const QString path = vtr::test::freshDir("antsw") + "/s.ini";
    const QStringList rxHf{"A2", "A3", "A4", "ADC"};
    {
        Rig rig(2, rxHf);
        AntSwitcher &sw = *rig.sw;
        sw.savePerBandBox->setChecked(true);
        sw.setRxHfIndex(2);
        sw.setTxHfIndex(1u, 1u);
        sw.setRxVhfIndex(1);
        sw.rxAntCombo->setCurrentIndex(2);
        // RX ANT is on when the settings are written, which is the hard case: the mark it puts on
        // index 2 belongs to the switch and must not be stored as the user's own.
        sw.switchRxAnt();
        rig.take();
        QSettings s(path, QSettings::IniFormat);
        sw.writeSettings(&s);
        EXPECT_TRUE(sw.isRxAntOn());
        const QStringList log = rig.take();
        EXPECT_EQ(log.first(), "txEn-1+"); // switched off...
        EXPECT_EQ(log.last(), "rxAnt+");   // ...and on again
        s.sync();
        // Keys are read relative to the group, so this also needs writeSettings() to have closed
        // its own group; otherwise the prefix would be doubled and the values would read as
        // missing.
        s.beginGroup("AntSwitcher");
        EXPECT_EQ(s.value("RxOnly").toBool(), true);
        EXPECT_EQ(s.value("RX_HF").toInt(), 2);
        EXPECT_EQ(s.value("TX_HF0").toInt(), 0);
        EXPECT_EQ(s.value("TX_HF1").toInt(), 1);
        EXPECT_EQ(s.value("RX_VHF").toInt(), 1);
        EXPECT_EQ(s.value("TX_VHF").toInt(), 0);
        EXPECT_EQ(s.value("RX_ANT").toInt(), 2);
        EXPECT_EQ(s.value("RX_ONLY0").toBool(), false);
        EXPECT_EQ(s.value("RX_ONLY2").toBool(), false); // written while RX ANT is off
        EXPECT_EQ(s.value("SavePerBand").toBool(), true);
    }
    Rig rig(2, rxHf);
    AntSwitcher &sw = *rig.sw;
    QSettings s(path, QSettings::IniFormat);
    QElapsedTimer clock;
    clock.start();
    sw.readSettings(&s);
    EXPECT_EQ(sw.rxHfIndex(), 2);
    EXPECT_EQ(sw.txHfIndex(1), 1);
    EXPECT_EQ(sw.rxVhfIndex(), 1);
    EXPECT_EQ(sw.rxAntCombo->currentIndex(), 2);
    EXPECT_TRUE(sw.isSavePerBand());
    EXPECT_FALSE(sw.isRxAntOn());
    EXPECT_TRUE(vtr::test::waitFor([&] { return sw.isRxAntOn(); }, 10000));
    // 95 % of 800 is 760, the earliest a coarse 800 ms timer may fire. Just the lower bound is
    // tight, since a busy machine may deliver it much later.
    EXPECT_GE(clock.elapsed(), 760); // coarse timers may fire up to 5 % early
}

TEST(AntSwitcher, StoredIndexesOutOfRangeReadAsZero)
{
    const QString path = vtr::test::freshDir("antsw-bad") + "/s.ini";
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("AntSwitcher");
        // Three receive antennas allow 0 to 2, so 3 is one too far; -1 is below the range, and "x"
        // is no number, which QVariant converts to 0.
        s.setValue("RX_HF", 3);
        s.setValue("TX_HF0", -1);
        s.setValue("RX_VHF", "x");
        s.setValue("TX_VHF", 1);
    }
    Rig rig;
    // Moved off 0 first, so that the 0 after reading shows the bad value being replaced and not
    // merely ignored.
    rig.sw->setRxHfIndex(1);
    QSettings s(path, QSettings::IniFormat);
    rig.sw->readSettings(&s);
    EXPECT_EQ(rig.sw->rxHfIndex(), 0);
    EXPECT_EQ(rig.sw->txHfIndex(0), 0);
    EXPECT_EQ(rig.sw->rxVhfIndex(), 0);
    EXPECT_EQ(rig.sw->txVhfIndex(), 1);
    EXPECT_TRUE(rig.sw->isSavePerBand()); // default
}

TEST(AntSwitcher, ProfileReadsSecondTransmitterOnlyWithSavePerBand)
{
    const QString path = vtr::test::freshDir("antsw-prof") + "/p.ini";
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("AntSwitcher");
        s.setValue("TX_HF0", 0);
        s.setValue("TX_HF1", 1);
        s.setValue("RX_HF", 1);
    }
    for (bool perBand : {true, false}) {
        Rig rig;
        rig.sw->savePerBandBox->setChecked(perBand);
        rig.sw->setRxVhfIndex(1);
        QSettings s(path, QSettings::IniFormat);
        rig.sw->readProfile(&s);
        EXPECT_EQ(rig.sw->txHfIndex(1), perBand ? 1 : 0) << perBand;
        EXPECT_EQ(rig.sw->rxHfIndex(), 1);
        EXPECT_EQ(rig.sw->rxVhfIndex(), 1); // absent key keeps the current choice
    }
}

TEST(AntSwitcher, InstanceClearedOnDestruction)
{
    AntSwitcher *first = AntSwitcher::instance();
    EXPECT_EQ(AntSwitcher::instance(), first);
    delete first;
    AntSwitcher *second = AntSwitcher::instance();
    // Not compared with first, as the new object may well get the freed address.
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second->rxAntControl, nullptr);
    delete second;
}

TEST(AntSwitcher, PostInitAnnouncesCurrentChoices)
{
    Rig rig;
    rig.sw->setRxVhfIndex(1);
    rig.take();
    rig.sw->postInit();
    // rxVhf1 shows that the current choice is sent and not the default; no HF transmit choice is
    // among the announcements.
    EXPECT_EQ(rig.take(), QStringList({"rxHf0", "rxVhf1", "txVhf0"}));
}

} // namespace

namespace {

// Wired to the manager as the main window does: a choice settles after one pass each way.
TEST(AntSwitcherWithManager, ChoiceSettlesAfterOnePassEachWay)
{
    Rig rig(1, QStringList{"A1", "A2", "ADC"});
    AntSwitcher &sw = *rig.sw;
    Manager m;
    m.setRxAntCount(3);
    m.setTxAntCount(2);
    m.setVhfRxAntCount(2);
    m.setVhfTxAntCount(2);
    m.antennaSwitcher = &sw;
    QObject::connect(&sw, &AntennaSwitcherAbstract::rxHfChanged, &m, [&](int i) { m.setRxAntSw(uint(i)); });
    QObject::connect(&sw, QOverload<uint, uint>::of(&AntSwitcher::txHfChanged), &m, [&](uint trx, uint i) {
        if (trx == 0)
            m.setTxAntSw(i);
    });
    QObject::connect(&sw, &AntennaSwitcherAbstract::rxVhfChanged, &m, [&](int i) { m.setRxVhfAntSw(uint(i)); });
    QObject::connect(&sw, &AntennaSwitcherAbstract::txVhfChanged, &m, [&](int i) { m.setTxVhfAntSw(uint(i)); });
    // The way back. The setters get the index the selector already shows, and a QComboBox does not
    // signal an unchanged index, which ends the loop.
    QObject::connect(&m, &Manager::rxAntSwChanged, &sw, [&](uint i) { sw.setRxHfIndex(int(i)); });
    QObject::connect(&m, &Manager::rxVhfAntSwChanged, &sw, [&](uint i) { sw.setRxVhfIndex(int(i)); });
    QObject::connect(&m, &Manager::txVhfAntSwChanged, &sw, [&](uint i) { sw.setTxVhfIndex(int(i)); });
    int managerChanges = 0;
    for (auto signal : {&Manager::rxAntSwChanged, &Manager::rxVhfAntSwChanged, &Manager::txVhfAntSwChanged,
                        &Manager::txAntSwChanged})
        QObject::connect(&m, signal, [&] { ++managerChanges; });
    rig.take();

    sw.rxHfCombo->setCurrentIndex(2);
    sw.txHfCombos[0]->setCurrentIndex(1);
    sw.rxVhfCombo->setCurrentIndex(1);
    sw.txVhfCombo->setCurrentIndex(1);
    EXPECT_EQ(managerChanges, 4);
    EXPECT_EQ(m.rxAntSw(), 2u);
    EXPECT_EQ(m.txAntSw(), 1u);
    EXPECT_EQ(m.rxVhfAntSw(), 1u);
    EXPECT_EQ(m.txVhfAntSw(), 1u);

    m.setRxVhfAntSw(0); // from elsewhere: the selector follows, the echo changes nothing
    EXPECT_EQ(sw.rxVhfIndex(), 0);
    EXPECT_EQ(managerChanges, 5);
    // The manager's change makes the selector announce index 0 once; the manager already holds 0
    // and emits nothing, so its count stays at 5.
    EXPECT_EQ(rig.take().count("rxVhf0"), 1);
}

} // namespace
