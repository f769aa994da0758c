// The receiver windows shown on a real X server with the program's fonts and dark style sheet:
// each grabbed at 1200 x 600 (PNGs kept) and its rows measured.
#include "KeepGlDriverLoaded.h"
#include "Pictures.h"
#include "ReceiverWindowHost.h"
#include "Scale.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using vtr::test::picturesDir;

namespace {

QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The background the style sheet gives a checked push button.
QColor checkedBackground(const QString& sheet)
{
    static const QRegularExpression rule(
        R"(QPushButton:checked[^{]*\{[^}]*background-color:\s*rgb\((\d+),\s*(\d+),\s*(\d+)\))");
    const QRegularExpressionMatch m = rule.match(sheet);
    return m.hasMatch() ? QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QColor();
}

// The most frequent fully opaque colour of a picture and how many pixels have it.
std::pair<QRgb, int> strokeColour(const QImage& picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                ++counts[picture.pixel(x, y)];
    std::pair<QRgb, int> best{0, 0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best.second)
            best = {it.key(), it.value()};
    return best;
}

int pixelsOf(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

TEST(ReceiverWindowX11, BothWindowsAsShown)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    const QString sheet = vtr::test::useProgramLook();
    const QColor checked = checkedBackground(sheet);
    ASSERT_TRUE(checked.isValid());

    vtr::test::ReceiverWindowHost host(2);

    for (uint trx : {0u, 1u}) {
        SCOPED_TRACE(trx);
        vtrReceiverWindow window(nullptr, &host.command, &host.options, &host.loader, trx, nullptr);
        window.resize(1200, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        vtr::test::keepGlDriverLoaded();
        QTest::qWait(50);

        const auto find = [&](const char* name) {
            auto* w = window.findChild<QWidget*>(name);
            EXPECT_TRUE(w) << name;
            return w;
        };
        // Rows top to bottom, the panorama taking the rest.
        const char* rows[] = {"WidgetManageTools", "WidgetBandModeTools", "ScaleTable", "WidgetSecondaryTools",
                              "ReceiverWindowPanorama"};
        int previousBottom = -1;
        for (const char* name : rows) {
            const QRect r = inWindow(find(name), &window);
            EXPECT_GE(r.top(), previousBottom) << name;
            previousBottom = r.bottom();
        }
        const QRect panoramaArea = inWindow(find("ReceiverWindowPanorama"), &window);
        EXPECT_EQ(panoramaArea.bottom(), window.height() - 1);
        EXPECT_GT(panoramaArea.height(), window.height() / 3);

        // Row 1 left to right; the FM buttons only in NFM (not the modulation of a window without
        // a radio).
        for (const char* name : {"ButtonBurstToneEnable", "ButtonCTCSSEnable", "ButtonRPTREnable"})
            EXPECT_FALSE(find(name)->isVisible()) << name;
        int previousRight = -1;
        for (const char* name : {"ButtonMox", "ButtonTone", "ButtonVac", "ButtonSql", "ButtonMuteRx", "ButtonVox",
                                 "ButtonRNF", "ButtonBreakInEnable", "ButtonTransmitter", "ButtonEiBi"}) {
            const QRect r = inWindow(find(name), &window);
            EXPECT_GT(r.left(), previousRight) << name;
            previousRight = r.right();
        }
        // VFO A keeps at least its 216 px and its digits fit whatever it is given.
        auto* vfoA = qobject_cast<Scale*>(find("ScaleVFOA"));
        ASSERT_NE(vfoA, nullptr);
        EXPECT_GE(vfoA->width(), 216);
        EXPECT_LE(vfoA->neededWidth(vfoA->digitPixelSize()), vfoA->width());

        // The DSP group centred in its row; the overlay's groups at the two ends.
        QWidget* row = find("WidgetSecondaryTools");
        QRect dsp;
        int shown = 0;
        for (QWidget* b : row->findChildren<QWidget*>()) {
            if (!b->isVisible() || !(b->objectName().startsWith("ButtonDsp") || b->objectName().endsWith("EqEnable")))
                continue;
            const QRect r = inWindow(b, &window);
            dsp |= r;
            ++shown;
            // Above the overlay, so it takes the clicks.
            EXPECT_EQ(window.childAt(r.center()), b) << b->objectName().toStdString();
        }
        EXPECT_GE(shown, 2);
        const QRect rowRect = inWindow(row, &window);
        EXPECT_NEAR(dsp.center().x(), rowRect.center().x(), 2);
        EXPECT_LE(inWindow(find("LeftWidget"), &window).left(), rowRect.left() + 2);
        EXPECT_GE(inWindow(find("RightWidget"), &window).right(), rowRect.right() - 2);

        // MOX takes the style's checked colour (left of its text, inside the border).
        QAbstractButton* mox = window.findChild<QAbstractButton*>("ButtonMox");
        const QRect moxRect = inWindow(mox, &window);
        const QPoint moxPoint(moxRect.left() + 3, moxRect.center().y());
        EXPECT_NE(QColor(window.grab().toImage().pixel(moxPoint)), checked);
        mox->setChecked(true);
        QTest::qWait(20);
        const QImage image = window.grab().toImage();
        EXPECT_EQ(QColor(image.pixel(moxPoint)), checked);

        // Both line-out buttons show their icon's strokes.
        const QList<QAbstractButton*> lineouts = window.findChildren<QAbstractButton*>("ButtonLineout");
        ASSERT_EQ(lineouts.size(), 2);
        for (QAbstractButton* lineout : lineouts) {
            const auto [stroke, count] = strokeColour(lineout->icon().pixmap(lineout->iconSize()).toImage());
            ASSERT_GT(count, 10);
            EXPECT_GE(pixelsOf(image, inWindow(lineout, &window), stroke), count) << std::hex << stroke;
        }

        // The panorama's middle is drawn, not window background.
        const QRgb background = window.palette().color(QPalette::Window).rgb();
        EXPECT_NE(image.pixel(panoramaArea.center()), background);

        const QString path = QString("%1/receiver-window-%2.png").arg(picturesDir()).arg(trx);
        EXPECT_TRUE(image.save(path));
        mox->setChecked(false);
    }
}
