// The display page: commands to the radio, display signals, backgrounds, the band plan, 4K,
// retranslation, the device manager hand-over and the log level.
#include "PanoramaOptions.h"

#include "AmateurRegion.h"
#include "Bridge.h"
#include "ConfigDirectory.h"
#include "Manager.h"
#include "ScriptedPrompts.h"
#include "StyleSheetControl.h"
#include "TestEnv.h"
#include "PanoramaOptionsForm.h"
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "ViewImage.h"
#include "vtrCommand.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Sent = std::vector<std::pair<QString, quint32>>;
using vtr::test::scriptedPrompts;

// The slash belongs to the value, because the name is appended directly to configDirectory().
const QString ItuIni = QStringLiteral("/itu.ini");

// A band plan read from an itu.ini written by the test.
void freshBandPlan(int country)
{
    // The old plan goes first, so that the next instance() starts from the file written below and
    // not from what an earlier test left in memory.
    delete AmateurRegion::instance();
    QDir().mkpath(configDirectory());
    QSettings ini(configDirectory() + ItuIni, QSettings::IniFormat);
    // Tests store country, region and band choices in this same file, so leftover keys have to go
    // before the three known ones are set.
    ini.clear();
    ini.setValue("ITU/Country", country);
    ini.setValue("ITU/Band11M", false);
    ini.setValue("ITU/Band60M", false);
    ini.sync();
}

// Fixture with one page per test. The page talks to near, near passes each raw command to far, and
// far turns it back into typed signals that are recorded in sent. An entry in sent has therefore
// passed through the whole command path, not just left a control.
class PageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the page is built: the constructor takes the selected country from
        // the band plan.
        freshBandPlan(QLocale::Germany);
        // The recorders below listen to far only, so without this link sent would stay empty and
        // the checks for silence would prove nothing.
        QObject::connect(&near, &vtrCommand::sCommand, &far, &vtrCommand::setCommand);
        QObject::connect(&far, &vtrCommand::sFftSize, [this](quint32 v) { sent.push_back({"size", v}); });
        QObject::connect(&far, &vtrCommand::sFftAveragingType,
                         [this](quint32 v) { sent.push_back({"type", v}); });
        QObject::connect(&far, &vtrCommand::sFftAveragingNum,
                         [this](quint32 v) { sent.push_back({"num", v}); });
        QObject::connect(&far, &vtrCommand::sFftUpdateTime,
                         [this](quint32 v) { sent.push_back({"period", v}); });
        // Built after all the recorders are connected, so a command sent from the constructor
        // would be caught too.
        page = std::make_unique<PanoramaOptions>(&near);
        ui = page->ui;
    }

    // The page holds a pointer to near, so it ends while near, far and sent still exist. From here
    // on ui must not be used.
    void TearDown() override { page.reset(); }

    vtrCommand near;
    vtrCommand far;
    // Pairs of command name and value in order of arrival; the tests compare order and repetition
    // as well as content.
    Sent sent;
    std::unique_ptr<PanoramaOptions> page;
    // Belongs to the page and is valid only as long as the page is.
    Ui_PanoramaOptions* ui = nullptr;
};

