/*
 * Tests how the translation manager finds compiled translation files, picks a starting language,
 * switches between languages and remembers the choice. Each test fills an empty folder with
 * fixture files, may write a saved choice to lang.ini, and only then builds a ManagerLanguages,
 * because the starting language is settled in the constructor. The outcome is read from the
 * signals, from lang.ini and from what QCoreApplication::translate() returns for a known text. The
 * ini file and the installed translators are shared by the whole process, so the fixture removes
 * the file around each test and the managers are scoped objects.
 */
#include "ManagerLanguages.h"

#include "ConfigDirectory.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString settingsKey = QStringLiteral("Vantrel2_language/current");

QString langIni()
{
    return configDirectory() + QLatin1String("/lang.ini");
}

// The language code of the system locale ("de" under the test's environment).
QString systemCode()
{
    // name() has the form "de_DE", of which the part before the underscore is kept; a name without
    // one, such as "C", comes back whole.
    return QLocale::system().name().section(QLatin1Char('_'), 0, 0);
}

QString translatedAdd()
{
    // translate() returns the source text when no installed translator knows it, so "Add" means
    // that no translation is in force.
    return QCoreApplication::translate("ProfileManager", "Add");
}

class Languages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A choice left over from an earlier run would override the starting language that a test
        // expects.
        QFile::remove(langIni());
        m_dir = vtr::test::freshDir(QStringLiteral("translations"));
    }
    void TearDown() override { QFile::remove(langIni()); }

    // Copies fixture 'fixture' (a compiled file name) into the folder as 'name'.
    void install(const QString& fixture, const QString& name)
    {
        const QString source = QStringLiteral(UI_QM_DIR "/") + fixture;
        // QFile::copy() doesn't overwrite, so each target name can be used once per test. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QFile::copy(source, m_dir + QLatin1Char('/') + name)) << fixture.toStdString();
    }
    void writeSaved(int language)
    {
        // The temporary QSettings is destroyed at the end of the statement and writes the file
        // then, so a manager built afterwards finds the value.
        QSettings(langIni(), QSettings::IniFormat).setValue(settingsKey, language);
    }
    QVariant saved() const { return QSettings(langIni(), QSettings::IniFormat).value(settingsKey); }

    QString m_dir;
};

} // namespace

// The code is the part between the underscore and the first dot. A name without a code, or with
// one QLocale doesn't know, gives QLocale::C.
TEST_F(Languages, FileNamesGiveTheirLanguage)
{
    const struct
    {
        const char* name;
        QLocale::Language language;
    } cases[] = {
        {"Vantrel2_ru.qm", QLocale::Russian},
        {"Vantrel2_de.extra.qm", QLocale::German},  // the name ends at its first dot
        {"Vantrel2Extra_fr.qm", QLocale::French},
        {"Vantrel2.qm", QLocale::C},                // no valid code
        {"Vantrel2_zz.qm", QLocale::C},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ManagerLanguages::languageOfFile(QLatin1String(c.name)), c.language) << c.name;
}

TEST_F(Languages, ListsOnlyTheProgramsFilesByLanguageNumber)
{
    install("Vantrel2_ru.qm", "Vantrel2_ru.qm");
    install("Vantrel2_de.qm", "Vantrel2_de.qm");
    install("Vantrel2Extra_de.qm", "Vantrel2Extra_de.qm");
    install("Vantrel2_en.qm", "Vantrel2_en.qm");
    // The content is a valid German translation, as in the next two lines, so only the name can be
    // the reason for leaving the file out.
    install("Vantrel2_de.qm", "Other_fr.qm");      // not the program's
    install("Vantrel2_de.qm", "vantrel2_it.qm");   // the tag is case-sensitive
    install("Vantrel2_de.qm", "Vantrel2_es.ts");   // not a compiled file

    ManagerLanguages languages(m_dir);
    // The order is that of the QLocale numbers, not of installation: Russian was copied first but
    // comes last.
    EXPECT_EQ(languages.languages(),
              (QList<QLocale::Language>{QLocale::English, QLocale::German, QLocale::Russian}));
    // Vantrel2_de and Vantrel2Extra_de belong to the same language, so they make one entry with
    // two files.
    EXPECT_EQ(languages.files(QLocale::German).size(), 2);
    EXPECT_EQ(languages.files(QLocale::Russian), QStringList{m_dir + "/Vantrel2_ru.qm"});
}

