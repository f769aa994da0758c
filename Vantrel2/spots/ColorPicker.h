#pragma once

#include <QColor>
#include <QWidget>

#include <atomic>

// A clickable colour swatch: a click opens the colour dialog.
class ColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);

    // Stores the colour opaque; announces it with ColorChanged(QColor) when it differs.
    void setColor(const QColor& color);
    // Readable from any thread.
    QColor color() const;

signals:
    void ColorChanged(QColor color);
    void ColorChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::atomic<QRgb> m_color{0};
};