// Pins down the state that other tests build on, such as the grid alpha of 35 and the gradient
// from (20, 20, 20) to (70, 20, 20).
TEST_F(PageTest, NothingSentAtConstructionAndStartingState)
{
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(scriptedPrompts().asked().empty());
    struct Start
    {
        ColorWgt* swatch;
        QWidget* container;
        QColor color;
    };
    // Each row ties a swatch to the container it must sit in and to its first colour. Only the
    // grid colour is translucent; the three-argument colours have alpha 255.
    const Start starts[] = {
        {page->colorLine, ui->wgtSpectrColorLine, QColor(0, 255, 0)},
        {page->colorFill, ui->wgtSpectrColorFill, QColor(0, 200, 40)},
        {page->colorGradientTop, ui->wgtSpectrGradientTop, QColor(8, 255, 123)},
        {page->colorGradientBottom, ui->wgtSpectrGradientBottom, QColor(8, 62, 22)},
        {page->colorGrid, ui->wdgGridColor, QColor(255, 255, 255, 35)},
        {page->colorWfMonohrome, ui->wgtWfMonohromeColor, QColor(3, 111, 161)},
        {page->colorBackgroundSolid, ui->wgtBackgroundSolidColor, QColor(20, 20, 20)},
        {page->colorBackgroundGradientTop, ui->wgtBackgroundGradientTopColor, QColor(20, 20, 20)},
        {page->colorBackgroundGradientBottom, ui->wgtBackgroundGradientBottomColor, QColor(70, 20, 20)},
        {page->colorFilterA, ui->wgtFilterAColor, QColor(0, 255, 0)},
        {page->colorFilterABand, ui->wgtFilterABandColor, QColor(200, 200, 200)},
        {page->colorFilterARit, ui->wgtFilterARitColor, QColor(255, 255, 255)},
        {page->colorFilterATx, ui->wgtFilterATxColor, QColor(255, 0, 0)},
        {page->colorFilterATxBand, ui->wgtFilterATxBandColor, QColor(255, 255, 0)},
        {page->colorFilterB, ui->wgtFilterBColor, QColor(0, 0, 255)},
        {page->colorFilterBBand, ui->wgtFilterBBandColor, QColor(200, 200, 200)},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.container->objectName().toStdString());
        EXPECT_EQ(s.swatch->parentWidget(), s.container);
        EXPECT_EQ(s.swatch->size(), QSize(40, 25));
        EXPECT_EQ(s.swatch->color(), s.color);
        EXPECT_EQ(s.swatch->color().alpha(), s.color.alpha());
    }
    EXPECT_EQ(page->preview->parentWidget(), ui->wgtImage);
    EXPECT_EQ(page->preview->size(), QSize(250, 150));
    // The page is never shown in these tests, so isVisible() would be false for every child.
    // isHidden() tells whether the widget itself was hidden.
    EXPECT_TRUE(page->preview->isHidden());
    EXPECT_TRUE(ui->chbLog->isHidden());
    EXPECT_FALSE(ui->chbEnableCB->isHidden());
    EXPECT_EQ(ui->cbCountry->count(), 262);
    // The row number in the country box is the QLocale::Country value, so index and country can be
    // exchanged without a lookup table. An inserted or sorted row would break that.
    EXPECT_EQ(ui->cbCountry->itemText(QLocale::Germany), QLocale::countryToString(QLocale::Germany));
    EXPECT_EQ(ui->cbCountry->currentIndex(), int(QLocale::Germany));
}

TEST_F(PageTest, FftSizeSelectsOrSends)
{
    // With signals blocked the count becomes 7 without a "num" command, so sent is still empty for
    // the checks below.
    ui->sbAveragingNum->blockSignals(true);
    ui->sbAveragingNum->setValue(7);
    ui->sbAveragingNum->blockSignals(false);

    // 1000 lies below the 1024 at index 0 and 20000 above the 16384 at index 4; both are ignored.
    page->setSpectrFftSize(1000);
    page->setSpectrFftSize(20000);
    EXPECT_TRUE(sent.empty());

    // 3000 is within the range but is no entry of the box, so the number itself is sent and not a
    // rounded one. The averaging count follows the size, here the 7 set above.
    page->setSpectrFftSize(3000);
    EXPECT_EQ(sent, (Sent{{"size", 3000}, {"num", 7}}));
    EXPECT_EQ(ui->cbFftSize->currentIndex(), 2);

    sent.clear();
    // Index 2 already shows, so selecting 4096 is no change for the box and nothing is sent.
    page->setSpectrFftSize(4096);
    EXPECT_TRUE(sent.empty());

    ui->cbFftSize->setCurrentIndex(3);
    EXPECT_EQ(sent, (Sent{{"size", 8192}, {"num", 7}}));
    EXPECT_EQ(page->getSpectrFftSize(), 8192);

    sent.clear();
    // 1024 is an entry, so the setter only moves the box and the box does the sending. That is why
    // one pair arrives and not two.
    page->setSpectrFftSize(1024);
    EXPECT_EQ(sent, (Sent{{"size", 1024}, {"num", 7}}));
    EXPECT_EQ(ui->cbFftSize->currentIndex(), 0);
}

