/*
 * Converts the user and administrator calibration between shown values and the radio's binary
 * records, and exchanges them over the command channel. Both records share one layout, and
 * writeRequest fills it, scales the values and seals it with a CRC last. Coming back, read()
 * returns the raw reply, and readUser or readAdmin checks its CRC before decoding. The ADC mode
 * word at the end has a request of its own, without a CRC.
 */
#include "CalibrationRecord.h"

#include "FirmwareImage.h"
#include "UdpCmd2.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace marlet2::calibration {

namespace {

constexpr quint16 kAdcModeCode = 0x1F;

// Datagram offsets.
constexpr int kPreamp = 22;
constexpr int kFrequency = 262;
constexpr int kFrequencyCopy = 270;
constexpr int kMeterConstants = 278;
// Holds 20 floats, since 302 + 80 = 382 is where the power values begin: 12 for the bands and 8
// more that are written as 1.0.
constexpr int kPowerMeter = 302;
constexpr int kPower = 382;
constexpr int kSwr = 430;
constexpr int kOf = 470;
// The same places as bands 10 and 11 of the administrator's power table: 382 + 40 = 422 and 382 +
// 44 = 426.
constexpr int kUserSixMetres = 422;
constexpr int kUserTwoMetres = 426;

// Power-meter curve the administrator record carries.
constexpr float kMeterCurve[6] = {3.36846089f, -20.0729733f, 50.5044327f,
                                  -42.5118446f, 17.7545605f,  -2.73332405f};

QByteArray header(quint16 code, quint16 length, int size)
{
    QByteArray d(size, '\0');
    d[0] = char(0x32);
    d[1] = char(0xFF);
    qToLittleEndian<quint16>(code, d.data() + 2);
    qToLittleEndian<quint16>(length, d.data() + 4);
    qToLittleEndian<quint32>(1, d.data() + 10);
    return d;
}

// The value is narrowed to 32 bits, so 0.4 reads back as about 0.400000006; do not compare it for
// equality.
void putFloat(QByteArray& d, int at, double v)
{
    qToLittleEndian<float>(float(v), d.data() + at);
}

void putDouble(QByteArray& d, int at, double v)
{
    qToLittleEndian<double>(v, d.data() + at);
}

double getFloat(const QByteArray& d, int at)
{
    return qFromLittleEndian<float>(d.constData() + at);
}

double getDouble(const QByteArray& d, int at)
{
    return qFromLittleEndian<double>(d.constData() + at);
}

// The correction is shown in percent and stored as a factor: 0.5 becomes 1.005, and 0 becomes 1.0.
double frequencyToStored(double shown)
{
    return 1.0 + shown / 100.0;
}

double frequencyFromStored(double stored)
{
    return (stored - 1.0) * 100.0;
}

// Shown user power per stored unit: the HF bands, 6 m and 2 m.
double userScale(int band)
{
    // The defaults show the scale: 100 on an HF band is stored as 20, 50 on 6 m also as 20, and 10
    // on 2 m as 10.
    return band < 10 ? 5.0 : (band == 10 ? 2.5 : 1.0);
}

int userPowerOffset(int band)
{
    return band < 10 ? kPower + 4 * band : (band == 10 ? kUserSixMetres : kUserTwoMetres);
}

// Must be the last step of a write request, because a change to the record after it would make the
// CRC wrong.
void seal(QByteArray& d)
{
    const quint32 crc = firmware::crc32(d.constData() + kRecordOffset, d.size() - kRecordOffset);
    qToLittleEndian<quint32>(crc, d.data() + kCrcOffset);
}

} // namespace

Codes codes(Record record)
{
    return record == Record::User ? Codes{0x10, 400, 0x0F, 800} : Codes{0x0E, 400, 0x0D, 800};
}

UserCalibration defaultUser()
{
    UserCalibration v;
    v.power.fill(100.0);
    v.power[10] = 50.0;
    v.power[11] = 10.0;
    return v;
}

AdminCalibration defaultAdmin()
{
    AdminCalibration v;
    v.power.fill(0.4);
    v.power[8] = 0.45;
    v.power[11] = 0.65;
    v.of.fill(2.5);
    // Three rows of four steps, in the order the calibration file names them: HF, VHF, LNA.
    v.preamp = {30, 20, 10, 0, 40, 30, 20, 10, -20, -20, -20, -20};
    v.powerMeter.fill(1.0);
    return v;
}

QByteArray readRequest(Record record)
{
    return header(codes(record).read, 0, UdpCmd2::kHeaderSize);
}

QByteArray writeRequest(const UserCalibration& values)
{
    QByteArray d = header(codes(Record::User).write, kRecordLength, kRecordDatagramSize);
    putDouble(d, kFrequency, frequencyToStored(values.frequency));
    // The user record keeps the neutral factor 1.0 here and in the 20 power-meter places, while
    // the administrator record repeats its correction. The preamplifier, meter curve, SWR and OF
    // places stay zero.
    putDouble(d, kFrequencyCopy, 1.0);
    for (int i = 0; i < 20; ++i)
        putFloat(d, kPowerMeter + 4 * i, 1.0);
    for (int band = 0; band < kBands; ++band)
        putFloat(d, userPowerOffset(band), values.power[size_t(band)] / userScale(band));
    seal(d);
    return d;
}

