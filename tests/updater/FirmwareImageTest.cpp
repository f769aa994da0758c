/*
 * Checks the functions that turn a firmware file into a flash image against fixed sizes and a
 * second CRC. pattern() supplies repeatable bytes; mainImage() or accessoryImage() pads or cuts
 * them and stores the CRC in the last four bytes, which le32() reads back. The expected CRC comes
 * from referenceCrc32(), so an error in the product's table cannot confirm itself.
 */
#include "Crc.h"
#include "FirmwareImage.h"

#include <gtest/gtest.h>

namespace fw = marlet2::firmware;

namespace {

// The seed fixes the bytes, so a failure can be repeated. Each byte is the top eight bits of x,
// because the low bits of such a generator repeat after short periods.
QByteArray pattern(int size, int seed = 1)
{
    QByteArray d(size, '\0');
    quint32 x = quint32(seed) * 2654435761u;
    for (char& c : d) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return d;
}

} // namespace

TEST(FirmwareImage, CrcIsTheCommonCrc32)
{
    EXPECT_EQ(fw::crc32(QByteArray("123456789")), 0xCBF43926u); // the check value of the CRC
    EXPECT_EQ(fw::crc32(QByteArray()), 0u);
    const QByteArray data = pattern(5000);
    EXPECT_EQ(fw::crc32(data), referenceCrc32(data));
}

TEST(FirmwareImage, MainImageIsPaddedAndSealed)
{
    struct Case
    {
        int fileSize;
    };
    // 0x6FFFC is the largest file kept whole. 0x6FFFE still gives an image but loses its last two
    // bytes to the CRC, 0x70000 its last four; 0x70001 below is refused.
    for (const Case c : {Case{0}, Case{1000}, Case{0x6FFFC}, Case{0x6FFFE}, Case{0x70000}}) {
        SCOPED_TRACE(c.fileSize);
        const QByteArray file = pattern(c.fileSize, c.fileSize);
        const auto image = fw::mainImage(file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), 0x70000);
        const int kept = std::min(c.fileSize, 0x6FFFC);
        EXPECT_EQ(image->left(kept), file.left(kept));
        EXPECT_EQ(image->mid(kept, 0x6FFFC - kept), QByteArray(0x6FFFC - kept, '\0'));
        EXPECT_EQ(le32(*image, 0x6FFFC), referenceCrc32(image->constData(), 0x6FFFC));
    }
    EXPECT_FALSE(fw::mainImage(pattern(0x70001)));
}

TEST(FirmwareImage, BlocksCoverTheImageInOrder)
{
    const QByteArray image = *fw::mainImage(pattern(300000));
    EXPECT_EQ(fw::kMainBlockCount, 448);
    QByteArray joined;
    for (int k = 0; k < fw::kMainBlockCount; ++k) {
        const QByteArray b = fw::block(image, k);
        ASSERT_EQ(b.size(), 1024);
        joined += b;
    }
    EXPECT_EQ(joined, image);
}

TEST(FirmwareImage, AccessoryImagesAreCutOrPaddedAndSealed)
{
    const QByteArray longFile = pattern(30000);
    const QByteArray atu = fw::accessoryImage(longFile, fw::kAtuImageSize);
    ASSERT_EQ(atu.size(), 24576);
    EXPECT_EQ(atu.left(24572), longFile.left(24572));
    EXPECT_EQ(le32(atu, 24572), referenceCrc32(atu.constData(), 24572));

    const QByteArray pa = fw::accessoryImage(QByteArray("0123456789"), fw::kPaImageSize);
    ASSERT_EQ(pa.size(), 20480);
    EXPECT_EQ(pa.left(10), QByteArray("0123456789"));
    EXPECT_EQ(pa.mid(10, 20476 - 10), QByteArray(20466, '\0'));
    EXPECT_EQ(le32(pa, 20476), referenceCrc32(pa.constData(), 20476));
}

TEST(FirmwareImage, OperatorFileWithBytesBeyondTheFlashIsRefused)
{
    QByteArray file = pattern(fw::kPaImageSize);
    // Zeros beyond the flash area are harmless.
    EXPECT_EQ(fw::operatorAccessoryImage(file + QByteArray(100, '\0'), fw::kPaImageSize),
              fw::accessoryImage(file, fw::kPaImageSize));
    // The single nonzero byte stands at the very end, so a check that stopped earlier in the tail
    // would miss it.
    QByteArray tail(100, '\0');
    tail[99] = 1;
    EXPECT_FALSE(fw::operatorAccessoryImage(file + tail, fw::kPaImageSize));
    EXPECT_TRUE(fw::operatorAccessoryImage(file.left(10), fw::kPaImageSize));
    // The tuner resource keeps its cut.
    EXPECT_EQ(fw::accessoryImage(file + tail, fw::kPaImageSize).size(), fw::kPaImageSize);
}
