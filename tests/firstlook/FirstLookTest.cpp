// What a newcomer sees first: the program started with a fresh configuration, the simulated radio on
// the air, the power button clicked, and the windows looked at in the default 860-wide window and
// in one as large as the screen (a desktop's 1920x1080 and a laptop's 1366x768). The window stays
// on the screen, the band scope opens on the radio's whole range, every visible button shows a
// picture or a text (the memory panel's too), memory rows read, the frequency digits do not run
// into each other at real frequencies, the waterfall has room and moves, the filter buttons show
// on a wide window, and docking the transmitter panels leaves the panorama its room. A second run
// on the same configuration finds the window on the screen again. The pictures checked are saved
// in the pictures' folder for a person to look at.
#include "ConfigDirectory.h"
#include "DeviceControl.h"
#include "FiltersWidgets.h"
#include "KeepGlDriverLoaded.h"
#include "MemoryPanel.h"
#include "NumPad.h"
#include "PanBandScope.h"
#include "Panorama.h"
#include "PanoramaDrawPeer.h"
#include "PictureInk.h"
#include "Pictures.h"
#include "ProgramWindows.h"
#include "RadioProcess.h"
#include "Scale.h"
#include "ScaleFreqItem.h"
#include "ScaleItem.h"
#include "SMeter.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"
#include "Transmitter.h"
#include "vtrBandScope.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"
#include "vtrScaleTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using vtr::test::waitFor;

using picture::commonColour;
using picture::inkContrast;
using picture::inkPixels;
using picture::isInk;
using picture::rectIn;

