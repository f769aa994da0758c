#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QTranslator;

// Finds the program's compiled translations, installs those of the chosen language and keeps the
// choice in lang.ini. At start the language is the saved one, else the system's when it has
// translations, else English. GUI thread only.
class ManagerLanguages : public QObject
{
    Q_OBJECT
public:
    // The process-wide instance; created without parent when there is none.
    static ManagerLanguages* instance();

    // Reads the translations in 'translationsDir' (default: the program folder's "translations")
    // and installs the start-up language. The first object made becomes the instance.
    explicit ManagerLanguages(const QString& translationsDir = QString());
    ~ManagerLanguages() override;

    QLocale::Language currentLanguage() const { return m_current; }
    // The languages that have translation files, and English (the source texts) always, in
    // ascending order of their numbers.
    QList<QLocale::Language> languages() const;
    // The translation files of 'language', in the order found.
    QStringList files(QLocale::Language language) const { return m_files.value(language); }

    // False, changing nothing, when 'language' has no files (English needs none) or is already
    // current; otherwise installs it, saves it and answers true.
    bool setLanguage(int language);
    void saveSettings() const;

    // The language a translation file belongs to, from its name.
    static QLocale::Language languageOfFile(const QString& fileName);

signals:
    void languageChanged(QLocale::Language language);
    void retranslate();

private:
    void installTranslators(QLocale::Language language);
    void removeTranslators();

    QLocale::Language m_current = QLocale::English;
    QList<QTranslator*> m_translators;
    QMap<QLocale::Language, QStringList> m_files;
};
