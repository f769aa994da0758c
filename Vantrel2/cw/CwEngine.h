#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

// Keyer parameters as the engine uses them (clamping is the caller's matter).
struct cw_params
{
    float pitch = 700.0f; // Hz
    float rampMs = 7.0f; // rise and fall time
    std::uint64_t speed = 30; // words per minute
    std::uint64_t dotWeight = 100; // percent of a dot unit
    std::uint64_t dashWeight = 300;
    std::uint64_t pauseWeight = 100;
    bool iambic = true;
    bool reversePaddle = false;
};

// Iambic keyer: turns dash, dot and straight-key inputs into shaped tone samples, one pair per
// tick. It has no clock of its own (every tick is one sample period) and no lock: one thread
// ticks it and feeds its inputs. Timing and waveforms come in a 'tables' object, built on any
// thread by build() and swapped in by install(), so a parameter change never allocates or frees
// on the ticking thread.
class cw_engine
{
public:
    static constexpr float sampleRate = 48000.0f;

    struct sample_pair
    {
        float a;
        float b;
    };

    // Everything derived from one parameter set.
    struct tables
    {
        cw_params params;
        std::uint64_t memoryDelay = 0; // ticks into a dash before a dot is remembered
        std::uint64_t dotUnit = 0;
        std::uint64_t dotLength = 0; // rise and fall included
        std::uint64_t dashLength = 0;
        std::uint64_t pauseLength = 0;
        std::uint64_t rampLength = 0;
        float phaseStep = 0.0f;
        float gainCoefficient = 0.0f; // one-pole glide, 30 ms
        std::vector<float> dotWave;
        std::vector<float> dashWave;
        std::vector<float> rampTable;
    };

    struct impl;

    cw_engine();
    ~cw_engine();
    cw_engine(const cw_engine&) = delete;
    cw_engine& operator=(const cw_engine&) = delete;

    static std::unique_ptr<tables> build(const cw_params& params);

    // Makes 'next' current (not null) and hands back the tables it replaces; the caller frees
    // them, off the ticking thread if that matters. An element in progress goes on with its count.
    tables* install(tables* next);
    const tables& timing() const;

    sample_pair tick();
    void onPaddles(bool dash, bool dot);
    void onKey(bool down);

    bool enabled() const;
    void setEnabled(bool state);
    bool typeB() const;
    void setTypeB(bool state);

    // The current state's position in the table of states, 0 = idle (for tests and diagnostics).
    int stateIndex() const;

private:
    void create();
    void destroy();

    impl* d = nullptr;
};

} // namespace kv
