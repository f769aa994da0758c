// The radio's calibration memory: two records kept exactly as written, and the ADC mode word.
#include "SimRadioCalibration.h"

#include <QtEndian>

#include <cstring>

namespace vtr::sim {

namespace {

constexpr int kHeader = 18;
// 4 bytes of CRC and 464 bytes of data.
constexpr int kRecord = 468; // CRC word and record
constexpr quint32 kAccepted = 1;

// The common reflected CRC-32, one bit at a time; the text "123456789" gives 0xCBF43926. The inner
// expression turns the lowest bit into a mask of all ones or all zeros, so the polynomial is
// applied only when that bit is set.
quint32 crc32(const char* data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Record offsets below count from the start of the datagram, as the radio's documents give them.
void putFloat(QByteArray& record, int at, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint32>(bits, record.data() + at - kHeader);
}

void putDouble(QByteArray& record, int at, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, record.data() + at - kHeader);
}

// Must be the last step in building a record, since any later change to the data would leave the
// CRC word wrong. The word itself is not part of the sum.
QByteArray sealed(QByteArray record)
{
    qToLittleEndian<quint32>(crc32(record.constData() + 4, kRecord - 4), record.data());
    return record;
}

quint16 codeOf(const QByteArray& d)
{
    return qFromLittleEndian<quint16>(d.constData() + 2);
}

quint16 lengthOf(const QByteArray& d)
{
    return qFromLittleEndian<quint16>(d.constData() + 4);
}

// Returns a reference, so the write handler can assign through it. Codes other than 0x0D and 0x0E
// end at the user record.
QByteArray& recordFor(SimRadio::State& st, quint16 code)
{
    return (code == 0x0E || code == 0x0D) ? st.adminCalibration : st.userCalibration;
}

} // namespace

QByteArray factoryUserCalibration()
{
    QByteArray r(kRecord, '\0');
    putDouble(r, 262, 1.0); // no frequency correction
    putDouble(r, 270, 1.0);
    // The float tables follow each other without a gap: 20 from 302 end at 382, 10 more end at
    // 422, where the last two values stand.
    for (int i = 0; i < 20; ++i)
        putFloat(r, 302 + 4 * i, 1.0f);
    for (int i = 0; i < 10; ++i)
        putFloat(r, 382 + 4 * i, 20.0f); // full output on the HF bands
    putFloat(r, 422, 20.0f);             // 6 m
    putFloat(r, 426, 10.0f);             // 2 m
    return sealed(r);
}

QByteArray factoryAdminCalibration()
{
    QByteArray r(kRecord, '\0');
    const double gains[12] = {30, 20, 10, 0, 40, 30, 20, 10, -20, -20, -20, -20};
    // Twelve doubles from 22 end at 118; the bytes from there to 262 stay zero.
    for (int i = 0; i < 12; ++i)
        putDouble(r, 22 + 8 * i, gains[i]);
    putDouble(r, 262, 1.0);
    putDouble(r, 270, 1.0);
    const float curve[6] = {3.36846089f, -20.0729733f, 50.5044327f, -42.5118446f, 17.7545605f, -2.73332405f};
    for (int i = 0; i < 6; ++i)
        putFloat(r, 278 + 4 * i, curve[i]);
    for (int i = 0; i < 12; ++i)
        putFloat(r, 302 + 4 * i, 1.0f); // power meter
    for (int i = 0; i < 8; ++i)
        putFloat(r, 350 + 4 * i, 1.0f);
    const float power[12] = {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.45f, 0.4f, 0.4f, 0.65f};
    for (int i = 0; i < 12; ++i)
        putFloat(r, 382 + 4 * i, power[i]);
    // The last of the four words starts at 482 and fills the record to its end at 18 + 468 = 486.
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<quint32>(64, r.data() + 470 + 4 * i - kHeader); // OF 2.5
    return sealed(r);
}

// Sends the record as it is held, whether or not its CRC word matches, so a blanked one can be
// read back too.
std::optional<QByteArray> calibrationRead(SimRadio::State& st, const QByteArray& request)
{
    return simReply(request, recordFor(st, codeOf(request)), kAccepted);
}

std::optional<QByteArray> calibrationWrite(SimRadio::State& st, const QByteArray& request)
{
    // Both the announced length and the bytes that really came are checked, so mid() below cannot
    // yield a short record.
    if (lengthOf(request) != kRecord || request.size() < kHeader + kRecord)
        return std::nullopt; // a record of another size is not taken
    // The CRC word is stored as sent and not computed again.
    recordFor(st, codeOf(request)) = request.mid(kHeader, kRecord);
    return simReply(request, {}, kAccepted);
}

// One code serves for reading and writing: a payload of 4 bytes sets the word and is echoed, any
// other length reads it. The payload 01 00 00 00 stores 1.
std::optional<QByteArray> adcModeWord(SimRadio::State& st, const QByteArray& request)
{
    if (lengthOf(request) == 4 && request.size() >= kHeader + 4) {
        st.adcMode = qFromLittleEndian<quint32>(request.constData() + kHeader);
        return simReply(request, request.mid(kHeader, 4), kAccepted);
    }
    QByteArray word(4, '\0');
    qToLittleEndian<quint32>(st.adcMode, word.data());
    return simReply(request, word, kAccepted);
}

QByteArray SimRadio::userCalibration() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->userCalibration;
}

QByteArray SimRadio::adminCalibration() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->adminCalibration;
}

// Stored without a check of size or CRC; a later read answers with just these bytes and their
// length.
void SimRadio::setUserCalibration(const QByteArray& record)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->userCalibration = record;
}

void SimRadio::setAdminCalibration(const QByteArray& record)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->adminCalibration = record;
}

void SimRadio::blankCalibration()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Not passed through sealed(), so the CRC word stays zero like the rest.
    m_state->userCalibration = QByteArray(kRecord, '\0');
    m_state->adminCalibration = QByteArray(kRecord, '\0');
}

quint32 SimRadio::adcMode() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->adcMode;
}

// Takes the same lock as the handlers, so the next read request reports the new word.
void SimRadio::setAdcMode(quint32 word)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->adcMode = word;
}

} // namespace vtr::sim
