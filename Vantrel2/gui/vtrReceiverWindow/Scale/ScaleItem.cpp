/*
 * Draws one glyph of the read-out as a filled outline and turns mouse input into signals; the
 * number itself changes only when the owner writes it back through setNumber. Hovering just sets a
 * flag and starts a timer, whose slot moves the alpha towards the goal of that flag and stops the
 * timer there. Painting uses the alpha as brush colour and keeps the outline cached, so a fade
 * repaints without building the text path again.
 */
#include "ScaleItem.h"

#include "CheckedConnect.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The Qt 4 style wheel value: the vertical turn, unless the horizontal one is larger.
int wheelDelta(const QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    return qAbs(d.x()) > qAbs(d.y()) ? d.x() : d.y();
}

} // namespace

ScaleItem::ScaleItem(ScaleItem::MODE mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_colour(Qt::white)
    , m_font(font())
{
    m_colour.setAlpha(restAlpha);
    m_font.setFamily(QStringLiteral("DS-Digital"));
    m_font.setPointSize(100);
    m_font.setStyleStrategy(QFont::PreferQuality);
    m_fadeTimer.setInterval(20);
    CHECKED_CONNECT(&m_fadeTimer, SIGNAL(timeout()), this, SLOT(colorUpdate()));
}

int ScaleItem::widthFor(MODE mode, int pixelSize)
{
    QFont font;
    font.setFamily(QStringLiteral("DS-Digital"));
    // QFont accepts no pixel size below 1, so a size of 0 or less is measured as 1.
    font.setPixelSize(std::max(pixelSize, 1));
    if (mode == Digit)
        return QFontMetrics(font).horizontalAdvance(QStringLiteral("0"));
    // A seven-segment font's point takes no room of its own (it lights the digit's point segment
    // around its origin): the item gives it twice its own width.
    QPainterPath dot;
    dot.addText(0, 0, font, QStringLiteral("."));
    return std::max(QFontMetrics(font).horizontalAdvance(QStringLiteral(".")),
                    int(std::ceil(dot.boundingRect().width() * 2.0)));
}

void ScaleItem::setPixelSize(int size)
{
    m_font.setPixelSize(size);
    // The fixed width makes the layout follow the font, so widthFor has to measure the same family
    // that this item paints with.
    setFixedWidth(widthFor(m_mode, size));
    update();
}

void ScaleItem::colorUpdate()
{
    // From 180 the eighth step would give 260, which is cut to 255 and ends the fade after about
    // 160 ms. If the mouse turns back midway, the running timer simply steps the other way.
    if (m_hover) {
        m_alpha += fadeStep;
        if (m_alpha > hoverAlpha) {
            m_alpha = hoverAlpha;
            m_fadeTimer.stop();
        }
    } else {
        m_alpha -= fadeStep;
        if (m_alpha < restAlpha) {
            m_alpha = restAlpha;
            m_fadeTimer.stop();
        }
    }
    m_colour.setAlpha(m_alpha);
    update();
}

void ScaleItem::mousePressEvent(QMouseEvent* event)
{
    if (!m_lock) {
        // buttons() reports all buttons that are down, so a right press while the left one is held
        // still counts as a step up.
        const Qt::MouseButtons held = event->buttons();
        if (held & Qt::LeftButton)
            emit changedNumber(1);
        else if (held & Qt::RightButton)
            emit changedNumber(-1);
        else if (held & Qt::MiddleButton)
            emit emptyLowNumber();
        update();
    }
    QWidget::mousePressEvent(event);
}

void ScaleItem::wheelEvent(QWheelEvent* event)
{
    if (m_mode == Point || m_lock)
        return;
    emit changedNumber(wheelDelta(event) > 0 ? 1 : -1);
    update();
    QWidget::wheelEvent(event);
}

void ScaleItem::enterEvent(QEvent* event)
{
    if (m_mode == Digit && !m_lock) {
        m_hover = true;
        if (!m_fadeTimer.isActive())
            m_fadeTimer.start();
        update();
    }
    QWidget::enterEvent(event);
}

void ScaleItem::leaveEvent(QEvent* event)
{
    // The lock is not tested here: an item locked while hovered must still fade back to its rest
    // alpha.
    if (m_mode == Digit) {
        m_hover = false;
        if (!m_fadeTimer.isActive())
            m_fadeTimer.start();
        update();
    }
    QWidget::leaveEvent(event);
}

void ScaleItem::paintEvent(QPaintEvent*)
{
    m_font.setStyleStrategy(QFont::PreferQuality);
    const int baseline = height() - m_baselineOffset;
    const int number = m_mode == Digit ? m_number : -1;
    // The digit is right-aligned, so its outline depends on the widget size too. The colour is
    // left out because it is only the brush. For a point the number is -1, so setNumber does not
    // discard its outline.
    if (!m_pathValid || m_pathNumber != number || m_pathSize != size() || m_pathBaseline != baseline
        || m_pathFont != m_font) {
        QPainterPath path;
        if (m_mode == Digit) {
            const QString text = QString::number(m_number);
            const int textWidth = QFontMetrics(m_font).horizontalAdvance(text);
            path.addText(width() - textWidth + (m_number == 1 ? 2 : 0), baseline, m_font, text);
        } else {
            path.addText(0, baseline, m_font, QStringLiteral("."));
            path.translate(width() / 2.0 - path.boundingRect().center().x(), 0); // the dot in the middle
        }
        m_path = path;
        m_pathFont = m_font;
        m_pathSize = size();
        m_pathNumber = number;
        m_pathBaseline = baseline;
        m_pathValid = true;
    }
    const QPainterPath& path = m_path;
    m_painter.begin(this);
    // Antialiasing already gives the high-quality form in this Qt.
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_lit ? m_colour : QColor(255, 255, 255, 60));
    m_painter.drawPath(path);
    m_painter.end();
}

void ScaleItem::resizeEvent(QResizeEvent*)
{
    update();
}
