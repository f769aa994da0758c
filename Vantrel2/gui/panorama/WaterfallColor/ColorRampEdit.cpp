/*
 * Turns a list of colour markers into a painted ramp and a lookup table, and lets the mouse change
 * that list. The handlers edit m_markers, copy them to m_userMarkers and request a repaint;
 * paintEvent then rebuilds the table under the lock, so an edit reaches the table with the next
 * paint. Presets replace m_markers alone, which keeps the user's set for mode 3 and for the
 * settings. A drag is held as an offset in its marker until the release adds it to the position.
 */
#include "ColorRampEdit.h"

#include "PromptService.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>

namespace {

// Position and colour parts all run from 0 to 1, as QGradient and setRgbF expect.
struct PresetStop
{
    double position;
    double r, g, b;
};

const PresetStop preset1[] = {
    {0.0, 0, 0, 0},
    {0.142, 0, 0, 0.498039},
    {0.45, 0.847059, 0, 0.635294},
    {0.65, 1, 0.721569, 0.239216},
    {0.867, 1, 1, 0},
    {1.0, 1, 1, 1},
};
// The first stop need not be at 0 nor the last at 1: the gradient's default spread continues the
// end colours, so here everything left of 0.083 has the first colour.
const PresetStop preset2[] = {
    {0.083, 0, 0.0156863, 0.219608},
    {0.3, 0.117647, 0.27451, 0.713725},
    {0.508, 0.301961, 1, 0.266667},
    {0.742, 1, 0.4, 0},
    {1.0, 1, 0.831373, 0.152941},
};
const PresetStop preset3[] = {
    {0.117, 0, 0.0156863, 0.219608},
    {0.3, 0, 0.478431, 0.701961},
    {0.492, 0.294118, 1, 0.894118},
    {0.758, 1, 0.941176, 0.113725},
};

// Takes the array by reference so that its length is deduced. It appends, so the caller clears the
// list first.
template <std::size_t N>
void appendPreset(QList<ColorRampMarker>& markers, const PresetStop (&stops)[N])
{
    for (const PresetStop& stop : stops) {
        QColor color;
        color.setRgbF(stop.r, stop.g, stop.b, 1.0);
        markers.append(ColorRampMarker(color, stop.position));
    }
}

// setColorAt keeps its stops in order itself, so the markers may come unsorted, as they do when
// one is dragged past another. It ignores positions outside 0 to 1, and of two stops at one
// position the later colour wins.
QLinearGradient gradientOf(const QList<ColorRampMarker>& markers, const QPointF& from,
                           const QPointF& to)
{
    QLinearGradient gradient(from, to);
    for (const ColorRampMarker& marker : markers)
        gradient.setColorAt(marker.effectivePosition(), marker.color);
    return gradient;
}

// bounded(255u) excludes its limit, so each part lies between 0 and 254.
QColor randomOpaqueColor()
{
    QRandomGenerator* random = QRandomGenerator::global();
    const int blue = static_cast<int>(random->bounded(255u));
    const int green = static_cast<int>(random->bounded(255u));
    const int red = static_cast<int>(random->bounded(255u));
    return QColor(red, green, blue);
}

// Accepts a stored QColor or a value Qt can convert to one, such as a colour name. Anything else
// gives an invalid colour, which readSettings replaces.
QColor storedColor(const QVariant& value)
{
    if (value.type() == QVariant::Color)
        return value.value<QColor>();
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

ColorRampEdit::ColorRampEdit()
    : m_rampImage(RampWidth, RampHeight, QImage::Format_RGB32),
      m_modeNames({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("User")}),
      m_colorTable(RampWidth)
{
    // Without tracking, moves with no button pressed would not arrive and the cursor could not
    // change over a handle.
    setMouseTracking(true);
    setColorMode(0);
    // Gives mode 3 a set of markers even if no settings are ever read.
    m_userMarkers = m_markers;
    RecursiveSpinLocker locked(m_lock);
    refreshRamp();
}

// DbmToRgb is connected directly to this signal and waits for its tasks to end before it lets go
// of the editor, so its workers are done with the table before the members are destroyed.
ColorRampEdit::~ColorRampEdit()
{
    emit closing();
}

// A value other than 0, 1 or 2 selects the user's markers and is stored as 3. The change is not
// announced with modeChanged, and the table follows with the next paint.
void ColorRampEdit::setColorMode(int value)
{
    m_markers.clear();
    switch (value) {
    case 0:
        appendPreset(m_markers, preset1);
        break;
    case 1:
        appendPreset(m_markers, preset2);
        break;
    case 2:
        appendPreset(m_markers, preset3);
        break;
    default:
        m_markers = m_userMarkers;
        value = 3;
        break;
    }
    m_mode = value;
    sortMarkers();
    update();
}

// Compares committed positions and leaves a drag's offset out. As indexes can change here,
// m_grabbed would no longer point to the same marker if this ran during a drag.
void ColorRampEdit::sortMarkers()
{
    std::sort(m_markers.begin(), m_markers.end(),
              [](const ColorRampMarker& a, const ColorRampMarker& b) {
                  return a.position() < b.position();
              });
}

// The caller must hold m_lock, since the table is rewritten in place while workers may want to
// read it.
void ColorRampEdit::refreshRamp()
{
    m_gradient = gradientOf(m_markers, QPointF(0, 0), QPointF(m_rampImage.width(), 0));
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&m_rampImage);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_gradient);
        painter.drawRect(0, 0, m_rampImage.width(), m_rampImage.height() + 1);
    }
    // Format_RGB32 stores each pixel as one 32-bit value, so a scan line can be read as QRgb.
    const QRgb* row = reinterpret_cast<const QRgb*>(m_rampImage.constScanLine(0));
    const int count = std::min(m_colorTable.size(), m_rampImage.width());
    QRgb* table = m_colorTable.data();
    for (int i = 0; i < count; ++i)
        table[i] = row[i];
}