namespace {

// This run's pictures: "first-look" on a 1920x1080 screen, "first-look-1366x768" on a laptop's, with
// "-restart" for the second start.
QString picturesDir()
{
    static const QString dir = [] {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QString d = vtr::test::picturesDir() + "/first-look";
        if (screen != QSize(1920, 1080))
            d += QStringLiteral("-%1x%2").arg(screen.width()).arg(screen.height());
        if (::testing::UnitTest::GetInstance()->current_test_suite()
            && QLatin1String(::testing::UnitTest::GetInstance()->current_test_suite()->name()) == "FirstLookRestart")
            d += QStringLiteral("-restart");
        QDir(d).removeRecursively(); // only this run's pictures
        QDir().mkpath(d);
        return d;
    }();
    return dir;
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
        // A table's corner between its headers: a header face, not a button to press.
        if (button->inherits("QTableCornerButton"))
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

// Where the screen offers room to windows (no window manager under Xvfb: the whole screen).
QRect availableScreen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// What of the window lies off the screen: its frame, its status bar (empty when all is on it).
QString offScreen(const QWidget* w)
{
    const QRect screen = availableScreen();
    const QRect frame = w->frameGeometry();
    auto* status = w->findChild<QWidget*>(QStringLiteral("WidgetStatusBar"));
    const QRect bar = status ? QRect(status->mapToGlobal(QPoint(0, 0)), status->size()) : QRect();
    QString out;
    if (!screen.contains(frame))
        out += QStringLiteral("window %1,%2 %3x%4 ").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    if (!status || !status->isVisible() || !screen.contains(bar))
        out += QStringLiteral("status bar %1,%2 %3x%4 ").arg(bar.x()).arg(bar.y()).arg(bar.width()).arg(bar.height());
    if (!out.isEmpty())
        out += QStringLiteral("on %1x%2").arg(screen.width()).arg(screen.height());
    return out;
}

// The contrast of each of the first 'rows' rows of a table: its text against its ground.
QList<double> rowContrasts(QTableWidget* table, int rows, const QString& tag)
{
    QList<double> out;
    const QImage view = table->viewport()->grab().toImage();
    for (int r = 0; r < rows; ++r) {
        QRect row;
        for (int c = 0; c < table->columnCount(); ++c)
            row |= table->visualRect(table->model()->index(r, c));
        const QImage image = view.copy(row & view.rect());
        image.save(QStringLiteral("%1/memory-row-%2-%3.png").arg(picturesDir(), tag).arg(r));
        out << inkContrast(image);
    }
    return out;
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
    const QRect screen = availableScreen();
    const QString screenTag = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    // The first start's window: 860 wide, 800 high or as high as a smaller screen.
    const QSize small(860, std::min(800, screen.height()));
    EXPECT_EQ(w->size(), small) << "the first start's window";
    EXPECT_EQ(offScreen(w).toStdString(), "");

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

    // At first open: the radio's whole range, the current band (160 m) and its read-out on it.
    PanBandScope* scope = w->bandScope()->bandScope;
    ASSERT_TRUE(waitFor([&] { return scope->isVisible() && scope->width() > 100; }, settleBoundMs));
    ASSERT_TRUE(waitFor([&] { return offScreen(w).isEmpty(); }, settleBoundMs)) << offScreen(w).toStdString();
    w->grab().toImage().save(picturesDir() + "/main-window-" + screenTag + "-band-scope.png");
    scope->grabFramebuffer().save(picturesDir() + "/band-scope-" + screenTag + ".png");
    EXPECT_FLOAT_EQ(scope->zoomScale, 1.0f);
    EXPECT_LE(scope->pixelToFreq(0), 0) << "the left edge";
    EXPECT_GE(scope->pixelToFreq(scope->width()), 800000000) << "the right edge";
    const ReceiverMarker& rx1 = *scope->markers.front();
    const int readoutX = int(scope->freqToPixel(rx1.freq0)) + 5;
    EXPECT_GE(readoutX, 5) << "VFO A's read-out";
    EXPECT_LE(readoutX + 150, scope->width()) << "VFO A's read-out";
    // The spectrum keeps a height one reads levels on, above the waterfall.
    EXPECT_GE(scope->rulerPos.value - scope->rulerHeight, 100) << scope->height();

    // The second receiver beside the band scope shares the window's height: each receiver keeps a
    // spectrum that reads, with its read-out and S bar whole above its frequency strip, and the
    // S-meters are as wide again once it is gone.
    auto* rx2Button = w->findChild<QPushButton*>(QStringLiteral("ButtonRx2Enabled"));
    ASSERT_NE(rx2Button, nullptr);
    const auto secondReceiverWithBandScope = [&](const QString& tag) {
        if (!rx2Button->isVisibleTo(w) || !rx2Button->isEnabled())
            return;
        auto* meter = rx->findChild<SMeter*>();
        ASSERT_NE(meter, nullptr);
        const int meterWidth = meter->width();
        rx2Button->click();
        ASSERT_TRUE(rx2Button->isChecked());
        QList<Panorama*> panoramas;
        for (vtrReceiverWindow* r : w->findChildren<vtrReceiverWindow*>())
            panoramas << r->findChild<Panorama*>();
        ASSERT_EQ(panoramas.size(), 2);
        const auto spectrum = [](Panorama* p) {
            PanoramaDrawPeer peer(*p);
            return int(peer.rulePos() - peer.scaleBarHeight());
        };
        const auto laidOut = [&] {
            return offScreen(w).isEmpty() && std::all_of(panoramas.begin(), panoramas.end(), [&](Panorama* p) {
                       return p->isVisible() && spectrum(p) >= p->leastSpectrumHeight();
                   });
        };
        waitFor(laidOut, settleBoundMs);
        QTest::qWait(500); // the frames of the new layout
        QGuiApplication::primaryScreen()->grabWindow(0).save(picturesDir() + "/screen-" + tag + "-rx2-band-scope.png");
        EXPECT_EQ(offScreen(w).toStdString(), "") << "with RX2 and BS";
        for (Panorama* p : panoramas) {
            SCOPED_TRACE(p->objectName().toStdString());
            EXPECT_GE(spectrum(p), 60) << p->height();
            EXPECT_GE(spectrum(p), p->leastSpectrumHeight()) << "the S bar's labels whole";
            EXPECT_GE(p->height() - PanoramaDrawPeer(*p).rulePos(), Panorama::leastWaterfallHeight);
        }
        EXPECT_GE(scope->height(), scope->minimumHeight());
        rx2Button->click();
        ASSERT_FALSE(rx2Button->isChecked());
        waitFor([&] { return offScreen(w).isEmpty() && meter->width() == meterWidth; }, settleBoundMs);
        EXPECT_EQ(offScreen(w).toStdString(), "") << "after RX2";
        EXPECT_EQ(meter->width(), meterWidth) << "the S-meter after RX2 on and off";
    };
    secondReceiverWithBandScope(QStringLiteral("%1x%2").arg(small.width()).arg(small.height()));

    for (const QSize size : {small, screen.size()}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        w->resize(size);
        ASSERT_TRUE(waitFor([&] { return w->size() == size; }, 10000)) << w->width() << "x" << w->height();
        if (size != small)
            secondReceiverWithBandScope(tag);
        // The windows lay out after the resize: the filter row follows the width and every button
        // gets its face (late on a loaded machine).
        const bool wide = size.width() >= 1366;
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

    // The memory panel with two entries: its buttons and those of its new-entry area drawn, its
    // rows (one on the table's ground, one on the other rows' shade) readable.
    w->resize(small);
    ASSERT_TRUE(waitFor([&] { return w->size() == small; }, 10000));
    auto* memoryButton = w->findChild<QPushButton*>(QStringLiteral("ButtonMemory"));
    ASSERT_NE(memoryButton, nullptr);
    memoryButton->click();
    MemoryPanel* memory = MemoryPanel::instance();
    QTableWidget* table = memory->table();
    auto* comment = memory->findChild<QLineEdit*>(QStringLiteral("MemComment"));
    auto* addCurrent = memory->findChild<QPushButton*>(QStringLiteral("MemCurrentAdd"));
    ASSERT_TRUE(comment && addCurrent);
    for (const auto& entry : {std::make_pair(QStringLiteral("1.9"), QStringLiteral("160 m net")),
                              std::make_pair(QStringLiteral("7.05"), QStringLiteral("40 m, CW"))}) {
        typeVfoA(keypad, entry.first);
        comment->setText(entry.second);
        addCurrent->click();
    }
    ASSERT_GE(table->rowCount(), 2);
    memory->findChild<QPushButton*>(QStringLiteral("MemNewAdd"))->click(); // opens the new-entry area
    auto* hide = memory->findChild<QPushButton*>(QStringLiteral("NewEntryDialogHide"));
    ASSERT_NE(hide, nullptr);
    waitFor([&] { return hide->isVisibleTo(w) && hide->height() >= 8 && emptyButtons(w).isEmpty(); },
            settleBoundMs);
    table->clearSelection();
    QTest::qWait(100);
    w->grab().toImage().save(picturesDir() + "/main-window-" + screenTag + "-memory.png");
    const QStringList emptyMemory = emptyButtons(w, QStringLiteral("memory"));
    EXPECT_TRUE(emptyMemory.isEmpty()) << emptyMemory.join(QStringLiteral(", ")).toStdString();
    for (const char* name : {"MemCurrentAdd", "MemNewAdd", "MemRemove", "MemEdit", "NewEntryDialogHide",
                             "MemShowFreqPad"}) {
        auto* button = memory->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisibleTo(w)) << name;
    }
    const QList<double> contrasts = rowContrasts(table, 2, screenTag);
    for (int r = 0; r < contrasts.size(); ++r)
        EXPECT_GE(contrasts[r], 4.5) << "memory row " << r;
    EXPECT_EQ(offScreen(w).toStdString(), "") << "with MEM";
    hide->click();
    memoryButton->click();

    // The transmitter's panels docked in the small window: the panorama keeps its scale strip and
    // 120 px of spectrum; what does not fit opens floating.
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
    w->grab().toImage().save(picturesDir() + "/main-window-" + screenTag + "-proc-analyzer.png");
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
    EXPECT_EQ(offScreen(w).toStdString(), "") << "with PROC";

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
    // Nor the radio's lines kept for debugging: commands while it is off, CW parameters, buffers.
    for (const char* line : {"device isn't opened", "cw enable", "socket receive buffer"})
        EXPECT_EQ(text.count(QLatin1String(line)), 0) << line;

    // For the next start (FirstLookRestart): the window left lower than the screen has room for,
    // as a window dragged down or saved on a taller screen is.
    w->showNormal();
    w->move(screen.x(), screen.y() + 20);
    w->resize(small.width(), screen.height());
    waitFor([&] { return w->y() == screen.y() + 20; }, 10000);
    w->applySettings();
    std::printf("log after power-on and off: %d lines\n", int(text.count(QLatin1Char('\n'))));
}

// The second start on the first one's configuration: the window restored from its saved geometry
// comes back whole on the screen.
TEST(FirstLookRestart, RestoredWindowIsOnTheScreen)
{
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QRect screen = availableScreen();
    EXPECT_TRUE(waitFor([&] { return offScreen(w).isEmpty(); }, settleBoundMs)) << offScreen(w).toStdString();
    EXPECT_EQ(w->width(), 860);
    // The band scope's dock, open as the first start left it: its button lit and the dock shown,
    // on the screen too.
    auto* bandScopeButton = w->findChild<QPushButton*>(QStringLiteral("ButtonBandScope"));
    ASSERT_NE(bandScopeButton, nullptr);
    EXPECT_TRUE(bandScopeButton->isChecked());
    PanBandScope* scope = w->bandScope()->bandScope;
    ASSERT_TRUE(waitFor([&] { return scope->isVisible() && scope->width() > 100; }, settleBoundMs));
    EXPECT_TRUE(w->findChild<QDockWidget*>(QStringLiteral("DockBandScope"))->isVisible());
    QTest::qWait(2000); // the layout, and the start's own threads (sound devices) settle
    EXPECT_EQ(offScreen(w).toStdString(), "");
    w->grab().toImage().save(QStringLiteral("%1/main-window-%2x%3-restarted.png")
                                 .arg(picturesDir()).arg(screen.width()).arg(screen.height()));
}
