#pragma once

#include <QImage>

// Writes 'src' into 'dst' in the layout of an RGBA unsigned-byte texture: rows from the bottom of
// the image upward, red and blue exchanged (0xAARRGGBB becomes 0xAABBGGRR). Both images hold 32-bit
// pixels; 'dst' already has the size wanted and is only written. A source of another size is
// resampled to the nearest neighbour in 16.16 fixed point. An empty image on either side writes
// nothing.
void convertToGLFormat(QImage& dst, const QImage& src);
