#pragma once

#include <QByteArray>
#include <QObject>
#include <QVector>

#include <array>

class HidControl;

// The stand's report state: builds the output report from the keying flags and decodes the
// input reports that the HID thread delivers.
class StendPrivate : public QObject
{
    Q_OBJECT

public:
    enum Key : std::size_t { Dot = 0, Dash = 1, Ptt = 2, Mh31Ptt = 4 };

    // Listens to and writes to 'hid' (not owned; may be null).
    explicit StendPrivate(HidControl* hid);

    void setKey(Key key, bool state);
    // Output report without the report number: the keying byte, the auxiliary byte and the
    // 32-bit word, little-endian.
    QVector<quint8> outputReport() const;
    // Hands the output report to the HID link; the result is not examined.
    void sendState();

    bool inputLine(uint line) const;
    double voltage() const { return m_voltage; }
    double current() const { return m_current; }
    double swr() const { return m_swr; }
    double forwardVoltage() const { return m_forwardVoltage; }

private slots:
    void readState(QByteArray array);
    void clearInputs();

private:
    HidControl* m_hid;
    std::array<quint8, 7> m_keys{};
    // Output state that no operation sets yet: bit 7 of the keying byte comes from the first
    // of these four flags; the auxiliary byte and the word follow the keying byte.
    std::array<quint8, 4> m_extraFlags{};
    quint8 m_auxBits = 0;
    quint32 m_word = 0;

    double m_voltage = 0.0;
    double m_current = 0.0;
    double m_swr = 0.0;
    double m_forwardVoltage = 0.0;
    std::array<quint8, 16> m_inputs{};
};