QByteArray writeRequest(const AdminCalibration& values)
{
    QByteArray d = header(codes(Record::Admin).write, kRecordLength, kRecordDatagramSize);
    for (size_t i = 0; i < values.preamp.size(); ++i)
        putDouble(d, kPreamp + 8 * int(i), values.preamp[i]);
    putDouble(d, kFrequency, frequencyToStored(values.frequency));
    putDouble(d, kFrequencyCopy, frequencyToStored(values.frequency));
    for (int i = 0; i < 6; ++i)
        putFloat(d, kMeterConstants + 4 * i, kMeterCurve[i]);
    for (int i = 0; i < kBands; ++i) {
        putFloat(d, kPowerMeter + 4 * i, values.powerMeter[size_t(i)]);
        putFloat(d, kPower + 4 * i, values.power[size_t(i)]);
    }
    for (int i = 0; i < 8; ++i)
        putFloat(d, kPowerMeter + 4 * kBands + 4 * i, 1.0);
    for (size_t i = 0; i < values.swr.size(); ++i)
        putFloat(d, kSwr + 4 * int(i), values.swr[i]);
    for (size_t i = 0; i < values.of.size(); ++i)
        qToLittleEndian<quint32>(ofToStored(values.of[i]), d.data() + kOf + 4 * int(i));
    seal(d);
    return d;
}

bool crcMatches(const QByteArray& datagram)
{
    // The size is tested first because the CRC and the field readers use fixed offsets. Bytes
    // beyond the record are ignored.
    if (datagram.size() < kRecordDatagramSize)
        return false;
    const quint32 crc = firmware::crc32(datagram.constData() + kRecordOffset,
                                        kRecordDatagramSize - kRecordOffset);
    return crc == qFromLittleEndian<quint32>(datagram.constData() + kCrcOffset);
}

std::optional<UserCalibration> readUser(const QByteArray& d)
{
    if (!crcMatches(d))
        return std::nullopt;
    UserCalibration v;
    v.frequency = frequencyFromStored(getDouble(d, kFrequency));
    for (int band = 0; band < kBands; ++band)
        v.power[size_t(band)] = getFloat(d, userPowerOffset(band)) * userScale(band);
    return v;
}

std::optional<AdminCalibration> readAdmin(const QByteArray& d)
{
    if (!crcMatches(d))
        return std::nullopt;
    AdminCalibration v;
    for (size_t i = 0; i < v.preamp.size(); ++i)
        v.preamp[i] = getDouble(d, kPreamp + 8 * int(i));
    // Only the first of the two stored factors is read.
    v.frequency = frequencyFromStored(getDouble(d, kFrequency));
    for (int i = 0; i < kBands; ++i) {
        v.powerMeter[size_t(i)] = getFloat(d, kPowerMeter + 4 * i);
        v.power[size_t(i)] = getFloat(d, kPower + 4 * i);
    }
    for (size_t i = 0; i < v.swr.size(); ++i) {
        const double swr = getFloat(d, kSwr + 4 * int(i));
        // A value outside -5 to 5 is replaced, not limited: 7.2 becomes 0.
        v.swr[i] = (swr >= -5.0 && swr <= 5.0) ? swr : 0.0; // also a NaN
    }
    for (size_t i = 0; i < v.of.size(); ++i)
        v.of[i] = ofFromStored(qFromLittleEndian<quint32>(d.constData() + kOf + 4 * int(i)));
    return v;
}

quint32 ofToStored(double shown)
{
    // Maps 0 to 10 onto 0 to 255 in whole steps, so 2.5 gives 63.75, is stored as 64 and reads
    // back as about 2.51. Negative values become 0, and the upper limit keeps the conversion to 32
    // bits defined.
    const double stored = std::round(shown / 10.0 * 255.0);
    return stored <= 0.0 ? 0u : quint32(std::min(stored, 4294967295.0));
}

double ofFromStored(quint32 stored)
{
    return double(stored) / 255.0 * 10.0;
}

std::optional<QByteArray> read(UdpCmd2& udp, Record record)
{
    // send() puts the reply into the buffer that held the request, so the same variable is
    // returned as the answer. Its CRC is not tested here.
    QByteArray datagram = readRequest(record);
    if (!udp.send(datagram, true, codes(record).readPeriodMs))
        return std::nullopt;
    return datagram;
}

bool write(UdpCmd2& udp, Record record, QByteArray datagram)
{
    return udp.send(datagram, true, codes(record).writePeriodMs);
}

std::optional<quint32> readAdcMode(UdpCmd2& udp)
{
    QByteArray datagram = header(kAdcModeCode, 0, UdpCmd2::kHeaderSize);
    // The reply must be exactly the header and one 32-bit word; any other size counts as no
    // answer.
    if (!udp.send(datagram, true, 200) || datagram.size() != UdpCmd2::kHeaderSize + 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(datagram.constData() + UdpCmd2::kHeaderSize);
}

bool writeAdcMode(UdpCmd2& udp, quint32 word)
{
    // The same code reads with length 0 and writes with length 4 and the word after the header.
    QByteArray datagram = header(kAdcModeCode, 4, UdpCmd2::kHeaderSize + 4);
    qToLittleEndian<quint32>(word, datagram.data() + UdpCmd2::kHeaderSize);
    return udp.send(datagram, false, 40);
}

} // namespace marlet2::calibration
