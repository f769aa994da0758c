#pragma once

#include <QColor>
#include <QWidget>

// A colour swatch: shows its colour with a light grey border; a click opens the colour dialog.
class ColorWgt : public QWidget
{
    Q_OBJECT

public:
    explicit ColorWgt(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // A different colour is stored, announced with ColorChanged(QColor) and shown.
    void setColor(const QColor& color);

signals:
    void ColorChanged(QColor color);
    void ColorChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor m_color;
};
