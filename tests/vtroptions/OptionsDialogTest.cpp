// The options dialog: its pages, list and buttons, the application property, the settings of the
// display page, the band plan, the languages, the FFT-size memory and the CTCSS tone texts.
#include "vtrOptions.h"

#include "AmateurRegion.h"
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "ConfigDirectory.h"
#include "ControlFft.h"
#include "ManagerLanguages.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PowerMeterProc.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"
#include "ctcssToneList.h"
#include "vtrCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using vtr::test::scriptedPrompts;

// One row for a page of the dialog. The row number serves at once as page, layout, stack and list
// index in the checks, so rows must stay in the dialog's page order.
struct PageRow
{
    // Resource path passed to QImage exactly as it stands. Some rows begin with ":/" and others
    // with "://", and resource names are case-sensitive, so neither prefix nor case may be tidied
    // up.
    const char* icon;
    // Text expected in the list, compared with the entry of the same index when no translator is
    // installed.
    const char* text;
};

// The page table as the program's resources and list show it.
const PageRow Pages[] = {
    {":/resource/Options/device.png", "Device"},
    {":/resource/Options/sound card.png", "Sound card"},
    {"://resource/Options/vac.png", "VAC"},
    {":/resource/Options/display.png", "Display"},
    {":/resource/Options/CAT.png", "CAT"},
    {":/resource/Options/panel.png", "Panel"},
    {":/resource/Options/futures.png", "Features"},
    {":/resource/Options/Manager.png", "KorvaneSync"},
    {"://resource/Options/Skimmer.png", "CW Skimmer"},
    {"://resource/Options/KeySequence.png", "Shortcuts"},
    {"://resource/Options/IqRecorder.png", "IQ Recorder"},
    {"://resource/Options/Spots.PNG", "Spot settings"},
    {"://resource/Options/network.png", "RPX"},
    {"://resource/Options/Stand.png", "Stend"},
};

// A band plan read from an itu.ini written by the test.
void freshBandPlan(int country)
{
    // The current instance is dropped before the file is written, so a later instance() cannot
    // hand out the plan of an earlier test.
    delete AmateurRegion::instance();
    QDir().mkpath(configDirectory());
    QSettings ini(configDirectory() + QStringLiteral("/itu.ini"), QSettings::IniFormat);
    // Keys left by an earlier call would otherwise survive next to the three set here.
    ini.clear();
    ini.setValue("ITU/Country", country);
    ini.setValue("ITU/Band11M", false);
    ini.setValue("ITU/Band60M", false);
    // Forces the values onto the disk before anything else opens the file.
    ini.sync();
}

// Gives each test a new non-administrator dialog on a German band plan and an empty directory.
// Settings go in through readFrom() and come back through written(), so a test can compare what
// was stored with what the dialog makes of it.
class Dialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The band plan must exist before the dialog is built: the location label already shows
        // Germany and Region 1 in tests that never read any settings.
        freshBandPlan(QLocale::Germany);
        dir = vtr::test::freshDir(QStringLiteral("options"));
        dialog = std::make_unique<vtrOptions>(&command, false);
        // Borrowed from the display page. It is valid only as long as the dialog lives, so nothing
        // may use it after dialog.reset().
        ui = dialog->panoramaOptions->ui;
    }
    void TearDown() override { dialog.reset(); }

    QString file(const char* name) const { return dir + QLatin1Char('/') + QLatin1String(name); }

    // Reads 'values' (keys of the display page's group) through the dialog.
    void readFrom(const std::vector<std::pair<const char*, QVariant>>& values)
    {
        {
            // The inner scope matters: the writer's destructor flushes its changes to the file
            // before a second object opens it for the dialog.
            QSettings ini(file("in.ini"), QSettings::IniFormat);
            // Some tests call readFrom() twice, and the second call must not see keys of the
            // first.
            ini.clear();
            ini.beginGroup("Options/Panorama");
            // A key may contain a slash: "ColorRampEdit/Markers" then lands in a subgroup of the
            // display page's group.
            for (const auto& [key, value] : values)
                ini.setValue(QLatin1String(key), value);
        }
        // Handed over at the root of the file, not inside the group, so readSettings() has to
        // enter "Options/Panorama" itself.
        QSettings ini(file("in.ini"), QSettings::IniFormat);
        dialog->readSettings(&ini);
    }

    // What the dialog writes, in a file of its own.
    std::unique_ptr<QSettings> written()
    {
        // Without this, a key written by an earlier call could satisfy a contains() check although
        // the dialog no longer writes it.
        QFile::remove(file("out.ini"));
        {
            // Scoped like the writer in readFrom(), so that the file is complete before it is
            // opened again.
            QSettings out(file("out.ini"), QSettings::IniFormat);
            dialog->writeSettings(&out);
        }
        auto out = std::make_unique<QSettings>(file("out.ini"), QSettings::IniFormat);
        // The group stays open in the returned object, so callers use bare keys such as "WfRate"
        // and see only the display page's subgroups.
        out->beginGroup("Options/Panorama");
        return out;
    }

    // The dialog is given this object's address. Being declared before the dialog, it is also
    // destroyed after it.
    vtrCommand command;
    QString dir;
    std::unique_ptr<vtrOptions> dialog;
    Ui_PanoramaOptions* ui = nullptr;
};

