/*
 * Runs the program's look through a live QApplication: style sheets with their 4K variants, the
 * splash screen's fade and message text, and the registration, matching and fitting of fonts. The
 * style tests all work on the one application-wide sheet, which their fixture empties around each
 * test, and follow a change through an immediate signal and a delayed one. Most splash tests put a
 * fake clock in place before the splash is built, so a fade can be checked by counting clock reads
 * or by holding time still. The font tests share the process's font registrations, so the ones
 * that need them call the loader themselves.
 */
#include "FontManager.h"
#include "SplashScreen.h"
#include "StyleSheetControl.h"

#include "Clock.h"
#include "ManualClock.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplashScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString darkSheet = QStringLiteral(":/style/resource/stylesheet/dark.qss");
const QString dark4kSheet = QStringLiteral(":/style/resource/stylesheet/dark_4k.qss");
const QString graySheet = QStringLiteral(":/style/resource/stylesheet/gray.qss");
const QString gray4kSheet = QStringLiteral(":/style/resource/stylesheet/gray_4k.qss");

// googletest builds a new fixture for each test, so every test gets its own control in its initial
// state and spies that count from zero. The spies are declared after the control because members
// are initialised in that order and each spy connects to it at once.
class Styles : public ::testing::Test
{
protected:
    // The sheet belongs to the application and outlives the fixture; left in place, it would style
    // the widgets of whatever test runs next.
    void SetUp() override { qApp->setStyleSheet(QString()); }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    StyleSheetControl control;
    QSignalSpy styleChanged{&control, &StyleSheetControl::styleChanged};
    QSignalSpy updateGui{&control, &StyleSheetControl::updateGuiControls};
    QSignalSpy switched4k{&control, &StyleSheetControl::switched4kMode};
};

} // namespace

TEST_F(Styles, EverySheetIsItsOwnNonEmptyResource)
{
    QStringList texts;
    // The kt9 sheet has to stay last in this list, because texts.last() is compared with
    // kt9StyleSheet() after the loop.
    for (const QString& path : {darkSheet, dark4kSheet, graySheet, gray4kSheet,
                                QStringLiteral(":/style/resource/stylesheet/kt9.qss")}) {
        const QString text = StyleSheetControl::readStyleSheet(path);
        EXPECT_FALSE(text.isEmpty()) << path.toStdString();
        // texts holds the sheets read so far, so two paths that lead to the same content fail at
        // the second one.
        EXPECT_FALSE(texts.contains(text)) << path.toStdString();
        texts << text;
    }
    EXPECT_EQ(StyleSheetControl::kt9StyleSheet(), texts.last());
    // A missing file gives a null string, not merely an empty one, so a caller can tell it from a
    // sheet without content.
    EXPECT_TRUE(StyleSheetControl::readStyleSheet(QStringLiteral(":/style/none.qss")).isNull());
}

