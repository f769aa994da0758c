/*
 * Draws audio level curves over frequency with fixed-function OpenGL and lays a painted picture of
 * the axes on top. setSampleRate() gives each point its frequency, and the drawing functions turn
 * the points into line strips. paintGL() repaints the axis picture only when something it depends
 * on has changed, and measures the margins in the same step. It then draws curves, masks and axes
 * in that order, since the masks hide what the curves draw outside the plot. m_gl is null when no
 * usable OpenGL functions exist, and the OpenGL part is then skipped.
 */
#include "AudioSpectrumWidget.h"

#include <QFontMetricsF>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Natural logarithm of 10 Hz, the left edge of the logarithmic axis: a frequency of 10 Hz lands at
// x = 0.
const float LogTen = std::log(10.0f);

struct FrequencyMark
{
    float hz;
    const char* text;
};

// Must stay in ascending order, because frequencyTicks() stops at the first mark above the
// maximum.
constexpr FrequencyMark LogMarks[] = {{20, "20"},     {30, "30"},     {40, "40"},   {50, "50"},
                                      {100, "100"},   {200, "200"},   {500, "500"}, {1000, "1k"},
                                      {2000, "2k"},   {5000, "5k"},   {10000, "10k"}, {20000, "20k"}};

// Dotted grid lines in the axis colour at 20 % opacity.
void paintGrid(QPainter& painter, const QColor& axis, const std::vector<QLineF>& lines)
{
    QColor faint = axis;
    faint.setAlphaF(0.2);
    painter.setPen(QPen(faint, 1, Qt::DotLine));
    painter.drawLines(lines.data(), int(lines.size()));
}

} // namespace

AudioSpectrumWidget::AudioSpectrumWidget(QWidget* parent)
    : DirectGlWidget(parent),
      logFrequency(LinePoints, 0.0f),
      current(LinePoints, Point{0.0f, 0.0f}),
      currentLog(LinePoints, Point{0.0f, 0.0f}),
      held(LinePoints, Point{0.0f, -100.0f}),
      heldLog(LinePoints, Point{0.0f, 0.0f}),
      pink(PinkPoints),
      pinkDraw(PinkPoints, Point{0.0f, 0.0f})
{
    setWindowTitle(QStringLiteral("Spectrum analizer"));
    for (int k = 0; k < PinkPoints; ++k) {
        const float f = 10.0f + 20.0f * float(k);
        // The line falls by 12 dB for each tenfold frequency. It starts at 10 Hz with -12 + 11.5 =
        // -0.5 dB, and pinkLevel is added when it is drawn.
        pink[k] = Point{f, 12.0f * std::log10(1.0f / f) + 11.5f};
    }
    setSampleRate(48000.0f);
}

AudioSpectrumWidget::~AudioSpectrumWidget()
{
    // A set m_gl means the context has not been torn down yet; it has to be current while its
    // resources are released.
    if (m_gl) {
        makeCurrent();
        releaseGl();
        doneCurrent();
    }
}

// Disconnects first so that the end of the context cannot call this again. m_gl is cleared last
// because the release above still needs it.
void AudioSpectrumWidget::releaseGl()
{
    QObject::disconnect(m_contextGone);
    m_scale.release(m_gl);
    m_gl = nullptr;
}

// The same rate again returns early and keeps the curves. A new rate resets the current levels to
// -100 dB, while the held ones keep their levels and merely get new frequencies.
void AudioSpectrumWidget::setSampleRate(float hz)
{
    if (qFuzzyCompare(hz, sampleRate))
        return;
    sampleRate = hz;
    const float step = hz / float(LinePoints);
    float f = 0.0f;
    for (int i = 0; i < FrequencyPoints; ++i, f += step) {
        current[i] = Point{f, -100.0f};
        held[i].x = f;
        // The first point lies at 0 Hz, whose logarithm would be minus infinity; the lower limit
        // keeps it finite.
        logFrequency[i] = std::log(std::max(f, 0.0001f));
    }
    update();
}

void AudioSpectrumWidget::setAccumulate(bool on)
{
    accumulate = on;
    // Switching in either direction restarts the held curve from the current one, so old peaks do
    // not return.
    held = current;
    update();
}

void AudioSpectrumWidget::setPinkNoise(bool on)
{
    pinkNoise = on;
    update();
}

int AudioSpectrumWidget::pointsDrawn() const
{
    // Rounded to the nearest point, halves away from zero; limited in floating point, so a rate
    // far below the audio range cannot reach past the points that carry frequencies.
    const double n = std::round(double(maxFrequency) / (double(sampleRate) / LinePoints));
    // Written as a negation so that NaN is caught as well; a sample rate of 0 gives infinity or
    // NaN and ends here too.
    if (!(n < FrequencyPoints))
        return FrequencyPoints;
    return n > 0.0 ? int(n) : 0;
}

