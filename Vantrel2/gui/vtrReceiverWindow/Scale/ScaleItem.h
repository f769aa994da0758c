#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

// One digit or separator point of the frequency scale. A click or wheel turn on a digit asks for
// one step at its place; a middle click asks to clear the lower places. The item fades brighter
// while the mouse is over it. GUI thread only.
class ScaleItem : public QWidget
{
    Q_OBJECT
public:
    enum MODE { Digit = 0, Point = 1 };

    explicit ScaleItem(ScaleItem::MODE mode, QWidget* parent = nullptr);

    void setPixelSize(int size);
    // The width an item of this kind takes at the given pixel size.
    static int widthFor(MODE mode, int pixelSize);

    // Set by the scale, which repaints the item after each change.
    MODE mode() const { return m_mode; }
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    bool isLit() const { return m_lit; }
    void setLit(bool lit) { m_lit = lit; }
    bool isLocked() const { return m_lock; }
    void setLocked(bool lock) { m_lock = lock; }
    int baselineOffset() const { return m_baselineOffset; }
    void setBaselineOffset(int offset) { m_baselineOffset = offset; }

    bool isHovered() const { return m_hover; }
    int alpha() const { return m_alpha; }
    bool isFading() const { return m_fadeTimer.isActive(); }
    const QFont& itemFont() const { return m_font; }

signals:
    void changedNumber(int num);
    void emptyLowNumber();

private slots:
    void colorUpdate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int restAlpha = 180;
    static constexpr int hoverAlpha = 255;
    static constexpr int fadeStep = 10;

    MODE m_mode;
    bool m_lock = false;
    bool m_hover = false;
    bool m_lit = true;
    int m_number = 0;
    QPainter m_painter;
    QColor m_colour;
    QFont m_font;
    int m_alpha = restAlpha;
    QTimer m_fadeTimer;
    int m_baselineOffset = 0;
    // The outline last drawn and what it was made for: a repaint of the same digit at the same
    // size and font reuses it.
    QPainterPath m_path;
    QFont m_pathFont;
    QSize m_pathSize;
    int m_pathNumber = -1;
    int m_pathBaseline = 0;
    bool m_pathValid = false;
};
