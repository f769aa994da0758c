#pragma once

#include <QColor>
#include <QFont>
#include <QTimer>
#include <QWidget>

// One digit (or a separator ".") of the frequency digit table. It brightens while the pointer is
// over it; the left button and a wheel step up ask for +1, the right button and a step down for
// -1, the middle button for clearing the digits below it.
class ScaleFreqItem : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RestAlpha = 180;

    ScaleFreqItem(const QFont& font, bool separator, QWidget* parent = nullptr);

    int digit() const { return m_digit; }
    void setDigit(int digit) { m_digit = digit; }
    bool isSignificant() const { return m_significant; }
    void setSignificant(bool on) { m_significant = on; }
    bool isSeparator() const { return m_separator; }
    bool isHovered() const { return m_hovered; }
    int alpha() const { return m_alpha; }
    QColor topColor() const { return m_topColor; }
    bool isFading() const { return m_fade.isActive(); }

signals:
    void changedNumber(int num);
    void emptyLowNumber();

public slots:
    void colorUpdate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stepUp();
    void stepDown();

    int m_digit = 0;
    bool m_hovered = false;
    bool m_significant = true;
    bool m_separator = false;
    int m_alpha = RestAlpha;
    QColor m_topColor;
    QColor m_bottomColor;
    QFont m_font;
    QTimer m_fade;
};
