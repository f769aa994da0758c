#pragma once

#include <QColor>
#include <QPointF>

// One marker of the colour ramp: its colour, its committed position (0 left end .. 1 right end)
// and the offset of a drag in progress, kept together as one point (x position, y offset).
struct ColorRampMarker
{
    QColor color;
    QPointF point;

    ColorRampMarker() = default;
    ColorRampMarker(const QColor& c, double position, double offset = 0.0)
        : color(c), point(position, offset)
    {
    }

    double position() const { return point.x(); }
    double offset() const { return point.y(); }
    // Where the marker is drawn and where its colour stop lies.
    double effectivePosition() const { return point.x() + point.y(); }

    // Colours equal, both point components fuzzily equal.
    bool operator==(const ColorRampMarker& other) const
    {
        return color == other.color && point == other.point;
    }
    bool operator!=(const ColorRampMarker& other) const { return !(*this == other); }
};
