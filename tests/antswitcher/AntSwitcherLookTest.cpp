// The switcher's row as a user sees it on an X server with the dark style: its menu open with A3
// marked RX ONLY, then a transmit HF list open with A3 grey and A2 white.
#include "AntSwitcher.h"
#include "Pictures.h"
#include "StyleSheetControl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of a list row brighter than 'level' in all three channels, and those grey-ish below it.
struct Ink
{
    int white = 0;
    int grey = 0;
};

Ink inkOf(const QImage& shot, const QRect& row)
{
    Ink ink;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int lo = std::min({c.red(), c.green(), c.blue()});
            const int hi = std::max({c.red(), c.green(), c.blue()});
            if (lo > 215)
                ++ink.white;
            else if (hi - lo < 12 && lo > 110 && hi < 180)
                ++ink.grey;
        }
    }
    return ink;
}

} // namespace

TEST(AntSwitcherLook, MenuWithRxOnlyMarkAndTransmitList)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on an X server only (ctest: AntSwitcherLook.UnderXvfb)";
    const QString out = vtr::test::picturesDir();
    StyleSheetControl::instance()->setStyle(1);
    StyleSheetControl::instance()->setStyle(0);

    AntSwitcher sw;
    sw.setTrxCount(2);
    sw.rxHfAntennas = QStringList{"A2", "A3", "ADC"};
    sw.txHfAntennas = QStringList{"A2", "A3"};
    sw.rxVhfAntennas = QStringList{"V1", "V2"};
    sw.txVhfAntennas = QStringList{"V1", "V2"};
    sw.build();
    sw.savePerBandBox->setChecked(true);
    sw.setRxOnlyAnt(1, true);

    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(sw.rowWidget());
    layout->addStretch();
    host.resize(420, 60);
    host.move(40, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // The menu under its button, A3's RX ONLY button checked.
    sw.menuRxAnt->popup(sw.buttonRxAntMenu->mapToGlobal(QPoint(0, sw.buttonRxAntMenu->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sw.menuRxAnt));
    QTest::qWait(100);
    ASSERT_TRUE(sw.rxOnlyButtons.at(1)->isChecked());
    ASSERT_TRUE(sw.rxOnlyButtons.at(1)->isVisible());
    const QImage menuShot = grabScreen();
    ASSERT_TRUE(menuShot.save(out + QStringLiteral("/menu-rx-only.png")));
    const QRect menuRect(sw.menuRxAnt->mapToGlobal(QPoint(0, 0)), sw.menuRxAnt->size());
    EXPECT_TRUE(menuShot.rect().contains(menuRect));
    // The menu is drawn: not one flat colour.
    const QImage menuPart = menuShot.copy(menuRect);
    QSet<QRgb> colours;
    for (int y = 0; y < menuPart.height(); y += 3)
        for (int x = 0; x < menuPart.width(); x += 3)
            colours.insert(menuPart.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
    sw.menuRxAnt->hide();
    QCoreApplication::processEvents();

    // The first transmitter's HF list open: A2 drawn in white, A3 in grey.
    QComboBox* tx = sw.txHfCombos.at(0);
    tx->setCurrentIndex(0);
    tx->showPopup();
    QAbstractItemView* view = tx->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::qWait(100);
    const QImage listShot = grabScreen();
    ASSERT_TRUE(listShot.save(out + QStringLiteral("/transmit-list.png")));
    auto rowRect = [view](int i) {
        const QRect r = view->visualRect(view->model()->index(i, 0));
        return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
    };
    // A2, the current row, is drawn white on the selection; A3 grey.
    const Ink a2 = inkOf(listShot, rowRect(0));
    const Ink a3 = inkOf(listShot, rowRect(1));
    EXPECT_GT(a2.white, 5) << "A2 white";
    EXPECT_GT(a3.grey, 5) << "A3 grey";
    EXPECT_LT(a3.white, a2.white / 2 + 1);
    tx->hidePopup();
}