// Every key of the display page's group, its value when missing, and a value of its own kind
// that differs from it and lies inside the control's range.
struct KeyRow
{
    // Name inside "Options/Panorama", without the group.
    const char* key;
    // Also fixes the kind in which asStored() reads the key back. A default must therefore be
    // written with its true type: 0 for a number, false for a switch, QString() for a text.
    QVariant byDefault;
    // Must differ from byDefault. If it were equal, the round trip would pass even for a key that
    // is never read.
    QVariant other;
};

const QColor White(255, 255, 255);

// Used twice: EmptyGroupGivesEveryDefault expects the second column after reading nothing, and
// EveryKeyRoundTrips feeds in the third and expects it back. A new key of the page needs one row
// here to be covered by both.
const KeyRow Keys[] = {
    {"HighFftSize", 2, 4},
    {"LowFftSize", 1, 0},
    {"ShowStationsFromMem", true, false},
    {"Display4K", false, true},
    {"AveragingType", 0, 2},
    {"PowerMeterType", 1, 0},
    {"AveragingNum", 10, 25},
    {"UpdatePeriod", 20, 45},
    {"LineColor", QColor(0, 255, 0), QColor(1, 2, 3)},
    {"FillColor", QColor(0, 200, 40), QColor(4, 5, 6)},
    {"SpectrType", 0, 1},
    {"SpectrColorTop", QColor(8, 255, 123), QColor(7, 8, 9)},
    {"SpectrColorBottom", QColor(8, 62, 22), QColor(10, 11, 12)},
    {"FillTransparent", 50, 200},
    {"WfStopInTx", true, false},
    {"RenderFilterOnWF", false, true},
    {"RenderFilterText", true, false},
    {"ShowSmOnBS", true, false},
    {"ShowCurrentProfile", false, true},
    {"WfLevelMode", 1, 0},
    {"WfTopOffset", 0, -12},
    {"WfBottomOffset", 0, 33},
    {"WfRenderlMode", 0, 2},
    {"WfMonohromeColor", QColor(3, 111, 161), QColor(13, 14, 15)},
    {"WfCustomColorMode", 0, 2},
    {"WfRate", 20, 37},
    {"WfRemoveFlicker", false, true},
    {"ZooonPosVfoA", true, false},
    {"ShowDiffAB", false, true},
    {"CompactBandMode", false, true},
    {"Background", 0, 1},
    {"BackgroundSolid", QColor(20, 20, 20), QColor(16, 17, 18)},
    {"BackgroundGradientTop", QColor(20, 20, 20), QColor(19, 20, 21)},
    {"BackgroundGradientBottom", QColor(70, 20, 20), QColor(22, 23, 24)},
    {"BackgroundBrightness", 50, 77},
    {"BackgroundUserImagePath", QString(), QStringLiteral("/nowhere/picture.png")},
    {"BackgroundUserImageId", 0, 2},
    {"RenderBroadcastBands", false, true},
    {"RenderBands", true, false},
    {"SavePanStateInBand", true, false},
    {"SavePanZoomInBand", true, false},
    {"Animations", true, false},
    {"AutoHideCursor", false, true},
    {"RenderSmeter", true, false},
    {"ShowCursorInfo", true, false},
    {"AutostartDevice", false, true},
    {"ShowSpots", true, false},
    {"AutoSplitDisable", true, false},
    {"BothPowerMeters", false, true},
    {"HideSpectrumSlopes", true, false},
    {"ColorFilterA", QColor(0, 255, 0), QColor(25, 26, 27)},
    {"ColorBandFilterA", QColor(200, 200, 200), QColor(28, 29, 30)},
    {"ColorFilterARit", QColor(255, 255, 255), QColor(31, 32, 33)},
    {"ColorFilterTx", QColor(255, 0, 0), QColor(34, 35, 36)},
    {"ColorBandFilterTx", QColor(255, 0, 0), QColor(37, 38, 39)},
    {"ColorFilterB", QColor(0, 0, 255), QColor(40, 41, 42)},
    {"ColorBandFilterB", QColor(200, 200, 200), QColor(43, 44, 45)},
    {"ColorBandFilterATr", 100, 11},
    {"ColorBandFilterBTr", 100, 12},
    {"ColorBandFilterARitTr", 60, 13},
    {"ColorBandFilterAXitTr", 0, 14},
    {"GridWidth", 30, 90},
    {"GridColor", QColor(255, 255, 255, 30), QColor(46, 47, 48, 49)},
    {"TitleText", QString(), QStringLiteral("Station one")},
    {"Skin", 0, 1},
    {"LockScreenSaver", true, false},
    {"StaysOnTop", false, true},
    {"HideDisabledNotchFilter", false, true},
};

// What a key reads back as in a written file, in the kind of its table value.
QVariant asStored(const QSettings& settings, const KeyRow& row)
{
    // A value may come back from an INI file as text. It is converted to the kind of the table
    // value first, so that "20" compares equal to 20.
    const QVariant v = settings.value(QLatin1String(row.key));
    switch (row.byDefault.userType()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::QColor:
        return v.value<QColor>();
    // Texts end up here, such as the window title and the picture path.
    default:
        return v.toString();
    }
}

} // namespace

