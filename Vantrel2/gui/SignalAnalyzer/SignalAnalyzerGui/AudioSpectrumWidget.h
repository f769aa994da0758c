#pragma once

#include <QColor>
#include <QFont>
#include "DirectGlWidget.h"
#include "ScaleOverlay.h"

#include <QOpenGLFunctions>
#include <QString>

#include <vector>

class QFontMetricsF;
class QOpenGLFunctions_1_5;
class QPainter;

// The spectrum plot of the transmit analyser: level in dB over audio frequency, linear or
// logarithmic, with an optional held line and a pink-noise reference line. The curves are drawn
// with fixed-function OpenGL into a native window of its own, the scales painted once into a
// picture that each frame draws on top. The analyser window writes the display settings and the
// levels directly, then calls update().
class AudioSpectrumWidget : public DirectGlWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    struct Point
    {
        float x;
        float y;
    };
    // A scale mark: its pixel position along the axis and its label.
    struct Tick
    {
        int pos;
        QString text;
    };

    // Points per line; the lower half carries frequencies (point i at i * rate / 4096 Hz).
    static constexpr int LinePoints = 4096;
    static constexpr int FrequencyPoints = 2048;
    static constexpr int PinkPoints = 1000;

    explicit AudioSpectrumWidget(QWidget* parent = nullptr);
    ~AudioSpectrumWidget() override;

    void setSampleRate(float hz);
    void setAccumulate(bool on);
    void setPinkNoise(bool on);

    // Points of the current line drawn for the present rate and maximum frequency (at most the
    // points that carry frequencies).
    int pointsDrawn() const;

    // Level marks (pixel rows) for dynamic range D over a plot of height H below 'top'.
    static std::vector<Tick> levelTicks(float dynamicRange, double plotHeight, double top);
    // Frequency marks (pixel columns) for maximum frequency F over a plot of width W after 'left'.
    static std::vector<Tick> frequencyTicks(bool logarithmic, float maxFrequency, double plotWidth,
                                            double left);

    // Frames drawn (a widget below 10 pixels draws none).
    int framesDrawn() const { return m_frames; }

    QColor background{80, 80, 80};
    QFont font;
    QColor axisColor{Qt::white};
    bool logarithmic = true;
    bool accumulate = false;
    bool pinkNoise = true;
    float sampleRate = 44100.0f;
    float maxFrequency = 5000.0f;
    float pinkLevel = -20.0f;
    float dynamicRange = 60.0f;
    std::vector<float> logFrequency;
    std::vector<Point> current;
    std::vector<Point> currentLog;
    std::vector<Point> held;
    std::vector<Point> heldLog;
    std::vector<Point> pink;
    std::vector<Point> pinkDraw;
    double leftMargin = 0.0;
    double topMargin = 0.0;
    double rightMargin = 0.0;
    double bottomMargin = 0.0;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void measureMargins(const QFontMetricsF& metrics);
    void drawLinear(int n);
    void drawLogarithmic(int n);
    void drawStrip(const std::vector<Point>& points, int n, float r, float g, float b);
    void drawMasks(float firstX);
    void paintLevelAxis(QPainter& painter, const QFontMetricsF& metrics);
    void paintFrequencyAxis(QPainter& painter, const QFontMetricsF& metrics);

    // Lets go of the GL objects while the context goes (another top-level window makes a new one).
    void releaseGl();

    QOpenGLFunctions_1_5* m_gl = nullptr;
    QMetaObject::Connection m_contextGone;
    int m_frames = 0;
    ScaleOverlay m_scale;
};
