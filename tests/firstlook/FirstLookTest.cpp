// What a newcomer sees first: the program started with a fresh configuration, the simulated radio on
// the air, the power button clicked, and the windows looked at in the default 860x800 window and in
// a 1920x1080 one. Every visible button shows a picture or a text, the frequency digits do not run
// into each other at real frequencies, the waterfall has room and moves, the filter buttons show on
// a wide window, and docking the transmitter panels leaves the panorama its room. The pictures
// checked are saved in the pictures' folder for a person to look at.
#include "ConfigDirectory.h"
#include "DeviceControl.h"
#include "FiltersWidgets.h"
#include "KeepGlDriverLoaded.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaDrawPeer.h"
#include "PictureInk.h"
#include "Pictures.h"
#include "RadioProcess.h"
#include "Scale.h"
#include "ScaleFreqItem.h"
#include "ScaleItem.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"
#include "Transmitter.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"
#include "vtrScaleTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using vtr::test::waitFor;

using picture::commonColour;
using picture::inkPixels;
using picture::isInk;
using picture::rectIn;

namespace {

QString picturesDir()
{
    static const QString dir = [] {
        const QString d = vtr::test::picturesDir() + "/first-look";
        QDir(d).removeRecursively(); // only this run's pictures
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

vtrMainWindow* findMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<vtrMainWindow*>(w))
            return window;
    return nullptr;
}

// Where the ink lies (empty when there is none).
QRect inkBox(const QImage& image)
{
    const QRgb face = commonColour(image);
    QRect box;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (isInk(image.pixel(x, y), face))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The visible buttons of a window (its docks and their title bars included) whose face shows
// nothing: no ink at all, or, on a wide button that has only a menu, nothing but the menu's arrow
// at its right end (an empty box). With a tag, each one is saved as a picture.
QStringList emptyButtons(QWidget* top, const QString& tag = QString())
{
    QStringList empty;
    int index = 0;
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(top) || !button->window()->isVisible() || button->width() < 8 ||
            button->height() < 8)
            continue;
        const QImage face = button->grab().toImage();
        const QRect ink = inkBox(face);
        auto* push = qobject_cast<QPushButton*>(button);
        const bool menuOnly = push && push->menu() && push->text().isEmpty() && push->icon().isNull();
        const bool arrowOnly = menuOnly && face.width() > face.height() * 3 / 2 && ink.left() > face.width() * 3 / 5;
        if (inkPixels(face) >= 4 && !arrowOnly)
            continue;
        QString name = button->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(button->metaObject()->className()) + QStringLiteral(" in ") +
                   button->parentWidget()->objectName();
        if (!tag.isEmpty())
            face.save(QStringLiteral("%1/empty-%2-%3.png").arg(picturesDir(), tag).arg(index++));
        empty << name;
    }
    return empty;
}

// Pairs of items of one frequency table that overlap, or items that stick out of the table.
QStringList overlaps(QWidget* table, const QList<QWidget*>& items)
{
    QStringList found;
    QList<QWidget*> shown;
    for (QWidget* item : items)
        if (item->isVisibleTo(table))
            shown << item;
    for (int i = 0; i < shown.size(); ++i) {
        const QRect a = rectIn(shown[i], table);
        if (!table->rect().contains(a))
            found << QStringLiteral("item %1 outside").arg(i);
        for (int j = i + 1; j < shown.size(); ++j)
            if (a.intersects(rectIn(shown[j], table)))
                found << QStringLiteral("items %1 and %2").arg(i).arg(j);
    }
    return found;
}

QList<QWidget*> scaleItems(const Scale* scale)
{
    QList<QWidget*> items;
    for (int i = 0; i < Scale::digitCount; ++i)
        items << scale->digit(i);
    items << scale->point(0) << scale->point(1);
    return items;
}

QList<QWidget*> tableItems(const vtrScaleTable* table)
{
    QList<QWidget*> items;
    for (int p = 0; p < vtrScaleTable::Digits; ++p)
        items << table->digitItem(p);
    for (int i = 0; i < 3; ++i)
        items << table->separatorItem(i);
    return items;
}

// VFO A typed on the keypad in megahertz, as a user types it.
void typeVfoA(NumPad* keypad, const QString& megahertz)
{
    for (const QChar c : megahertz)
        keypad->button(c == QLatin1Char('.') ? int(NumPad::Point) : c.digitValue())->click();
    keypad->button(NumPad::MHz)->click();
    keypad->button(NumPad::VfoA)->click();
}

// The waterfall's rows in a grabbed frame.
QImage waterfallOf(Panorama* pan, const QImage& frame)
{
    PanoramaDrawPeer peer(*pan);
    const int top = int(peer.rulePos()) + 2 * peer.scaleBarHeight();
    return frame.copy(0, top, frame.width(), std::max(frame.height() - top, 1));
}

