// The radio's command table: what it answers to each protocol byte and command code.
#include "SimRadio.h"
#include "SimRadioCalibration.h"

#include <QtEndian>

namespace vtr::sim {

namespace {

constexpr int kHeader = 18;
constexpr quint32 kAccepted = 1; // result word of the running radio's answers
constexpr quint32 kBootOk = 0;   // result word of the boot loader's successful answers
constexpr quint32 kBootFailed = 1;

quint16 u16(const QByteArray& d, int at)
{
    return d.size() >= at + 2 ? qFromLittleEndian<quint16>(d.constData() + at) : 0;
}

quint32 u32(const QByteArray& d, int at)
{
    return d.size() >= at + 4 ? qFromLittleEndian<quint32>(d.constData() + at) : 0;
}

QByteArray payloadOf(const QByteArray& request)
{
    return request.mid(kHeader, u16(request, 4));
}

// Settings commands: accepted, the payload echoed.
std::optional<QByteArray> acknowledge(SimRadio::State&, const QByteArray& request)
{
    return simReply(request, payloadOf(request), kAccepted);
}

std::optional<QByteArray> deviceInformation(SimRadio::State& st, const QByteArray& request)
{
    QByteArray block(32, '\0');
    char* b = block.data();
    qToLittleEndian<quint16>(st.id.firmwareMajor, b + 4);
    qToLittleEndian<quint16>(st.id.firmwareMinor, b + 6);
    qToBigEndian<quint32>(st.id.serialFirst, b + 8);
    qToLittleEndian<quint32>(st.id.serialSecond, b + 20);
    qToLittleEndian<quint32>(st.id.clockFlags, b + 24);
    qToLittleEndian<quint32>(st.id.pcbRevision, b + 28);
    QByteArray reply = simReply(request, block, kAccepted);
    // The long version query gets an answer as long as itself.
    if (reply.size() < request.size())
        reply.append(QByteArray(request.size() - reply.size(), '\0'));
    return reply;
}

std::optional<QByteArray> enterBootLoader(SimRadio::State& st, const QByteArray& request)
{
    if (st.entersBootLoader)
        st.bootLoader = true;
    return simReply(request, {}, kAccepted);
}

std::optional<QByteArray> amplifierInformation(SimRadio::State& st, const QByteArray& request)
{
    const char p[5] = {char(st.id.paId), char(st.id.paBootLoader), char(st.id.paFirmware), 0,
                       char(st.id.paPcb)};
    return simReply(request, QByteArray(p, 5), kAccepted);
}

std::optional<QByteArray> tunerInformation(SimRadio::State& st, const QByteArray& request)
{
    QByteArray p(10, '\0');
    p[0] = char(st.id.atuId);
    p[1] = char(st.id.atuBootLoader);
    p[2] = char(st.id.atuFirmware);
    p[3] = char(st.id.atuPcb);
    qToLittleEndian<quint32>(st.id.atuSerial, p.data() + 4);
    return simReply(request, p, kAccepted);
}

// Tuner setting: a 6-byte payload writes it, an empty one reads it.
std::optional<QByteArray> tunerSetting(SimRadio::State& st, const QByteArray& request)
{
    if (u16(request, 4) == 6 && request.size() >= kHeader + 6) {
        st.atuParam = request.mid(kHeader, 6);
        return simReply(request, {}, kAccepted);
    }
    return simReply(request, st.atuParam, kAccepted);
}

std::optional<QByteArray> tunerSensors(SimRadio::State& st, const QByteArray& request)
{
    const char p[2] = {char(st.id.atuPower), char(st.id.atuSwrTenths)};
    return simReply(request, QByteArray(p, 2), kAccepted);
}

std::optional<QByteArray> tunerIndicator(SimRadio::State& st, const QByteArray& request)
{
    QByteArray p(4, '\0');
    qToLittleEndian<quint32>(st.id.atuStatus, p.data());
    return simReply(request, p, kAccepted);
}

std::optional<QByteArray> bootPrepare(SimRadio::State&, const QByteArray& request)
{
    return simReply(request, {}, u32(request, 14) == 4 ? kBootOk : kBootFailed);
}

std::optional<QByteArray> bootWrite(SimRadio::State& st, const QByteArray& request)
{
    if (u16(request, 4) != 1024 || request.size() < kHeader + 1024)
        return simReply(request, {}, kBootFailed);
    st.flash[u32(request, 6)] = request.mid(kHeader, 1024);
    return simReply(request, {}, kBootOk);
}

std::optional<QByteArray> bootQuery(SimRadio::State& st, const QByteArray& request)
{
    QByteArray p(2, '\0');
    qToLittleEndian<quint16>(st.id.bootQueryWord, p.data());
    return simReply(request, p, kBootOk);
}

std::optional<QByteArray> bootAnswer(SimRadio::State&, const QByteArray& request)
{
    return simReply(request, {}, kBootOk);
}

std::optional<QByteArray> bootReset(SimRadio::State& st, const QByteArray& request)
{
    st.bootLoader = false;
    return simReply(request, {}, kBootOk);
}

// Address change: bytes 18 to 21 the new address in dotted order, 22 to 23 the port; the radio
// moves there once it has answered (from the new port when the port changes).
std::optional<QByteArray> moveAddress(SimRadio::State& st, const QByteArray& request)
{
    if (u16(request, 4) != 8 || request.size() < kHeader + 8)
        return simReply(request, {}, 0);
    const auto* a = reinterpret_cast<const uchar*>(request.constData() + kHeader);
    const quint32 ip = (quint32(a[0]) << 24) | (quint32(a[1]) << 16) | (quint32(a[2]) << 8) | a[3];
    const quint16 port = u16(request, kHeader + 4);
    if (port == 0 || port == 0xFFFF)
        return simReply(request, {}, 0);
    st.move = std::make_pair(QHostAddress(ip), port);
    return simReply(request, {}, kAccepted);
}

// The tuner's and the amplifier's boot loaders, reached through the running radio: to boot
// loader, erase, write 8 bytes at an offset, reset. Success is result word 1.
struct Accessory
{
    QByteArray SimRadio::State::*image;
    quint8 RadioIdentity::*bootLoader;
};

constexpr Accessory kAtu{&SimRadio::State::atuImage, &RadioIdentity::atuBootLoader};
constexpr Accessory kPa{&SimRadio::State::paImage, &RadioIdentity::paBootLoader};

template <const Accessory& A>
std::optional<QByteArray> accessoryToBootLoader(SimRadio::State& st, const QByteArray& request)
{
    st.id.*A.bootLoader = 1;
    return simReply(request, {}, kAccepted);
}

template <const Accessory& A>
std::optional<QByteArray> accessoryErase(SimRadio::State& st, const QByteArray& request)
{
    if (!(st.id.*A.bootLoader))
        return simReply(request, {}, 0);
    QByteArray& image = st.*A.image;
    image.fill('\xFF');
    return simReply(request, {}, kAccepted);
}

template <const Accessory& A>
std::optional<QByteArray> accessoryWrite(SimRadio::State& st, const QByteArray& request)
{
    QByteArray& image = st.*A.image;
    const int offset = u16(request, kHeader);
    const int count = u16(request, kHeader + 2);
    if (!(st.id.*A.bootLoader) || u16(request, 4) != 12 || request.size() < kHeader + 12 || count != 8
        || offset + 8 > image.size())
        return simReply(request, {}, 0);
    image.replace(offset, 8, request.mid(kHeader + 4, 8));
    return simReply(request, {}, kAccepted);
}

template <const Accessory& A>
std::optional<QByteArray> accessoryReset(SimRadio::State& st, const QByteArray& request)
{
    if (!(st.id.*A.bootLoader))
        return simReply(request, {}, 0);
    st.id.*A.bootLoader = 0;
    return simReply(request, {}, kAccepted);
}

} // namespace

const std::vector<SimRadio::Command>& simCommands()
{
    constexpr quint8 R = SimRadio::kRunning;
    constexpr quint8 B = SimRadio::kBootLoader;
    static const std::vector<SimRadio::Command> table = {
        {R, 0x01, acknowledge},          // start
        {R, 0x02, acknowledge},          // stop
        {R, 0x04, acknowledge},          // radio audio mute
        {R, 0x05, acknowledge},          // preamplifier
        {R, 0x06, acknowledge},          // transmit / receive
        {R, 0x07, acknowledge},          // external-control bits
        {R, 0x08, acknowledge},          // receive frequency
        {R, 0x09, acknowledge},          // transmit frequency
        {R, 0x0D, calibrationWrite},     // administrator calibration record
        {R, 0x0E, calibrationRead},
        {R, 0x0F, calibrationWrite},     // user calibration record
        {R, 0x10, calibrationRead},
        {R, 0x12, moveAddress},          // network address and port
        {R, 0x15, acknowledge},          // antenna switch
        {R, 0x17, acknowledge},          // drive
        {R, 0x18, acknowledge},          // monitor on/off
        {R, 0x19, acknowledge},          // monitor level
        {R, 0x1A, deviceInformation},    // device information / version
        {R, 0x1B, acknowledge},          // wide filter
        {R, 0x1C, enterBootLoader},
        {R, 0x1D, acknowledge},          // external reference
        {R, 0x1E, acknowledge},          // ADC input / DAC output routing
        {R, 0x1F, adcModeWord},
        {R, 0x20, acknowledge},          // CW parameters
        {R, 0x21, acknowledge},          // microphone input
        {R, 0x22, acknowledge},          // band scope
        {R, 0x23, acknowledge},          // keyer
        {R, 0x24, acknowledge},          // power amplifier
        {R, 0x26, acknowledge},          // VOX on/off
        {R, 0x27, acknowledge},          // VOX thresholds
        {R, 0x3C, acknowledge},          // end of an accessory firmware update
        {R, 0x50, accessoryErase<kPa>},  // amplifier boot loader: erase, write, reset, enter
        {R, 0x51, accessoryWrite<kPa>},
        {R, 0x52, accessoryReset<kPa>},
        {R, 0x53, accessoryToBootLoader<kPa>},
        {R, 0x54, amplifierInformation},
        {R, 0x5A, tunerInformation},
        {R, 0x5B, accessoryErase<kAtu>}, // tuner boot loader: erase, write, reset, enter
        {R, 0x5C, accessoryWrite<kAtu>},
        {R, 0x5D, accessoryReset<kAtu>},
        {R, 0x5E, accessoryToBootLoader<kAtu>},
        {R, 0x5F, tunerSetting},
        {R, 0x60, tunerSensors},
        {R, 0x61, tunerIndicator},       // tuner run and indicator query
        {B, 1, bootPrepare},
        {B, 2, bootWrite},
        {B, 4, bootQuery},
        {B, 5, bootAnswer},              // boot-loader check
        {B, 6, bootReset},
        {SimRadio::kProbe, 5, bootAnswer}, // the device control's boot-loader probe
    };
    return table;
}

} // namespace vtr::sim
