// The panorama's copy of the notch filters and its change requests (offscreen).
#include "PanoramaFixture.h"

#include <QSignalSpy>

#include <stdexcept>

namespace {

// These tests drive the notch setters and user actions of a panorama, then check two results: the
// notch list read through the peer, and the notchFilterChanged signals caught by a spy. Setters
// write into the list, while frequency and width actions on the selected notch only emit the
// wanted values.
struct Request
{
    size_t index;
    bool enable;
    double frequency;
    double width;
};

// Needs at least one recorded signal, since QList::last() must not be called on an empty list.
Request last(const QSignalSpy& spy)
{
    const QList<QVariant> args = spy.last();
    return {args.at(0).value<size_t>(), args.at(1).toBool(), args.at(2).toDouble(), args.at(3).toDouble()};
}

} // namespace

TEST_F(PanoramaTest, NotchSelectionWalksTheEnabledNotchesOnce)
{
    PanoramaPeer p = peer();
    pan->setNotchFilterEnable(2, true);
    pan->setNotchFilterEnable(5, true);
    pan->selectNextNF();
    EXPECT_EQ(p.selectedNotch(), 2);
    EXPECT_TRUE(p.notchFilters()[2].selected);
    pan->selectNextNF();
    EXPECT_EQ(p.selectedNotch(), 5);
    EXPECT_FALSE(p.notchFilters()[2].selected);
    // Past the last enabled notch the selection becomes -1 instead of wrapping round to 2.
    pan->selectNextNF();
    EXPECT_EQ(p.selectedNotch(), -1);
    EXPECT_FALSE(pan->avalibleTuneNF());
    pan->setSelectNF(3); // disabled
    EXPECT_EQ(p.selectedNotch(), -1);
    pan->setSelectNF(5);
    EXPECT_EQ(p.selectedNotch(), 5);
    EXPECT_TRUE(pan->avalibleTuneNF());
    // An index out of range also drops the current selection, 5.
    pan->setSelectNF(42);
    EXPECT_EQ(p.selectedNotch(), -1);
}

TEST_F(PanoramaTest, NotchChangesAreRequestedNotApplied)
{
    PanoramaPeer p = peer();
    QSignalSpy spy(pan.get(), &Panorama::notchFilterChanged);
    // With no notch selected, none of these four calls may emit.
    pan->removeSelectedNF();
    pan->onChangeNfFrequency(5);
    pan->onChangeNfWidth(1);
    pan->onTuneNf(5);
    EXPECT_EQ(spy.count(), 0);

    pan->setNotchFilterEnable(1, true);
    pan->setNotchFilterFrequency(1, 7050000);
    pan->setNotchFilterWidth(1, 100);
    pan->setSelectNF(1);
    pan->onChangeNfFrequency(-10);
    Request r = last(spy);
    EXPECT_EQ(r.index, 1u);
    EXPECT_TRUE(r.enable);
    EXPECT_DOUBLE_EQ(r.frequency, 7049990);
    EXPECT_DOUBLE_EQ(r.width, 100);
    // The list holds tenths of a hertz and still has the set 7050000 Hz, so tuning by 250 next
    // requests 7050250, not 7050240.
    EXPECT_EQ(p.notchFilters()[1].frequency, 70500000);
    pan->onTuneNf(250);
    EXPECT_DOUBLE_EQ(last(spy).frequency, 7050250);
    struct Case
    {
        double width;
        int steps;
        double requested;
    };
    // Twenty steps down from 60 stop at 50, the lower limit.
    for (const Case& c : {Case{100, 1, 105}, Case{100, -1, 95}, Case{60, -20, 50}}) {
        pan->setNotchFilterWidth(1, c.width);
        pan->onChangeNfWidth(c.steps);
        EXPECT_NEAR(last(spy).width, c.requested, 1e-9);
    }
    pan->removeSelectedNF();
    r = last(spy);
    EXPECT_FALSE(r.enable);
    EXPECT_EQ(p.selectedNotch(), -1);
    // Unlike the other requests, removal also changes the panorama's own copy at once.
    EXPECT_FALSE(p.notchFilters()[1].enabled);
    // One frequency change, one tune, three widths and one removal.
    EXPECT_EQ(spy.count(), 6);
}

TEST_F(PanoramaTest, NotchColoursFollowTheMasterSwitch)
{
    PanoramaPeer p = peer();
    pan->setNotchFilterEnable(4, true);
    pan->setEnableNotchFilters(true);
    EXPECT_EQ(p.notchFilters()[0].color.rgb(), QColor(Qt::yellow).rgb());
    // QColor stores alpha as an integer, so the expected 0.75 goes through the same rounding.
    EXPECT_DOUBLE_EQ(p.notchFilters()[0].color.alphaF(), QColor::fromRgbF(0, 0, 0, 0.75).alphaF());
    EXPECT_EQ(p.notchFilters()[0].edgeColor.alpha(), 0);
    pan->setEnableNotchFilters(false);
    EXPECT_EQ(p.notchFilters()[7].color.rgb(), QColor(Qt::gray).rgb());
    // The master switch leaves each notch's own enable flag alone.
    EXPECT_TRUE(p.notchFilters()[4].enabled);
    // An index beyond the eight is not ours.
    pan->setNotchFilterEnable(8, true);
    pan->setNotchFilterFrequency(99, 1);
    EXPECT_EQ(p.notchFilters().size(), 8u);
}

TEST_F(PanoramaTest, NeedsTheOptionsDialog)
{
    EXPECT_THROW(Panorama(&command, nullptr, 0, &loader), std::invalid_argument);
}
