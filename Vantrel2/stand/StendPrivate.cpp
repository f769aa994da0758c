#include "StendPrivate.h"

#include "HidControl.h"

namespace {

constexpr int inputReportSize = 18;
constexpr int inputLinesOffset = 16;

quint16 word(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | (quint8(bytes[offset + 1]) << 8));
}

float volts(quint16 sample)
{
    return float(sample) * 3.3f / 65536.0f;
}

} // namespace

StendPrivate::StendPrivate(HidControl* hid) : m_hid(hid)
{
    if (m_hid) {
        connect(m_hid, &HidControl::hidData, this, &StendPrivate::readState);
        // Every close clears the lines, a loss included (it closes the device first).
        connect(m_hid, &HidControl::deviceClosed, this, &StendPrivate::clearInputs);
    }
}

void StendPrivate::setKey(Key key, bool state)
{
    m_keys[key] = state ? 1 : 0;
}

QVector<quint8> StendPrivate::outputReport() const
{
    quint8 keying = 0;
    for (std::size_t k = 0; k < m_keys.size(); ++k)
        keying |= quint8((m_keys[k] & 1u) << k);
    keying |= quint8((m_extraFlags[0] & 1u) << 7);
    return {keying,
            m_auxBits,
            quint8(m_word),
            quint8(m_word >> 8),
            quint8(m_word >> 16),
            quint8(m_word >> 24)};
}

void StendPrivate::sendState()
{
    if (m_hid)
        m_hid->writeBuf(outputReport());
}

bool StendPrivate::inputLine(uint line) const
{
    return line < m_inputs.size() && m_inputs[line] != 0;
}

void StendPrivate::readState(QByteArray array)
{
    if (array.size() < inputReportSize)
        return; // a short report carries no complete record
    if (m_hid && !m_hid->isOpen())
        return; // read before a close and delivered after it
    // 16-bit little-endian words w0..w7: w2 voltage, w3 current, w5 forward, w6 reflected.
    m_voltage = double(volts(word(array, 4)) * 7.663f);
    m_current = double(volts(word(array, 6))) * 3.12676;
    const float forward = volts(word(array, 10));
    const float reflected = volts(word(array, 12));
    m_swr = double((forward + reflected) / (forward - reflected));
    m_forwardVoltage = double(forward);
    const quint16 lines = word(array, inputLinesOffset);
    for (std::size_t k = 0; k < m_inputs.size(); ++k)
        m_inputs[k] = quint8((lines >> k) & 1u);
}

void StendPrivate::clearInputs()
{
    m_inputs.fill(0);
}
