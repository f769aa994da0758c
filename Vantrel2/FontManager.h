#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QVector>

// Gives every widget that draws small labels a font of one common line height, 13 pixels,
// whatever the system's font scaling. GUI thread only.
class FontManager : public QObject
{
    Q_OBJECT
public:
    // The instance, created on the first call; the program deletes it at exit.
    static FontManager* instance();
    ~FontManager() override;

    // A copy of 'font' whose point size is stepped by 0.5 until its line height is 13 pixels, or
    // the first size past it. A font sized in pixels comes back unchanged.
    QFont fitFontHeight(QFont font) const;

private:
    FontManager() = default;
};

// A font file the program registers at start and the id Qt gave it; -1 when it did not register
// (a file that is not embedded).
struct ApplicationFont
{
    QString path;
    int id = -1;
};

// Registers the program's embedded fonts, maps the family names the windows ask for onto them,
// and sets the application font. Returns every font file in the order registered; start-up
// ignores the outcome.
QVector<ApplicationFont> loadApplicationFonts();
