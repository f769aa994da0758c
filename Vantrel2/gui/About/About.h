#pragma once

#include "ui_About.h"

#include <QDialog>
#include <QLocale>
#include <QUrl>

// The web addresses the About box opens.
namespace AboutLinks {
inline constexpr char site[] = "https://korvane.example/";
inline constexpr char downloadRussian[] = "https://korvane.example/ru/download/";
inline constexpr char downloadEnglish[] = "https://korvane.example/en/download/";
} // namespace AboutLinks

// The program's About box: name and version on a background picture, and links to the web site
// and to the download page of the latest version.
class About : public QDialog, public Ui::About
{
    Q_OBJECT

public:
    explicit About(QWidget* parent = nullptr);

    // Title and version label in the language now in force.
    void retranslate();

    // The download page for 'locale': the Russian one for the Russian language or for Russia.
    static QUrl downloadUrl(const QLocale& locale);
    // Opens the download page chosen for 'locale' in the system's browser.
    static void openDownload(const QLocale& locale);

public slots:
    void openOffSite();
    void openDownload();
    void onAboutQt();
};
