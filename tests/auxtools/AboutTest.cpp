/*
 * Checks the About window: its texts and window flags, the pages its buttons open, the hidden Qt
 * button and the look given by four style sheets. Links are caught by a QDesktopServices handler,
 * so the tests read the requested URLs from a list and no browser starts. The style sheet is set
 * on the application and is therefore shared state, which has to be cleared after use.
 */
#include "About.h"

#include "AppearanceResources.h"
#include "StyleSheetControl.h"
#include "SystemLocale.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

// The download button picks its page by the system locale: a Russian one for this executable.
VTR_TEST_SYSTEM_LOCALE("ru_RU.UTF-8");

namespace {

// Catches what would go to the system's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        // Qt calls the handler by its name, which is why open has to be a slot of a class with
        // Q_OBJECT. Only https is taken over; other schemes still go to the system.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

TEST(About, TitleAndVersionBeforeAndAfterARetranslate)
{
    About about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vantrel2"));
    EXPECT_EQ(about.labelVersion->text(), QStringLiteral("Version: 1.3.1 Update 11"));
    // The mask keeps the window type and the title bar buttons, so the comparison fails if a
    // minimise, maximise or help button appears, while unrelated flags are ignored.
    EXPECT_EQ(about.windowFlags() & (Qt::WindowType_Mask | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                     Qt::WindowContextHelpButtonHint),
              Qt::Dialog | Qt::WindowCloseButtonHint);
    EXPECT_EQ(about.pushButton->text(), QStringLiteral("https://korvane.example/"));
    EXPECT_EQ(about.pushButton_2->text(), QStringLiteral("Download the latest Vantrel2 version from our web-site"));

    about.retranslate();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vantrel2"));
    // The match is exact: after a retranslate two spaces follow the colon, against one at
    // construction.
    EXPECT_EQ(about.labelVersion->text(), QStringLiteral("Version:  1.3.1 Update 11"));
}

TEST(About, DownloadPageByLanguageOrCountry)
{
    const QUrl russian(QStringLiteral("https://korvane.example/ru/download/"));
    const QUrl english(QStringLiteral("https://korvane.example/en/download/"));
    // Either the language or the country is enough for the Russian page: Kazakhstan tests the
    // language alone, Tatar the country alone. The last two rows have neither and get the English
    // page.
    const struct
    {
        QLocale locale;
        QUrl page;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), russian},
        {QLocale(QLocale::Russian, QLocale::Kazakhstan), russian},
        // Qt's locale data knows no English for Russia (it falls back to en_US): another language
        // spoken in Russia stands for it.
        {QLocale(QLocale::Tatar, QLocale::Russia), russian},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), english},
        {QLocale(QLocale::German, QLocale::Germany), english},
    };
    UrlCatcher catcher;
    for (const auto& c : cases)
        About::openDownload(c.locale);
    // Stops the test here on a missing URL, since the loop below indexes the list by case number.
    ASSERT_EQ(catcher.opened.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].locale.name().toStdString());
        EXPECT_EQ(catcher.opened.at(i).toString(), cases[i].page.toString());
    }
}

TEST(About, ButtonsOpenTheSiteAndTheSystemLocalesDownloadPage)
{
    About about;
    UrlCatcher catcher;
    about.pushButton->click();
    about.pushButton_2->click();
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened.at(0).toString(), QStringLiteral("https://korvane.example/"));
    // Guards the next check: without the Russian system locale the button would be judged against
    // the wrong page.
    ASSERT_EQ(QLocale::system().language(), QLocale::Russian); // set at the top of this file
    EXPECT_EQ(catcher.opened.at(1).toString(), QStringLiteral("https://korvane.example/ru/download/"));
}

TEST(About, AboutQtIsNeverVisible)
{
    About about;
    UrlCatcher catcher;
    about.show();
    // Children of a window that isn't shown report isVisible() as false, so the test waits for the
    // window before it trusts that answer. The two other buttons, visible below, confirm it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_FALSE(about.pbAboutQt->isVisible());
    about.retranslate();
    EXPECT_FALSE(about.pbAboutQt->isVisible());
    EXPECT_TRUE(about.pushButton->isVisible());
    EXPECT_TRUE(about.pushButton_2->isVisible());
    about.pbAboutQt->click(); // unconnected: opens nothing
    EXPECT_TRUE(catcher.opened.isEmpty());
    // An About Qt box would be modal and show up here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(About, StyleSheetsFixTheSizeAndTheLook)
{
    // Has to come before the first sheet is read, because ":/" paths resolve only in registered
    // resources.
    initAppearanceResources();
    const struct
    {
        const char* sheet;
        QSize size;
        int fontPixels;
    } cases[] = {
        {":/style/resource/stylesheet/dark.qss", {400, 250}, 13},
        {":/style/resource/stylesheet/dark_4k.qss", {600, 375}, 20},
        {":/style/resource/stylesheet/gray.qss", {400, 250}, 13},
        {":/style/resource/stylesheet/gray_4k.qss", {600, 375}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const QString sheet = StyleSheetControl::readStyleSheet(QString::fromLatin1(c.sheet));
        ASSERT_FALSE(sheet.isEmpty());
        // Set before the window is built, so the window takes its size and fonts from this sheet.
        qApp->setStyleSheet(sheet);
        About about;
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        EXPECT_EQ(about.size(), c.size);
        // Minimum and maximum equal to the size mean that the user can't resize the window. The 4k
        // sheets use 1.5 times the plain size: 400 x 250 becomes 600 x 375.
        EXPECT_EQ(about.minimumSize(), c.size);
        EXPECT_EQ(about.maximumSize(), c.size);
        EXPECT_EQ(about.labelVersion->font().pixelSize(), c.fontPixels);
        EXPECT_TRUE(about.labelVersion->font().bold());
        EXPECT_EQ(about.labelVersion->palette().color(QPalette::WindowText), QColor(230, 230, 230));
        EXPECT_EQ(about.pushButton->palette().color(QPalette::ButtonText), QColor(200, 200, 200));
        EXPECT_EQ(about.pushButton->font().pixelSize(), c.fontPixels);
    }
    // The sheet belongs to the application and would otherwise style the widgets of later tests.
    qApp->setStyleSheet(QString());

    // The picture the sheets name.
    EXPECT_FALSE(QPixmap(QStringLiteral("://resource/About/about_background.png")).isNull());
}

#include "AboutTest.moc"
