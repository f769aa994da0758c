#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A framed colour swatch; a click opens the colour dialog and a chosen colour becomes the current
// one. GUI thread only.
class vtrColor : public QWidget
{
    Q_OBJECT

public:
    explicit vtrColor(QWidget* parent = nullptr);
    ~vtrColor() override;

    // Takes 'value' when it differs from the current colour: emits ColorChanged and repaints.
    void setColor(const QColor& value);
    const QColor& getColor() const { return color; }

signals:
    void ColorChanged(QColor color);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor color;
    QPainter* painter;
};
