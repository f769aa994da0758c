/*
 * Draws a signal as a green line strip under a scale with level marks from -1.0 to 1.0. paintGL()
 * first renews the scale picture if font, size, pixel ratio or axis colour changed, measuring the
 * margins on the way; it then draws the strip between those margins and the scale on top. Long
 * signals are thinned by pointsToDraw() to the extremes of each pixel column. The GL functions and
 * the scale texture belong to one context and are let go with it.
 */
#include "TimeSeriesWidget.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QPainter>

#include <algorithm>

TimeSeriesWidget::TimeSeriesWidget(QWidget* parent) : DirectGlWidget(parent)
{
    setWindowTitle(QStringLiteral("Signal analizer"));
}

TimeSeriesWidget::~TimeSeriesWidget()
{
    // Deleting the texture needs the widget's context current. Releasing here also cuts the
    // context's connection before the members are destroyed.
    if (m_gl) {
        makeCurrent();
        releaseGl();
        doneCurrent();
    }
}

void TimeSeriesWidget::releaseGl()
{
    QObject::disconnect(m_contextGone);
    // The texture must go before the function pointer is cleared. The scale turns stale as well,
    // so a later context gets its own upload.
    m_scale.release(m_gl);
    m_gl = nullptr;
}

void TimeSeriesWidget::initializeGL()
{
    initializeOpenGLFunctions();
    // May be null if the context does not offer these functions; paintGL() then skips its GL
    // drawing.
    m_gl = QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_1_5>();
    if (m_gl && !m_gl->initializeOpenGLFunctions())
        m_gl = nullptr;
    // This can run again for a new context, so the link to the earlier one is cut first.
    QObject::disconnect(m_contextGone);
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { releaseGl(); },
                            Qt::DirectConnection);
}

void TimeSeriesWidget::resizeGL(int, int)
{
    update();
}

void TimeSeriesWidget::measureMargins(const QFontMetricsF& metrics)
{
    // Both paintScale() and the strip's transform read these margins. They depend on the font
    // alone, which is part of the scale's key, so measuring them on a repaint is enough.
    leftMargin = metrics.horizontalAdvance(QStringLiteral("-0000"));
    topMargin = metrics.horizontalAdvance(QStringLiteral("00"));
    rightMargin = topMargin;
    bottomMargin = topMargin;
}

std::vector<TimeSeriesWidget::Label> TimeSeriesWidget::labels() const
{
    const QFontMetricsF metrics(font());
    const double left = metrics.horizontalAdvance(QStringLiteral("-0000"));
    const double margin = metrics.horizontalAdvance(QStringLiteral("00"));
    const double h = height();
    const int quarter = int((h - 2 * margin) * 0.25);
    // Truncated the same way as in paintScale(), so that labels and marks stay level. A height of
    // 200 with margins of 14 gives int(172 * 0.25) = 43.
    const int h2 = int(metrics.height()) / 2;
    auto at = [&](const QString& text, double y) {
        // Right-aligned, ending 4 pixels left of the axis. y is the text's baseline, hence the
        // half text height added below to centre a label on its mark.
        return Label{QPointF(left - metrics.horizontalAdvance(text) - 4, y), text};
    };
    return {at(QStringLiteral("1.0"), margin + h2 - 2), at(QStringLiteral("0.5"), margin + h2 - 2 + quarter),
            at(QStringLiteral("0"), h / 2 + h2 - 2), at(QStringLiteral("-0.5"), h - margin + h2 - 2 - quarter),
            at(QStringLiteral("-1.0"), h - margin + h2 - 3)};
}

const std::vector<std::pair<float, float>>& TimeSeriesWidget::pointsToDraw(int columns)
{
    // Thinning yields at most two points per column, so it starts where it pays: with 500 columns,
    // up to 1002 points are drawn as they are. The result refers to a member and holds until the
    // points change or the next call.
    if (columns < 1 || points.size() <= 2 * size_t(columns) + 2)
        return points;
    // Each pixel column's lowest and highest point, in the order they come: the strip covers
    // what the whole strip would, with two points per column.
    m_columns.clear();
    const float scale = 0.5f * float(columns);
    size_t lo = 0, hi = 0;
    int column = -1;
    auto flush = [&] {
        // No column has been gathered before the first point.
        if (column < 0)
            return;
        m_columns.push_back(points[std::min(lo, hi)]);
        if (lo != hi)
            m_columns.push_back(points[std::max(lo, hi)]);
    };
    for (size_t k = 0; k < points.size(); ++k) {
        // With 500 columns x = 0 falls in column 250, and x = 1 would give 500 and is clamped to
        // 499. Points are expected in rising x, since a column is closed as soon as another
        // begins.
        const int c = std::clamp(int((points[k].first + 1.0f) * scale), 0, columns - 1);
        if (c != column) {
            flush();
            column = c;
            lo = hi = k;
        } else if (points[k].second < points[lo].second) {
            lo = k;
        } else if (points[k].second > points[hi].second) {
            hi = k;
        }
    }
    // The loop closes a column when the next one starts, so the last is still open here.
    flush();
    return m_columns;
}