// A frame grabbed once the panorama has had time to paint new ones.
QImage freshFrame(Panorama* pan)
{
    QTest::qWait(200);
    return pan->grabFramebuffer();
}

// How long a wait for what a loaded machine does late may take.
constexpr int settleBoundMs = 30000;

} // namespace

TEST(FirstLook, EveryWindowSizeReadsAndWorksAfterPowerOn)
{
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded();
    EXPECT_EQ(w->size(), QSize(860, 800)) << "the first start's window";

    RadioProcess radio;
    ASSERT_TRUE(radio.start(1899000.0, -75.0, -100.0)) << radio.output().toStdString();
    vtrReceiverWindow* rx = nullptr;
    for (vtrReceiverWindow* r : w->findChildren<vtrReceiverWindow*>())
        if (r->transceiver() == 0)
            rx = r;
    ASSERT_NE(rx, nullptr);
    auto* pan = rx->findChild<Panorama*>();
    auto* keypad = rx->findChild<NumPad*>();
    auto* scaleA = rx->findChild<Scale*>(QStringLiteral("ScaleVFOA"));
    auto* scaleB = rx->findChild<Scale*>(QStringLiteral("ScaleVFOB"));
    auto* filters = rx->findChild<FiltersWidgets*>();
    auto* bandScope = w->findChild<vtrScaleTable*>();
    ASSERT_TRUE(pan && keypad && scaleA && scaleB && filters && bandScope);

    // The device options: where this run's radio listens.
    auto* address = w->deviceControl()->findChild<QLineEdit*>(QStringLiteral("leSdrAddr"));
    auto* port = w->deviceControl()->findChild<QSpinBox*>(QStringLiteral("sbPort"));
    ASSERT_TRUE(address && port);
    address->setText(radio.address().toString());
    port->setValue(radio.port());

    auto* power = w->findChild<QPushButton*>(QStringLiteral("ButtonPower"));
    ASSERT_NE(power, nullptr);
    QTest::mouseClick(power, Qt::LeftButton);
    ASSERT_TRUE(power->isChecked());
    ASSERT_TRUE(waitFor([&] { return radio.answered() > 200; }, 20000)) << radio.output().toStdString();

    // The band scope's dock, as its button opens it.
    auto* bandScopeButton = w->findChild<QPushButton*>(QStringLiteral("ButtonBandScope"));
    ASSERT_NE(bandScopeButton, nullptr);
    bandScopeButton->click();

    for (const QSize size : {QSize(860, 800), QSize(1920, 1080)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        w->resize(size);
        ASSERT_TRUE(waitFor([&] { return w->size() == size; }, 10000)) << w->width() << "x" << w->height();
        // The windows lay out after the resize: the filter row follows the width and every button
        // gets its face (late on a loaded machine).
        const bool wide = size.width() >= 1920;
        waitFor([&] { return filters->compactMode() == !wide && emptyButtons(w).isEmpty(); }, settleBoundMs);
        w->grab().toImage().save(picturesDir() + "/main-window-" + tag + ".png");

        const QStringList empty = emptyButtons(w, tag);
        EXPECT_TRUE(empty.isEmpty()) << empty.join(QStringLiteral(", ")).toStdString();

        for (const QString& frequency : {QStringLiteral("1.90493"), QStringLiteral("145.5")}) {
            SCOPED_TRACE(frequency.toStdString());
            typeVfoA(keypad, frequency);
            bandScope->setFreq(frequency.toDouble() * 1e6);
            const qint64 hz = qint64(frequency.toDouble() * 1e6 + 0.5);
            // The tables take the frequency and lay their digits out for it.
            waitFor(
                [&] {
                    return scaleA->frequency() == hz && overlaps(scaleA, scaleItems(scaleA)).isEmpty() &&
                           overlaps(scaleB, scaleItems(scaleB)).isEmpty() &&
                           (!bandScope->isVisibleTo(w) || overlaps(bandScope, tableItems(bandScope)).isEmpty());
                },
                settleBoundMs);
            EXPECT_EQ(scaleA->frequency(), hz);
            const QString name = tag + "-" + frequency;
            scaleA->grab().save(picturesDir() + "/vfo-a-" + name + ".png");
            scaleB->grab().save(picturesDir() + "/vfo-b-" + name + ".png");
            bandScope->grab().save(picturesDir() + "/band-scope-table-" + name + ".png");
            EXPECT_EQ(overlaps(scaleA, scaleItems(scaleA)).join(", ").toStdString(), "");
            EXPECT_EQ(overlaps(scaleB, scaleItems(scaleB)).join(", ").toStdString(), "");
            if (bandScope->isVisibleTo(w)) { // the band scope's form keeps it hidden
                EXPECT_EQ(overlaps(bandScope, tableItems(bandScope)).join(", ").toStdString(), "");
            }
        }

        // The waterfall, back where the carrier is: at least a quarter of the panorama, and moving.
        // The first grab once the tuning has reached the panorama and a new row has come in at the
        // new frequency; then frames until new rows have moved the waterfall, however late a loaded
        // machine draws them.
        typeVfoA(keypad, QStringLiteral("1.9"));
        PanoramaDrawPeer peer(*pan);
        EXPECT_TRUE(waitFor([&] { return scaleA->frequency() == 1900000; }, settleBoundMs)) << scaleA->frequency();
        const int row = peer.wfRow();
        EXPECT_TRUE(waitFor([&] { return peer.wfRow() != row; }, settleBoundMs)) << "no waterfall row came in";
        EXPECT_GE(pan->height() - peer.rulePos(), pan->height() / 4) << pan->height() << " " << peer.rulePos();
        const QImage first = freshFrame(pan);
        QImage second;
        const bool moved =
            waitFor([&] { return waterfallOf(pan, (second = freshFrame(pan))) != waterfallOf(pan, first); },
                    settleBoundMs);
        first.save(picturesDir() + "/panorama-" + tag + "-1.png");
        second.save(picturesDir() + "/panorama-" + tag + "-2.png");
        EXPECT_TRUE(moved) << "the waterfall stood still";

        // The filter presets as buttons once the window is wide.
        EXPECT_EQ(filters->compactMode(), !wide);
        if (wide) {
            const QList<QPushButton*> presets = filters->widget()->findChildren<QPushButton*>();
            ASSERT_FALSE(presets.isEmpty());
            EXPECT_TRUE(std::all_of(presets.begin(), presets.end(),
                                    [&](QPushButton* b) { return b->isVisibleTo(w) && !b->text().isEmpty(); }));
        }
    }

    // The transmitter's panels docked in the small window: the panorama keeps its scale strip and
    // 120 px of spectrum; what does not fit opens floating.
    w->resize(860, 800);
    ASSERT_TRUE(waitFor([&] { return w->size() == QSize(860, 800); }, 10000));
    auto* proc = rx->findChild<QPushButton*>(QStringLiteral("ButtonTransmitter"));
    auto* transmitter = rx->findChild<Transmitter*>();
    auto* transmitterDock = rx->findChild<QDockWidget*>(QStringLiteral("DockTransmitter"));
    auto* analyzerDock = rx->findChild<QDockWidget*>(QStringLiteral("DockTxAnalyzer"));
    ASSERT_TRUE(proc && transmitter && transmitterDock && analyzerDock);
    PanoramaDrawPeer peer(*pan);
    const int least = peer.scaleBarHeight() + 120;
    const auto placed = [&](QDockWidget* dock) { return dock->isVisible() && dock->isFloating(); };
    proc->click();
    waitFor([&] { return placed(transmitterDock) && pan->height() >= least; }, settleBoundMs);
    transmitter->showAnalyzerBox()->setChecked(true);
    waitFor([&] { return placed(analyzerDock) && pan->height() >= least; }, settleBoundMs);
    w->grab().toImage().save(picturesDir() + "/main-window-860x800-proc-analyzer.png");
    for (QDockWidget* dock : rx->findChildren<QDockWidget*>())
        if (dock->isVisible() && dock->isFloating())
            dock->grab().save(picturesDir() + "/floating-" + dock->objectName() + ".png");
    // Neither has room docked next to the panorama's least size.
    for (QDockWidget* dock : {transmitterDock, analyzerDock}) {
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
        EXPECT_TRUE(dock->isFloating()) << dock->objectName().toStdString() << " docked";
    }
    EXPECT_GE(pan->height(), least);
    EXPECT_GE(pan->minimumHeight(), least);
    EXPECT_LE(w->height(), 800 + 40) << "the window stays on the screen";

    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_FALSE(power->isChecked());
    radio.stop();
    // A first power-on asks nothing.
    EXPECT_TRUE(vtr::test::scriptedPrompts().asked().empty())
        << vtr::test::scriptedPrompts().asked().front().text.toStdString();

    // The log holds what a user can act on: no line per plug-in of another kind passed over, no
    // line per transmit frequency sent.
    QFile log(configDirectory() + QStringLiteral("/logfile.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("PluginLoader::load")), 0);
    EXPECT_EQ(text.count(QStringLiteral("setTxFreq")), 0);
    std::printf("log after power-on and off: %d lines\n", int(text.count(QLatin1Char('\n'))));
}