TEST_F(PageTest, AveragingAndPeriodFromTheDialogAndFromTheirControls)
{
    // The valid types are 0 to 2, so these are the nearest values outside on either side. Neither
    // is sent nor moves the box.
    page->setSpectrAveragingType(-1);
    page->setSpectrAveragingType(3);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ui->cbAveragingType->currentIndex(), 0);

    // From the dialog with a changed value: the control re-enters, then the setter sends.
    page->setSpectrAveragingType(2);
    EXPECT_EQ(sent, (Sent{{"type", 2}, {"type", 2}}));
    EXPECT_EQ(page->getSpectrAveragingType(), 2);
    sent.clear();
    // The box already shows 2 and stays silent, which leaves only the setter's own command.
    page->setSpectrAveragingType(2);
    EXPECT_EQ(sent, (Sent{{"type", 2}}));
    sent.clear();
    ui->cbAveragingType->setCurrentIndex(1);
    EXPECT_EQ(sent, (Sent{{"type", 1}}));

    sent.clear();
    // Same pattern as the type: the spin box changes to 12 and sends, then the setter sends 12
    // again. A user's change of the control, as with 13 below, sends once.
    page->setSpectrAveragingNum(12);
    EXPECT_EQ(sent, (Sent{{"num", 12}, {"num", 12}}));
    EXPECT_EQ(page->getSpectrAveragingNum(), 12);
    sent.clear();
    ui->sbAveragingNum->setValue(13);
    EXPECT_EQ(sent, (Sent{{"num", 13}}));

    sent.clear();
    page->setSpectrUpdate(35);
    EXPECT_EQ(sent, (Sent{{"period", 35}, {"period", 35}}));
    EXPECT_EQ(page->getSpectUpdate(), 35);
    sent.clear();
    // A repeated value still reaches the radio once, because the setter sends without comparing.
    page->setSpectrUpdate(35);
    EXPECT_EQ(sent, (Sent{{"period", 35}}));
    sent.clear();
    ui->sbUpdatePeriod->setValue(40);
    EXPECT_EQ(sent, (Sent{{"period", 40}}));
}

TEST_F(PageTest, LineFillAndTransparency)
{
    QSignalSpy line(page.get(), &PanoramaOptions::spectrLineColor);
    QSignalSpy fill(page.get(), &PanoramaOptions::spectrFillColor);
    QSignalSpy alpha(page.get(), &PanoramaOptions::spectrFillTransparent);

    page->setSpectrLineColor(QColor(1, 2, 3));
    ASSERT_EQ(line.count(), 2); // once from the swatch, once from the call
    EXPECT_EQ(line.at(1).at(0).value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(page->getSpectrLineColor(), QColor(1, 2, 3));
    // The swatch already has this colour and stays silent, so only the call adds a signal: 2 + 1 =
    // 3.
    page->setSpectrLineColor(QColor(1, 2, 3));
    EXPECT_EQ(line.count(), 3);

    // Changing the swatch itself takes the path of a user's choice, without the setter, and so
    // gives one signal.
    page->colorFill->setColor(QColor(4, 5, 6));
    ASSERT_EQ(fill.count(), 1);
    EXPECT_EQ(page->getSpectrFillColor(), QColor(4, 5, 6));

    ui->slSpectrColorTransparent->setValue(200);
    ASSERT_EQ(alpha.count(), 1);
    EXPECT_EQ(alpha.at(0).at(0).toInt(), 200);
    // The slider moves from 200 to 10 and signals, then the setter signals as well: 1 + 2 = 3.
    page->setSpectrFillTransparent(10);
    EXPECT_EQ(alpha.count(), 3);
    EXPECT_EQ(page->getSpectFillTransparent(), 10);
}

TEST_F(PageTest, GridColourTakesTheSliderAlpha)
{
    QSignalSpy grid(page.get(), &PanoramaOptions::spectrGridColor);
    // The slider starts at alpha 35, so 0 is a real change. The colour stays white and only its
    // alpha follows the slider.
    ui->hsGridTransparent->setValue(0);
    ASSERT_EQ(grid.count(), 1);
    EXPECT_EQ(grid.at(0).at(0).value<QColor>(), QColor(255, 255, 255, 0));

    ui->hsGridTransparent->setValue(90);
    // Drops the signal caused by moving the slider to 90, so that the click is counted alone.
    grid.clear();
    // The answer has to be queued before the click, because the colour prompt is asked while
    // mouseClick() is still running.
    scriptedPrompts().answerColor(QColor(10, 20, 30));
    QTest::mouseClick(page->colorGrid, Qt::LeftButton);
    ASSERT_EQ(grid.count(), 1);
    // Red, green and blue come from the chosen colour and the alpha from the slider. The swatch
    // itself keeps the opaque colour, as the next check shows.
    EXPECT_EQ(grid.at(0).at(0).value<QColor>(), QColor(10, 20, 30, 90));
    EXPECT_EQ(page->colorGrid->color(), QColor(10, 20, 30));
}

TEST_F(PageTest, CustomRampComboFollowsTheEditorBothWays)
{
    ColorRampEdit* ramp = page->rampEditor;
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->parentWidget(), ui->wgtWfCustomColor);
    EXPECT_GE(ui->layoutWfCustomColor->indexOf(ramp), 0);

    // The second round repeats every check after retranslate(), which refills the box. A link lost
    // there would leave one side behind.
    for (int round = 0; round < 2; ++round) {
        QStringList items;
        for (int i = 0; i < ui->cbWfCustomColor->count(); ++i)
            items << ui->cbWfCustomColor->itemText(i);
        EXPECT_EQ(items, ramp->modeNames()) << round;
        EXPECT_EQ(ui->cbWfCustomColor->currentIndex(), ramp->mode()) << round;

        ui->cbWfCustomColor->setCurrentIndex(2);
        EXPECT_EQ(ramp->mode(), 2) << round;
        ui->cbWfCustomColor->setCurrentIndex(0);
        EXPECT_EQ(ramp->mode(), 0) << round;

        // An edit on the ramp turns it into the user's palette.
        QSignalSpy changed(ui->cbWfCustomColor, QOverload<int>::of(&QComboBox::currentIndexChanged));
        // Emitted by hand, so the ramp itself is still in mode 0. The box moves to 3 first, and
        // its change then sets the ramp to 3.
        emit ramp->modeChanged(3);
        EXPECT_EQ(ui->cbWfCustomColor->currentIndex(), 3) << round;
        EXPECT_EQ(ramp->mode(), 3) << round;
        // Box and ramp drive each other; a single change shows that the circle ends after one
        // pass.
        EXPECT_EQ(changed.count(), 1) << round;
        ui->cbWfCustomColor->setCurrentIndex(0);

        page->retranslate(); // the links are made afresh, once each
    }
}