// Turns the pointer's x, 4 pixels to either side, into ramp fractions and compares them with the
// drawn position. With a width of 220 the ramp spans 200, so x = 110 covers 0.48 to 0.52. The rows
// tested are the 4 pixels around the handle's centre at height() - 10, as paintEvent draws it.
bool ColorRampEdit::hitsHandle(const ColorRampMarker& marker, const QPoint& at) const
{
    const double span = width() - 20;
    const float low = static_cast<float>((at.x() - 4 - 10) / span);
    const float high = static_cast<float>((at.x() + 4 - 10) / span);
    const double position = marker.effectivePosition();
    return position >= low && position <= high && at.y() >= height() - 14
           && at.y() <= height() - 6;
}

// Uses the same 4 pixel reach as hitsHandle but ignores y, so a double-click anywhere in a
// marker's column finds it.
int ColorRampEdit::markerAtColumn(int x) const
{
    const double span = width() - 20;
    const float low = static_cast<float>((x - 14) / span);
    const float high = static_cast<float>((x - 6) / span);
    for (int i = 0; i < m_markers.size(); ++i) {
        const double position = m_markers.at(i).position();
        if (position >= low && position <= high)
            return i;
    }
    return -1;
}

// An edit made on a preset turns the edited preset into the user's set and replaces the earlier
// one. Callers emit modeChanged themselves.
void ColorRampEdit::markUserEdit()
{
    m_mode = 3;
    m_userMarkers = m_markers;
}

