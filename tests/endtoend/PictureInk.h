#pragma once

#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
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

// The relative luminance of a colour (sRGB), 0 for black to 1 for white.
inline double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The luminance contrast of two colours, 1 (alike) to 21 (black on white); text reads from 4.5.
inline double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the strongest ink of an image against its most common colour: of a text's
// strokes against the ground it is written on.
inline double inkContrast(const QImage& image)
{
    const QRgb ground = commonColour(image);
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrast(image.pixel(x, y), ground));
    return best;
}

} // namespace picture
