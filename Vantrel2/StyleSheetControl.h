#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// Owner of the application style sheet: style 0 dark and 1 gray, each with a variant for 4K
// screens, and the two theme colours of the style in force that drawing code reads. GUI thread.
class StyleSheetControl : public QObject
{
    Q_OBJECT
public:
    // The process-wide instance, created without parent on the first call.
    static StyleSheetControl* instance();

    explicit StyleSheetControl(QObject* parent = nullptr);

    const QColor& firstColor() const { return m_firstColor; }
    const QColor& secondColor() const { return m_secondColor; }
    bool is4K() const { return m_4k; }
    int style() const { return m_style; }
    // The last value given to setStyle, before clamping.
    int requestedStyle() const { return m_requestedStyle; }

    // Makes the resource at 'path' the application style sheet (left unchanged when it does not
    // open); emits styleChanged() at once and updateGuiControls() 200 ms later in both cases.
    void applyStyleSheet(const QString& path);
    // Announces the sheet in force again without re-applying it: styleChanged() at once and
    // updateGuiControls() 200 ms later, for windows built after it was applied.
    void announceStyle();

    // The KT9-style window's sheet, empty when its resource does not open.
    static QString kt9StyleSheet();
    // The text of a style-sheet resource up to its first zero byte; null when it does not open.
    static QString readStyleSheet(const QString& path);

public slots:
    void setStyle(int style);
    void set4K(bool enable);

signals:
    void switched4kMode(bool enable);
    void styleChanged();
    void updateGuiControls();

private:
    void applyStyle();

    QColor m_firstColor{56, 56, 56, 255};
    QColor m_secondColor{48, 48, 48, 255};
    bool m_4k = false;
    int m_style = 0;
    int m_requestedStyle = 0;
};