void TimeSeriesWidget::paintScale(QPainter& painter) const
{
    const double w = width(), h = height();
    painter.setFont(font());
    painter.setPen(QPen(axisColor, 1));
    for (const Label& label : labels())
        painter.drawText(label.pos, label.text);
    const double quarter = int((h - topMargin - bottomMargin) * 0.25);
    const double right = w - rightMargin, bottom = h - bottomMargin;
    painter.drawLine(QPointF(leftMargin, h / 2), QPointF(right, h / 2));
    painter.drawLine(QPointF(leftMargin, topMargin), QPointF(leftMargin, bottom));
    const double levels[] = {topMargin, topMargin + quarter, bottom - quarter, bottom};
    for (double y : levels)
        painter.drawLine(QPointF(leftMargin, y), QPointF(leftMargin + 4, y));

    QColor faint = axisColor;
    faint.setAlphaF(0.2);
    painter.setPen(QPen(faint, 1, Qt::DotLine));
    for (double y : levels)
        painter.drawLine(QPointF(leftMargin, y), QPointF(right, y));
    painter.drawLine(QPointF(right, topMargin), QPointF(right, bottom));
}

void TimeSeriesWidget::paintGL()
{
    if (width() < 10 || height() < 10)
        return;
    const double w = width(), h = height();
    const qreal ratio = devicePixelRatioF();
    // The key holds what the scale picture depends on. The background is left out because it is
    // cleared afresh in each frame and the picture is transparent.
    QByteArray key = font().key().toUtf8();
    for (double v : {w, h, double(ratio), double(axisColor.rgba())})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    if (m_scale.stale(key)) {
        measureMargins(QFontMetricsF(font()));
        QImage image = ScaleOverlay::canvas(size(), ratio);
        QPainter painter(&image);
        paintScale(painter);
        // Painting must be finished before the image is read for the upload.
        painter.end();
        m_scale.upload(m_gl, key, image);
    }

    if (m_gl) {
        m_gl->glViewport(0, 0, int(w * ratio), int(h * ratio));
        m_gl->glMatrixMode(GL_PROJECTION);
        m_gl->glLoadIdentity();
        m_gl->glOrtho(-1.0, 1.0, -1.0, 1.0, 0.0, 100.0);
        m_gl->glMatrixMode(GL_MODELVIEW);
        m_gl->glLoadIdentity();
        m_gl->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()),
                           float(background.alphaF()));
        m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_gl->glShadeModel(GL_SMOOTH);
        m_gl->glEnable(GL_MULTISAMPLE);
        m_gl->glEnable(GL_BLEND);
        m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Columns are counted in device pixels, so a high-density screen keeps its full detail.
        const auto& drawn = pointsToDraw(int((w - leftMargin - rightMargin) * ratio));
        if (!drawn.empty()) {
            // x and y from -1 to 1 fill the plot rectangle between the margins.
            m_gl->glTranslatef(float((leftMargin - rightMargin) / w), 0.0f, 0.0f);
            // Scaling acts on the points before the shift. With width 400 and margins 40 and 20,
            // the scale is 0.85 and the shift 0.05, so x = -1 lands on pixel 40 and x = 1 on pixel
            // 380. Equal top and bottom margins need no vertical shift.
            m_gl->glScalef(float((w - leftMargin - rightMargin) / w), float((h - topMargin - bottomMargin) / h), 1.0f);
            m_gl->glLineWidth(1.5f);
            m_gl->glEnable(GL_LINE_SMOOTH);
            m_gl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
            m_gl->glColor3f(0.0f, 1.0f, 0.0f);
            // With a buffer bound, the pointer below would be taken as an offset into it instead
            // of an address in memory.
            m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
            m_gl->glEnableClientState(GL_VERTEX_ARRAY);
            m_gl->glVertexPointer(2, GL_FLOAT, sizeof(drawn[0]), drawn.data());
            m_gl->glDrawArrays(GL_LINE_STRIP, 0, GLsizei(drawn.size()));
            m_gl->glDisableClientState(GL_VERTEX_ARRAY);
            m_gl->glDisable(GL_LINE_SMOOTH);
            // The scale's quad is given in -1 to 1 over the whole viewport, so the plot transform
            // must be gone before it is drawn.
            m_gl->glLoadIdentity();
        }
        m_gl->glDisable(GL_BLEND);
        m_gl->glDisable(GL_MULTISAMPLE);
        m_scale.draw(m_gl);
    }
    ++m_frames;
}