TEST_F(PageTest, GradientSwatchesEmitTopThenBottom)
{
    QSignalSpy gradient(page.get(), &PanoramaOptions::backgroundGradientColors);
    // Bottom goes first, so the first signal must carry the untouched top (20, 20, 20) with the
    // new bottom. Either swatch sends both colours, top as the first argument.
    page->colorBackgroundGradientBottom->setColor(QColor(1, 1, 1));
    page->colorBackgroundGradientTop->setColor(QColor(2, 2, 2));
    ASSERT_EQ(gradient.count(), 2);
    EXPECT_EQ(gradient.at(0).at(0).value<QColor>(), QColor(20, 20, 20));
    EXPECT_EQ(gradient.at(0).at(1).value<QColor>(), QColor(1, 1, 1));
    EXPECT_EQ(gradient.at(1).at(0).value<QColor>(), QColor(2, 2, 2));
    EXPECT_EQ(gradient.at(1).at(1).value<QColor>(), QColor(1, 1, 1));
}

TEST_F(PageTest, EmitAllInOrder)
{
    std::vector<QString> order;
    QColor line, fill, grid, top, bottom;
    int alpha = -1;
    QImage image;
    QObject::connect(page.get(), &PanoramaOptions::spectrLineColor, [&](QColor c) { order.push_back("line"); line = c; });
    QObject::connect(page.get(), &PanoramaOptions::spectrFillColor, [&](QColor c) { order.push_back("fill"); fill = c; });
    QObject::connect(page.get(), &PanoramaOptions::spectrFillTransparent, [&](int v) { order.push_back("alpha"); alpha = v; });
    QObject::connect(page.get(), &PanoramaOptions::backgroundGradientColors, [&](QColor t, QColor b) {
        order.push_back("gradient");
        top = t;
        bottom = b;
    });
    QObject::connect(page.get(), &PanoramaOptions::backgroundImage, [&](QImage i) { order.push_back("image"); image = i; });
    QObject::connect(page.get(), &PanoramaOptions::spectrGridColor, [&](QColor c) { order.push_back("grid"); grid = c; });
    // None of the values was touched, so emitAll() has to report the starting state. Gradient and
    // image are both sent, whichever background type is selected.
    page->emitAll();
    EXPECT_EQ(order, (std::vector<QString>{"line", "fill", "alpha", "gradient", "image", "grid"}));
    EXPECT_EQ(line, QColor(0, 255, 0));
    EXPECT_EQ(fill, QColor(0, 200, 40));
    EXPECT_EQ(alpha, 80);
    EXPECT_EQ(top, QColor(20, 20, 20));
    EXPECT_EQ(bottom, QColor(70, 20, 20));
    EXPECT_EQ(image, QImage(":resource/Panorama/background.png"));
    // The grid colour is again joined with the slider's alpha, 35 at the start.
    EXPECT_EQ(grid, QColor(255, 255, 255, 35));
}

