#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

class UdpCmd2;

// The radio's two calibration records as they travel in the command channel (a 486-byte datagram:
// header, CRC-32 of the record, 464-byte record), the values the option pages show, and the ADC
// mode word of the user page.
namespace marlet2::calibration {

inline constexpr int kRecordDatagramSize = 486;
inline constexpr int kRecordLength = 468; // payload: CRC word and record
inline constexpr int kCrcOffset = 18;
inline constexpr int kRecordOffset = 22;

enum class Record { User, Admin };

struct Codes
{
    quint16 read;
    int readPeriodMs;
    quint16 write;
    int writePeriodMs;
};
Codes codes(Record record);

// Bands of the power tables, in record order.
inline constexpr int kBands = 12; // 160, 80, 60, 40, 30, 20, 17, 15, 12, 10, 6, 2 m

// The user page: output power per band (the spin boxes' per cent values) and the frequency
// correction as shown.
struct UserCalibration
{
    std::array<double, kBands> power{};
    double frequency = 0;
};

// The administrator page, as shown.
struct AdminCalibration
{
    // HF at -20, -10, 0, +10 dB, then VHF, then VHF with LNA at the same steps.
    std::array<double, 12> preamp{};
    double frequency = 0;
    std::array<double, kBands> powerMeter{};
    std::array<double, kBands> power{};
    // 160, 40, 20, 17, 12, 6, 2 m.
    std::array<double, 7> swr{};
    std::array<double, 4> of{};
};

UserCalibration defaultUser();
AdminCalibration defaultAdmin();

// The 18-byte read request.
QByteArray readRequest(Record record);
// The write request with its CRC.
QByteArray writeRequest(const UserCalibration& values);
QByteArray writeRequest(const AdminCalibration& values);

// Whether a record datagram is whole and its CRC word matches the record.
bool crcMatches(const QByteArray& datagram);
// The values of a record datagram; nullopt when it is short or its CRC does not match.
std::optional<UserCalibration> readUser(const QByteArray& datagram);
std::optional<AdminCalibration> readAdmin(const QByteArray& datagram);

// OF values: stored as shown / 10 * 255, rounded half away from zero.
quint32 ofToStored(double shown);
double ofFromStored(quint32 stored);

// Exchanges through an open channel. read(): the reply datagram, nullopt without one.
std::optional<QByteArray> read(UdpCmd2& udp, Record record);
// Sends a record datagram and waits; true when the radio answered.
bool write(UdpCmd2& udp, Record record, QByteArray datagram);

// ADC mode word bits (check boxes of the user page).
enum AdcBit : quint32 { AdcDither = 1u << 0, AdcRandom = 1u << 1, AdcPga = 1u << 2, AdcBypass = 1u << 3 };
// Reads the word; nullopt without a reply of exactly 22 bytes.
std::optional<quint32> readAdcMode(UdpCmd2& udp);
// Sends the word without waiting; false when the channel is closed.
bool writeAdcMode(UdpCmd2& udp, quint32 word);

} // namespace marlet2::calibration