// Every button picture a sheet names is in the resources and loads; the spin boxes show both
// arrows.
TEST_F(Styles, NamedPicturesLoadAndSpinBoxesShowTheirArrows)
{
    // Captures the path between the brackets of url(...), up to the closing one. Paths outside
    // :/resource/buttons/ don't match and aren't checked.
    static const QRegularExpression url(QStringLiteral(R"(url\((:/resource/buttons/[^)]+)\))"));
    for (const QString& path : {darkSheet, dark4kSheet, graySheet, gray4kSheet}) {
        SCOPED_TRACE(path.toStdString());
        const QString sheet = StyleSheetControl::readStyleSheet(path);
        const QStringList pictures = QDir(QStringLiteral(":/resource/buttons")).entryList();
        // With an empty list the loop below would pass without checking a single picture.
        EXPECT_FALSE(pictures.isEmpty());
        for (const QString& name : pictures) // each of our pictures is used by each sheet
            EXPECT_TRUE(sheet.contains(":/resource/buttons/" + name)) << name.toStdString();
        // The opposite direction: each picture the sheet names has to exist and decode, since
        // QImage is null for a missing or unreadable file.
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString picture = it.next().captured(1);
            EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
        }

        qApp->setStyleSheet(sheet);
        QSpinBox box;
        box.setRange(0, 100);
        box.setValue(50);
        box.resize(box.sizeHint().width() + 40, box.sizeHint().height());
        const QImage image = box.grab().toImage();
        // A pixel near the left edge at half height serves as the background that the arrows are
        // compared with.
        const QRgb face = image.pixel(3, image.height() / 2);
        // Counts the pixels in rows top to bottom - 1 that stand out from the background, looking
        // only at the 12 columns from width - 14 to width - 3, where the arrows are. With a
        // background grey of 56, a pixel counts from grey 117 upwards.
        const auto ink = [&](int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = image.width() - 14; x < image.width() - 2; ++x) {
                    const QRgb c = image.pixel(x, y);
                    n += std::abs(qGray(c) - qGray(face)) > 60;
                }
            return n;
        };
        // Each half is searched apart, so one arrow can't make up for the other. The two outermost
        // rows are left out to keep the frame from counting as ink.
        EXPECT_GE(ink(2, image.height() / 2), 3) << "up arrow";
        EXPECT_GE(ink(image.height() / 2, image.height() - 2), 3) << "down arrow";
    }
}

// The control reports style 0 and its two colours before any setStyle() call, so colours can be
// read while no sheet is applied.
TEST_F(Styles, StartsDarkWithoutTouchingTheSheet)
{
    EXPECT_EQ(control.style(), 0);
    EXPECT_FALSE(control.is4K());
    EXPECT_EQ(control.firstColor(), QColor(56, 56, 56, 255));
    EXPECT_EQ(control.secondColor(), QColor(48, 48, 48, 255));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// style() returns the value limited to 0..1 while requestedStyle() returns what was asked for: 7
// gives 1 and 7, and -3 gives style 0.
TEST_F(Styles, OutOfRangeStyleClampsAndKeepsTheRequest)
{
    control.setStyle(7);
    EXPECT_EQ(control.style(), 1);
    EXPECT_EQ(control.requestedStyle(), 7);
    EXPECT_EQ(qApp->styleSheet(), StyleSheetControl::readStyleSheet(graySheet));
    EXPECT_EQ(control.firstColor(), QColor(68, 68, 68, 68));
    EXPECT_EQ(control.secondColor(), QColor(65, 65, 65, 255));
    EXPECT_EQ(styleChanged.count(), 1);
    EXPECT_EQ(updateGui.count(), 0); // only after 200 ms
    // The ten seconds are only an upper limit; wait() returns as soon as the signal arrives.
    EXPECT_TRUE(updateGui.wait(10000));

    // The style in force again: nothing reloads, nothing is announced.
    qApp->setStyleSheet(QStringLiteral("QWidget {}"));
    // Style 1 is already in force through the clamped 7, so only the stored request changes, from
    // 7 to 1. The marker sheet set above would be overwritten if the control reloaded its own.
    control.setStyle(1);
    EXPECT_EQ(control.requestedStyle(), 1);
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget {}"));
    EXPECT_EQ(styleChanged.count(), 1);

    // This is a real change from 1 to 0, so the dark sheet now replaces the marker.
    control.setStyle(-3);
    EXPECT_EQ(control.style(), 0);
    EXPECT_EQ(qApp->styleSheet(), StyleSheetControl::readStyleSheet(darkSheet));
}

// Style and 4K mode are kept independently and the sheet follows from the pair: gray becomes
// gray_4k, then dark_4k when the style changes, then dark when 4K goes off.
TEST_F(Styles, FourKSwitchesTheVariantOfTheStyleInForce)
{
    control.setStyle(1);
    // Waits for the delayed signal of setStyle(1) before clearing the spies; otherwise it could
    // arrive later and be taken for the one from set4K().
    ASSERT_TRUE(updateGui.wait(10000));
    styleChanged.clear();
    updateGui.clear();

    QElapsedTimer elapsed;
    // Started before set4K(), so the measured time covers the whole delay.
    elapsed.start();
    control.set4K(true);
    EXPECT_TRUE(control.is4K());
    EXPECT_EQ(qApp->styleSheet(), StyleSheetControl::readStyleSheet(gray4kSheet));
    ASSERT_EQ(switched4k.count(), 1);
    EXPECT_EQ(switched4k.at(0).at(0).toBool(), true);
    EXPECT_EQ(styleChanged.count(), 1);
    EXPECT_EQ(updateGui.count(), 0);
    ASSERT_TRUE(updateGui.wait(10000));
    // Five percent of 200 ms is 10 ms, so the signal may come after about 190 ms; the limit of 180
    // leaves some room below that.
    EXPECT_GE(elapsed.elapsed(), 180); // coarse timers may fire up to 5 % early

    // Asking for the mode already in force sends no second switched4kMode().
    control.set4K(true);
    EXPECT_EQ(switched4k.count(), 1);

    control.setStyle(0);
    EXPECT_EQ(qApp->styleSheet(), StyleSheetControl::readStyleSheet(dark4kSheet));
    control.set4K(false);
    EXPECT_EQ(qApp->styleSheet(), StyleSheetControl::readStyleSheet(darkSheet));
    EXPECT_EQ(switched4k.count(), 2);
    EXPECT_EQ(switched4k.at(1).at(0).toBool(), false);
}

namespace {

// Style changes a widget receives: one per sheet applied while it is polished.
class StyleChanges : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a style change and 0 for other events. Returning false passes
        // the event on, so the widget still reacts as usual.
        count += event->type() == QEvent::StyleChange;
        return false;
    }
};

} // namespace