TEST_F(PageTest, TxEnableShowsAndHides)
{
    // Hiding comes first, so that the later call with true has something to bring back.
    page->setTxEnable(false);
    EXPECT_TRUE(ui->chbStopInTxMode->isHidden());
    EXPECT_TRUE(ui->gbTxFilterA->isHidden());
    page->setTxEnable(true);
    EXPECT_FALSE(ui->chbStopInTxMode->isHidden());
    EXPECT_FALSE(ui->gbTxFilterA->isHidden());
}

TEST_F(PageTest, BuiltInBackgroundsAndThePreview)
{
    QSignalSpy images(page.get(), &PanoramaOptions::backgroundImage);
    std::vector<QImage> seen;
    // 0 comes last because it is the entry selected at the start; choosing it first would be no
    // change and would emit no image.
    for (int id : {1, 2, 3, 0}) {
        ui->cbBackgroundImage->setCurrentIndex(id);
        ASSERT_EQ(images.count(), int(seen.size()) + 1) << id;
        const QImage img = images.last().at(0).value<QImage>();
        EXPECT_FALSE(img.isNull()) << id;
        // Comparing with all earlier images catches two entries that lead to the same picture.
        for (const QImage& other : seen)
            EXPECT_NE(img, other) << id;
        seen.push_back(img);
        EXPECT_FALSE(page->preview->image().isNull());
    }
    // Type 2 is the one that shows the preview. It is visited twice so that leaving it is tried
    // towards both 0 and 1.
    for (int type : {2, 0, 2, 1}) {
        ui->cbBackgroundType->setCurrentIndex(type);
        EXPECT_EQ(page->preview->isHidden(), type != 2) << type;
    }
}

TEST_F(PageTest, UserImageChosenMissingAndCancelled)
{
    const QString dir = vtr::test::freshDir("user-image");
    const QString good = dir + "/mine.png";
    // One plain colour in a lossless format, so a single pixel inside the 8 by 6 area is enough to
    // recognise the file later.
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(good));
    QSignalSpy images(page.get(), &PanoramaOptions::backgroundImage);

    ui->cbBackgroundImage->setCurrentIndex(2);
    // Selecting entry 2 has emitted its own image; the counts below start after it.
    images.clear();
    // Cancelled: the selection returns to "Space", nothing new.
    scriptedPrompts().answerOpenFile(QString());
    ui->cbBackgroundImage->setCurrentIndex(4);
    EXPECT_EQ(ui->cbBackgroundImage->currentIndex(), 2);
    // The box is put back to 2 without a second emission of that image.
    ASSERT_EQ(images.count(), 0);
    ASSERT_EQ(scriptedPrompts().asked().size(), 1u);
    EXPECT_EQ(scriptedPrompts().asked().back().title, "Open Image");
    EXPECT_EQ(scriptedPrompts().asked().back().filter, "Image Files (*.png *.jpg *jpeg *.bmp)");
    EXPECT_EQ(scriptedPrompts().asked().back().parent, page.get());

    // A name that is no file changes nothing.
    scriptedPrompts().answerOpenFile(dir + "/missing.png");
    // Works as a new choice only because the cancelled attempt put the box back to 2. Had it
    // stayed at 4, there would be no index change and no prompt.
    ui->cbBackgroundImage->setCurrentIndex(4);
    EXPECT_EQ(ui->cbBackgroundImage->currentIndex(), 2);
    EXPECT_EQ(images.count(), 0);

    // A real file is taken.
    scriptedPrompts().answerOpenFile(good);
    ui->cbBackgroundImage->setCurrentIndex(4);
    EXPECT_EQ(ui->cbBackgroundImage->currentIndex(), 4);
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.last().at(0).value<QImage>().pixelColor(3, 3), QColor(Qt::red));

    // The button while "User" shows re-applies the new file at once.
    const QString blue = dir + "/blue.png";
    QImage b(8, 6, QImage::Format_RGB32);
    b.fill(Qt::blue);
    ASSERT_TRUE(b.save(blue));
    scriptedPrompts().answerOpenFile(blue);
    // The index is already 4 and does not change, so the button has to apply the file itself
    // instead of relying on the box.
    ui->pbUserImage->click();
    ASSERT_EQ(images.count(), 2);
    EXPECT_EQ(images.last().at(0).value<QImage>().pixelColor(3, 3), QColor(Qt::blue));
    // The dialog opens at the last accepted file, given with its full path and not just its
    // folder.
    EXPECT_EQ(scriptedPrompts().asked().back().dir, good);

    // The file goes away: back to the last accepted image (User stays selected, nothing emitted).
    ASSERT_TRUE(QFile::remove(blue));
    // The box must leave 4 before 4 can be chosen again. Entry 1 emits its image and becomes the
    // accepted one, so the selection falls back to 1 when the file of entry 4 cannot be loaded.
    ui->cbBackgroundImage->setCurrentIndex(1);
    images.clear();
    ui->cbBackgroundImage->setCurrentIndex(4);
    EXPECT_EQ(ui->cbBackgroundImage->currentIndex(), 1);
    EXPECT_EQ(images.count(), 0);
}