std::vector<AudioSpectrumWidget::Tick> AudioSpectrumWidget::levelTicks(float dynamicRange, double plotHeight,
                                                                       double top)
{
    std::vector<Tick> ticks;
    // An infinite range would keep the loop below running without end, and zero or NaN has no
    // scale to draw.
    if (!(dynamicRange > 0.0f) || !std::isfinite(dynamicRange))
        return ticks;
    const int step = dynamicRange <= 15.0f ? 2 : dynamicRange < 31.0f ? 5 : 10;
    // The end of the range itself gets no tick: a range of 30 has a step of 5 and ticks from 0 to
    // -25. With a height of 300 and a top of 20, the level -10 sits at 10 / 30 * 300 + 20 = 120.
    for (int level = 0; float(std::abs(level)) < dynamicRange; level -= step)
        ticks.push_back(Tick{int(std::abs(level) / double(dynamicRange) * plotHeight + top), QString::number(level)});
    return ticks;
}

std::vector<AudioSpectrumWidget::Tick> AudioSpectrumWidget::frequencyTicks(bool logarithmic, float maxFrequency,
                                                                           double plotWidth, double left)
{
    std::vector<Tick> ticks;
    if (logarithmic) {
        // Pixels per unit of natural logarithm. With a maximum of 1000 Hz the axis spans two
        // decades, so the 100 Hz mark falls in its middle.
        const double scale = plotWidth / (std::log(double(maxFrequency)) - double(LogTen));
        for (const FrequencyMark& mark : LogMarks) {
            if (mark.hz > maxFrequency)
                break;
            ticks.push_back(Tick{int((std::log(double(mark.hz)) - double(LogTen)) * scale + left),
                                 QString::fromLatin1(mark.text)});
        }
    } else {
        // Labels stop at 10k however far the axis reaches. With a maximum of 4000 and a width of
        // 400 the ticks stand 100 pixels apart, from 1k to 4k.
        const float last = std::min(maxFrequency, 10000.0f);
        for (int hz = 1000; hz <= 11000 && float(hz) <= last; hz += 1000)
            ticks.push_back(Tick{int(double(hz) / maxFrequency * plotWidth + left),
                                 QStringLiteral("%1k").arg(hz / 1000)});
    }
    return ticks;
}

void AudioSpectrumWidget::initializeGL()
{
    initializeOpenGLFunctions();
    // The lookup gives null if the context does not offer the 1.5 functions; paintGL() tests for
    // that.
    m_gl = QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_1_5>();
    if (m_gl && !m_gl->initializeOpenGLFunctions())
        m_gl = nullptr;
    // Drops the connection to an earlier context, since this function runs again whenever a new
    // one is created.
    QObject::disconnect(m_contextGone);
    // The direct connection makes the release run inside the signal, while the context still
    // exists.
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { releaseGl(); },
                            Qt::DirectConnection);
}

void AudioSpectrumWidget::resizeGL(int, int)
{
    // No viewport is set here, because paintGL() sets it on each frame.
    update();
}

void AudioSpectrumWidget::measureMargins(const QFontMetricsF& metrics)
{
    leftMargin = metrics.horizontalAdvance(QStringLiteral("-0000"));
    topMargin = metrics.horizontalAdvance(QStringLiteral("00"));
    rightMargin = topMargin;
    // Frequency labels have their baseline one line height below the axis; the extra half line
    // leaves room for descenders.
    bottomMargin = 1.5 * metrics.height();
}