// Builds the dialog once for a user and once for an administrator. The two differ in a single
// point: the last page has no list entry for a user.
TEST(OptionsDialog, PagesListAndButtons)
{
    vtrCommand command;
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "user");
        auto dialog = std::make_unique<vtrOptions>(&command, admin);
        EXPECT_EQ(dialog->objectName(), "vtrOptions");
        EXPECT_EQ(dialog->parent(), nullptr);
        EXPECT_EQ(dialog->size(), QSize(1000, 550));
        EXPECT_EQ(dialog->minimumWidth(), 880);
        // Construction alone must not show the dialog.
        EXPECT_FALSE(dialog->isVisible());
        // The font is fitted to a line height of 13 pixels, or the first half point past it.
        EXPECT_LE(std::abs(QFontMetrics(dialog->font()).height() - 13), 1);
        // These sizes are asserted, not just expected, because the loops below index all three
        // containers up to 13.
        ASSERT_EQ(dialog->pages.size(), 14);
        ASSERT_EQ(dialog->layouts.size(), 14);
        ASSERT_EQ(dialog->items.size(), 14);

        auto* list = dialog->findChild<QListWidget*>("Options::ListWidget");
        auto* stack = dialog->findChild<QStackedWidget*>("Options::StackWidget");
        ASSERT_TRUE(list && stack);
        // The stack holds 14 pages in both modes. Since the missing entry is the last one, rows 0
        // to 12 still match the page indexes 0 to 12.
        EXPECT_EQ(list->count(), admin ? 14 : 13);
        EXPECT_EQ(list->viewMode(), QListView::IconMode);
        EXPECT_EQ(list->flow(), QListView::LeftToRight);
        EXPECT_TRUE(list->isWrapping());
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(stack->count(), 14);
        EXPECT_EQ(stack->currentIndex(), 0);

        for (int i = 0; i < 14; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(dialog->pages.at(i)->objectName(), QStringLiteral("vtrOptions::pW%1").arg(i));
            EXPECT_EQ(dialog->layouts.at(i)->objectName(), QStringLiteral("vtrOptions::pL%1").arg(i));
            EXPECT_EQ(dialog->layouts.at(i)->parentWidget(), dialog->pages.at(i));
            EXPECT_EQ(dialog->layouts.at(i)->spacing(), 0);
            EXPECT_EQ(dialog->layouts.at(i)->contentsMargins(), QMargins());
            EXPECT_EQ(stack->widget(i), dialog->pages.at(i));
            // Each icon path loads as written, with its prefix and case.
            EXPECT_FALSE(QImage(QString::fromLatin1(Pages[i].icon)).isNull()) << Pages[i].icon;
            QListWidgetItem* item = dialog->items.at(i);
            // For a user the items container keeps its 14 places with a null pointer at index 13.
            // The loop must leave here, before the pointer is used.
            if (i == 13 && !admin) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_TRUE(item);
            EXPECT_EQ(list->row(item), i);
            EXPECT_EQ(item->text(), QLatin1String(Pages[i].text));
            EXPECT_FALSE(item->icon().isNull());
        }
        // The table's case is kept: a path in other case is no resource.
        EXPECT_TRUE(QImage(":/resource/Options/Spots.png").isNull());
        // The real file name has a space, "sound card.png", so the spelling with an underscore
        // must not load.
        EXPECT_TRUE(QImage(":/resource/Options/sound_card.png").isNull());

        EXPECT_EQ(dialog->panoramaOptions->parentWidget(), dialog->pages.at(3));
        // Page 3 is the only one filled at construction. The other layouts are empty until a
        // caller adds a widget to them, as HostedPagesShowWithTheirEntries does.
        EXPECT_EQ(dialog->layouts.at(3)->indexOf(dialog->panoramaOptions), 0);
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(dialog->layouts.at(i)->count(), i == 3 ? 1 : 0) << i;

        auto* def = dialog->findChild<QPushButton*>("Options::ButtonDefault");
        auto* cancel = dialog->findChild<QPushButton*>("Options::ButtonCancel");
        auto* apply = dialog->findChild<QPushButton*>("Options::ButtonApply");
        auto* ok = dialog->findChild<QPushButton*>("Options::ButtonOk");
        ASSERT_TRUE(def && cancel && apply && ok);
        // The text at construction, including its outer spaces. After retranslate() without a
        // translator the same button reads "Default".
        EXPECT_EQ(def->text(), " Global Default ");
        EXPECT_EQ(cancel->text(), "Cancel");
        EXPECT_FALSE(cancel->isEnabled());
        // isHidden() is asked because the dialog itself is not shown: isVisible() would be false
        // for each of its buttons and would prove nothing.
        EXPECT_TRUE(cancel->isHidden());
        EXPECT_EQ(apply->text(), "Apply");
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(dialog->findChild<QVBoxLayout*>("Options::LayoutMain"));
        EXPECT_TRUE(dialog->findChild<QHBoxLayout*>("Options::LayoutButton"));
        EXPECT_EQ(dialog->windowTitle(), "Options");
    }
}

TEST(OptionsDialog, PublishesItselfWhileItLives)
{
    vtrCommand command;
    auto dialog = std::make_unique<vtrOptions>(&command, false);
    // The property carries the dialog's address as an unsigned 64-bit number, not as an object
    // pointer, so readers must convert it back.
    EXPECT_EQ(qApp->property("AppMainOptions").toULongLong(), qulonglong(quintptr(dialog.get())));
    dialog.reset();
    // An absent property means no parent to its readers.
    EXPECT_FALSE(qApp->property("AppMainOptions").isValid());
    // A dynamic property set to an invalid QVariant is removed altogether, so its name has to
    // vanish from the list as well.
    EXPECT_FALSE(qApp->dynamicPropertyNames().contains("AppMainOptions"));
}

