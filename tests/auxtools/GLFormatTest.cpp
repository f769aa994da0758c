#include "ConvertToGLFormat.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

QImage image(int w, int h, const std::vector<QRgb>& pixels)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, pixels.at(size_t(y * w + x)));
    return img;
}

std::vector<std::uint32_t> words(const QImage& img)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        out.insert(out.end(), row, row + img.width());
    }
    return out;
}

// The texture word of a source pixel: red and blue exchanged.
constexpr std::uint32_t gl(std::uint32_t argb)
{
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

QImage filled(int w, int h, QRgb value)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(value);
    return img;
}

} // namespace

TEST(GLFormat, SinglePixelAndRowOrder)
{
    QImage dst = filled(1, 1, 0);
    convertToGLFormat(dst, image(1, 1, {0xffff0000u}));
    EXPECT_EQ(words(dst), std::vector<std::uint32_t>{0xff0000ffu});

    // Top row: a b; bottom row: c d. The texture starts with the bottom row.
    const std::uint32_t a = 0xff102030, b = 0x80405060, c = 0x40708090, d = 0x01a0b0c0;
    dst = filled(2, 2, 0);
    convertToGLFormat(dst, image(2, 2, {a, b, c, d}));
    EXPECT_EQ(words(dst), (std::vector<std::uint32_t>{gl(c), gl(d), gl(a), gl(b)}));
}

TEST(GLFormat, SameSizeMatchesMirroredAndSwappedImage)
{
    QImage src(37, 23, QImage::Format_ARGB32);
    QRandomGenerator rng(31);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, rng.generate());
    QImage dst = filled(37, 23, 0);
    convertToGLFormat(dst, src);
    EXPECT_EQ(words(dst), words(src.mirrored().rgbSwapped()));
}

// Nearest neighbour in 16.16 steps: step = int(65536 / (dst / src)), first sample half a step in.
TEST(GLFormat, ResamplingFollowsTheFixedPointSteps)
{
    const std::uint32_t p0 = 0xff000001, p1 = 0xff000002, p2 = 0xff000003, p3 = 0xff000004;
    const std::uint32_t q0 = 0xff010000, q1 = 0xff020000, q2 = 0xff030000, q3 = 0xff040000;
    struct Case
    {
        const char* name;
        int sw, sh;
        std::vector<QRgb> src;
        int dw, dh;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        // step 32768 from 16384: columns 0 0 1 1.
        {"2x1 to 4x1", 2, 1, {p0, p1}, 4, 1, {gl(p0), gl(p0), gl(p1), gl(p1)}},
        // step 39321 from 19660: 19660 58981 98302 137623 176944 -> columns 0 0 1 2 2.
        {"3x1 to 5x1", 3, 1, {p0, p1, p2}, 5, 1, {gl(p0), gl(p0), gl(p1), gl(p2), gl(p2)}},
        // rows: step 43690 from 21845 -> 0 0 1 counted from the bottom.
        {"1x2 to 1x3", 1, 2, {p0, q0}, 1, 3, {gl(q0), gl(q0), gl(p0)}},
        // step 131072 from 65536: columns 1 and 3; row 1 from the bottom of two is the top row.
        {"4x2 to 2x1", 4, 2, {p0, p1, p2, p3, q0, q1, q2, q3}, 2, 1, {gl(p1), gl(p3)}},
        // step int(65536 / (2 / 3)) = 98304 from 49152: 49152 147456 -> columns 0 2.
        {"3x1 to 2x1", 3, 1, {p0, p1, p2}, 2, 1, {gl(p0), gl(p2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage dst = filled(c.dw, c.dh, 0);
        convertToGLFormat(dst, image(c.sw, c.sh, c.src));
        EXPECT_EQ(words(dst), c.expected);
    }
}

// A wide reduction's steps exceed 32 bits: 65536 * 70000 for one column, which starts at column
// 35000.
TEST(GLFormat, WideReductionSamplesTheMiddleColumn)
{
    QImage src = filled(70000, 1, 0xff000000u);
    src.setPixel(35000, 0, 0xff123456u);
    QImage dst = filled(1, 1, 0);
    convertToGLFormat(dst, src);
    EXPECT_EQ(words(dst), std::vector<std::uint32_t>{gl(0xff123456u)});
}

TEST(GLFormat, EmptyImagesWriteNothing)
{
    const QImage src = image(2, 2, {1, 2, 3, 4});
    QImage untouched = filled(3, 3, 0xdeadbeef);
    const auto before = words(untouched);

    convertToGLFormat(untouched, QImage());
    EXPECT_EQ(words(untouched), before);
    convertToGLFormat(untouched, QImage(0, 5, QImage::Format_ARGB32));
    EXPECT_EQ(words(untouched), before);

    for (QImage dst : {QImage(4, 0, QImage::Format_ARGB32), QImage(0, 4, QImage::Format_ARGB32), QImage()}) {
        convertToGLFormat(dst, src);
        EXPECT_TRUE(dst.isNull());
    }
}
