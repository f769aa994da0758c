/*
 * Loads style sheets from resources, sets them on the application and tells windows to follow.
 * setStyle and set4K store their input and meet in applyStyle, which picks the sheet and the two
 * colours from one table; applyStyleSheet then installs the sheet and announceStyle sends the
 * immediate and the delayed signal.
 */
#include "StyleSheetControl.h"

#include "AppearanceResources.h"
#include "GlobalConstants.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

constexpr int updateDelayMs = 200;

struct Style
{
    QString sheet;
    QString sheet4k;
    QColor first;
    QColor second;
};

// The index is not checked here: setStyle clamps it to 0 or 1, and a new table row needs a wider
// clamp there.
const Style& styleAt(int style)
{
    static const Style styles[] = {
        {darkStyleSheet, QStringLiteral(":/style/resource/stylesheet/dark_4k.qss"),
         QColor(56, 56, 56, 255), QColor(48, 48, 48, 255)},
        {grayStyleSheet, QStringLiteral(":/style/resource/stylesheet/gray_4k.qss"),
         QColor(68, 68, 68, 68), QColor(65, 65, 65, 255)},
    };
    return styles[style];
}

} // namespace

StyleSheetControl* StyleSheetControl::instance()
{
    static StyleSheetControl control;
    return &control;
}

StyleSheetControl::StyleSheetControl(QObject* parent) : QObject(parent)
{
    initAppearanceResources();
}

QString StyleSheetControl::readStyleSheet(const QString& path)
{
    // Repeated from the constructor because this static function can run before any control
    // exists.
    initAppearanceResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // Cuts at the first zero byte: "ab\0cd" gives index 2 and leaves "ab".
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

QString StyleSheetControl::kt9StyleSheet()
{
    return readStyleSheet(QStringLiteral(":/style/resource/stylesheet/kt9.qss"));
}

void StyleSheetControl::applyStyleSheet(const QString& path)
{
    const QString sheet = readStyleSheet(path);
    // Null marks a resource that did not open, so the old sheet stays in force.
    if (!sheet.isNull()) {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(sheet);
    }
    announceStyle();
}

void StyleSheetControl::announceStyle()
{
    emit styleChanged();
    QTimer::singleShot(updateDelayMs, this, &StyleSheetControl::updateGuiControls);
}

void StyleSheetControl::setStyle(int style)
{
    m_requestedStyle = style;
    // A request of 7 is kept as 7 in m_requestedStyle but becomes style 1.
    const int clamped = qBound(0, style, 1);
    if (clamped == m_style)
        return;
    m_style = clamped;
    applyStyle();
}

void StyleSheetControl::set4K(bool enable)
{
    if (enable == m_4k)
        return;
    m_4k = enable;
    applyStyle();
    emit switched4kMode(enable);
    // applyStyle has already started one such timer, so a 4K switch emits updateGuiControls()
    // twice.
    QTimer::singleShot(updateDelayMs, this, &StyleSheetControl::updateGuiControls);
}

void StyleSheetControl::applyStyle()
{
    const Style& s = styleAt(m_style);
    applyStyleSheet(m_4k ? s.sheet4k : s.sheet);
    m_firstColor = s.first;
    m_secondColor = s.second;
}