TEST_F(PageTest, ButtonSelectsUserAndEmitAllAsksWithoutAPath)
{
    QSignalSpy images(page.get(), &PanoramaOptions::backgroundImage);
    // emitAll with "User" and no path asks for a file.
    ui->cbBackgroundImage->blockSignals(true);
    // With signals blocked, the box shows the user entry without its handler having asked for a
    // file. This gives the state in which emitAll() finds no path.
    ui->cbBackgroundImage->setCurrentIndex(4);
    ui->cbBackgroundImage->blockSignals(false);
    scriptedPrompts().answerOpenFile(QString());
    page->emitAll();
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);
    // After the cancelled prompt the box returns to the entry accepted before, and emitAll()
    // leaves the image out.
    EXPECT_EQ(ui->cbBackgroundImage->currentIndex(), 0);
    EXPECT_EQ(images.count(), 0);

    const QString file = vtr::test::freshDir("button-image") + "/g.png";
    QImage g(4, 4, QImage::Format_RGB32);
    g.fill(Qt::green);
    ASSERT_TRUE(g.save(file));
    scriptedPrompts().answerOpenFile(file);
    // Here the button also has to move the box from 0 to 4. One image in total shows that button
    // and box do not both apply the file.
    ui->pbUserImage->click();
    EXPECT_EQ(ui->cbBackgroundImage->currentIndex(), 4);
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.last().at(0).value<QImage>().pixelColor(1, 1), QColor(Qt::green));
}

TEST_F(PageTest, CountryRegionAndBands)
{
    const QString ini = configDirectory() + ItuIni;
    // Germany is already selected, so there is no index change and no message.
    ui->cbCountry->setCurrentIndex(QLocale::Germany);
    EXPECT_TRUE(scriptedPrompts().asked().empty());

    ui->cbCountry->setCurrentIndex(QLocale::France);
    ASSERT_EQ(scriptedPrompts().asked().size(), 1u);
    const auto box = scriptedPrompts().asked().back();
    EXPECT_EQ(box.kind, vtr::PromptService::Kind::Information);
    EXPECT_EQ(box.title, "Vantrel2");
    EXPECT_EQ(box.text, "Country will be changed after the restart of Vantrel2 software.");
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.parent, nullptr);
    // The message speaks of a restart, but the plan and its file take the new country at once.
    EXPECT_EQ(AmateurRegion::instance()->country(), int(QLocale::France));
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("ITU/Country").toInt(), int(QLocale::France));

    // The region: a box each time, stored only when it changes.
    AmateurRegion* plan = AmateurRegion::instance();
    ASSERT_EQ(plan->region(), 0);
    // With the file gone, its mere existence afterwards tells whether a call stored anything.
    ASSERT_TRUE(QFile::remove(ini));
    // The slot is called directly, because the region box is not linked to it by default. Region 0
    // is already set: the message appears but no file is written.
    page->changedAmateurRegion(0);
    EXPECT_FALSE(QFile::exists(ini));
    page->changedAmateurRegion(2);
    EXPECT_EQ(plan->region(), 2);
    EXPECT_TRUE(QFile::exists(ini));
    // One message for the country and two for the region calls.
    EXPECT_EQ(scriptedPrompts().asked().size(), 3u);
    EXPECT_EQ(scriptedPrompts().asked().back().text,
              "ITU Region will be changed after the restart of Vantrel2 software.");

    // The bands: 60 m into the country's own flag, 11 m into its opt-in.
    const bool own60 = plan->country60m();
    // The opposite of the current flag, so that the call below has a difference to store.
    ui->chbEnable60M->setChecked(!own60);
    ui->chbEnableCB->setChecked(true);
    // The argument does not decide the flags. Called with false, the slot still stores what the
    // two check boxes show.
    page->changedEnableAmateurBand(false);
    EXPECT_EQ(plan->country60m(), !own60);
    EXPECT_TRUE(plan->band11m());
    // The general 60 m flag stays as it was; only the country's own flag follows the box.
    EXPECT_FALSE(plan->band60m());
    EXPECT_TRUE(QSettings(ini, QSettings::IniFormat).value("ITU/Band11M").toBool());
    ASSERT_TRUE(QFile::remove(ini));
    // Nothing differs this time, so the message comes but the file does not. Three messages before
    // plus two calls make five, so ticking the boxes asked nothing by itself.
    page->changedEnableAmateurBand(true);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_EQ(scriptedPrompts().asked().size(), 5u);
}

