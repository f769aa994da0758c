// The transmitter window on a real X server with the program's fonts and dark style sheet: every
// page grabbed at 1442 x 522 (PNGs beside the test output) and checked at a few places.
#include "Transmitter.h"

#include "AppearanceResources.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "KorvaneDial.h"
#include "Manager.h"
#include "StyleSheetControl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <qcustomplot.h>

#include <gtest/gtest.h>

namespace {

// The widgets a page lays out itself (not their inner parts).
QList<QWidget*> visibleControls(QWidget* page)
{
    // findChildren walks the whole tree, so the parent test drops inner parts such as the line
    // edit of a spin box. isVisibleTo ignores whether the page itself is showing and sees only
    // what is hidden below it.
    QList<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->parentWidget() == page && w->isVisibleTo(page))
            controls << w;
    return controls;
}

QRect inPage(QWidget* w, QWidget* page)
{
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// The limit of 230 accepts a line that is slightly blended with its surroundings; all three
// channels must pass, so a bright colour does not count.
bool isWhite(QColor c)
{
    return c.red() > 230 && c.green() > 230 && c.blue() > 230;
}

} // namespace

TEST(TransmitterPagesX11, ElevenPagesAsTheOperatorSeesThem)
{
    // The skip comes before the fonts and the style sheet are touched, so on other platforms this
    // test leaves the application as it was.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    initAppearanceResources();
    loadApplicationFonts();
    // The sheet belongs to the whole application and would restyle later tests, so the old one is
    // kept for the last line.
    const QString previousSheet = qApp->styleSheet();
    qApp->setStyleSheet(StyleSheetControl::readStyleSheet(darkStyleSheet));

    Manager manager;
    Transmitter window(&manager, 0);
    window.resize(1442, 522);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString dir = QStringLiteral(FORM_PICTURES_DIR "/../window-pages");
    QDir().mkpath(dir);

    QStringList titles;
    for (int i = 0; i < window.ui.tabWidget->count(); ++i)
        titles << window.ui.tabWidget->tabText(i);
    EXPECT_EQ(titles, QStringList({"DC block", "Rotator", "Pre proc", "Filters", "Noise gate", "Compressor", "Limiter",
                                   "Equalizer", "AGC", "Clipper", "Profile"}));

    int plotsSeen = 0;
    for (int i = 0; i < window.ui.tabWidget->count(); ++i) {
        QWidget* page = window.ui.tabWidget->widget(i);
        SCOPED_TRACE(titles.value(i).toStdString());
        // Changing the tab only queues part of the layout work; the events must run before the
        // grab.
        window.ui.tabWidget->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage picture = window.grab().toImage();
        // An exact size also means one picture pixel per widget unit, which the pixel lookups
        // below rely on. At a scale of 2 the picture would be 2884 x 1044 and the test stops here.
        ASSERT_EQ(picture.size(), QSize(1442, 522));
        // Page 2, "Pre proc", becomes page-02-Pre-proc.png; value() returns a copy, so the titles
        // keep their spaces.
        EXPECT_TRUE(picture.save(dir + QStringLiteral("/page-%1-%2.png")
                                           .arg(i, 2, 10, QLatin1Char('0'))
                                           .arg(titles.value(i).replace(QLatin1Char(' '), QLatin1Char('-')))));

        const QList<QWidget*> controls = visibleControls(page);
        // Starting b after a compares each pair once and no control with itself.
        for (int a = 0; a < controls.size(); ++a)
            for (int b = a + 1; b < controls.size(); ++b)
                EXPECT_FALSE(inPage(controls[a], page).intersects(inPage(controls[b], page)))
                    << qPrintable(controls[a]->objectName()) << " overlaps " << qPrintable(controls[b]->objectName());

        for (QCustomPlot* plot : page->findChildren<QCustomPlot*>()) {
            SCOPED_TRACE(plot->objectName().toStdString());
            ++plotsSeen;
            // The axis rectangle is relative to its plot, the picture to the window.
            const QRect area = plot->axisRect()->rect().translated(plot->mapTo(&window, QPoint(0, 0)));
            // A background pixel inside the axis rectangle, off the grid lines.
            bool background = false;
            for (int y = area.top() + 2; y < area.bottom() - 2 && !background; ++y)
                for (int x = area.left() + 2; x < area.right() - 2 && !background; ++x)
                    background = picture.pixelColor(x, y) == QColor(80, 80, 80);
            EXPECT_TRUE(background);
            // The bottom axis line is white.
            bool axis = false;
            // One row either side is accepted for the line's exact place.
            for (int dy = -1; dy <= 1 && !axis; ++dy)
                axis = isWhite(picture.pixelColor(area.center().x(), area.bottom() + dy));
            EXPECT_TRUE(axis) << "no white axis at " << area.center().x() << "," << area.bottom();
        }
    }
    // Without this count, a page that lost its plot would pass, since the loop above would have
    // nothing to check.
    EXPECT_EQ(plotsSeen, 7);

    // Each equalizer dial lies inside its grid cell.
    QGridLayout* grid = window.ui.gridLayout_8;
    for (KorvaneDial* dial : window.findChildren<KorvaneDial*>()) {
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(dial), &row, &column, &rs, &cs);
        EXPECT_TRUE(grid->cellRect(row, column).contains(dial->geometry())) << qPrintable(dial->objectName());
    }
    qApp->setStyleSheet(previousSheet);
}
