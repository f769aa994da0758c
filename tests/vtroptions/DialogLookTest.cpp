// The options dialog as a user sees it on an X server with the dark style: "Display" selected,
// its entry highlighted with its icon drawn, and the display page's tab bar inside the stack.
#include "Pictures.h"
#include "vtrOptions.h"

#include "AmateurRegion.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "StyleSheetControl.h"
#include "TestEnv.h"
#include "vtrCommand.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMap>
#include <QScreen>
#include <QStyle>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The smallest mean distance of the opaque pixels of 'icon' placed anywhere inside 'area'.
int bestMatch(const QImage& shot, const QRect& area, const QImage& icon)
{
    int best = std::numeric_limits<int>::max();
    for (int y = area.top(); y + icon.height() <= area.bottom() + 1; ++y) {
        for (int x = area.left(); x + icon.width() <= area.right() + 1; ++x) {
            long sum = 0;
            int count = 0;
            for (int iy = 0; iy < icon.height(); iy += 2) {
                for (int ix = 0; ix < icon.width(); ix += 2) {
                    const QColor c = icon.pixelColor(ix, iy);
                    if (c.alpha() < 255)
                        continue;
                    sum += distance(shot.pixelColor(x + ix, y + iy), c);
                    ++count;
                }
            }
            if (count)
                best = std::min(best, int(sum / count));
        }
    }
    return best;
}

// The share of the entry's text row drawn in the selection's blue.
double highlighted(const QImage& shot, const QRect& entry)
{
    int blue = 0;
    int all = 0;
    for (int y = entry.bottom() - 14; y <= entry.bottom() - 2; ++y) {
        for (int x = entry.left() + 2; x <= entry.right() - 2; ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > c.red() + 60;
            ++all;
        }
    }
    return all ? double(blue) / all : 0.0;
}

// The most frequent selection-blue colour of the entry's text row.
QColor selectionColour(const QImage& shot, const QRect& entry)
{
    QMap<QRgb, int> counts;
    for (int y = entry.bottom() - 14; y <= entry.bottom() - 2; ++y) {
        for (int x = entry.left() + 2; x <= entry.right() - 2; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() > c.red() + 60)
                ++counts[c.rgb()];
        }
    }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

} // namespace

TEST(DialogLook, DisplaySelected)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on an X server only (ctest: DialogLook.UnderXvfb)";
    const QString out = vtr::test::picturesDir();

    vtrCommand command;
    vtrOptions dialog(&command, true);
    StyleSheetControl::instance()->setStyle(1);
    StyleSheetControl::instance()->setStyle(0);
    // As the program shows it: after its settings were read (here: none stored).
    AmateurRegion::instance()->setCountry(QLocale::Germany);
    AmateurRegion::instance()->setRegion(0);
    QSettings none(vtr::test::freshDir("look") + "/none.ini", QSettings::IniFormat);
    dialog.readSettings(&none);
    dialog.resize(1000, 550);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    auto* list = dialog.findChild<QListWidget*>("Options::ListWidget");
    auto* stack = dialog.findChild<QStackedWidget*>("Options::StackWidget");
    QListWidgetItem* display = dialog.items.at(vtrOptions::PageDisplay);
    list->setCurrentItem(display);
    QCoreApplication::processEvents();
    QTest::qWait(100);
    const QImage shot =
        dialog.screen()->grabWindow(dialog.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shot.save(out + QStringLiteral("/dialog-display.png")));
    // The display page's own minimum height may make the window taller.
    EXPECT_EQ(shot.width(), 1000);
    EXPECT_GE(shot.height(), 550);
    EXPECT_EQ(stack->currentWidget(), dialog.pages.at(vtrOptions::PageDisplay));

    // The selected entry stands out from an entry that is not selected.
    const QRect selected(list->viewport()->mapTo(&dialog, list->visualItemRect(display).topLeft()),
                         list->visualItemRect(display).size());
    QListWidgetItem* device = dialog.items.at(vtrOptions::PageDevice);
    const QRect other(list->viewport()->mapTo(&dialog, list->visualItemRect(device).topLeft()),
                      list->visualItemRect(device).size());
    EXPECT_GT(highlighted(shot, selected), 0.3);
    EXPECT_LT(highlighted(shot, other), 0.05);

    // Its icon is drawn inside it.
    const QSize iconSize = list->iconSize().isValid()
        ? list->iconSize()
        : QSize(1, 1) * list->style()->pixelMetric(QStyle::PM_IconViewIconSize, nullptr, list);
    // A selected entry's icon is drawn tinted with 30 % of the selection colour.
    QImage icon = display->icon().pixmap(iconSize).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    const QColor selection = selectionColour(shot, selected);
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            icon.setPixelColor(x, y, QColor((c.red() * 7 + selection.red() * 3) / 10,
                                            (c.green() * 7 + selection.green() * 3) / 10,
                                            (c.blue() * 7 + selection.blue() * 3) / 10, c.alpha()));
        }
    }
    const int here = bestMatch(shot, selected, icon);
    const int elsewhere = bestMatch(shot, other, icon);
    EXPECT_LT(here, 30) << here;
    EXPECT_GT(elsewhere, 3 * here) << elsewhere;

    // The display page's tabs lie inside the stack.
    QTabBar* tabs = dialog.panoramaOptions->ui->tbWgtMainTab->tabBar();
    ASSERT_TRUE(tabs->isVisible());
    const QRect stackRect(stack->mapTo(&dialog, QPoint(0, 0)), stack->size());
    const QRect tabsRect(tabs->mapTo(&dialog, QPoint(0, 0)), tabs->size());
    EXPECT_TRUE(stackRect.contains(tabsRect)) << tabsRect.x() << "," << tabsRect.y();
    EXPECT_GT(tabsRect.top(), selected.bottom());
}