// Stands outside the fixture because the plan must say United States before the page is built,
// while the fixture always starts with Germany.
TEST(PageRegion, ElevenMetresHiddenInRegionTwo)
{
    freshBandPlan(QLocale::UnitedStates);
    // region() counts from zero, so 1 means ITU region 2.
    ASSERT_EQ(AmateurRegion::instance()->region(), 1);
    vtrCommand command;
    PanoramaOptions page(&command);
    EXPECT_TRUE(page.ui->chbEnableCB->isHidden());
    EXPECT_EQ(page.ui->cbCountry->currentIndex(), int(QLocale::UnitedStates));
}

TEST_F(PageTest, FourKSwitchesAndKeepsEverySelection)
{
    // All selections are other than 0, so a box or tab bar that falls back to its first entry
    // shows up in the comparison.
    ui->cbSkins->setCurrentIndex(1);
    ui->cbFftSize->setCurrentIndex(4);
    ui->cbAveragingType->setCurrentIndex(1);
    ui->cbBackgroundType->setCurrentIndex(2);
    ui->cbWfRDrawMode->setCurrentIndex(1);
    ui->cbPowerMeterType->setCurrentIndex(1);
    ui->tbWgtMainTab->setCurrentIndex(3);
    // Takes the name, index and texts of every combo box below the page, plus the tab texts and
    // the current tab. Lost, doubled or reordered entries are found as well as a moved selection.
    auto state = [this] {
        QStringList s;
        for (QComboBox* b : page->findChildren<QComboBox*>()) {
            s << QString("%1=%2").arg(b->objectName()).arg(b->currentIndex());
            for (int i = 0; i < b->count(); ++i)
                s << b->itemText(i);
        }
        for (int i = 0; i < ui->tbWgtMainTab->count(); ++i)
            s << ui->tbWgtMainTab->tabText(i);
        s << QString::number(ui->tbWgtMainTab->currentIndex());
        return s;
    };
    const QStringList before = state();
    // Removes the commands that the FFT size and averaging choices above have sent.
    sent.clear();
    QSignalSpy dpi(Bridge::instance(), &BridgeAbstract::switchedDisplayDpi);
    ui->chbDisplay4K->setChecked(true);
    EXPECT_TRUE(StyleSheetControl::instance()->is4K());
    ASSERT_EQ(dpi.count(), 1);
    EXPECT_TRUE(dpi.at(0).at(0).toBool());
    EXPECT_EQ(state(), before);
    // Any refilling of the boxes during the switch must stay silent, or the radio would receive
    // settings nobody changed.
    EXPECT_TRUE(sent.empty());
    ui->chbDisplay4K->setChecked(false);
    EXPECT_FALSE(StyleSheetControl::instance()->is4K());
    EXPECT_EQ(dpi.count(), 2);
    // The skin chosen at the start survives both switches.
    EXPECT_EQ(StyleSheetControl::instance()->style(), 1);
}