void ColorRampEdit::paintEvent(QPaintEvent*)
{
    {
        // The lock is released before the widget itself is painted, so that workers wait only for
        // the table.
        RecursiveSpinLocker locked(m_lock);
        refreshRamp();
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::lightGray);
    painter.setBrush(gradientOf(m_markers, QPointF(10, 2), QPointF(width() - 10, 2)));
    painter.drawRect(10, 2, width() - 20, height() - 25);

    bool onHandle = false;
    for (const ColorRampMarker& marker : m_markers) {
        const int x = static_cast<int>((width() - 20) * marker.effectivePosition() + 10);
        const int y = height() - 10;
        painter.setPen(Qt::lightGray);
        painter.drawLine(x, y, x, y - 12);
        painter.setBrush(marker.color);
        painter.drawEllipse(QPoint(x, y), 4, 4);
        // Tested against the last known pointer position, which is why mouseMoveEvent requests a
        // repaint even when nothing is dragged.
        onHandle = onHandle || hitsHandle(marker, m_lastPointer);
    }
    setCursor(onHandle ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ColorRampEdit::resizeEvent(QResizeEvent* event)
{
    update();
    QWidget::resizeEvent(event);
}

void ColorRampEdit::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->pos();
    if (event->buttons() & Qt::LeftButton) {
        for (const ColorRampMarker& marker : qAsConst(m_markers)) {
            if (hitsHandle(marker, m_pressPosition)) {
                // Where handles overlap, the first in the list is grabbed.
                m_grabbed = m_markers.indexOf(marker);
                break;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void ColorRampEdit::mouseMoveEvent(QMouseEvent* event)
{
    m_lastPointer = event->pos();
    // The index is checked again because the list may have become shorter since the press.
    if ((event->buttons() & Qt::LeftButton) && m_grabbed >= 0 && m_grabbed < m_markers.size()) {
        ColorRampMarker& marker = m_markers[m_grabbed];
        // Measured from the press, not from the last move, so rounding does not add up. With a
        // width of 220, a move from x = 50 to 90 gives 40 / 200 = 0.2; a marker at 0.9 is held to
        // 0.1 and stops at the right end.
        double offset = static_cast<float>((m_lastPointer.x() - m_pressPosition.x()) / (width() - 20.0));
        const double position = marker.position();
        if (position + offset < 0.0)
            offset = -position;
        else if (position + offset > 1.0)
            offset = 1.0 - position;
        marker.point.setY(offset);
        markUserEdit();
        emit modeChanged(3);
    }
    update();
    QWidget::mouseMoveEvent(event);
}

void ColorRampEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_grabbed >= 0 && m_grabbed < m_markers.size()) {
        ColorRampMarker& marker = m_markers[m_grabbed];
        marker.point = QPointF(marker.position() + marker.offset(), 0.0);
        // The copy made during the drag still carries the offset, so the committed marker is
        // copied again.
        m_userMarkers = m_markers;
    }
    m_grabbed = -1;
    update();
    QWidget::mouseReleaseEvent(event);
}

void ColorRampEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int x = event->pos().x();
    if (event->button() == Qt::LeftButton) {
        const int found = markerAtColumn(x);
        if (found >= 0) {
            // A copy, looked up again by value after the choice: the list may change while a
            // dialog is open, and an index or reference could then be stale.
            const ColorRampMarker chosen = m_markers.at(found);
            const QColor color = vtr::prompts().getColor(chosen.color, nullptr, QString(), {});
            if (color.isValid()) {
                const int index = m_markers.indexOf(chosen);
                if (index >= 0) {
                    m_markers[index].color = color;
                    markUserEdit();
                    emit modeChanged(3);
                }
            }
            update();
        } else if (m_markers.size() < MaxMarkers) {
            // A click in a margin beside the ramp puts the marker at the nearer end.
            const double position =
                std::clamp(static_cast<double>(static_cast<float>((x - 10) / (width() - 20.0))), 0.0, 1.0);
            // Position 1.0 would give column 1000, one past the last, so it is limited to 999. The
            // new marker takes the colour the ramp already has there.
            const int column = std::min(static_cast<int>(m_rampImage.width() * position),
                                        m_rampImage.width() - 1);
            m_markers.append(ColorRampMarker(QColor::fromRgb(m_rampImage.pixel(column, 0)), position));
            markUserEdit();
            sortMarkers();
            emit modeChanged(3);
            update();
        }
    } else if ((event->button() == Qt::RightButton) && !(event->buttons() & Qt::LeftButton)) {
        // With MinMarkers or fewer nothing is looked up, so at least two markers remain to form a
        // ramp.
        const int found = m_markers.size() > MinMarkers ? markerAtColumn(x) : -1;
        if (found >= 0) {
            m_markers.removeAt(found);
            markUserEdit();
            emit modeChanged(3);
            update();
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Saves the user's markers whatever mode is active. Keys left from a longer list do no harm, as
// readSettings goes by the count.
void ColorRampEdit::writeSettings(QSettings* settings) const
{
    settings->beginGroup(QStringLiteral("ColorRampEdit"));
    settings->setValue(QStringLiteral("Markers"), m_userMarkers.size());
    for (int i = 0; i < m_userMarkers.size(); ++i) {
        const ColorRampMarker& marker = m_userMarkers.at(i);
        settings->setValue(QStringLiteral("MarkerPos") + QString::number(i), marker.point);
        settings->setValue(QStringLiteral("MarkerColor") + QString::number(i), marker.color);
    }
    settings->endGroup();
}

void ColorRampEdit::readSettings(QSettings* settings)
{
    RecursiveSpinLocker locked(m_lock);
    settings->beginGroup(QStringLiteral("ColorRampEdit"));
    bool ok = false;
    const int count = settings->value(QStringLiteral("Markers"), 0).toInt(&ok);
    // A missing or unreadable count, or one below 2, leaves the present user markers as they are.
    if (ok && count > 1) {
        m_userMarkers.clear();
        const int kept = std::min(count, MaxStoredMarkers);
        for (int i = 0; i < kept; ++i) {
            const QPointF point =
                settings->value(QStringLiteral("MarkerPos") + QString::number(i)).toPointF();
            QColor color = storedColor(settings->value(QStringLiteral("MarkerColor") + QString::number(i)));
            if (!color.isValid())
                color = randomOpaqueColor();
            // Just the x part is taken, so a saved drag offset is dropped, and the clamp keeps it
            // within what the gradient accepts. A missing point reads as position 0.
            m_userMarkers.append(ColorRampMarker(color, std::clamp(point.x(), 0.0, 1.0)));
        }
    }
    if (m_mode == 3)
        m_markers = m_userMarkers;
    sortMarkers();
    settings->endGroup();
    // Brings the table up to date at once, without waiting for a paint; the lock taken above
    // covers it.
    refreshRamp();
}