TEST(OptionsDialog, FftMemoryGoesWithTheDialog)
{
    vtrCommand command;
    auto dialog = std::make_unique<vtrOptions>(&command, false);
    // QPointer turns null when the object is destroyed, so its end can be checked without touching
    // freed memory.
    QPointer<ControlFft> fft = ControlFft::instance();
    EXPECT_EQ(dialog->fftControl(), fft.data());
    // The link goes both ways: the dialog returns the shared instance, and the instance points
    // back at the dialog.
    EXPECT_EQ(fft->options, dialog.get());
    dialog.reset();
    EXPECT_TRUE(fft.isNull());
    // A new one, not the freed one.
    ControlFft* next = ControlFft::instance();
    // An instance made on demand has no dialog yet, so its back pointer must be null and not the
    // address of the dialog just destroyed.
    EXPECT_EQ(next->options, nullptr);
    // No dialog is left to take this instance along, so the test deletes it and later tests start
    // without one.
    delete next;
}

TEST_F(Dialog, HostedPagesShowWithTheirEntries)
{
    auto* spots = new QLabel("spots");
    auto* rpx = new QLabel("rpx");
    // The layout belongs to a page widget, so adding a label makes that page its parent and the
    // dialog's end deletes it.
    dialog->layouts.at(vtrOptions::PageSpots)->addWidget(spots);
    dialog->layouts.at(vtrOptions::PageRpx)->addWidget(rpx);
    // A child counts as visible only when all its ancestors are shown, so the checks below need
    // the dialog on screen.
    dialog->show();
    auto* list = dialog->findChild<QListWidget*>("Options::ListWidget");

    // The entry is looked up by its text, which ties the text to the page hosted under the
    // PageSpots constant. If no entry matches, value(0) gives a null pointer.
    list->setCurrentItem(list->findItems("Spot settings", Qt::MatchExactly).value(0));
    EXPECT_TRUE(spots->isVisible());
    EXPECT_FALSE(rpx->isVisible());
    list->setCurrentItem(list->findItems("RPX", Qt::MatchExactly).value(0));
    EXPECT_FALSE(spots->isVisible());
    EXPECT_TRUE(rpx->isVisible());
}

TEST_F(Dialog, ButtonsApplyHideAndAskBeforeDefaults)
{
    // Apply and OK raise the same signal; OK hides the dialog in addition. Hence the count goes
    // from 1 to 2 while the visibility changes only at the second click.
    QSignalSpy apply(dialog.get(), &vtrOptions::applyOpt);
    QSignalSpy defaults(dialog.get(), &vtrOptions::defaultOptions);
    dialog->show();
    dialog->findChild<QPushButton*>("Options::ButtonApply")->click();
    EXPECT_EQ(apply.count(), 1);
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QPushButton*>("Options::ButtonOk")->click();
    EXPECT_EQ(apply.count(), 2);
    EXPECT_FALSE(dialog->isVisible());

    auto* def = dialog->findChild<QPushButton*>("Options::ButtonDefault");
    // The answer is scripted before the click, because the question is asked and answered while
    // click() is still running.
    scriptedPrompts().answer(QMessageBox::No);
    def->click();
    // Answering No must leave the settings alone, so no request for defaults goes out.
    EXPECT_EQ(defaults.count(), 0);
    scriptedPrompts().answer(QMessageBox::Yes);
    def->click();
    EXPECT_EQ(defaults.count(), 1);

    const auto asked = scriptedPrompts().asked();
    // Exactly two, one for each click on the defaults button. This also shows that Apply and OK
    // ask nothing.
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked) {
        EXPECT_EQ(a.kind, vtr::PromptService::Kind::Warning);
        EXPECT_EQ(a.parent, nullptr);
        EXPECT_EQ(a.title, "Vantrel2");
        EXPECT_EQ(a.text, "Do you really want to set ALL the settings by default?");
        EXPECT_EQ(a.buttons, QMessageBox::Yes | QMessageBox::No);
        // With No as the default button, pressing Enter by habit keeps the settings.
        EXPECT_EQ(a.defaultButton, QMessageBox::No);
    }
}

// The minimum width has to follow the box in both directions: 1200 with 4K on, and back to 880
// with it off.
TEST_F(Dialog, FourKWidensTheDialog)
{
    ui->chbDisplay4K->setChecked(true);
    EXPECT_EQ(dialog->minimumWidth(), 1200);
    ui->chbDisplay4K->setChecked(false);
    EXPECT_EQ(dialog->minimumWidth(), 880);
}

TEST_F(Dialog, PowerMeterModeFollowsTheList)
{
    // The mapping runs against intuition: index 0 switches peak mode on, and index 1, the default,
    // switches it off.
    ui->cbPowerMeterType->setCurrentIndex(0);
    EXPECT_TRUE(PowerMeterProc::instance()->peakMode);
    ui->cbPowerMeterType->setCurrentIndex(1);
    EXPECT_FALSE(PowerMeterProc::instance()->peakMode);
}

