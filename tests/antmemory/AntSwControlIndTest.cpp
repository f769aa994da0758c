/*
 * Checks how AntSwControlInd holds one antenna index for each of four lists (receive and transmit,
 * HF and VHF), when it reports having antennas, and how it follows the AntSwitcher. The first two
 * tests drive the indicator directly from tables of cases; the third changes the switcher's combo
 * boxes and reads the result from the indicator. Every test deletes the switcher singleton at its
 * end, so its state does not carry over.
 */
#include "AntSwControlInd.h"
#include "AntSwitcher.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <utility>
#include <vector>

namespace {

const QStringList kThree{"A2", "A3", "ADC"};
const QStringList kEight{"1", "2", "3", "4", "5", "6", "7", "8"};

// The last two rows show that an announced index is compared with the held one before it is
// limited. With 7 held and the list cut to three names, announcing 7 again changes nothing and 7
// stays; announcing 6 is a change and is limited to 2.
TEST(AntSwControlInd, IndexRule)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<QStringList, int>> steps; // list in force, index announced
        int expected;
    };
    // The negative row and the empty-list row first announce 1, so their results of 0 and 1 cannot
    // be mistaken for the starting index 0.
    const Case cases[] = {
        {"above the list is limited to the last name", {{kThree, 5}}, 2},
        {"negative is limited to the first name", {{kThree, 1}, {kThree, -3}}, 0},
        {"in range is taken", {{kThree, 1}}, 1},
        {"an empty list changes nothing", {{kThree, 1}, {{}, 2}}, 1},
        {"an equal index is kept after the list shrank", {{kEight, 7}, {kThree, 7}}, 7},
        {"a different index after the list shrank is limited", {{kEight, 7}, {kThree, 6}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AntSwControlInd ind;
        // The steps act on one indicator, and each puts its list in force before announcing the
        // index, because the limit comes from the list present at that moment.
        for (const auto &[names, index] : c.steps) {
            ind.rxHfAntennas = names;
            ind.txHfAntennas = names;
            ind.rxVhfAntennas = names;
            ind.txVhfAntennas = names;
            ind.setRxHfIndex(index);
            ind.setTxHfIndex(index);
            ind.setRxVhfIndex(index);
            ind.setTxVhfIndex(index);
        }
        EXPECT_EQ(ind.rxHfCurrent(), c.expected);
        EXPECT_EQ(ind.txHfCurrent(), c.expected);
        EXPECT_EQ(ind.rxVhfCurrent(), c.expected);
        EXPECT_EQ(ind.txVhfCurrent(), c.expected);
    }
    // Done after the loop, when the last indicator has already been destroyed.
    delete AntSwitcher::instance();
}

TEST(AntSwControlInd, HasAntennasAndInputs)
{
    struct Case
    {
        const char *name;
        QStringList AntSwControlInd::*list; // one list given a name, or none
        bool adc;
        bool dac;
        bool expected;
    };
    const Case cases[] = {
        {"nothing", nullptr, false, false, false},
        {"ADC input alone", nullptr, true, false, true},
        {"DAC output alone", nullptr, false, true, true},
        {"RX HF names alone", &AntSwControlInd::rxHfAntennas, false, false, true},
        {"TX HF names alone", &AntSwControlInd::txHfAntennas, false, false, true},
        {"RX VHF names alone", &AntSwControlInd::rxVhfAntennas, false, false, true},
        {"TX VHF names alone", &AntSwControlInd::txVhfAntennas, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AntSwControlInd ind;
        // A null member pointer marks the rows that leave all four lists empty, so that only the
        // two flags can make hasAntennas() true.
        if (c.list)
            ind.*c.list = QStringList{"A1"};
        ind.hasAdcIn = c.adc;
        ind.hasDacOut = c.dac;
        EXPECT_EQ(ind.hasAntennas(), c.expected);

        // An input the radio lacks is never switched on.
        ind.setAdcIn(true);
        ind.setDacOut(true);
        EXPECT_EQ(ind.adcIn(), c.adc);
        EXPECT_EQ(ind.dacOut(), c.dac);
    }
    delete AntSwitcher::instance();
}

TEST(AntSwControlInd, FollowsTheSwitchersAnnouncements)
{
    AntSwitcher *sw = AntSwitcher::instance();
    sw->rxHfAntennas = kThree;
    sw->txHfAntennas = QStringList{"A2", "A3", "DAC"};
    sw->rxVhfAntennas = QStringList{"A1", "ADC"};
    sw->txVhfAntennas = QStringList{"A1", "DAC"};
    sw->build();

    // The indicator gets its own copies of the lists before anything is selected, since an index
    // announced against an empty list is ignored.
    AntSwControlInd ind;
    ind.rxHfAntennas = sw->rxHfAntennas;
    ind.txHfAntennas = sw->txHfAntennas;
    ind.rxVhfAntennas = sw->rxVhfAntennas;
    ind.txVhfAntennas = sw->txVhfAntennas;

    // The transmit HF box is left alone, so its index of 0 below shows that the other three
    // announcements do not spill over.
    sw->rxHfCombo->setCurrentIndex(2);
    sw->rxVhfCombo->setCurrentIndex(1);
    sw->txVhfCombo->setCurrentIndex(1);
    EXPECT_EQ(ind.rxHfCurrent(), 2);
    EXPECT_EQ(ind.rxVhfCurrent(), 1);
    EXPECT_EQ(ind.txVhfCurrent(), 1);
    EXPECT_EQ(ind.txHfCurrent(), 0);

    // The VFOs are recorded in hertz.
    EXPECT_EQ(ind.vfoA(), 1800000.0);
    ind.setVfoA(7074000.0);
    ind.setVfoB(144300000.0);
    EXPECT_EQ(ind.vfoA(), 7074000.0);
    EXPECT_EQ(ind.vfoB(), 144300000.0);

    // Here the switcher is deleted first and ind leaves scope after it, the reverse of the tests
    // above.
    delete sw;
}

} // namespace
