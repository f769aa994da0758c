#pragma once

#include "CwEngine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace kv {

// The sidetone processor's mixing core: one keyer engine mixed at a gliding gain into the
// caller's blocks. Inputs (dash, dot, key, enable, disable) may come from any thread; they are
// queued and applied in arrival order at the start of the next process() call, so a press and a
// release between two blocks still give their element. Parameter changes build the engine's
// tables on the setter's thread; process() swaps them in. process() never allocates, frees,
// locks or waits.
class cw_sidetone
{
public:
    // The clamped parameter set plus what the engine does not need for its tables.
    struct settings
    {
        cw_params engine;
        bool typeB = false;
    };

    cw_sidetone();
    ~cw_sidetone();
    cw_sidetone(const cw_sidetone&) = delete;
    cw_sidetone& operator=(const cw_sidetone&) = delete;

    // Adds the tone to count / 2 interleaved pairs; always true.
    bool process(float* data, std::int64_t count);

    void enable();
    // Also releases key and paddles in the engine, so nothing sounds on after enable().
    void disable();
    bool isEnabled() const;

    // Linear level 0..1 -> -60..0 dB; the gain glides to it over 30 ms.
    void setLevel(float level);
    float levelDb() const;
    float targetGain() const;

    void setRampTime(std::uint64_t ms);
    void setDashWeight(std::uint64_t percent);
    void setDotWeight(std::uint64_t percent);
    void setPauseWeight(std::uint64_t percent);
    void setPitch(std::uint64_t hz);
    void setIambic(bool state);
    void setTypeB(bool state);
    void setSpeed(std::uint64_t wpm);
    void setReversePaddle(bool state);

    // A whole record, field by field with each setter's clamp and comparison; one rebuild at most.
    struct record
    {
        std::uint64_t dashWeight, dotWeight, pauseWeight, ramp, pitch, speed;
        bool typeB, iambic, reversePaddle;
    };
    void setRecord(const record& r);

    void dash(bool state);
    void dot(bool state);
    void key(bool state);

    settings current() const;
    // How many times the engine's tables were rebuilt since construction.
    std::uint64_t rebuilds() const { return m_rebuilds.load(); }

private:
    enum class input : std::uint8_t { dash, dot, key, enable, disable };
    struct event
    {
        input what;
        bool state;
    };
    static constexpr std::uint32_t ringSize = 1024;

    void push(input what, bool state);
    void drainInputs();
    void apply(input what, bool state);
    void applyPaddle(bool dash, bool state);
    void applyDisable();

    template <typename Change>
    void change(Change&& change);
    void adoptTables();

    cw_engine m_engine;

    // Input queue: many producers (serialised by m_inputMutex), one consumer (process).
    std::mutex m_inputMutex;
    std::array<event, ringSize> m_ring{};
    std::atomic<std::uint32_t> m_head{0};
    std::atomic<std::uint32_t> m_tail{0};
    // The newest value of each input, for a full queue: the consumer then settles on these.
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_wantDash{false}, m_wantDot{false}, m_wantKey{false}, m_wantEnabled{true};

    // Audio-thread state.
    bool m_lastDash = false, m_lastDot = false, m_lastKey = false;
    bool m_sentDash = false, m_sentDot = false, m_sentKey = false;
    float m_gain = 1.0f;

    // Parameters: setters serialise on m_paramMutex and publish new tables through m_pending;
    // process() parks the tables it replaces in m_retired for a setter to free.
    mutable std::mutex m_paramMutex;
    settings m_settings;
    float m_levelDb = 0.0f;
    std::atomic<float> m_targetGain{1.0f};
    std::atomic<bool> m_typeB{false};
    std::atomic<cw_engine::tables*> m_pending{nullptr};
    std::array<std::atomic<cw_engine::tables*>, 4> m_retired{};
    std::atomic<std::uint64_t> m_rebuilds{0};
};

} // namespace kv