TEST_F(Dialog, RetranslateKeepsTheListTexts)
{
    QTranslator translator;
    // A translator that did not load would leave the source texts in place and make the German
    // checks below fail for the wrong reason, so the test stops here.
    ASSERT_TRUE(translator.load(QStringLiteral("Vantrel2_de"), QStringLiteral(VTROPTIONS_QM_DIR)));
    QCoreApplication::installTranslator(&translator);
    dialog->retranslate();
    // Removed right after use. The translated texts stay in the widgets until the next
    // retranslate(), which then finds only the source texts.
    QCoreApplication::removeTranslator(&translator);

    auto* list = dialog->findChild<QListWidget*>("Options::ListWidget");
    EXPECT_EQ(dialog->findChild<QPushButton*>("Options::ButtonDefault")->text(), "Standard");
    EXPECT_EQ(dialog->findChild<QPushButton*>("Options::ButtonCancel")->text(), "Abbrechen");
    EXPECT_EQ(dialog->windowTitle(), "Optionen");
    // The list entries keep the text they were made with, even though buttons, title and form
    // labels change.
    EXPECT_EQ(list->item(0)->text(), "Device");
    EXPECT_EQ(ui->label_2->text(), QString::fromUtf8("FFT-Größe:"));
    // The form's sample text does not come back into the location label.
    EXPECT_EQ(ui->lbLocation->text(), QString::fromUtf8("Standort: Germany\nITU: Region 1"));

    dialog->retranslate();
    EXPECT_EQ(dialog->findChild<QPushButton*>("Options::ButtonDefault")->text(), "Default");
    EXPECT_EQ(ui->label_2->text(), "FFT size:");
}

TEST_F(Dialog, EmptyGroupGivesEveryDefault)
{
    // Leaves the file without a single key, so what follows shows the dialog's own defaults.
    readFrom({});
    EXPECT_EQ(dialog->fftControl()->highIndex, 2);
    EXPECT_EQ(dialog->fftControl()->lowIndex, 1);
    EXPECT_EQ(ui->cbPowerMeterType->currentIndex(), 1);
    EXPECT_FALSE(PowerMeterProc::instance()->peakMode);
    EXPECT_EQ(dialog->currentStyleIndex(), 0);

    const auto out = written();
    for (const KeyRow& row : Keys) {
        SCOPED_TRACE(row.key);
        // Checked apart from the value: a missing key would convert to false, 0 or an empty text
        // and so pass for defaults such as Display4K or TitleText.
        EXPECT_TRUE(out->contains(QLatin1String(row.key)));
        EXPECT_EQ(asStored(*out, row), row.byDefault);
    }
    // Not in the table, because its value depends on the language in use; only its presence is
    // required.
    EXPECT_TRUE(out->contains("Language"));
}

TEST_F(Dialog, EveryKeyRoundTrips)
{
    std::vector<std::pair<const char*, QVariant>> values;
    for (const KeyRow& row : Keys)
        values.emplace_back(row.key, row.other);
    readFrom(values);
    // The skin comes 500 ms later.
    ASSERT_TRUE(vtr::test::waitFor([&] { return ui->cbSkins->currentIndex() == 1; }, 10000));

    const auto out = written();
    for (const KeyRow& row : Keys) {
        SCOPED_TRACE(row.key);
        // As each of these values differs from its default, a key that is skipped on reading or
        // writing shows up here under its own name.
        EXPECT_EQ(asStored(*out, row), row.other);
    }
    // Written in their places around the colour-ramp editor's own group.
    QSettings raw(file("out.ini"), QSettings::IniFormat);
    EXPECT_TRUE(raw.childGroups().contains("Options"));
    raw.beginGroup("Options/Panorama");
    // Exactly one subgroup. A group left open around the editor's block would put later keys below
    // "ColorRampEdit" or create further groups.
    EXPECT_EQ(raw.childGroups(), QStringList{"ColorRampEdit"});
    EXPECT_TRUE(raw.contains("ColorRampEdit/Markers"));
}

TEST_F(Dialog, RampEditorReadsItsGroupInsideTheDisplayPages)
{
    // Three markers at x = 0.0, 0.5 and 1.0, each in a colour of its own, so a mixed-up order or a
    // lost marker is noticed.
    readFrom({{"WfCustomColorMode", 3},
              {"ColorRampEdit/Markers", 3},
              {"ColorRampEdit/MarkerPos0", QPointF(0.0, 0.0)},
              {"ColorRampEdit/MarkerColor0", QColor(1, 1, 1)},
              {"ColorRampEdit/MarkerPos1", QPointF(0.5, 0.0)},
              {"ColorRampEdit/MarkerColor1", QColor(2, 2, 2)},
              {"ColorRampEdit/MarkerPos2", QPointF(1.0, 0.0)},
              {"ColorRampEdit/MarkerColor2", QColor(3, 3, 3)}});
    const ColorRampEdit* ramp = dialog->panoramaOptions->rampEditor;
    // The editor's mode is the value of WfCustomColorMode, a key outside its own group.
    EXPECT_EQ(ramp->mode(), 3);
    ASSERT_EQ(ramp->markers().size(), 3);
    EXPECT_EQ(ramp->markers().at(1).color, QColor(2, 2, 2));

    const auto out = written();
    EXPECT_EQ(out->value("ColorRampEdit/Markers").toInt(), 3);
    EXPECT_EQ(out->value("ColorRampEdit/MarkerColor2").value<QColor>(), QColor(3, 3, 3));
}