TEST_F(Languages, StartsInTheSystemLanguageWhenItHasTranslationsAndNoEnglishFile)
{
    // The German fixture is installed under the system's code, so the German text below is
    // expected whatever the system language is.
    install("Vantrel2_de.qm", "Vantrel2_" + systemCode() + ".qm");
    install("Vantrel2_ru.qm", "Vantrel2_ru.qm");
    if (QLocale::system().language() == QLocale::Russian)
        GTEST_SKIP() << "needs a system language other than Russian";

    ManagerLanguages languages(m_dir);
    EXPECT_EQ(languages.currentLanguage(), QLocale::system().language());
    EXPECT_EQ(translatedAdd(), QString::fromUtf8("Hinzufügen"));
    // Nothing was chosen, so nothing is written before the main window closes.
    EXPECT_FALSE(QFile::exists(langIni()));
    // Writes the language in force even though it came from the system and not from a choice.
    languages.saveSettings();
    EXPECT_EQ(saved().toInt(), int(QLocale::system().language()));
}

TEST_F(Languages, DefaultEnglishAppliesLikeASavedChoiceWhenAnEnglishFileExists)
{
    if (QLocale::system().language() == QLocale::English)
        GTEST_SKIP() << "needs a system language other than English";
    install("Vantrel2_de.qm", "Vantrel2_" + systemCode() + ".qm");
    install("Vantrel2_en.qm", "Vantrel2_en.qm");

    ManagerLanguages languages(m_dir);
    EXPECT_EQ(languages.currentLanguage(), QLocale::English);
    // The English file translates "Add" as "Add profile", which tells a loaded English file from
    // the plain source text.
    EXPECT_EQ(translatedAdd(), QStringLiteral("Add profile"));
    // Unlike the start in the system language, this one is written at once, without
    // saveSettings().
    EXPECT_EQ(saved().toInt(), int(QLocale::English));
}

TEST_F(Languages, SavedLanguageWinsAndAMissingOneFallsBack)
{
    install("Vantrel2_de.qm", "Vantrel2_" + systemCode() + ".qm");
    install("Vantrel2_ru.qm", "Vantrel2_ru.qm");
    if (QLocale::system().language() == QLocale::Russian)
        GTEST_SKIP() << "needs a system language other than Russian";

    writeSaved(QLocale::Russian);
    {
        ManagerLanguages languages(m_dir);
        EXPECT_EQ(languages.currentLanguage(), QLocale::Russian);
        EXPECT_EQ(translatedAdd(), QString::fromUtf8("Добавить"));
    }
    // Leaving removes the translators again.
    EXPECT_EQ(translatedAdd(), QStringLiteral("Add"));

    // No French file is in the folder, so the saved choice can't be honoured and the system
    // language takes over.
    writeSaved(QLocale::French); // its files were removed
    ManagerLanguages languages(m_dir);
    EXPECT_EQ(languages.currentLanguage(), QLocale::system().language());
    // The fallback doesn't overwrite the saved choice, so French still applies if its files
    // return.
    EXPECT_EQ(saved().toInt(), int(QLocale::French));
}