// A style switch applies its sheet once; the announcement for windows built later applies none
// and still sends styleChanged() at once and updateGuiControls() afterwards.
TEST_F(Styles, SwitchAppliesTheSheetOnceAndTheAnnouncementAppliesNone)
{
    QSpinBox widget;
    // Polishing comes before the filter is installed, so whatever this step sends stays out of the
    // count.
    widget.ensurePolished();
    StyleChanges changes;
    widget.installEventFilter(&changes);

    control.setStyle(1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(styleChanged.count(), 1);
    // Takes in the first delayed signal, so updateGui stands at 1. The same 1 right after
    // announceStyle() then shows that the second signal is still pending.
    ASSERT_TRUE(updateGui.wait(10000));

    const QString sheet = qApp->styleSheet();
    control.announceStyle();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    EXPECT_EQ(styleChanged.count(), 2);
    EXPECT_EQ(updateGui.count(), 1); // only after 200 ms
    EXPECT_TRUE(updateGui.wait(10000));
    // Checked again after the delay, because a sheet applied together with the late signal would
    // have escaped the check above.
    EXPECT_EQ(changes.count, 1);
}

TEST_F(Styles, MissingSheetKeepsTheOldOneButStillAnnounces)
{
    // A recognisable sheet, so that keeping the old one can be told from clearing it.
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    control.applyStyleSheet(QStringLiteral(":/style/resource/stylesheet/none.qss"));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: red; }"));
    EXPECT_EQ(styleChanged.count(), 1);
    EXPECT_TRUE(updateGui.wait(10000));
}

namespace {

// A clock that moves on by a fixed step every time it is read, like a slow repaint.
class SteppingClock : public vtr::Clock
{
public:
    // The step must not be zero, since reads() divides by it.
    explicit SteppingClock(qint64 stepMs) : m_step(stepMs) {}
    // Moves on before returning, so the first read gives one step and not 0. now() leaves the time
    // alone and therefore isn't counted by reads(): after ten reads with step 70, m_now is 700 and
    // 700 / 70 gives 10.
    qint64 monotonicMs() const override { return m_now += m_step; }
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_now); }
    qint64 reads() const { return m_now / m_step; }

private:
    qint64 m_step;
    mutable qint64 m_now = 0;
};

// split() keeps empty parts, so an index in the result is the line's position in the message,
// blank lines included.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