TEST_F(Dialog, ValuesReachTheDisplayPage)
{
    // Each value differs from its default, so a control that was not reached keeps a visibly wrong
    // value.
    readFrom({{"AveragingType", 2}, {"PowerMeterType", 0}, {"LineColor", QColor(1, 2, 3)},
              {"GridWidth", 90}, {"GridColor", QColor(4, 5, 6, 7)}, {"Background", 1}});
    EXPECT_EQ(dialog->panoramaOptions->getSpectrAveragingType(), 2);
    EXPECT_TRUE(PowerMeterProc::instance()->peakMode);
    EXPECT_EQ(dialog->panoramaOptions->getSpectrLineColor(), QColor(1, 2, 3));
    // A stored GridColor keeps its own alpha: 7 stays 7 although GridWidth is 90. GridWidth only
    // shows on the slider here.
    EXPECT_EQ(dialog->panoramaOptions->colorGrid->color(), QColor(4, 5, 6, 7));
    EXPECT_EQ(ui->hsGridTransparent->value(), 90);
    EXPECT_EQ(ui->cbBackgroundType->currentIndex(), 1);
}

TEST_F(Dialog, FallbacksForValuesOutOfPlace)
{
    // Mixes numbers beyond the range, texts in place of numbers, and colours in text form. One bad
    // value must not disturb its neighbours.
    readFrom({{"AveragingType", 7},
              {"PowerMeterType", -1},
              {"SpectrType", "Lines"},
              {"WfRate", "x"},
              {"AveragingNum", 99},
              {"UpdatePeriod", "fast"},
              {"WfTopOffset", 41},
              {"GridWidth", 80},
              {"LineColor", "not a colour"},
              {"FillColor", "#102030"},
              {"HighFftSize", 5},
              {"LowFftSize", "big"},
              {"Skin", 2}});
    EXPECT_EQ(ui->cbAveragingType->currentIndex(), 0);
    // -1 is no list index and falls back to the default 1, not to the first entry.
    EXPECT_EQ(ui->cbPowerMeterType->currentIndex(), 1);
    EXPECT_EQ(ui->cbSpectrRenderMode->currentIndex(), 0);
    EXPECT_EQ(ui->slSpectrWfRate->value(), 0);  // the fallback, not the default 20
    // Out of range means back to the default, not to the nearest limit: 99 becomes 10, and
    // WfTopOffset 41 becomes 0 below.
    EXPECT_EQ(ui->sbAveragingNum->value(), 10);
    EXPECT_EQ(ui->sbUpdatePeriod->value(), 20);
    EXPECT_EQ(ui->sbWfOffsetTop->value(), 0);
    // GridColor is missing here, so the grid is white with the stored GridWidth, 80, as its alpha.
    // With GridWidth missing too, its default 30 gives the alpha 30 of the key table.
    EXPECT_EQ(dialog->panoramaOptions->colorGrid->color(), QColor(255, 255, 255, 80));
    EXPECT_EQ(dialog->panoramaOptions->getSpectrLineColor(), QColor(0, 255, 0));
    // Unlike "not a colour", the text "#102030" converts to a colour and is taken.
    EXPECT_EQ(dialog->panoramaOptions->getSpectrFillColor(), QColor(0x10, 0x20, 0x30));
    // The size list ends at index 4, so 5 is refused and 2 applies; the text "big" gives the low
    // class its default 1.
    EXPECT_EQ(dialog->fftControl()->highIndex, 2);
    EXPECT_EQ(dialog->fftControl()->lowIndex, 1);
    // Skin 2 lies outside the accepted values, so the style index is 0 straight after reading,
    // with no wait needed.
    EXPECT_EQ(dialog->currentStyleIndex(), 0);
}

TEST_F(Dialog, DisplayFourKTitleAndSkinComeLater)
{
    QSignalSpy titles(dialog.get(), &vtrOptions::titleText);
    QElapsedTimer clock;
    clock.start();
    readFrom({{"Display4K", true}, {"TitleText", "My station"}, {"Skin", 1}});
    // Taken before any check, to tell below whether the delayed steps could already have been due.
    const qint64 readMs = clock.elapsed();

    // At once: the title, but neither 4K nor the skin.
    ASSERT_GE(titles.count(), 1);
    EXPECT_EQ(titles.last().at(0).toString(), "My station");
    EXPECT_EQ(ui->leWindowTitle->text(), "My station");
    // The title is sent again later with the same text, so the second sending can be recognised
    // only by the count rising above this one.
    const int atOnce = titles.count();
    // On a slow machine the reading itself may use up the delay. The "not yet" checks are then
    // left out instead of failing by chance.
    if (readMs < 400) {
        EXPECT_FALSE(ui->chbDisplay4K->isChecked());
        EXPECT_EQ(ui->cbSkins->currentIndex(), 0);
    }
    // The style index already gives the stored skin while the box still shows the old one, so the
    // two may disagree for a moment.
    EXPECT_EQ(dialog->currentStyleIndex(), 1);

    ASSERT_TRUE(vtr::test::waitFor([&] { return ui->chbDisplay4K->isChecked(); }, 10000));
    EXPECT_GE(clock.elapsed(), 450); // coarse timers may fire up to 5 % early
    EXPECT_EQ(dialog->minimumWidth(), 1200);
    ASSERT_TRUE(vtr::test::waitFor([&] { return titles.count() > atOnce; }, 10000));
    EXPECT_EQ(titles.last().at(0).toString(), "My station");
    ASSERT_TRUE(vtr::test::waitFor([&] { return ui->cbSkins->currentIndex() == 1; }, 10000));

    // Display4K false leaves the box as it is: nothing has changed it once the later title is out.
    QSignalSpy toggled(ui->chbDisplay4K, &QCheckBox::toggled);
    readFrom({{"Display4K", false}, {"TitleText", "Again"}});
    const int afterRead = titles.count();
    // The later title serves as the mark that the delayed steps have run; only then does an
    // unchanged box prove anything.
    ASSERT_TRUE(vtr::test::waitFor([&] { return titles.count() > afterRead; }, 10000));
    EXPECT_TRUE(ui->chbDisplay4K->isChecked());
    // The state alone could hide a switch off and on again, so the signals are counted too.
    EXPECT_EQ(toggled.count(), 0);
}

