/*
 * Checks how AntSaver remembers a receive and a transmit antenna index per band and applies the
 * receive one to the AntSwitcher's selectors. The table test runs each Case's action on a fresh
 * Memory, gathers the resulting state into a Seen and compares it as a whole with the expected
 * one. Separate tests cover the round trip through a settings file, a change of the band count,
 * and a saver that outlives its switcher.
 */
#include "AntSaver.h"
#include "AntSwitcher.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <ostream>

namespace {

constexpr int kNone = -99; // no entry for the band

// The switcher singleton with the radio's lists, and the memory on it, both made anew per use.
struct Memory
{
    // The default of 20 makes bands 0 to 19 valid, so the cases use 19 as the last band and 20 as
    // the first one beyond.
    explicit Memory(int bands = 20)
    {
        sw = AntSwitcher::instance();
        // Three HF names give selector indices 0 to 2, two VHF names give 0 and 1; the cases
        // select within these ranges.
        sw->rxHfAntennas = QStringList{"A2", "A3", "ADC"};
        sw->txHfAntennas = QStringList{"A2", "A3", "DAC"};
        sw->rxVhfAntennas = QStringList{"A1", "ADC"};
        sw->txVhfAntennas = QStringList{"A1", "DAC"};
        sw->build();
        saver = AntSaver::instance();
        saver->setBandCount(bands);
        // Attached after setBandCount(), so the count covers only signals caused by the case's own
        // action.
        spy = std::make_unique<QSignalSpy>(saver, &AntSaver::txStateChanged);
    }
    ~Memory()
    {
        // The spy goes before the saver it watches, and the saver before the switcher it works on.
        // Deleting both singletons keeps entries and selections from reaching the next Memory.
        spy.reset();
        delete saver;
        delete sw;
    }
    void rxAntOn() { sw->buttonRxAnt->setChecked(true); }

