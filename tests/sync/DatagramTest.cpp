// The sync datagram's bytes against Python's struct module, both ways, and the mode codes.
#include "SyncDatagram.h"
#include "SyncModes.h"
#include "SyncRelay.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Little-endian without padding: 3 + 16 + 3 + 12 + 7 = 41 bytes, in the order of the record's
// fields.
constexpr const char* wireFormat = "<BBBddBBBiii7s";

// Runs the script with 'args' as sys.argv[1] onwards and returns its output without the final
// newline. A failed start, a timeout of 10 seconds or a non-zero exit code gives an empty array,
// which the callers' size checks turn into a test failure.
QByteArray runPython(const QString& script, const QStringList& args = {})
{
    QProcess python;
    python.start(QStringLiteral(VTR_PYTHON3), QStringList{QStringLiteral("-c"), script} + args);
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return {};
    return python.readAllStandardOutput().trimmed();
}

} // namespace

TEST(SyncDatagram, ProgramBytesUnpackInPython)
{
    eSyncDatagram d;
    d.header = 0xE2;
    d.kind = 0;
    d.receiver = 1;
    d.vfoA = 1800000.0;
    d.vfoB = 7074123.25;
    d.mode = 9;
    d.trxState = 1;
    d.ritEnable = 1;
    d.ritOffset = -250;
    d.filterLow = -2800;
    d.filterHigh = -100;
    // Seven different values, 0xA0 to 0xA6, so a shifted or swapped byte shows.
    for (int i = 0; i < 7; ++i)
        d.reserved[i] = std::uint8_t(0xA0 + i);

    const QByteArray bytes = vtr::test::bytesOf(d);
    ASSERT_EQ(bytes.size(), 41);
    const QString script = QStringLiteral(
        "import struct,sys\n"
        "f=struct.unpack('%1', bytes.fromhex(sys.argv[1]))\n"
        "print(' '.join(repr(x) if not isinstance(x, bytes) else x.hex() for x in f))\n"
        "print(struct.pack('<d', 1800000.0).hex())\n")
                               .arg(QLatin1String(wireFormat));
    const QList<QByteArray> lines = runPython(script, {QString::fromLatin1(bytes.toHex())}).split('\n');
    // Empty output splits into a single empty line, so a failed script stops here, before lines[1]
    // is read.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("226 0 1 1800000.0 7074123.25 9 1 1 -250 -2800 -100 a0a1a2a3a4a5a6"));
    // Receiver 1 at 1800000 Hz: byte 2 is 1, and the eight bytes from byte 3 are the double.
    EXPECT_EQ(bytes.mid(3, 8).toHex(), lines[1]);
    EXPECT_EQ(quint8(bytes[2]), 1);
}

TEST(SyncDatagram, PythonBytesDecodeInProgram)
{
    // Values at the edges: a receiver above 127 shows the byte is unsigned, and the offsets take
    // both ends of the 32-bit range.
    const QString script = QStringLiteral(
        "import struct\n"
        "print(struct.pack('%1', 0xE2, 1, 200, 14250000.5, -3.0e-7, 11, 0, 1, 2147483647, -2147483648, "
        "123456, b'\\x01\\x02\\x03\\x04\\x05\\x06\\x07').hex())\n")
                               .arg(QLatin1String(wireFormat));
    const QByteArray bytes = QByteArray::fromHex(runPython(script));
    ASSERT_EQ(bytes.size(), 41);
    const eSyncDatagram d = vtr::test::datagramOf(bytes);
    EXPECT_EQ(d.header, 0xE2);
    EXPECT_EQ(d.kind, 1);
    EXPECT_EQ(d.receiver, 200);
    // Copied first, because EXPECT_EQ takes references and a packed double may be misaligned.
    const double vfoA = d.vfoA, vfoB = d.vfoB;
    EXPECT_EQ(vfoA, 14250000.5);
    EXPECT_EQ(vfoB, -3.0e-7);
    EXPECT_EQ(d.mode, 11);
    EXPECT_EQ(d.trxState, 0);
    EXPECT_EQ(d.ritEnable, 1);
    EXPECT_EQ(int(d.ritOffset), 2147483647);
    // Written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(int(d.filterLow), -2147483647 - 1);
    EXPECT_EQ(int(d.filterHigh), 123456);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(d.reserved[i], i + 1);
}

TEST(SyncDatagram, ModeCodesBothWays)
{
    // Sending: the program's modulation 0..10 to the code on the wire.
    const int sent[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 7, 11};
    // The two tables undo each other: modulation 7 leaves as code 9, and code 9 reads as 7 again;
    // 9 leaves as 7 and 10 as 11.
    for (int m = 0; m < 11; ++m)
        EXPECT_EQ(vtr::modes::modulationToSyncMode(m), sent[m]) << "modulation " << m;
    // Receiving: code 0..11 to the program's modulation; code 8 is never sent and reads as AM.
    const int received[] = {0, 1, 2, 3, 4, 5, 6, 9, 0, 7, 8, 10};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(vtr::modes::syncModeToModulation(c), received[c]) << "code " << c;
    // 11 is a valid code on the wire but no modulation, so the two directions have different upper
    // limits.
    for (int outside : {-1, 11, 99, 255})
        EXPECT_EQ(vtr::modes::modulationToSyncMode(outside), -1) << outside;
    for (int outside : {-1, 12, 255})
        EXPECT_EQ(vtr::modes::syncModeToModulation(outside), -1) << outside;
}