TEST(Splash, FadesInOverSixHundredMillisecondsWhateverTheStep)
{
    for (qint64 step : {50, 70, 250}) {
        SteppingClock clock(step);
        vtr::test::ScopedClock scope(&clock);
        // Built after the clock is in place and destroyed before it goes, so the splash never
        // outlives the clock it reads.
        SplashScreen splash;
        splash.start(); // returns at once: the fade follows the events
        EXPECT_TRUE(splash.fading());
        EXPECT_DOUBLE_EQ(splash.widget()->windowOpacity(), 0.0);
        EXPECT_TRUE(splash.widget()->isVisible());
        EXPECT_TRUE(splash.status().startsWith(QLatin1String("Loading")));
        EXPECT_TRUE(vtr::test::waitFor([&] { return !splash.fading(); }, 10000));
        EXPECT_DOUBLE_EQ(splash.widget()->windowOpacity(), 1.0);
        // One read for the start, one per step until 600 ms have passed.
        EXPECT_EQ(clock.reads(), 1 + (600 + step - 1) / step) << "step " << step;
        splash.finish();
        EXPECT_FALSE(splash.widget()->isVisible());
    }
}

// Building the main window never returns to the event loop but sends events all the time.
TEST(Splash, FadeGoesOnWhileTheGuiThreadOnlySendsEvents)
{
    SteppingClock clock(50);
    vtr::test::ScopedClock scope(&clock);
    SplashScreen splash;
    splash.start();
    QObject receiver;
    QElapsedTimer elapsed;
    elapsed.start();
    double last = 0.0;
    bool rising = true;
    // The real-time limit ends the loop if the fade gets stuck; the check on fading() below then
    // fails instead of the test hanging.
    while (splash.fading() && !elapsed.hasExpired(10000)) {
        QEvent event(QEvent::User);
        // sendEvent() delivers directly without running the event loop, so no timer fires here and
        // the fade has to advance without one.
        QCoreApplication::sendEvent(&receiver, &event);
        const double opacity = splash.widget()->windowOpacity();
        rising = rising && opacity >= last;
        last = opacity;
    }
    EXPECT_FALSE(splash.fading());
    EXPECT_TRUE(rising);
    EXPECT_DOUBLE_EQ(splash.widget()->windowOpacity(), 1.0);
    // Thirteen reads, the same as for step 50 with a running event loop, so the number of steps
    // doesn't depend on how the events are delivered.
    EXPECT_EQ(clock.reads(), 1 + 600 / 50);
    splash.finish();
}

// The fake clock is never moved, so a fade that relied on it alone would never finish. A second
// limit in real time ends it at full opacity. QElapsedTimer doesn't use the fake clock and shows
// that this limit isn't shorter than the regular 600 ms.
TEST(Splash, FadeEndsWhenTheClockStandsStill)
{
    vtr::test::ManualClock still;
    vtr::test::ScopedClock scope(&still);
    SplashScreen splash;
    QElapsedTimer elapsed;
    elapsed.start();
    splash.start();
    EXPECT_TRUE(vtr::test::waitFor([&] { return !splash.fading(); }, 10000));
    EXPECT_DOUBLE_EQ(splash.widget()->windowOpacity(), 1.0);
    EXPECT_GE(elapsed.elapsed(), 600);
    EXPECT_TRUE(splash.status().startsWith(QLatin1String("Loading")));
    splash.finish();
}

TEST(Splash, FinishingBeforeTheFadeEndsStopsIt)
{
    vtr::test::ManualClock still;
    vtr::test::ScopedClock scope(&still);
    SplashScreen splash;
    splash.start();
    splash.finish();
    EXPECT_FALSE(splash.fading());
    EXPECT_FALSE(splash.widget()->isVisible());
    const double opacity = splash.widget()->windowOpacity();
    // The condition is never true, so this handles events for the full 1.5 seconds. A step still
    // pending after finish() would change the opacity noted above.
    vtr::test::waitFor([] { return false; }, 1500); // past the real-time bound of the fade
    EXPECT_DOUBLE_EQ(splash.widget()->windowOpacity(), opacity);
}