void AudioSpectrumWidget::paintGL()
{
    if (width() < 10 || height() < 10)
        return;
    font = QWidget::font();
    const qreal ratio = devicePixelRatioF();
    // The key gathers what the axis picture depends on. Anything new that the axis painting reads
    // has to be added here, or an outdated picture stays on screen.
    QByteArray key = font.key().toUtf8();
    for (double v : {double(width()), double(height()), double(ratio), double(axisColor.rgba()),
                     double(logarithmic), double(maxFrequency), double(dynamicRange)})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    if (m_scale.stale(key)) {
        const QFontMetricsF metrics(font);
        // The margins are kept as members because later frames place the curves by them without
        // repainting the axes.
        measureMargins(metrics);
        QImage image = ScaleOverlay::canvas(size(), ratio);
        QPainter painter(&image);
        painter.setFont(font);
        paintLevelAxis(painter, metrics);
        paintFrequencyAxis(painter, metrics);
        painter.end();
        m_scale.upload(m_gl, key, image);
    }

    if (m_gl) {
        m_gl->glViewport(0, 0, int(width() * ratio), int(height() * ratio));
        m_gl->glMatrixMode(GL_PROJECTION);
        m_gl->glLoadIdentity();
        m_gl->glOrtho(-1.0, 1.0, -1.0, 1.0, 0.0, 100.0);
        m_gl->glMatrixMode(GL_MODELVIEW);
        m_gl->glLoadIdentity();
        m_gl->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()),
                           float(background.alphaF()));
        m_gl->glClearDepth(1.0);
        m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_gl->glShadeModel(GL_SMOOTH);
        m_gl->glEnable(GL_MULTISAMPLE);
        m_gl->glEnable(GL_BLEND);
        m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_gl->glLineWidth(1.5f);
        m_gl->glEnable(GL_LINE_SMOOTH);
        m_gl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        // With a buffer bound, OpenGL would take the vertex pointers as offsets into it instead of
        // as addresses in memory.
        m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_gl->glEnableClientState(GL_VERTEX_ARRAY);

        // Pixels from the top-left corner with y upward, origin at the plot's corner, y in dB.
        const float plotWidth = float(width() - leftMargin - rightMargin);
        const float plotHeight = float(height() - topMargin - bottomMargin);
        // The calls apply to a vertex in reverse order: dB become pixels, the margins shift them,
        // and the result is scaled and moved into the -1 to 1 range. With a range of 100 dB and a
        // plot 200 pixels high, -50 dB lies 100 pixels below the plot's top.
        m_gl->glTranslatef(-1.0f, 1.0f, 0.0f);
        m_gl->glScalef(2.0f / float(width()), 2.0f / float(height()), 1.0f);
        m_gl->glTranslatef(float(leftMargin), float(-topMargin), 0.0f);
        const int n = pointsDrawn();
        if (logarithmic) {
            // Logarithmic points already carry x in pixels, so just the level is scaled; the
            // linear branch scales hertz as well.
            m_gl->glScalef(1.0f, plotHeight / dynamicRange, 1.0f);
            drawLogarithmic(n);
        } else {
            m_gl->glScalef(plotWidth / maxFrequency, plotHeight / dynamicRange, 1.0f);
            drawLinear(n);
        }

        m_gl->glDisableClientState(GL_VERTEX_ARRAY);
        m_gl->glDisable(GL_LINE_SMOOTH);
        m_gl->glDisable(GL_BLEND);
        m_gl->glDisable(GL_MULTISAMPLE);
        // Removes the plot's scaling before the axis picture is drawn over the finished curves.
        m_gl->glLoadIdentity();
        m_scale.draw(m_gl);
    }
    ++m_frames;
}

// OpenGL reads straight from the vector, so n must not exceed its size, and each Point has to
// begin with x and y as floats.
void AudioSpectrumWidget::drawStrip(const std::vector<Point>& points, int n, float r, float g, float b)
{
    if (n <= 0)
        return;
    m_gl->glColor3f(r, g, b);
    m_gl->glVertexPointer(2, GL_FLOAT, sizeof(Point), points.data());
    m_gl->glDrawArrays(GL_LINE_STRIP, 0, n);
}

void AudioSpectrumWidget::drawLinear(int n)
{
    drawStrip(current, n, 0.0f, 1.0f, 0.0f);
    if (accumulate)
        drawStrip(held, n, 1.0f, 1.0f, 0.0f);
    if (pinkNoise) {
        for (int k = 0; k < PinkPoints; ++k)
            pinkDraw[k] = Point{pink[k].x, pink[k].y + pinkLevel};
        drawStrip(pinkDraw, PinkPoints, 1.0f, 0.078f, 0.574f);
    }
    // Linear curves are not clamped at the bottom, so the masks cover whatever falls below the
    // plot.
    drawMasks(-100.0f);
}

