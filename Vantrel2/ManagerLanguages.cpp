/*
 * Maps languages to the .qm files of one folder, installs the translators of the current language
 * and stores the choice as a number in lang.ini. The constructor scans the folder, installs the
 * system language if it has files, and then may hand the saved number to setLanguage(). That
 * method sets m_current, swaps the translators, signals the change and saves. The translators are
 * owned through m_translators and live until the next swap or the destructor.
 */
#include "ManagerLanguages.h"

#include "ConfigDirectory.h"
#include "GuardedIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTranslator>

#include <algorithm>

namespace {

ManagerLanguages* g_languages = nullptr;

const QLatin1String programTag("Vantrel");
const QLatin1String settingsGroup("Vantrel2_language");
const QLatin1String currentKey("current");

QString settingsFile()
{
    return configDirectory() + QLatin1String("/lang.ini");
}

} // namespace

ManagerLanguages* ManagerLanguages::instance()
{
    // The constructor stores the new object in g_languages itself, so the result of new is not
    // needed here.
    if (!g_languages)
        new ManagerLanguages;
    return g_languages;
}

QLocale::Language ManagerLanguages::languageOfFile(const QString& fileName)
{
    // Takes the part before the first dot and then what follows the last underscore:
    // "Vantrel_de.qm" gives "Vantrel_de", then "de", which QLocale reads as German.
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    return QLocale(base.mid(base.lastIndexOf(QLatin1Char('_')) + 1)).language();
}

ManagerLanguages::ManagerLanguages(const QString& translationsDir)
{
    if (!g_languages)
        g_languages = this;

    const QString folder = translationsDir.isEmpty()
        ? QCoreApplication::applicationDirPath() + QLatin1String("/translations")
        : translationsDir;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        if (name.contains(programTag))
            m_files[languageOfFile(name)].append(folder + QLatin1Char('/') + name);
    }

    const QLocale::Language system = QLocale::system().language();
    if (m_files.contains(system))
        m_current = system;
    if (m_files.contains(m_current))
        installTranslators(m_current);

    bool ok = false;
    const QString key = settingsGroup + QLatin1Char('/') + currentKey;
    GuardedIni settings(settingsFile());
    const int saved = settings.value(key, int(QLocale::English)).toInt(&ok);
    // English without a file of its own (the source texts) only when it was chosen.
    if (ok && (settings.contains(key) || m_files.contains(QLocale::English)))
        setLanguage(saved);
}

ManagerLanguages::~ManagerLanguages()
{
    removeTranslators();
    // A further object beside the instance leaves the pointer alone when it is destroyed.
    if (g_languages == this)
        g_languages = nullptr;
}

QList<QLocale::Language> ManagerLanguages::languages() const
{
    QList<QLocale::Language> list = m_files.keys(); // the map keeps its keys in ascending order
    if (!m_files.contains(QLocale::English))
        list.insert(std::lower_bound(list.begin(), list.end(), QLocale::English), QLocale::English);
    return list;
}

bool ManagerLanguages::setLanguage(int language)
{
    const auto lang = QLocale::Language(language);
    if ((!m_files.contains(lang) && lang != QLocale::English) || lang == m_current)
        return false;
    // Set before the translators change, so a slot on languageChanged that asks currentLanguage()
    // gets the new value.
    m_current = lang;
    installTranslators(lang);
    saveSettings();
    return true;
}

void ManagerLanguages::saveSettings() const
{
    GuardedIni settings(settingsFile(), GuardedIni::ReadWrite);
    settings.beginGroup(settingsGroup);
    settings.setValue(currentKey, int(m_current));
}

void ManagerLanguages::installTranslators(QLocale::Language language)
{
    // English is the source language: without files of its own it is no translation at all.
    if (!m_files.contains(language) && language != QLocale::English)
        return;
    // For English without files the loop below has nothing to install, and this removal alone
    // brings back the source texts.
    removeTranslators();
    const QLocale locale(language, QLocale::AnyCountry);
    for (const QString& path : m_files.value(language)) {
        auto* translator = new QTranslator;
        m_translators.append(translator);
        // A file that does not load leaves an empty translator; it is installed all the same.
        const bool loaded = translator->load(locale, path);
        Q_UNUSED(loaded)
        QCoreApplication::installTranslator(translator);
    }
    // Sent after the last translator is in place, so that slots calling tr() get the new texts.
    emit languageChanged(language);
    emit retranslate();
}

void ManagerLanguages::removeTranslators()
{
    for (QTranslator* translator : qAsConst(m_translators)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    m_translators.clear();
}