TEST_F(PageTest, RetranslateSendsNothingAndRestoresTheLinks)
{
    ui->cbFftSize->setCurrentIndex(1);
    ui->cbAveragingType->setCurrentIndex(2);
    ui->cbSpectrRenderMode->setCurrentIndex(1);
    ui->cbWfRenderMode->setCurrentIndex(0);
    ui->cbWfRDrawMode->setCurrentIndex(2);
    ui->cbBackgroundType->setCurrentIndex(1);
    ui->cbBackgroundImage->setCurrentIndex(3);
    ui->cbSkins->setCurrentIndex(1);
    sent.clear();

    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral("panoramaoptions_de"), QStringLiteral(VTROPTIONS_QM_DIR)));
    QCoreApplication::installTranslator(&translator);
    QSignalSpy images(page.get(), &PanoramaOptions::backgroundImage);
    QSignalSpy line(page.get(), &PanoramaOptions::spectrLineColor);
    QSignalSpy grid(page.get(), &PanoramaOptions::spectrGridColor);
    // The control is set to 0 while the skin box still shows 1. If retranslate() let the box
    // signal when restoring its index, the style would jump back to 1.
    StyleSheetControl::instance()->setStyle(0);
    page->retranslate();
    // The texts fetched by retranslate() stay in the widgets, so the checks below still see
    // German.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(images.count() + line.count() + grid.count(), 0);
    EXPECT_EQ(StyleSheetControl::instance()->style(), 0); // the skin box was not listened to
    EXPECT_EQ(ui->cbBackgroundImage->itemText(0), "Wald");
    EXPECT_EQ(ui->cbSkins->itemText(0), "Dunkel");
    EXPECT_EQ(QList<int>({ui->cbFftSize->currentIndex(), ui->cbAveragingType->currentIndex(),
                          ui->cbSpectrRenderMode->currentIndex(), ui->cbWfRenderMode->currentIndex(),
                          ui->cbWfRDrawMode->currentIndex(), ui->cbBackgroundType->currentIndex(),
                          ui->cbBackgroundImage->currentIndex(), ui->cbSkins->currentIndex()}),
              QList<int>({1, 2, 1, 0, 2, 1, 3, 1}));
    // The page of settings shown follows cbWfRDrawMode and must still match its index 2.
    EXPECT_EQ(ui->swRenderMode->currentIndex(), 2);

    // Every link works again, once.
    ui->cbFftSize->setCurrentIndex(4);
    // A single pair means a single link; a doubled one would send size and count twice. The 2 is
    // the count shown in the averaging box.
    EXPECT_EQ(sent, (Sent{{"size", 16384}, {"num", 2}}));
    ui->cbWfRDrawMode->setCurrentIndex(1);
    EXPECT_EQ(ui->swRenderMode->currentIndex(), 1);
    ui->cbBackgroundImage->setCurrentIndex(1);
    EXPECT_EQ(images.count(), 1);
    ui->hsGridTransparent->setValue(3);
    EXPECT_EQ(grid.count(), 1);
    // The box already shows 1, so it has to go to 0 before choosing 1 is a change that can move
    // the style from 0.
    ui->cbSkins->setCurrentIndex(0);
    ui->cbSkins->setCurrentIndex(1);
    EXPECT_EQ(StyleSheetControl::instance()->style(), 1);

    // The region link is restored only where it existed.
    page->retranslate();
    // No link to the region slot exists yet, so retranslate() must not have created one and no
    // message appears.
    ui->cbAmateurRegion->setCurrentIndex(1);
    EXPECT_TRUE(scriptedPrompts().asked().empty());
    // Made by hand to stand for a page that has the link; retranslate() then has to restore it,
    // once, as the single message shows.
    QObject::connect(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), page.get(),
                     SLOT(changedAmateurRegion(int)));
    page->retranslate();
    ui->cbAmateurRegion->setCurrentIndex(2);
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);
}

TEST_F(PageTest, ManagerGetsTheSlopesFlag)
{
    auto manager = std::make_unique<Manager>();
    ui->chbHideSide->setChecked(true);
    // The state of the box is handed over at once, without waiting for the next click.
    page->setManager(manager.get());
    EXPECT_TRUE(manager->hideSpectrumSlopes());
    // Created after the first hand-over, so only later changes count: false and then true. Passing
    // the same manager again in between changes nothing.
    QSignalSpy changed(manager.get(), &DeviceManagerAbstract::hideSpectrumSlopesChanged);
    ui->chbHideSide->setChecked(false);
    EXPECT_FALSE(manager->hideSpectrumSlopes());
    page->setManager(manager.get());
    ui->chbHideSide->setChecked(true);
    EXPECT_EQ(changed.count(), 2); // one connection only
    manager.reset();
    ui->chbHideSide->setChecked(false); // a deleted manager is not called
    auto other = std::make_unique<Manager>();
    // The box was unticked while no manager existed; the new one receives that current state.
    page->setManager(other.get());
    EXPECT_FALSE(other->hideSpectrumSlopes());
}

TEST_F(PageTest, LogBoxSwitchesEveryLogger)
{
    // The default logger is shared by the whole test process, so its level is kept here and put
    // back at the end.
    auto logger = spdlog::default_logger();
    const auto level = logger->level();
    ui->chbLog->setChecked(true);
    EXPECT_EQ(spdlog::default_logger()->level(), spdlog::level::debug);
    // Unticking sets the fixed level info, not the level that was in force before.
    ui->chbLog->setChecked(false);
    EXPECT_EQ(spdlog::default_logger()->level(), spdlog::level::info);
    logger->set_level(level);
}

} // namespace
