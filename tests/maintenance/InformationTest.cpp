/*
 * Checks how a radio's 32-byte information block is decoded into a serial number and a text, and
 * how the requests for a new address and for accessory firmware are built. Most of these tests
 * compare results with fixed strings and bytes and need no radio. Two start the simulator and send
 * real datagrams to it, opening the channel only once it listens. The remaining tests cover the
 * firmware dialog's form and the wait that keeps events running.
 */
#include "AccessoryFirmware.h"
#include "AddressRequest.h"
#include "Crc.h"
#include "DeviceInformation.h"
#include "FirmwareImage.h"
#include "PaFirmwareDialog.h"
#include "SimRadio.h"
#include "TestEnv.h"
#include "UdpCmd2.h"
#include "UpdaterPorts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace updatertest;
using vtr::sim::SimRadio;
namespace fw = marlet2::firmware;

namespace {

// Passed to setResultWord below to pick the simulator state whose answer is changed.
constexpr quint8 R = SimRadio::kRunning;

QByteArray block(quint16 major, quint16 minor, QByteArray serialFirst, quint32 second, quint32 flags,
                 quint32 pcb)
{
    // Bytes not set below, 0 to 3 and 12 to 19, stay zero.
    QByteArray b(32, '\0');
    // Numbers go in with the low byte first: version 72.8 becomes 48 00 08 00.
    b[4] = char(major & 0xFF);
    b[5] = char(major >> 8);
    b[6] = char(minor & 0xFF);
    b[7] = char(minor >> 8);
    for (int i = 0; i < 4; ++i) {
        // Copied byte by byte in the given order, unlike the three numbers beside it, so
        // serialFirst must hold at least four bytes.
        b[8 + i] = serialFirst[i];
        b[20 + i] = char(second >> (8 * i));
        b[24 + i] = char(flags >> (8 * i));
        b[28 + i] = char(pcb >> (8 * i));
    }
    return b;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

TEST(DeviceInformation, SerialNumber)
{
    struct Case
    {
        const char* first;
        quint32 second;
        const char* shown;
    };
    // Covers a number padded to six digits (123 as 000123), one shown alone without prefix or
    // padding, and the largest 32-bit value, which must neither turn negative nor be cut.
    for (const Case c : {Case{"0a0b0000", 123, "KVD06a0b000123"}, Case{"00000a0b", 123, "123"},
                         Case{"12345678", 4294967295u, "KVD0"  "4294967295"},
                         Case{"00010000", 7, "KVD06100000007"}}) {
        SCOPED_TRACE(c.shown);
        const QByteArray b = block(1, 2, hex(c.first), c.second, 0, 0);
        EXPECT_EQ(DeviceInformation::fromBlock(b.constData()).serialNumber(), c.shown);
    }
}

TEST(DeviceInformation, TextWithTheClockSection)
{
    const QString head = "Transceiver Marlet2DX \nSN: KVD06a0b000123\nVersion: 72.8\nPCB revision: 4"
                         "\nPA firmware version: 9\nPA PCB revision: 2";
    // Only the flags vary, so differences between the texts come from them alone. The 9 and 2 are
    // handed to text() and are not part of the block.
    const auto info = [](quint32 flags) {
        const QByteArray b = block(72, 8, hex("0a0b0000"), 123, flags, 4);
        return DeviceInformation::fromBlock(b.constData()).text(9, 2);
    };
    // With bit 0 clear the whole clock section shrinks to one line.
    EXPECT_EQ(info(0), head + "\nPLL: NO");
    EXPECT_EQ(info(0x001), head + "\nPLL: OK\n\tReference mode: External\n\tInternal reference: NO\n"
                                  "\tExternal reference: NO\n\tPLL1 Lock: NO\n\tPLL2 Lock: NO\n"
                                  "\tPLL2 REF clock: NO\n\tPLL2 FB  clock: NO\n\tVCXO status: NO\n");
    // 0x9DF sets bits 0 to 4, 6 to 8 and 11: bit 0 opens the section, and the other eight turn its
    // eight lines over.
    EXPECT_EQ(info(0x9DF), head + "\nPLL: OK\n\tReference mode: Internal\n\tInternal reference: OK\n"
                                  "\tExternal reference: OK\n\tPLL1 Lock: OK\n\tPLL2 Lock: OK\n"
                                  "\tPLL2 REF clock: OK\n\tPLL2 FB  clock: OK\n\tVCXO status: OK\n");
    // Bit 5 and the bits above 11 show nowhere.
    EXPECT_EQ(info(0x001 | 0x020 | 0xF000), info(0x001));
}

TEST(DeviceInformation, ReadFromTheRadio)
{
    SimRadio radio;
    ASSERT_TRUE(radio.start(kRadio, kPortInformation));
    UdpCmd2 cmd;
    ASSERT_TRUE(cmd.open(kPortInformation, kRadio));
    // fromBlock takes a bare pointer without a length, so the buffer must have the full block
    // size.
    char raw[UdpCmd2::kInfoSize];
    ASSERT_TRUE(cmd.readInfo(raw));
    const DeviceInformation info = DeviceInformation::fromBlock(raw);
    const auto id = radio.identity();
    EXPECT_EQ(info.major, id.firmwareMajor);
    EXPECT_EQ(info.minor, id.firmwareMinor);
    EXPECT_EQ(info.pcbRevision, id.pcbRevision);
    EXPECT_EQ(info.clockFlags, id.clockFlags);
    EXPECT_EQ(info.serialNumber(), "KVD06a0b000123");
}

TEST(AddressRequest, BytesOfTheRequest)
{
    const auto address = marlet2::address::newAddress(u"192.168.1.7");
    const auto request = marlet2::address::request(address, 50001);
    ASSERT_TRUE(request);
    // After the 18-byte header come the address in reading order, c0 a8 01 07, and two ports with
    // the low byte first: 50001 (c351) and the one after it, 50002 (c352).
    EXPECT_EQ(request->toHex(' '),
              QByteArray("32 ff 12 00 08 00 00 00 00 00 01 00 00 00 00 00 00 00 "
                         "c0 a8 01 07 51 c3 52 c3"));
}

TEST(AddressRequest, RefusedAddressesAndPorts)
{
    // Short, hexadecimal and IPv6 forms are refused along with plain nonsense. The null address
    // that results must then be refused by request() as well.
    for (const char16_t* text : {u"abc", u"::1", u"fe80::1", u"...", u"", u"192.168.1",
                                 u"192.168.1.256", u"0x7f.0.0.1"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        const auto address = marlet2::address::newAddress(QStringView(text));
        EXPECT_TRUE(address.isNull());
        EXPECT_FALSE(marlet2::address::request(address, 50001));
    }
    // Leading zeros do not make a part octal: 010 is 10, not 8.
    EXPECT_EQ(marlet2::address::newAddress(u"010.000.001.002"), QHostAddress("10.0.1.2"));
    const QHostAddress ok("10.0.0.5");
    EXPECT_FALSE(marlet2::address::request(ok, 0));
    // The request also carries port + 1, which would be 65536 here and not fit 16 bits. So 65534
    // is the highest port accepted, sent as fe ff ff ff.
    EXPECT_FALSE(marlet2::address::request(ok, 65535));
    EXPECT_FALSE(marlet2::address::request(ok, -1));
    EXPECT_FALSE(marlet2::address::request(QHostAddress("::1"), 50001));
    const auto last = marlet2::address::request(ok, 65534);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->mid(22).toHex(), QByteArray("feffffff"));
    EXPECT_TRUE(marlet2::address::request(ok, 1));
}

TEST(AddressRequest, RadioAcceptsTheChange)
{
    SimRadio radio;
    ASSERT_TRUE(radio.start(kRadio, kPortAddress));
    UdpCmd2 cmd;
    ASSERT_TRUE(cmd.open(kPortAddress, kRadio));
    QByteArray d = *marlet2::address::request(QHostAddress("192.168.1.7"), 50001);
    // send() puts the reply into the same array, which is why accepted() can look at d, and why d
    // is built anew before the second send.
    ASSERT_TRUE(cmd.send(d, true, marlet2::address::kSamePortPeriodMs));
    EXPECT_TRUE(marlet2::address::accepted(d));

    radio.setResultWord(R, 0x12, 0);
    d = *marlet2::address::request(QHostAddress("192.168.1.7"), 50001);
    ASSERT_TRUE(cmd.send(d, true, marlet2::address::kSamePortPeriodMs));
    EXPECT_FALSE(marlet2::address::accepted(d));
    // The bytes are not zero, so it is the length that gets this reply refused: 13 bytes end one
    // short of the full word at offset 10.
    EXPECT_FALSE(marlet2::address::accepted(QByteArray(13, '\1')));
}

TEST(AccessoryFirmware, RequestsOfTheTwoProcedures)
{
    const auto& atu = fw::atuProcedure();
    const auto& pa = fw::paProcedure();
    EXPECT_EQ(fw::accessoryRequest(atu, atu.toBootLoader).toHex(' '),
              QByteArray("32 ff 5e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    // Bytes 2 to 13 hold the command, the length and the word at offset 10. That word is 1 for
    // this step and for the reset, but 0 for the erase.
    EXPECT_EQ(fw::accessoryRequest(pa, pa.toBootLoader).mid(2, 12).toHex(' '),
              QByteArray("53 00 00 00 00 00 00 00 01 00 00 00"));
    EXPECT_EQ(le32(fw::accessoryRequest(pa, pa.erase), 10), 0u);
    EXPECT_EQ(le32(fw::accessoryRequest(pa, pa.reset), 10), 1u);
    EXPECT_EQ(le32(fw::accessoryRequest(atu, atu.erase), 10), 0u);

    // Longer than the image, which takes 3072 chunks of 8 bytes, or 24576. The pattern makes a
    // chunk taken from a wrong place likely to show.
    QByteArray file(30000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 7);
    const QByteArray image = fw::accessoryImage(file, atu.imageLength);
    std::vector<int> offsets;
    for (int j = 0; j < atu.imageLength; j += fw::kAccessoryChunk)
        offsets.push_back(j);
    EXPECT_EQ(offsets.size(), 3072u);
    EXPECT_EQ(offsets.back(), 24568);
    // Progress starts at 1, not 0, and reaches 100 with the last chunk: 24568 for one procedure,
    // 20472 = 2559 * 8 for the other.
    EXPECT_EQ(fw::accessoryProgress(atu, 0), 1);
    EXPECT_EQ(fw::accessoryProgress(atu, 24568), 100);
    EXPECT_EQ(fw::accessoryProgress(pa, 20472), 100);
    int paWrites = 0;
    for (int j = 0; j < pa.imageLength; j += fw::kAccessoryChunk)
        ++paWrites;
    EXPECT_EQ(paWrites, 2560);

    const QByteArray last = fw::accessoryWriteRequest(atu, image, 24568);
    ASSERT_EQ(last.size(), 30);
    EXPECT_EQ(last.left(18).toHex(' '),
              QByteArray("32 ff 5c 00 0c 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    // Offset 24568 is 0x5ff8, sent as f8 5f, followed by the chunk size 8. With the data that
    // makes the 12 payload bytes (0c) in the header.
    EXPECT_EQ(last.mid(18, 4).toHex(' '), QByteArray("f8 5f 08 00"));
    EXPECT_EQ(last.mid(22), image.mid(24568, 8));
    // The image's last four bytes, 24572 to 24575, are the CRC of all the bytes before them. They
    // form the second half of the last chunk.
    EXPECT_EQ(le32(last, 26), referenceCrc32(image.constData(), 24572));
    EXPECT_EQ(le32(fw::accessoryWriteRequest(pa, image, 0), 10), 1u);
}

TEST(PaFirmwareDialog, Form)
{
    PaFirmwareDialog dialog;
    EXPECT_EQ(dialog.objectName(), "PaFirmwareDialog");
    EXPECT_EQ(dialog.size(), QSize(332, 102));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "PA Firmware");
    EXPECT_EQ(dialog.styleSheet(), "QDialog {\n\tbackground-color: rgb(40, 40, 40);\n}\n\n"
                                   "QLabel {\t\n\tcolor: rgb(235, 235, 235);\n}");
    ASSERT_TRUE(dialog.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout")));
    // The accessor must return the very widget that carries this object name, not a second label.
    EXPECT_EQ(dialog.title(), dialog.findChild<QLabel*>(QStringLiteral("lbTitle")));
    EXPECT_EQ(dialog.title()->text(), "PA firmware process");
    EXPECT_EQ(dialog.title()->font().pointSize(), 11);
    EXPECT_EQ(dialog.title()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dialog.progressBar(), dialog.findChild<QProgressBar*>(QStringLiteral("pProgressBar")));
    EXPECT_EQ(dialog.progressBar()->maximum(), 100);
    // The form's starting value, shown until progress is first reported.
    EXPECT_EQ(dialog.progressBar()->value(), 20);
    EXPECT_EQ(dialog.progressBar()->alignment(), Qt::AlignCenter);
}

TEST(DelayMs, RunsTheThreadsEventsForAtLeastOneMillisecond)
{
    for (int ms : {-5, 0, 1, 30}) {
        SCOPED_TRACE(ms);
        bool ran = false;
        // A zero timer fires only if the wait runs the event loop; a plain sleep would leave ran
        // false.
        QTimer::singleShot(0, [&] { ran = true; });
        QElapsedTimer t;
        t.start();
        delayMs(ms); // a negative time never fired a timer: the wait did not end
        EXPECT_TRUE(ran);
        // One millisecond of slack allows for rounding of the elapsed time; -5 and 0 are treated
        // like 1.
        EXPECT_GE(t.elapsed(), std::max(ms, 1) - 1);
        // Wide enough for a heavily loaded machine; it is there to catch a wait that takes far too
        // long.
        EXPECT_LT(t.elapsed(), std::max(ms, 1) + 10000);
    }
}
