#pragma once

#include "AudioEndpoints.h"
#include "AudioHubAbstract.h"
#include "SpinLockGuard.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kv::velkor2 {

// The gain of the panel's headphone output: a target (1.0, or 10^-7 while "Audio output" is off)
// that the applied gain follows sample by sample with a one-pole glide of 30 ms at 48000 Hz.
class HeadphoneGain
{
public:
    static constexpr float timeConstant = 0.03f; // s
    static constexpr float sampleRate = 48000.0f;
    static constexpr float offGain = 1e-7f;      // -140 dB

    HeadphoneGain();

    // Enables the record with the given target.
    void enable(float target);
    // "Audio output": on gives the full target (when enabled), off all but silences.
    void setOutput(bool on);

    float coefficient() const { return a; }
    float target() const;
    float current() const;
    bool muted() const;

    // Writes n frames of 'in' scaled by the gliding gain to 'out' (which may be 'in').
    void apply(const kv::audio::AudioFrame* in, kv::audio::AudioFrame* out, qint64 n);

private:
    const float a; // exp(-1/1440): one sample of the 30 ms glide
    float gain = 0.0f;
    float targetGain = 0.0f;
    bool enabled = false;
    bool isMuted = false;
    mutable SpinLockFlag lock{0};
};

// The page's audio path. The microphone blocks the panel decodes go into the source's ring and
// set the peaks; every 30 ms or more the peaks go to the level sink. The blocks the audio server
// writes to the destination go, scaled by the headphone gain, to the headphone writer.
class PanelAudio
{
public:
    using Writer = std::function<bool(kv::audio::AudioSpan)>;
    using LevelSink = std::function<void(double micDb, double phoneDb)>;
    using Notify = std::function<void()>;

    static constexpr int levelPeriodMs = 30;
    static constexpr float silentDb = -90.0f;

    // 'headphones' takes each scaled block; 'levels' gets the peaks (reader thread); 'notify' runs
    // after every microphone block. Any of them may be empty.
    PanelAudio(Writer headphones, LevelSink levels, Notify notify);
    PanelAudio(const PanelAudio&) = delete;
    PanelAudio& operator=(const PanelAudio&) = delete;

    const std::shared_ptr<AudioSrc>& source() const { return m_source; }
    const std::shared_ptr<AudioDst>& destination() const { return m_destination; }
    HeadphoneGain& gain() { return m_gain; }

    // The panel's microphone handler (panel reader thread).
    void onMicrophone(kv::audio::AudioSpan block);
    // The destination's callback (the audio server's writing thread).
    bool onHeadphones(kv::audio::AudioSpan block);

    // Starts the level pacing from now.
    void startLevelClock();
    // Peaks back to silence; call while no microphone block is handled.
    void resetPeaks();

private:
    using Clock = std::chrono::steady_clock;

    Writer m_headphones;
    LevelSink m_levels;
    Notify m_notify;
    HeadphoneGain m_gain;
    std::shared_ptr<AudioSrc> m_source;
    std::shared_ptr<AudioDst> m_destination;
    // Scaled headphone frames; a block larger than the panel's headphone ring cannot be queued.
    std::vector<kv::audio::AudioFrame> m_scaled;
    // Reader thread.
    float m_micPeak = silentDb;
    float m_phonePeak = silentDb;
    std::atomic<Clock::rep> m_lastLevels{0};
};

} // namespace kv::velkor2