TEST(Splash, LoadingLineCyclesThroughFourTexts)
{
    SplashScreen splash;
    QStringList seen;
    // Five calls for four texts, so the last one has to repeat the first.
    for (int i = 0; i < 5; ++i) {
        splash.loading();
        seen << splash.status();
        // Without added messages the text is three blank lines, the loading line and a closing
        // line break.
        EXPECT_EQ(splash.widget()->message(),
                  QStringLiteral("\n\n\n") + splash.status() + QLatin1Char('\n'));
    }
    // The counter is shared by the process, so the cycle may start anywhere.
    const QStringList texts{"Loading", "Loading.", "Loading..", "Loading..."};
    const int first = texts.indexOf(seen.first());
    // An unknown text gives -1, which would be a negative index in the loop below. Starting at 2,
    // the expected order is 2, 3, 0, 1, 2.
    ASSERT_GE(first, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i], texts[(first + i) % 4]);
}

TEST(Splash, MessagesShowTheLastSevenButLoadingShowsAll)
{
    SplashScreen splash;
    splash.loading();
    // Eight messages are one more than addMessage() shows, so "step 1" drops out of the view but
    // must still be stored for the later loading() call.
    for (int i = 1; i <= 8; ++i)
        splash.addMessage(QStringLiteral("step %1").arg(i));

    QStringList shown = lines(splash.widget()->message());
    // After addMessage() the loading line follows five blank lines at index 5, and the seven
    // newest messages take indexes 6 to 12.
    EXPECT_EQ(shown.mid(0, 5), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(shown[5], splash.status());
    EXPECT_EQ(shown.mid(6, 7),
              (QStringList{"step 2", "step 3", "step 4", "step 5", "step 6", "step 7", "step 8"}));

    // loading() lays the text out differently: three blank lines, its own line at index 3, and all
    // eight messages from index 4 to 11.
    splash.loading();
    shown = lines(splash.widget()->message());
    EXPECT_EQ(shown[3], splash.status());
    EXPECT_EQ(shown.mid(4, 8).first(), QStringLiteral("step 1"));
    EXPECT_EQ(shown.mid(4, 8).last(), QStringLiteral("step 8"));
}

TEST(Splash, TimerAdvancesTheLineWhileEventsAreProcessed)
{
    // The start reads 600 and the next read gives 1200, which is already the full 600 ms.
    SteppingClock fast(600); // the fade-in ends at the first step
    vtr::test::ScopedClock scope(&fast);
    SplashScreen splash;
    splash.start();
    const QString first = splash.status();
    // The test doesn't call loading() itself, so a new status can only come from the splash while
    // events are handled.
    EXPECT_TRUE(vtr::test::waitFor([&] { return splash.status() != first; }, 10000));
}

// The same families are installed system-wide here, so a lost embedding shows only in what
// each registration returns.
TEST(Fonts, EveryEmbeddedFileRegistersItsFamily)
{
    // The family each file's name promises; none for the five that have no free match.
    const auto expectedFamily = [](const QString& path) -> QString {
        const QString name = path.section(QLatin1Char('/'), -1);
        if (name == QLatin1String("DS-DIGI.TTF"))
            return QStringLiteral("DSEG7 Classic");
        // The hyphen belongs to both prefixes, so "Roboto-" can't match a RobotoCondensed file,
        // whichever is tested first.
        if (name.startsWith(QLatin1String("RobotoCondensed-")))
            return QStringLiteral("Roboto Condensed");
        if (name.startsWith(QLatin1String("Roboto-")))
            return QStringLiteral("Roboto");
        if (name == QLatin1String("Arimo-Regular.ttf") || name == QLatin1String("Cousine-Regular.ttf"))
            return name.section(QLatin1Char('-'), 0, 0);
        return QString();
    };
    const QStringList notEmbedded{"New_Geneva_Nine_ICG.ttf", "pixel font-7.ttf", "PixelOperator.ttf",
                                  "PixelGameFont.ttf", "leelawad.ttf"};

    const QVector<ApplicationFont> fonts = loadApplicationFonts();
    // Stops the test on a wrong size, because first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(fonts.size(), 26);
    EXPECT_EQ(fonts.first().path, QStringLiteral(":/resource/Fonts/DS-DIGI.TTF"));
    EXPECT_EQ(fonts.last().path, QStringLiteral(":/fonts/resource/Fonts/leelawad.ttf"));
    int registered = 0;
    for (const ApplicationFont& font : fonts) {
        SCOPED_TRACE(font.path.toStdString());
        const QString family = expectedFamily(font.path);
        if (family.isEmpty()) {
            EXPECT_TRUE(notEmbedded.contains(font.path.section(QLatin1Char('/'), -1)));
            // QFontDatabase returns -1 when it can't register a font. Such a file keeps its entry
            // in the list, which is why the size is 26 and not 21.
            EXPECT_EQ(font.id, -1);
            continue;
        }
        ++registered;
        ASSERT_GE(font.id, 0);
        const QStringList families = QFontDatabase::applicationFontFamilies(font.id);
        EXPECT_FALSE(families.isEmpty());
        EXPECT_TRUE(families.contains(family)) << families.join(", ").toStdString();
    }
    // 21 registered files and the five in notEmbedded make up the 26 entries.
    EXPECT_EQ(registered, 21);
}

TEST(Fonts, RequestedFamiliesResolveToEmbeddedFonts)
{
    // Loading here keeps the test independent of the one above, for instance when it is run alone.
    loadApplicationFonts();

    const struct
    {
        const char* requested;
        const char* resolved;
    } cases[] = {
        {"DS-Digital", "DSEG7 Classic"},
        {"Tahoma", "Arimo"},
        {"Arial", "Arimo"},
        {"Roboto", "Roboto"},
        {"Roboto Condensed", "Roboto Condensed"},
    };
    const QStringList installed = QFontDatabase().families();
    for (const auto& c : cases) {
        // QFont::family() would only repeat the requested name; QFontInfo tells which family was
        // really matched.
        const QString family = QFontInfo(QFont(QLatin1String(c.requested))).family();
        EXPECT_EQ(family, QLatin1String(c.resolved)) << c.requested;
        EXPECT_TRUE(installed.contains(family)) << c.requested;
    }
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    EXPECT_NE(FontManager::instance(), nullptr);
}

// Starts on both sides of the target. Going down, the fit stops at the first size not above 13
// pixels; going up, at the first not below it. The height needn't be exactly 13, since half a
// point may skip it, so the test also goes half a point back towards the start and expects to be
// on the far side again.
TEST(Fonts, FitStepsHalfPointsToThirteenPixels)
{
    FontManager* fonts = FontManager::instance();
    for (qreal size : {30.0, 12.0, 4.0, 9.0}) {
        QFont font(QStringLiteral("Roboto"));
        font.setPointSizeF(size);
        const qreal before = QFontMetricsF(font).height();
        const QFont fitted = fonts->fitFontHeight(font);
        const int height = QFontMetrics(fitted).height();
        QFont oneStepOn = fitted;
        if (before > 13) {
            EXPECT_LE(height, 13) << size;
            oneStepOn.setPointSizeF(fitted.pointSizeF() + 0.5);
            EXPECT_GT(QFontMetrics(oneStepOn).height(), 13) << size; // the first size not above
        } else if (before < 13) {
            EXPECT_GE(height, 13) << size;
            oneStepOn.setPointSizeF(fitted.pointSizeF() - 0.5);
            EXPECT_LT(QFontMetrics(oneStepOn).height(), 13) << size;
        } else {
            EXPECT_EQ(fitted, font);
        }
        // Whole half-point steps from the start.
        EXPECT_DOUBLE_EQ(std::fmod(fitted.pointSizeF() - size, 0.5), 0.0) << size;
    }
}

// A font set in pixels has no point size (pointSizeF() is -1), so there is nothing to step by
// halves. It comes back unchanged although 40 pixels is well above 13.
TEST(Fonts, FitLeavesAPixelSizedFontAlone)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(40);
    EXPECT_EQ(FontManager::instance()->fitFontHeight(font), font);
}
