#pragma once

#include <QPixmap>
#include <QWidget>

// Preview of a picture, scaled to the widget's width or height with its aspect kept, centred and
// framed in light grey.
class ViewImage : public QWidget
{
    Q_OBJECT

public:
    explicit ViewImage(QWidget* parent = nullptr);

    // A picture without width or height clears the preview.
    void setImage(QPixmap pixmap);
    const QPixmap& image() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
