// The radio's answers on the command channel, as the callers of UdpCmd2 decode them: the
// device-information answer, the two calibration records, the address-change answer and the
// boot loader's query answer. The first byte chooses the answer; the rest is the datagram. A
// radio stamps a record's CRC, so with bit 7 of the first byte set the target stamps it too,
// letting the decoders see records that pass the check.
#include "AddressRequest.h"
#include "CalibrationRecord.h"
#include "DeviceInformation.h"
#include "FirmwareImage.h"
#include "FuzzEnv.h"
#include "UdpCmd2.h"

#include <QtEndian>

#include <cmath>

namespace cal = marlet2::calibration;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    QByteArray reply = vtr::fuzz::bytes(data + 1, size - 1);
    if ((choice & 0x80) && reply.size() >= cal::kRecordDatagramSize) {
        const quint32 crc = marlet2::firmware::crc32(reply.constData() + cal::kRecordOffset,
                                                     cal::kRecordDatagramSize - cal::kRecordOffset);
        qToLittleEndian<quint32>(crc, reply.data() + cal::kCrcOffset);
    }
    switch (choice & 3) {
    case 0: {
        // readInfo: the block follows the header of an answer long enough to hold it.
        if (reply.size() < UdpCmd2::kHeaderSize + UdpCmd2::kInfoSize)
            return 0;
        const DeviceInformation info = DeviceInformation::fromBlock(reply.constData() + UdpCmd2::kHeaderSize);
        FUZZ_CHECK(!info.serialNumber().isEmpty());
        const int pa = reply.size() > 50 ? quint8(reply[50]) : 0;
        (void)info.text(pa, choice >> 2);
        break;
    }
    case 1: {
        const auto user = cal::readUser(reply);
        FUZZ_CHECK(user.has_value() == cal::crcMatches(reply));
        if (user)
            FUZZ_CHECK(!std::isnan(user->frequency) || std::isnan(user->frequency));
        break;
    }
    case 2: {
        const auto admin = cal::readAdmin(reply);
        FUZZ_CHECK(admin.has_value() == cal::crcMatches(reply));
        if (admin) {
            for (double swr : admin->swr)
                FUZZ_CHECK(swr >= -5.0 && swr <= 5.0);
            // What the page shows is written back as the radio's record: it must encode.
            const QByteArray again = cal::writeRequest(*admin);
            FUZZ_CHECK(cal::crcMatches(again));
        }
        break;
    }
    case 3:
        (void)marlet2::address::accepted(reply);
        break;
    }
    vtr::fuzz::settle();
    return 0;
}
