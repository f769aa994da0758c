/*
 * Registers the embedded fonts and brings a font to a common line height by measuring it and
 * stepping its point size. loadApplicationFonts() needs a live QApplication, because it adds fonts
 * and then reads and sets the application font. It also calls instance(), and runVantrel2() later
 * puts the same object into a unique_ptr, which deletes it at shut-down.
 */
#include "FontManager.h"

#include "AppearanceResources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <iterator>

namespace {

FontManager* g_fontManager = nullptr;

constexpr int targetHeight = 13;
constexpr qreal step = 0.5;
// Sizes the stepping never leaves, so that a font whose height does not follow its size
// cannot keep it stepping for ever.
constexpr qreal smallestSize = 0.5;
constexpr qreal largestSize = 400.0;

const char* const applicationFonts[] = {
    ":/resource/Fonts/DS-DIGI.TTF",
    ":/fonts/resource/Fonts/Roboto/Roboto-Black.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-BlackItalic.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-Bold.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-BoldItalic.ttf",
    ":/fonts/resource/Fonts/Roboto/RobotoCondensed-Bold.ttf",
    ":/fonts/resource/Fonts/Roboto/RobotoCondensed-BoldItalic.ttf",
    ":/fonts/resource/Fonts/Roboto/RobotoCondensed-Italic.ttf",
    ":/fonts/resource/Fonts/Roboto/RobotoCondensed-Light.ttf",
    ":/fonts/resource/Fonts/Roboto/RobotoCondensed-LightItalic.ttf",
    ":/fonts/resource/Fonts/Roboto/RobotoCondensed-Regular.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-Italic.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-Light.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-LightItalic.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-Medium.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-MediumItalic.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-Regular.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-Thin.ttf",
    ":/fonts/resource/Fonts/Roboto/Roboto-ThinItalic.ttf",
    ":/fonts/resource/Fonts/New_Geneva_Nine_ICG.ttf",
    ":/fonts/resource/Fonts/Arimo-Regular.ttf",
    ":/fonts/resource/Fonts/pixel font-7.ttf",
    ":/fonts/resource/Fonts/PixelOperator.ttf",
    ":/fonts/resource/Fonts/PixelGameFont.ttf",
    ":/fonts/resource/Fonts/Cousine-Regular.ttf",
    ":/fonts/resource/Fonts/leelawad.ttf",
};

// Families the windows ask for by name, and the embedded family that stands in for each.
const struct
{
    const char* requested;
    const char* embedded;
} substitutes[] = {
    {"DS-Digital", "DSEG7 Classic"},
    {"Tahoma", "Arimo"},
    {"Arial", "Arimo"},
};

} // namespace

FontManager* FontManager::instance()
{
    if (!g_fontManager)
        g_fontManager = new FontManager;
    return g_fontManager;
}

FontManager::~FontManager()
{
    // Cleared so that a later instance() call builds a new object instead of returning a deleted
    // one.
    if (g_fontManager == this)
        g_fontManager = nullptr;
}

QFont FontManager::fitFontHeight(QFont font) const
{
    // A font sized in pixels reports -1 here. Without this return a small one would grow for ever:
    // Qt rejects a size of -0.5, so the size stays -1 and the height never changes.
    if (font.pointSizeF() <= 0)
        return font;
    // This first height can be fractional, while the loops measure in whole pixels: 13.4 still
    // enters the shrinking branch.
    qreal height = QFontMetricsF(font).height();
    if (height > targetHeight) {
        // The next size is checked before it is set: from 0.9 it would be 0.4, below the limit, so
        // 0.9 stays.
        while (height > targetHeight && font.pointSizeF() - step >= smallestSize) {
            font.setPointSizeF(font.pointSizeF() - step);
            height = QFontMetrics(font).height();
        }
    } else if (height < targetHeight) {
        // Where one size measures 12 and the next 14, growing ends on 14, while shrinking over the
        // same pair ends on 12.
        while (height < targetHeight && font.pointSizeF() + step <= largestSize) {
            font.setPointSizeF(font.pointSizeF() + step);
            height = QFontMetrics(font).height();
        }
    }
    return font;
}

QVector<ApplicationFont> loadApplicationFonts()
{
    // Comes before the loop because the ":/" paths are read from Qt's resource system.
    initAppearanceResources();
    // Files that are not embedded are simply not registered.
    QVector<ApplicationFont> registered;
    registered.reserve(int(std::size(applicationFonts)));
    for (const char* path : applicationFonts) {
        const QString file = QString::fromLatin1(path);
        registered.append({file, QFontDatabase::addApplicationFont(file)});
    }
    // Qt turns to a substitute only when the requested family is not found, so an installed Tahoma
    // still wins over Arimo.
    for (const auto& s : substitutes)
        QFont::insertSubstitution(QString::fromLatin1(s.requested),
                                  QString::fromLatin1(s.embedded));

    FontManager* fonts = FontManager::instance();
    QApplication::setFont(fonts->fitFontHeight(QApplication::font()));
    // font() returns a copy, so the new size takes effect only through the second setFont(); the
    // application font ends at 8 points.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    return registered;
}