// Counts questions to find duplicate signal links: a slot connected twice would ask twice for a
// single change.
TEST_F(Dialog, BandPlanLinksStaySingle)
{
    // Read twice on purpose, since a read that connects without disconnecting first would double
    // the links.
    readFrom({});
    readFrom({});
    EXPECT_TRUE(ui->cbAmateurRegion->isHidden());
    EXPECT_TRUE(ui->chbEnableCB->isHidden());
    EXPECT_TRUE(ui->chbEnable60M->isHidden());
    EXPECT_TRUE(ui->label_39->isHidden());
    // Reading fills the same controls whose changes raise the questions, yet it must not ask
    // anything.
    EXPECT_TRUE(scriptedPrompts().asked().empty());

    ui->chbEnableCB->toggle();
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);
    // Drops the questions recorded so far, so that each following step counts from zero.
    scriptedPrompts().clear();
    // A combo box signals only a real change. The steps 2, 1 and 0 therefore each choose another
    // index.
    ui->cbAmateurRegion->setCurrentIndex(2);
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);

    // The page's own disconnect and connect requests keep one link too.
    scriptedPrompts().clear();
    // Two calls in a row must still leave one link, so the next change asks once.
    dialog->onConnectSignals();
    dialog->onConnectSignals();
    ui->cbAmateurRegion->setCurrentIndex(1);
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);
    scriptedPrompts().clear();
    dialog->onDisconnectSignals();
    // With the links removed the index still changes, but no question follows.
    ui->cbAmateurRegion->setCurrentIndex(0);
    EXPECT_TRUE(scriptedPrompts().asked().empty());
}

TEST_F(Dialog, LocationForEachRegion)
{
    // One country for each of the three ITU regions.
    const struct
    {
        QLocale::Country country;
        const char* text;
    } cases[] = {
        {QLocale::Germany, "Location: Germany\nITU: Region 1"},
        {QLocale::Canada, "Location: Canada\nITU: Region 2"},
        {QLocale::Japan, "Location: Japan\nITU: Region 3"},
    };
    for (const auto& c : cases) {
        // Replaces the plan while the dialog is alive. The dialog was built on the German one, so
        // the next read has to fetch the new instance and not rely on an old pointer.
        freshBandPlan(c.country);
        readFrom({});
        EXPECT_EQ(ui->lbLocation->text(), QLatin1String(c.text));
        // The box is compared with region() directly, so the region's number is used as the index
        // without any offset.
        EXPECT_EQ(ui->cbAmateurRegion->currentIndex(), AmateurRegion::instance()->region());
    }
}

// Two FFT sizes are remembered, one for rates above 39000 Hz and one for the rest. A choice in the
// size box goes to the class of the current rate, and only once that rate is known.
TEST(ControlFftMemory, StoresByRateClassOnceARateIsKnown)
{
    vtrCommand command;
    vtrOptions dialog(&command, false);
    ControlFft* fft = dialog.fftControl();
    QComboBox* sizes = dialog.panoramaOptions->ui->cbFftSize;
    EXPECT_FALSE(fft->sampleRateKnown);
    // The preset rate would count as the high class, so the flag alone keeps the next choice from
    // being stored.
    EXPECT_DOUBLE_EQ(fft->sampleRate, 39062.5);

    // No rate is known yet, so choosing entry 4 leaves the defaults 2 and 1 untouched.
    sizes->setCurrentIndex(4);
    EXPECT_EQ(fft->highIndex, 2);
    EXPECT_EQ(fft->lowIndex, 1);

    // Set directly, standing in for a device that reports its rate.
    fft->sampleRateKnown = true;
    fft->sampleRate = 39062.5;  // above 39000 Hz: the high class
    sizes->setCurrentIndex(3);
    EXPECT_EQ(fft->highIndex, 3);
    EXPECT_EQ(fft->lowIndex, 1);
    EXPECT_EQ(fft->currentIndex(), 3);
    // The limit itself belongs to the low class: 39000.0 is not above 39000, so entry 0 goes to
    // lowIndex while highIndex keeps its 3.
    fft->sampleRate = 39000.0;  // not above: the low class
    sizes->setCurrentIndex(0);
    EXPECT_EQ(fft->highIndex, 3);
    EXPECT_EQ(fft->lowIndex, 0);
    EXPECT_EQ(fft->currentIndex(), 0);

    const QString path = vtr::test::freshDir("fft") + "/fft.ini";
    {
        QSettings ini(path, QSettings::IniFormat);
        // The keys go to the root of this file, as no group is open. In the dialog's own file the
        // same names lie in "Options/Panorama".
        fft->writeSettings(&ini);
    }
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.value("HighFftSize").toUInt(), 3u);
    EXPECT_EQ(ini.value("LowFftSize").toUInt(), 0u);
    ini.setValue("HighFftSize", 5);  // one past the list
    ini.setValue("LowFftSize", -1);
    // Values from the file are checked, not clamped: 5 gives 2 instead of the last entry 4, and -1
    // gives 1 instead of 0. The earlier 3 and 0 do not survive either.
    fft->readSettings(&ini);
    EXPECT_EQ(fft->highIndex, 2);
    EXPECT_EQ(fft->lowIndex, 1);
}

