#pragma once

#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// Looking at grabbed widgets the way an operator does: where a child lies, and whether a button
// shows a picture or a text on its face.
namespace picture {

inline QRect rectIn(const QWidget* child, const QWidget* top)
{
    return QRect(child->mapTo(top, QPoint(0, 0)), child->size());
}

// The most common colour of an image: a button's own face.
inline QRgb commonColour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    return common;
}

inline bool isInk(QRgb c, QRgb face)
{
    return std::max({std::abs(qRed(c) - qRed(face)), std::abs(qGreen(c) - qGreen(face)),
                     std::abs(qBlue(c) - qBlue(face))}) > 40;
}

// The pixels inside a grabbed widget's border that stand out from its face: the ink of its text
// or picture.
inline int inkPixels(const QImage& image)
{
    const QRgb face = commonColour(image);
    int n = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            n += isInk(image.pixel(x, y), face);
    return n;
}

} // namespace picture
