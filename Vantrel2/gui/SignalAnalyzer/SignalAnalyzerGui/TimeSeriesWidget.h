#pragma once

#include <QColor>
#include "DirectGlWidget.h"
#include "ScaleOverlay.h"

#include <QOpenGLFunctions>
#include <QPoint>
#include <QString>

#include <utility>
#include <vector>

class QFontMetricsF;
class QPainter;
class QOpenGLFunctions_1_5;

// The envelope plot of the transmit analyser: the recent transmit samples from x = -1 (oldest) to
// just below 1, levels -1 to 1, drawn as one line strip (more points than pixel columns are drawn as
// each column's lowest and highest), with the scale, painted once, on top; into a native window of
// its own.
class TimeSeriesWidget : public DirectGlWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    struct Label
    {
        QPointF pos;
        QString text;
    };

    explicit TimeSeriesWidget(QWidget* parent = nullptr);
    ~TimeSeriesWidget() override;

    // The five level labels for the present size and font, top to bottom.
    std::vector<Label> labels() const;

    // Frames drawn (a widget below 10 pixels draws none).
    int framesDrawn() const { return m_frames; }

    QColor background{80, 80, 80};
    QColor axisColor{Qt::white};
    double leftMargin = 0.0;
    double topMargin = 0.0;
    double rightMargin = 0.0;
    double bottomMargin = 0.0;
    // The curve: x in [-1, 1), y the sample value. The window fills it, then calls update().
    std::vector<std::pair<float, float>> points;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void measureMargins(const QFontMetricsF& metrics);
    void paintScale(QPainter& painter) const;
    // The points drawn: 'points' itself, or its per-column extremes.
    const std::vector<std::pair<float, float>>& pointsToDraw(int columns);

    // Lets go of the GL objects while the context goes (another top-level window makes a new one).
    void releaseGl();

    QOpenGLFunctions_1_5* m_gl = nullptr;
    QMetaObject::Connection m_contextGone;
    int m_frames = 0;
    ScaleOverlay m_scale;
    std::vector<std::pair<float, float>> m_columns;
};