TEST(CtcssTones, TextsOfTheToneTable)
{
    const QStringList tones = ctcssToneList();
    // Asserted because the fixed positions below would be out of bounds in a shorter list.
    ASSERT_EQ(tones.size(), 42);
    EXPECT_EQ(tones.first(), "67.0");
    EXPECT_EQ(tones.at(1), "69.3");
    EXPECT_EQ(tones.at(12), "100.0");
    EXPECT_EQ(tones.last(), "254.1");
    // The float nearest 69.3 is not 69.3; one decimal still reads 69.3.
    EXPECT_NE(double(69.3f), 69.3);
    // Compared as numbers, since as text "100.0" would sort before "67.0". Strictly rising values
    // also rule out duplicates.
    for (int i = 1; i < tones.size(); ++i)
        EXPECT_LT(tones.at(i - 1).toDouble(), tones.at(i).toDouble()) << i;
}

namespace {

// Sets up a language manager with exactly two translations, English and German, and an
// administrator's dialog on top of it. Each test starts in English, whatever an earlier one has
// saved.
class DialogLanguages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A choice saved by an earlier run could otherwise set the starting language.
        QFile::remove(langIni());
        const QString folder = vtr::test::freshDir(QStringLiteral("translations"));
        for (const char* name : {"Vantrel2_de.qm", "Vantrel2_en.qm"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VTROPTIONS_QM_DIR "/") + QLatin1String(name),
                                    folder + QLatin1Char('/') + QLatin1String(name)));
        // The old manager has to go first, because the one created next takes its place as the
        // shared instance, which the assertion below confirms.
        delete ManagerLanguages::instance();
        languages = new ManagerLanguages(folder);
        ASSERT_EQ(ManagerLanguages::instance(), languages);
        ASSERT_EQ(languages->currentLanguage(), QLocale::English);
        freshBandPlan(QLocale::Germany);
        // Built after the manager, because the language box is filled at construction.
        // Administrator mode is needed for the entry at index 13.
        dialog = std::make_unique<vtrOptions>(&command, true);
        ui = dialog->panoramaOptions->ui;
    }
    void TearDown() override
    {
        // The dialog ends before the manager whose languages it offers.
        dialog.reset();
        delete languages;
        // The tests can save a language, and it must not carry over to others that share this
        // configuration directory.
        QFile::remove(langIni());
    }
    static QString langIni() { return configDirectory() + QLatin1String("/lang.ini"); }

    vtrCommand command;
    ManagerLanguages* languages = nullptr;
    std::unique_ptr<vtrOptions> dialog;
    Ui_PanoramaOptions* ui = nullptr;
};

} // namespace

TEST_F(DialogLanguages, EntriesSelectionAndChange)
{
    QComboBox* box = ui->cbLanguage;
    ASSERT_EQ(box->count(), 2);
    // Ascending language numbers: English, then German.
    EXPECT_EQ(box->itemData(0).toInt(), int(QLocale::English));
    // The part before the bracket is the language's native name, which can vary with the Qt
    // version. Only its ending and its capital first letter are fixed.
    EXPECT_TRUE(box->itemText(0).endsWith(" (English)")) << box->itemText(0).toStdString();
    EXPECT_TRUE(box->itemText(0).at(0).isUpper());
    EXPECT_EQ(box->itemData(1).toInt(), int(QLocale::German));
    EXPECT_EQ(box->itemText(1), "Deutsch (German)");
    EXPECT_EQ(box->currentIndex(), 0);

    // The current one again: nothing saved, nothing retranslated.
    dialog->onLanguageChanged(0);
    // Choosing the language already in use must not even create the file.
    EXPECT_FALSE(QFile::exists(langIni()));

    QSignalSpy retranslated(languages, &ManagerLanguages::retranslate);
    // This one change drives the whole chain: the manager switches to German, saves the choice,
    // sends a single signal, and the dialog renews its texts.
    box->setCurrentIndex(1);
    EXPECT_EQ(retranslated.count(), 1);
    EXPECT_EQ(languages->currentLanguage(), QLocale::German);
    EXPECT_TRUE(QFile::exists(langIni()));
    EXPECT_EQ(dialog->findChild<QPushButton*>("Options::ButtonDefault")->text(), "Standard");
    EXPECT_EQ(ui->label_2->text(), QString::fromUtf8("FFT-Größe:"));
    auto* list = dialog->findChild<QListWidget*>("Options::ListWidget");
    EXPECT_EQ(list->item(0)->text(), "Device");
    // "Stend" was translated when the entry was made, and keeps that text.
    EXPECT_EQ(list->item(13)->text(), "Stend");
    // The language list keeps its entries and the choice.
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), 1);
}

TEST_F(DialogLanguages, StandEntryTranslatedAtConstruction)
{
    // Set before the second dialog is built, because list entries take their text at construction
    // and are not changed later.
    languages->setLanguage(QLocale::German);
    vtrOptions german(&command, true);
    auto* list = german.findChild<QListWidget*>("Options::ListWidget");
    EXPECT_EQ(list->item(13)->text(), QString::fromUtf8("Prüfstand"));
    // Even in a dialog built in German this entry stays untranslated, unlike the one at index 13.
    EXPECT_EQ(list->item(0)->text(), "Device");
    // The box opens on the manager's current language: German is the second entry.
    EXPECT_EQ(german.panoramaOptions->ui->cbLanguage->currentIndex(), 1);
}
