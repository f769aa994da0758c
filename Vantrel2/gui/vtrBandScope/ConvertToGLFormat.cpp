/*
 * Turns an image into texture order, with a direct row-by-row pass for equal sizes and a
 * fixed-point walk for different ones.
 */
#include "ConvertToGLFormat.h"

#include <cstdint>

namespace {

inline std::uint32_t swapRedBlue(std::uint32_t p)
{
    // Alpha and green stay in place: 0xff112233 becomes 0xff332211.
    return (p & 0xff00ff00u) | ((p & 0x00ff0000u) >> 16) | ((p & 0x000000ffu) << 16);
}

} // namespace

void convertToGLFormat(QImage& dst, const QImage& src)
{
    const int dw = dst.width();
    const int dh = dst.height();
    const int sw = src.width();
    const int sh = src.height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.depth() != 32 || src.depth() != 32)
        return;

    uchar* out = dst.bits();
    const uchar* in = src.constBits();
    const qsizetype outStride = dst.bytesPerLine();
    const qsizetype inStride = src.bytesPerLine();

    if (dw == sw && dh == sh) {
        for (int row = 0; row < dh; ++row) {
            auto* d = reinterpret_cast<std::uint32_t*>(out + row * outStride);
            const auto* s = reinterpret_cast<const std::uint32_t*>(in + (sh - 1 - row) * inStride);
            for (int x = 0; x < dw; ++x)
                d[x] = swapRedBlue(s[x]);
        }
        return;
    }

    // 64-bit accumulators: the steps of a large reduction do not fit 32 bits.
    const std::int64_t sx = std::int64_t(65536.0 / (double(dw) / double(sw)));
    const std::int64_t sy = std::int64_t(65536.0 / (double(dh) / double(sh)));
    // Starting half a step in samples the middle of the span. From 4 columns to 2 the step is
    // 131072 and the start 65536, which picks source columns 1 and 3.
    const std::int64_t x0 = std::int64_t(double(sx) * 0.5);
    std::int64_t y = std::int64_t(double(sy) * 0.5);
    const uchar* lastRow = in + (sh - 1) * inStride;
    for (int row = 0; row < dh; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(out + row * outStride);
        // y counts source rows up from the bottom one; truncated steps keep its integer part below
        // sh.
        const auto* s = reinterpret_cast<const std::uint32_t*>(lastRow - (y >> 16) * inStride);
        std::int64_t x = x0;
        for (int col = 0; col < dw; ++col) {
            d[col] = swapRedBlue(s[x >> 16]);
            x += sx;
        }
        y += sy;
    }
}