    AntSwitcher *sw = nullptr;
    AntSaver *saver = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

// Turns a missing entry into kNone, so a band that was never stored can be told from one that
// stores antenna 0.
int entry(const std::map<uint, int> &map, uint band)
{
    const auto it = map.find(band);
    return it == map.end() ? kNone : it->second;
}

// The state after a case's action. The table fills it by position, so the field order matters: {0,
// kNone, 20, 20, 0, 0, 1} means current band 0, no receive entry, transmit entry 20, answer 20,
// both selectors at 0 and one signal.
struct Seen
{
    int current = 0;
    int rx = kNone;
    int tx = kNone;
    int answer = 0;
    int rxHfSelected = 0;
    int rxVhfSelected = 0;
    int txSignals = 0;
    bool operator==(const Seen &o) const
    {
        return current == o.current && rx == o.rx && tx == o.tx && answer == o.answer
               && rxHfSelected == o.rxHfSelected && rxVhfSelected == o.rxVhfSelected && txSignals == o.txSignals;
    }
};

// GoogleTest picks this up to print both values when EXPECT_EQ fails, so the differing field can
// be read by name.
std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << "{current " << s.current << ", rx " << s.rx << ", tx " << s.tx << ", answer " << s.answer
              << ", rxHf " << s.rxHfSelected << ", rxVhf " << s.rxVhfSelected << ", txSignals " << s.txSignals
              << "}";
}

struct Case
{
    const char *name;
    uint band; // the band whose entries are looked at
    // Returns what goes into Seen::answer; rows that test no return value give 0.
    std::function<int(Memory &)> act;
    Seen expected;
};

TEST(AntSaver, EdgeCases)
{
    const QString emptyFile = vtr::test::freshDir("antsaver-empty") + "/options.ini";
    // The transmit rows show that setTxAnt() signals once even for -1 or 21, and that reading with
    // txAnt() then turns the entry into 0. A missing entry counts as 0: setTxAnt(4, 0) creates it
    // without a signal, and setTxAnt(20, 1) is beyond the bands. In the receive rows a band above
    // 15, an index above 6 or RX ANT being on leaves no entry.
    const Case cases[] = {
        {"txAnt of -1 answers and stores 0", 3,
         [](Memory &m) { m.saver->setTxAnt(3, -1); return m.saver->txAnt(3); },
         {0, kNone, 0, 0, 0, 0, 1}},
        {"txAnt of 21 answers and stores 0", 3,
         [](Memory &m) { m.saver->setTxAnt(3, 21); return m.saver->txAnt(3); },
         {0, kNone, 0, 0, 0, 0, 1}},
        {"txAnt of 20 is kept", 3,
         [](Memory &m) { m.saver->setTxAnt(3, 20); return m.saver->txAnt(3); },
         {0, kNone, 20, 20, 0, 0, 1}},
        {"txAnt of a band without entry makes it 0", 4, [](Memory &m) { return m.saver->txAnt(4); },
         {0, kNone, 0, 0, 0, 0, 0}},
        {"setTxAnt with the stored index emits nothing", 4,
         [](Memory &m) { m.saver->setTxAnt(4, 0); m.saver->setTxAnt(20, 1); return 0; },
         {0, kNone, 0, 0, 0, 0, 0}},
        {"setRxAnt(16, 0): band above 15", 16, [](Memory &m) { m.saver->setRxAnt(16, 0); return 0; },
         {0, kNone, kNone, 0, 0, 0, 0}},
        {"setRxAnt(3, 7): index above 6", 3, [](Memory &m) { m.saver->setRxAnt(3, 7); return 0; },
         {0, kNone, kNone, 0, 0, 0, 0}},
        {"setRxAnt(3, 2) with RX ANT on", 3,
         [](Memory &m) { m.rxAntOn(); m.saver->setRxAnt(3, 2); return 0; },
         {0, kNone, kNone, 0, 0, 0, 0}},
        {"setRxAnt(3, 2)", 3, [](Memory &m) { m.saver->setRxAnt(3, 2); return 0; },
         {0, 2, kNone, 0, 0, 0, 0}},
        {"setBand with the current band does nothing", 0,
         [](Memory &m) { m.saver->setRxAnt(0, 1); m.saver->setBand(0, false); return 0; },
         {0, 1, kNone, 0, 0, 0, 0}},
        {"setBand with force applies the stored antenna", 0,
         [](Memory &m) { m.saver->setRxAnt(0, 1); m.saver->setBand(0, true); return 0; },
         {0, 1, kNone, 0, 1, 0, 0}},
        {"setBand to a band with an entry selects it", 6,
         [](Memory &m) { m.saver->setRxAnt(6, 2); m.saver->setBand(6, false); return 0; },
         {6, 2, kNone, 0, 2, 0, 0}},
        {"setBand to a band without entry stores the selector's index", 5,
         [](Memory &m) { m.sw->setRxHfIndex(2); m.saver->setBand(5, false); return 0; },
         {5, 2, kNone, 0, 2, 0, 0}},
        {"setBand beyond the band count does nothing", 20,
         [](Memory &m) { m.saver->setBand(20, false); return 0; },
         {0, kNone, kNone, 0, 0, 0, 0}},
        {"setBand while RX ANT is on does nothing", 5,
         [](Memory &m) { m.rxAntOn(); m.saver->setBand(5, true); return 0; },
         {0, kNone, kNone, 0, 0, 0, 0}},
        {"setBand on VHF selects the VHF antenna", 7,
         [](Memory &m) { m.saver->setVhf(true); m.saver->setRxAnt(7, 1); m.saver->setBand(7, false); return 0; },
         {7, 1, kNone, 0, 0, 1, 0}},
        {"an HF selection is recorded for the current band", 0,
         [](Memory &m) { m.sw->rxHfCombo->setCurrentIndex(2); return 0; },
         {0, 2, kNone, 0, 2, 0, 0}},
        {"on VHF an HF selection is not recorded", 0,
         [](Memory &m) { m.saver->setVhf(true); m.sw->rxHfCombo->setCurrentIndex(2); return 0; },
         {0, kNone, kNone, 0, 2, 0, 0}},
        {"on VHF a VHF selection is recorded while RX ANT is on", 0,
         [](Memory &m) {
             // RX ANT blocks setRxAnt() and setBand() in the rows above, but a choice made in the
             // VHF box is still recorded. VHF is switched on first, because that decides which of
             // the two boxes is followed.
             m.saver->setVhf(true);
             m.rxAntOn();
             m.sw->rxVhfCombo->setCurrentIndex(1);
             return 0;
         },
         {0, 1, kNone, 0, 0, 1, 0}},
        {"a file without the group gives antenna 0 to every band", 19,
         [&](Memory &m) {
             // Each of the 20 bands gets a receive and a transmit entry, so the answer is 20 + 20
             // = 40; looking at band 19 shows that the last one was filled too.
             QSettings file(emptyFile, QSettings::IniFormat);
             m.saver->readSettings(&file);
             return int(m.saver->rxAntennas().size() + m.saver->txAntennas().size());
         },
         {0, 0, 0, 40, 0, 0, 0}},
    };

    for (const Case &c : cases) {
        // Adds the row's name to a failure message, since all rows share the same EXPECT_EQ.
        SCOPED_TRACE(c.name);
        Memory m;
        Seen seen;
        seen.answer = c.act(m);
        seen.current = m.saver->currentBand();
        seen.rx = entry(m.saver->rxAntennas(), c.band);
        // Looked up in the map and not through txAnt(), because that getter creates a 0 entry for
        // a band without one and would change what is being checked.
        seen.tx = entry(m.saver->txAntennas(), c.band);
        seen.rxHfSelected = m.sw->rxHfCombo->currentIndex();
        seen.rxVhfSelected = m.sw->rxVhfCombo->currentIndex();
        seen.txSignals = m.spy->count();
        EXPECT_EQ(seen, c.expected);
    }
}

// setTxAnt() keeps -1 as it is, and writing it as a 32-bit unsigned number gives 4294967295.
// Reading limits that to 0. Bands without an entry of their own, such as receive bands 1 and 2,
// also come back as 0.
TEST(AntSaver, MinusOneIsWrittenUnsignedAndReadsBackAsZero)
{
    const QString path = vtr::test::freshDir("antsaver-roundtrip") + "/options.ini";
    {
        // The inner scope matters: at its end QSettings writes its pending changes to disk, and
        // Memory then frees both singletons for the second Memory below.
        Memory m(3);
        m.saver->setTxAnt(2, -1);
        m.saver->setTxAnt(1, 2);
        m.saver->setRxAnt(0, 1);
        QSettings file(path, QSettings::IniFormat);
        m.saver->writeSettings(&file);
    }
    // The text is checked directly because the maps read back later show just 0 for band 2, not
    // the number that was stored.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.contains("[AntSaver]")) << text.constData();
    EXPECT_TRUE(text.contains("TxBand_2=4294967295")) << text.constData();
    EXPECT_TRUE(text.contains("Band_0=1")) << text.constData();

    Memory m(3);
    QSettings file(path, QSettings::IniFormat);
    m.saver->readSettings(&file);
    EXPECT_EQ(m.saver->rxAntennas(), (std::map<uint, int>{{0, 1}, {1, 0}, {2, 0}}));
    EXPECT_EQ(m.saver->txAntennas(), (std::map<uint, int>{{0, 0}, {1, 2}, {2, 0}}));
}

TEST(AntSaver, BandCountChangeResetsTheCurrentBandAndKeepsEntries)
{
    Memory m(12);
    m.saver->setRxAnt(4, 1);
    m.saver->setBand(4, false);
    ASSERT_EQ(m.saver->currentBand(), 4);
    // Setting the same count again leaves band 4 current. Going from 12 to 13 returns to band 0,
    // while the entry of band 4 keeps its 1.
    m.saver->setBandCount(12);
    EXPECT_EQ(m.saver->currentBand(), 4);
    m.saver->setBandCount(13);
    EXPECT_EQ(m.saver->currentBand(), 0);
    EXPECT_EQ(entry(m.saver->rxAntennas(), 4), 1);

    // Without bands nothing is followed or read.
    m.saver->setBandCount(0);
    m.saver->setBand(1, false);
    // With bands present this choice would be recorded for band 0, as the HF row of the table
    // shows; with a count of 0 no entry appears.
    m.sw->rxHfCombo->setCurrentIndex(2);
    EXPECT_EQ(m.saver->currentBand(), 0);
    EXPECT_EQ(entry(m.saver->rxAntennas(), 0), kNone);
}

// Takes the singletons down in the opposite order to Memory: the switcher goes first and the saver
// has to keep working on its own.
TEST(AntSaver, InstanceIsAChildOfTheApplicationAndOutlivesTheSwitcher)
{
    AntSwitcher *sw = AntSwitcher::instance();
    AntSaver *saver = AntSaver::instance();
    EXPECT_EQ(saver->parent(), QCoreApplication::instance());
    EXPECT_EQ(AntSaver::instance(), saver);
    saver->setBandCount(4);
    delete sw;
    saver->setBand(2, false); // no switcher left: the band is followed, nothing is selected
    EXPECT_EQ(saver->currentBand(), 2);
    saver->setRxAnt(1, 1);
    EXPECT_EQ(entry(saver->rxAntennas(), 1), 1);
    // Deleted by hand although the application is its parent, since otherwise its bands and
    // entries would stay for the next caller of instance().
    delete saver;
}

} // namespace
