#pragma once

#include "AudioStreams.h"
#include "Commands.h"
#include "Link.h"
#include "SampleRing.h"
#include "Velkor2.h"

#include <cstdint>
#include <functional>

// What the panel object holds: the link, one command object per report id, the last reported
// control states, the headphone ring and the records the panel is given (little-endian, at the
// byte positions the panel expects).
struct Velkor2::impl
{
#pragma pack(push, 1)
    // Report 11.
    struct controls_t
    {
        std::uint32_t buttons;   // bit n: button n held, n = 0 .. 17
        std::int16_t steps[4];   // detents per report slot
    };
    // Report 13.
    struct opus_params_t
    {
        std::uint32_t bitRate = 64000;
        std::uint16_t packetBytes = 160;
        std::uint16_t reserved = 0;
    };
    // Report 23.
    struct lpf_params_t
    {
        float frequency = 3000.0f; // Hz
        float fixed1 = 0.8f;
        std::uint32_t fixed2 = 0;
        bool enabled = false;
        std::uint8_t reserved[3] = {};
    };
    // Report 22.
    struct noise_gate_params_t
    {
        float fixed1 = 30.0f;
        float fixed2 = 5.0f;
        float fixed3 = 3.0f;
        float threshold = -42.0f; // dB
        bool enabled = false;
        std::uint8_t reserved[3] = {};
    };
    // Report 24.
    struct compressor_params_t
    {
        float fixed1 = 0.1f;
        float fixed2 = 38.0f;
        float ratio = 2.5f;        // x : 1
        float threshold = -12.0f;  // dB
        bool enabled = false;
        std::uint8_t reserved[3] = {};
    };
    // Report 25.
    struct agc_params_t
    {
        float fixed1 = 0.3f;
        float fixed2 = 50.0f;
        float fixed3 = 1.0f;
        float fixed4 = -3.0f;
        float fixed5 = -20.0f;
        float gain = 0.0f; // dB
        bool enabled = false;
        std::uint8_t reserved[3] = {};
    };
#pragma pack(pop)
    static_assert(sizeof(controls_t) == 12 && sizeof(opus_params_t) == 8
                      && sizeof(lpf_params_t) == 16 && sizeof(noise_gate_params_t) == 20
                      && sizeof(compressor_params_t) == 20 && sizeof(agc_params_t) == 28
                      && sizeof(Velkor2::CwCoreParams) == 16 && sizeof(bool) == 1,
                  "record sizes are the panel's");

    static constexpr std::size_t headphoneRingSize = 9600;

    explicit impl(Velkor2* owner);

    void onControls(const controls_t& controls);
    void onKeys(std::uint8_t keys);
    // Reports the PTT and paddles last seen held as released and forgets them. On the reader
    // thread, or while the reader is stopped.
    void releaseKeys();
    void onStatus(kv::velkor2::ErrorID flags);
    void onMicrophone(kv::audio::AudioSpan block);

    Velkor2* owner;
    kv::velkor2::link link;
    kv::velkor2::command<10, bool> streaming;
    kv::velkor2::command<18, Velkor2::CwCoreParams> cwCore;
    kv::velkor2::command<20, bool> monitor;
    kv::velkor2::command<21, std::uint8_t> monitorVolume;
    kv::velkor2::command<23, lpf_params_t> lowpass;
    kv::velkor2::command<22, noise_gate_params_t> noiseGate;
    kv::velkor2::command<24, compressor_params_t> compressor;
    kv::velkor2::command<25, agc_params_t> agc;
    kv::velkor2::command<12, std::uint8_t> leds;
    kv::velkor2::command<13, opus_params_t> codec;
    kv::velkor2::command_observer<11, controls_t> controls;
    kv::velkor2::command_observer<14, std::uint8_t> keys;
    kv::velkor2::command_phone_stream<16> phones;
    kv::velkor2::command_mic_stream<17> microphone;
    kv::velkor2::command_observer<15, kv::velkor2::ErrorID> status;

    std::uint8_t ledBits = 0; // GUI thread
    // Reader thread while open; reset by open before the reader starts.
    std::uint32_t lastButtons = 0;
    bool lastPtt = false;
    bool lastDash = false;
    bool lastDot = false;

    kv::velkor2::SampleRing headphones{headphoneRingSize};
    std::function<void(kv::audio::AudioSpan)> micListener;
    SpinLockFlag micListenerLock{0};

    opus_params_t codecParams;
    Velkor2::CwCoreParams cwCoreParams;
    lpf_params_t lowpassParams;
    noise_gate_params_t noiseGateParams;
    compressor_params_t compressorParams;
    agc_params_t agcParams;
};
