// The radio's calibration memory: two records kept exactly as written, and the ADC mode word.
#include "SimRadioCalibration.h"

#include <QtEndian>

namespace vtr::sim {

namespace {

constexpr int kHeader = 18;
constexpr int kRecord = 468; // CRC word and record
constexpr quint32 kAccepted = 1;

quint16 codeOf(const QByteArray& d)
{
    return qFromLittleEndian<quint16>(d.constData() + 2);
}

quint16 lengthOf(const QByteArray& d)
{
    return qFromLittleEndian<quint16>(d.constData() + 4);
}

QByteArray& recordFor(SimRadio::State& st, quint16 code)
{
    return (code == 0x0E || code == 0x0D) ? st.adminCalibration : st.userCalibration;
}

} // namespace

std::optional<QByteArray> calibrationRead(SimRadio::State& st, const QByteArray& request)
{
    return simReply(request, recordFor(st, codeOf(request)), kAccepted);
}

std::optional<QByteArray> calibrationWrite(SimRadio::State& st, const QByteArray& request)
{
    if (lengthOf(request) != kRecord || request.size() < kHeader + kRecord)
        return std::nullopt; // a record of another size is not taken
    recordFor(st, codeOf(request)) = request.mid(kHeader, kRecord);
    return simReply(request, {}, kAccepted);
}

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

quint32 SimRadio::adcMode() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->adcMode;
}

void SimRadio::setAdcMode(quint32 word)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->adcMode = word;
}

} // namespace vtr::sim
