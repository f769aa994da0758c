#pragma once

#include "AudioHubAbstract.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kv::velkor2 {

// Status flags of the panel (report 15), one bit each.
enum ErrorID : std::uint32_t {
    OpusConfigurationError = 0x1,
    EncoderBufferOverflow = 0x2,
    DecoderBufferOverflow = 0x4,
    LostEncoderMessage = 0x8,
    StatusBit4 = 0x10,
    OpusConfigAfterStart = 0x20,
    DacBarrelOverflow = 0x40,
    AdcDoubleBufferOverflow = 0x80,
    StopAfterTimeout = 0x100,
    LostKeysMessage = 0x200,
    OpusDecoderError = 0x400,
    OpusEncoderError = 0x800,
    BarrelUnderflow = 0x1000,
    CwCoreConfigurationError = 0x2000,
    MonitoringFifoOverflow = 0x4000,
};

// The texts of the set flags, in bit order.
QString statusText(std::uint32_t flags);

} // namespace kv::velkor2

// One second control panel: owns the HID link and the command objects, holds the records the
// panel is given, and turns the panel's reports into signals (emitted on the link's thread).
class Velkor2 : public QObject
{
    Q_OBJECT

public:
    enum Buttons : qint64 {
        Button0, Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8,
        Button9, Button10, Button11, Button12, Button13, Button14, Button15, Button16, Button17
    };
    enum Knobs : qint64 { MainKnob = 0, Dial1 = 1, Dial2 = 2, Dial3 = 3 };
    // Bit numbers of the LED byte.
    enum Leds : qint64 { LedVfoB = 0, LedTransmit = 1, LedSecondRx = 2, LedKeyBacklight = 3, LedEncoder = 4 };

#pragma pack(push, 1)
    // Report 18, 16 bytes.
    struct CwCoreParams
    {
        std::uint8_t speed = 30;          // words per minute
        std::uint8_t monitorVolume = 80;  // 0 .. 127
        std::uint16_t dot = 100;
        std::uint16_t dash = 300;
        std::uint16_t ratio = 100;
        std::uint16_t ramp = 7;
        std::uint16_t pitch = 700;        // Hz
        std::uint16_t mode = 20;          // 0 for type B
        std::uint8_t reversePaddle = 0;
        std::uint8_t reserved = 0;
    };
#pragma pack(pop)

    explicit Velkor2(QObject* parent = nullptr);
    ~Velkor2() override;

    // Opens the panel at 'path', sends every held record and starts streaming.
    bool open(const QString& path);
    // Stops streaming and the reader; a PTT or paddle held is reported released. A panel pulled
    // out releases them as well, at its first failed read.
    void close();
    bool isOpen() const;

    void setLed(Leds led, bool on);
    void setMonitor(bool on);
    void setMonitorVolume(double v);
    void setCwCoreParams(const CwCoreParams& params);
    void setLowpassEnabled(bool enabled);
    void setLowpassFrequency(int hz);
    void setNoiseGateEnabled(bool enabled);
    void setNoiseGateThreshold(int db);
    void setCompressorEnabled(bool enabled);
    void setCompressorRatio(double ratio);
    void setCompressorThreshold(int db);
    void setAgcEnabled(bool enabled);
    void setAgcGain(int db);

    // Audio. The listener gets every decoded microphone block on the link's thread.
    void setMicrophoneListener(std::function<void(kv::audio::AudioSpan)> listener);
    void resetHeadphones();
    // Queues a block for the headphones; false (with a debug message) when it does not fit.
    bool writeHeadphones(kv::audio::AudioSpan block);

signals:
    void buttonChanged(Velkor2::Buttons button, bool pressed);
    void knobChanged(Velkor2::Knobs knob, int steps);
    void pttChanged(bool enable);
    void dashDotChanged(bool dash, bool dot);

private:
    struct impl;
    std::unique_ptr<impl> m_d;
};

Q_DECLARE_METATYPE(Velkor2::Buttons)
Q_DECLARE_METATYPE(Velkor2::Knobs)
Q_DECLARE_METATYPE(Velkor2::Leds)
Q_DECLARE_METATYPE(Velkor2::CwCoreParams)
