/*
 * Checks the options page through its style box, its colour cells and the SM_PARAM record it hands
 * out. Each test builds its own page, so no choice carries over from one test to the next. Changes
 * are made on the box or on a cell, and the result is read from the changedParam signal, which
 * carries the whole record.
 */
#include "SMeterOptions.h"

#include "vtrColor.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using C = SM_PARAM::Colour;

// Needs at least one recorded signal, as last() has nothing to return on an empty spy.
SM_PARAM lastParam(const QSignalSpy& spy)
{
    return spy.last().first().value<SM_PARAM>();
}

} // namespace

TEST(SMeterOptions, InitialRecordAndForm)
{
    SMeterOptions page;
    EXPECT_EQ(page.size(), QSize(522, 283));
    EXPECT_EQ(page.minimumSize(), QSize(522, 283));
    EXPECT_EQ(page.maximumSize(), QSize(522, 283));
    EXPECT_EQ(page.objectName(), "SMeterOptionsClass");
    EXPECT_EQ(page.windowTitle(), "SMeterOptions");
    EXPECT_EQ(page.styleBox()->currentIndex(), 0);
    EXPECT_EQ(page.styleBox()->count(), 4);

    // Before any choice the box and the record differ: the box shows index 0 while the record
    // already has style 3.
    const SM_PARAM& p = page.currentParam();
    EXPECT_EQ(p.style, 3);
    EXPECT_EQ(p[C::LinesLow], QColor(14, 255, 126));
    EXPECT_EQ(p[C::SQLBorder], QColor(Qt::darkGray));
    EXPECT_EQ(p[C::Limit], QColor(255, 255, 255, 150));

    for (int i = 0; i < SM_PARAM::ColourCount; ++i) {
        SCOPED_TRACE(i);
        vtrColor* cell = page.cell(C(i));
        EXPECT_EQ(cell->size(), QSize(50, 25));
        // The two squelch colours are the cells a user cannot pick; their values come with the
        // style.
        const bool sql = i == C::SQLCursor || i == C::SQLBorder;
        EXPECT_EQ(cell->isEnabled(), !sql);
    }
}

TEST(SMeterOptions, PresetsSendTheirColours)
{
    struct Case
    {
        int index;
        QColor linesLow, linesHigh, backTop, backBott, cursorBorder, sqlCursor, sqlBorder;
    };
    // Only colours that differ between the presets are listed. ScaleNum, DbmNum, Cursor and Limit
    // are the same in all three and are checked as constants below.
    const Case cases[] = {
        {0, {72, 217, 245}, {252, 255, 20}, {80, 80, 80}, {127, 127, 127}, {5, 5, 255}, Qt::white, Qt::red},
        {1, {14, 255, 126}, {255, 0, 0}, {38, 45, 41}, {43, 91, 59}, Qt::black, Qt::yellow, Qt::black},
        {2, {32, 203, 58}, {211, 211, 211}, {74, 74, 74}, {47, 47, 47}, Qt::red, Qt::red, Qt::yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SMeterOptions page;
        page.styleBox()->setCurrentIndex(c.index == 0 ? 3 : 0); // move away so the choice changes the index
        // Created after the move away, so the single signal counted is the preset's own.
        QSignalSpy spy(&page, &SMeterOptions::changedParam);
        page.styleBox()->setCurrentIndex(c.index);
        ASSERT_EQ(spy.size(), 1);
        const SM_PARAM p = lastParam(spy);
        EXPECT_EQ(p.style, c.index);
        EXPECT_EQ(p[C::LinesLow], c.linesLow);
        EXPECT_EQ(p[C::LinesHigh], c.linesHigh);
        EXPECT_EQ(p[C::ScaleNum], QColor(Qt::white));
        EXPECT_EQ(p[C::DbmNum], QColor(Qt::yellow));
        EXPECT_EQ(p[C::BackTop], c.backTop);
        EXPECT_EQ(p[C::BackBott], c.backBott);
        EXPECT_EQ(p[C::Cursor], QColor(Qt::white));
        EXPECT_EQ(p[C::CursorBorder], c.cursorBorder);
        EXPECT_EQ(p[C::SQLCursor], c.sqlCursor);
        EXPECT_EQ(p[C::SQLBorder], c.sqlBorder);
        EXPECT_EQ(p[C::Limit], QColor(255, 255, 255, 150));
    }
}

TEST(SMeterOptions, PickedColourSwitchesToUserAndComesBack)
{
    SMeterOptions page;
    page.styleBox()->setCurrentIndex(1);
    QSignalSpy spy(&page, &SMeterOptions::changedParam);
    const QColor picked(1, 2, 3);
    page.cell(C::LinesLow)->setColor(picked); // as the colour dialog does
    // One pick under preset 1 sends two signals, and both must already hold the finished record:
    // style 3, the picked LinesLow, and LinesHigh still at preset 1's 255, 0, 0. A listener never
    // sees the new colour under the old style number.
    ASSERT_EQ(spy.size(), 2);
    for (const QList<QVariant>& args : spy) {
        const SM_PARAM p = args.first().value<SM_PARAM>();
        EXPECT_EQ(p.changed, 1);
        EXPECT_EQ(p.style, 3);
        EXPECT_EQ(p[C::LinesLow], picked);
        EXPECT_EQ(p[C::LinesHigh], QColor(255, 0, 0));
    }
    EXPECT_EQ(page.styleBox()->currentIndex(), 3);

    // A later change sends once.
    page.cell(C::DbmNum)->setColor(Qt::cyan);
    // The box is already at index 3, so the count goes from 2 to 3, not to 4.
    EXPECT_EQ(spy.size(), 3);

    // Showing a preset must not overwrite the user's colours: LinesLow reads 14, 255, 126 here,
    // and going back to index 3 brings back both picks.
    page.styleBox()->setCurrentIndex(1);
    EXPECT_EQ(lastParam(spy)[C::LinesLow], QColor(14, 255, 126));
    spy.clear();
    page.styleBox()->setCurrentIndex(3);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(lastParam(spy)[C::LinesLow], picked);
    EXPECT_EQ(lastParam(spy)[C::DbmNum], QColor(Qt::cyan));

    // The index already shown sends nothing; setting the cells from a style calls no colour slot.
    spy.clear();
    page.styleBox()->setCurrentIndex(3);
    EXPECT_TRUE(spy.isEmpty());
}
