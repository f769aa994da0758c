#pragma once

#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

// A thin horizontal level meter from -60 dB (empty) to 0 dB (full) whose bar glides to each new
// level.
class RenderArea : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE writeLevel)

public:
    explicit RenderArea(QWidget* parent = nullptr);

    double level() const { return m_level; }
    // Stores the shown level and repaints.
    void writeLevel(double level);

public slots:
    // Glides to dB, limited to -60..0, in 200 ms; a glide under way keeps going to the new end.
    void setLevel(double dB);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = -60.0;
    QPixmap m_background;
    QPropertyAnimation* m_animation;
};