void AudioSpectrumWidget::drawLogarithmic(int n)
{
    const float plotWidth = float(width() - leftMargin - rightMargin);
    // The maximum has to lie above 10 Hz, otherwise the divisor is zero or negative.
    const float scale = plotWidth / (std::log(maxFrequency) - LogTen);
    const float floor = -dynamicRange;
    for (int i = 0; i < n; ++i) {
        const float x = (logFrequency[i] - LogTen) * scale;
        // Levels below the range are raised to its lower end, so the curve runs along the bottom
        // of the plot.
        currentLog[i] = Point{x, std::max(floor, current[i].y)};
        heldLog[i] = Point{x, std::max(floor, held[i].y)};
    }
    drawStrip(currentLog, n, 0.0f, 1.0f, 0.0f);
    if (accumulate)
        drawStrip(heldLog, n, 1.0f, 1.0f, 0.0f);
    if (pinkNoise) {
        // The points are 20 Hz apart, starting at 10 Hz. A maximum of 20000 gives up to 1000
        // points, the last at 10 + 20 * 999 = 19990 Hz, still within the axis.
        const int count = std::clamp(int(maxFrequency / 20.0f), 0, PinkPoints);
        for (int k = 0; k < count; ++k)
            pinkDraw[k] = Point{(std::log(pink[k].x) - LogTen) * scale, pink[k].y + pinkLevel};
        drawStrip(pinkDraw, count, 1.0f, 0.078f, 0.574f);
    }
    drawMasks(-200.0f);
}

// Paints four quads in the background colour around the plot, so it has to run after the curves.
// The corners are taken in the units of the current matrix: x in hertz on the linear axis, in
// pixels on the logarithmic one.
void AudioSpectrumWidget::drawMasks(float firstX)
{
    const float f = maxFrequency, d = dynamicRange;
    const GLfloat quads[] = {
        firstX, -d,   firstX, -200, f + 500, -200,    f + 500, -d,   // below the plot
        -100,   0,    -100,   f + 500, 10,   f + 500, 10,      0,    // top left
        -100,   50,   -100,   -200,    0,    -200,    0,       50,   // left of the plot
        f,      50,   f,      -200,    f + 500, -200, f + 500, 50,   // right of the plot
    };
    m_gl->glColor3f(float(background.redF()), float(background.greenF()), float(background.blueF()));
    m_gl->glVertexPointer(2, GL_FLOAT, 0, quads);
    // Four quads of four corners each make 16 vertices; another quad needs this count raised by 4.
    m_gl->glDrawArrays(GL_QUADS, 0, 16);
}

void AudioSpectrumWidget::paintLevelAxis(QPainter& painter, const QFontMetricsF& metrics)
{
    const double w = width(), h = height();
    const double plotWidth = w - leftMargin - rightMargin;
    const double plotHeight = h - topMargin - bottomMargin;
    painter.setPen(QPen(axisColor, 1));
    painter.drawLine(QPointF(leftMargin, topMargin), QPointF(leftMargin, h - bottomMargin));
    painter.drawLine(QPointF(leftMargin, h - bottomMargin), QPointF(leftMargin + plotWidth, h - bottomMargin));

    // drawText() places the baseline, so the label is lowered by a little under half a line to
    // centre it on its tick.
    const int lift = int(0.43 * metrics.height());
    std::vector<QLineF> grid;
    for (const Tick& tick : levelTicks(dynamicRange, plotHeight, topMargin)) {
        painter.drawText(QPointF(leftMargin - metrics.horizontalAdvance(tick.text) - 6, tick.pos + lift), tick.text);
        painter.drawLine(QPointF(leftMargin, tick.pos), QPointF(leftMargin + 4, tick.pos));
        grid.emplace_back(QPointF(leftMargin, tick.pos), QPointF(w - rightMargin, tick.pos));
    }
    // The grid is collected first and drawn at the end, because paintGrid() replaces the pen that
    // the labels and ticks use.
    paintGrid(painter, axisColor, grid);
}

void AudioSpectrumWidget::paintFrequencyAxis(QPainter& painter, const QFontMetricsF& metrics)
{
    const double base = height() - bottomMargin;
    const double plotWidth = width() - leftMargin - rightMargin;
    const int labelY = int(base + metrics.height());
    painter.setPen(QPen(axisColor, 1));
    std::vector<QLineF> grid;
    // Where the last label drawn ends: a label that would touch it is left out (the close decades
    // of a logarithmic axis), its tick and grid line stay.
    double labelEnd = -1e9;
    const double gap = metrics.horizontalAdvance(QLatin1Char(' '));
    for (const Tick& tick : frequencyTicks(logarithmic, maxFrequency, plotWidth, leftMargin)) {
        painter.drawLine(QPointF(tick.pos, base), QPointF(tick.pos, base - 4));
        const double labelWidth = metrics.horizontalAdvance(tick.text);
        const double left = tick.pos - labelWidth / 2;
        // Requires one blank's width between labels: if the last one ended at 60 and a blank is 4
        // wide, the next must start at 64 or later.
        if (left >= labelEnd + gap) {
            painter.drawText(QPointF(left, labelY), tick.text);
            labelEnd = left + labelWidth;
        }
        grid.emplace_back(QPointF(tick.pos, topMargin), QPointF(tick.pos, base));
    }
    paintGrid(painter, axisColor, grid);
}