TEST_F(Languages, SetLanguageInstallsAnnouncesAndSaves)
{
    install("Vantrel2_ru.qm", "Vantrel2_ru.qm");
    install("Vantrel2_de.qm", "Vantrel2_de.qm");
    install("Vantrel2Extra_de.qm", "Vantrel2Extra_de.qm");
    writeSaved(QLocale::Russian);
    ManagerLanguages languages(m_dir);
    ASSERT_EQ(languages.currentLanguage(), QLocale::Russian);

    // Both handlers append to one list, which records their order as well as their number:
    // languageChanged() has to come before retranslate().
    QStringList order;
    QObject::connect(&languages, &ManagerLanguages::languageChanged, [&](QLocale::Language l) {
        order << QStringLiteral("languageChanged %1").arg(int(l));
    });
    QObject::connect(&languages, &ManagerLanguages::retranslate,
                     [&] { order << QStringLiteral("retranslate"); });

    // Unknown and current languages change nothing.
    EXPECT_FALSE(languages.setLanguage(QLocale::Italian));
    // Italian is refused because it has no files, Russian because it is already in force.
    EXPECT_FALSE(languages.setLanguage(QLocale::Russian));
    EXPECT_TRUE(order.isEmpty());

    EXPECT_TRUE(languages.setLanguage(QLocale::German));
    EXPECT_EQ(order, (QStringList{QStringLiteral("languageChanged %1").arg(int(QLocale::German)),
                                  QStringLiteral("retranslate")}));
    EXPECT_EQ(saved().toInt(), int(QLocale::German));
    // Both German files are installed; the Russian one is gone.
    EXPECT_EQ(translatedAdd(), QString::fromUtf8("Hinzufügen"));
    EXPECT_EQ(QCoreApplication::translate("ProfileManager", "Remove"), QStringLiteral("Entfernen"));
}

TEST_F(Languages, NoTranslationsFolderLeavesEnglishWithoutSignals)
{
    ManagerLanguages languages(m_dir + QLatin1String("/missing"));
    // English, the source texts, is always offered.
    EXPECT_EQ(languages.languages(), QList<QLocale::Language>{QLocale::English});
    EXPECT_EQ(languages.currentLanguage(), QLocale::English);
    QSignalSpy retranslate(&languages, &ManagerLanguages::retranslate);
    EXPECT_FALSE(languages.setLanguage(QLocale::German));
    EXPECT_EQ(retranslate.count(), 0);
    EXPECT_EQ(translatedAdd(), QStringLiteral("Add"));
}

// With translations but none for English, English is still listed, and choosing it takes the
// source texts back and is kept for the next start.
TEST_F(Languages, EnglishNeedsNoFileOfItsOwn)
{
    install("Vantrel2_de.qm", "Vantrel2_de.qm");
    writeSaved(QLocale::German);
    {
        ManagerLanguages languages(m_dir);
        EXPECT_EQ(languages.languages(), (QList<QLocale::Language>{QLocale::English, QLocale::German}));
        // German has to be in force first; otherwise the "Add" expected after the switch would
        // prove nothing.
        ASSERT_EQ(translatedAdd(), QString::fromUtf8("Hinzufügen"));
        QSignalSpy retranslate(&languages, &ManagerLanguages::retranslate);
        EXPECT_TRUE(languages.setLanguage(QLocale::English));
        EXPECT_EQ(retranslate.count(), 1);
        EXPECT_EQ(translatedAdd(), QStringLiteral("Add"));
        EXPECT_EQ(saved().toInt(), int(QLocale::English));
    }
    // The folder still holds only the German file, so on a German system English can come only
    // from the saved choice.
    ManagerLanguages again(m_dir);
    EXPECT_EQ(again.currentLanguage(), QLocale::English);
    EXPECT_EQ(translatedAdd(), QStringLiteral("Add"));
}

TEST_F(Languages, FirstObjectIsTheInstanceUntilItGoes)
{
    {
        ManagerLanguages first(m_dir);
        // A second manager doesn't take the place of the first while that one lives.
        ManagerLanguages second(m_dir);
        EXPECT_EQ(ManagerLanguages::instance(), &first);
    }
    // With both gone, instance() creates a new object. The caller takes it over here, so it is
    // destroyed at the end of the test instead of staying on for later ones.
    std::unique_ptr<ManagerLanguages> created(ManagerLanguages::instance());
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(ManagerLanguages::instance(), created.get());
}
