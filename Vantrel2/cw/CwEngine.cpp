/*
 * Generates keyed tone samples with a state machine. Each tick() goes to the current state, which
 * returns one sample pair and may move on through go(); paddle and key input goes to the same
 * state, so its effect depends on what is playing. Dots and dashes are read from waves that
 * build() prepared, while the straight key runs a live oscillator shaped by the ramp table. All
 * states share the inputs, flags and tables held in impl.
 */
#include "CwEngine.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float twoPi = 6.2831855f;
// Peak level of both the stored element waves and the straight-key tone, which keeps the two
// equally loud.
constexpr float amplitude = 0.3f;

// Cuts off the fraction and turns negative values into 0, since converting a negative double to an
// unsigned integer is undefined.
std::uint64_t truncated(double value)
{
    return value > 0.0 ? static_cast<std::uint64_t>(value) : 0;
}

} // namespace

struct cw_engine::impl
{
    struct state_t
    {
        explicit state_t(impl& engine)
            : e(engine)
        {
        }
        virtual ~state_t() = default;
        virtual void enter() {}
        virtual void leave() {}
        virtual sample_pair tick() = 0;
        // By default inputs are only recorded. A change during an element or a pause therefore
        // takes effect when that state picks its successor.
        virtual void onKey(bool down) { e.keyDown = down; }
        virtual void onPaddles(bool dash, bool dot)
        {
            e.dashPaddle = dash;
            e.dotPaddle = dot;
        }

        impl& e;
    };

    // The one state that input itself can end; the others change only in tick(). While the engine
    // is disabled, input is recorded but starts nothing.
    struct idle_state_t : state_t
    {
        using state_t::state_t;
        sample_pair tick() override { return {0.0f, 0.0f}; }
        void onKey(bool down) override
        {
            if (down == e.keyDown)
                return;
            e.keyDown = down;
            if (down && e.enabled)
                e.go(e.keyBegin);
        }
        void onPaddles(bool dash, bool dot) override
        {
            if (dash == e.dashPaddle && dot == e.dotPaddle)
                return;
            e.dashPaddle = dash;
            e.dotPaddle = dot;
            if (!e.enabled)
                return;
            if (e.t->params.iambic) {
                // With both paddles down the dash goes first.
                if (dash)
                    e.go(e.dash);
                else if (dot)
                    e.go(e.dot);
                else if (e.keyDown)
                    e.go(e.keyBegin);
            } else if (dash || dot) {
                // Without iambic mode either paddle acts as a straight key.
                e.go(e.keyBegin);
            }
        }
    };

    // A dot or a dash: its wave, then its pause (or straight to the opposite element's pause
    // when that one was remembered).
    struct element_state_t : state_t
    {
        using state_t::state_t;
        // The memory starts empty for each element, so a press remembered in an earlier one cannot
        // trigger twice.
        void enter() override
        {
            count = 0;
            memory = false;
        }
        sample_pair elementTick(const std::vector<float>& wave, std::uint64_t length, state_t& pause,
                                state_t& pauseThenOther)
        {
            if (count < length) {
                const float v = wave[count];
                // The move happens together with the last sample, so the next tick is already the
                // first of the pause.
                if (++count == length)
                    e.go(memory ? pauseThenOther : pause);
                return {v, v};
            }
            // Reached when install() brought in a shorter wave in mid-element: at count 5000 with
            // a new length of 3000, the element ends here instead of reading past the wave.
            e.go(memory ? pauseThenOther : pause);
            return {0.0f, 0.0f};
        }

        std::uint64_t count = 0;
        bool memory = false;
    };

    struct dash_state_t : element_state_t
    {
        using element_state_t::element_state_t;
        sample_pair tick() override
        {
            return elementTick(e.t->dashWave, e.t->dashLength, e.dashPause, e.dashPauseDot);
        }
        void onPaddles(bool dash, bool dot) override
        {
            // Outside type B, a dot reported in the first 1200 ticks (25 ms) of a dash is not
            // remembered. If that paddle is still held when the pause ends, the pause picks it up
            // from dotPaddle.
            if (e.typeB || count >= e.t->memoryDelay)
                memory = memory || dot;
            state_t::onPaddles(dash, dot);
        }
    };

    struct dot_state_t : element_state_t
    {
        using element_state_t::element_state_t;
        sample_pair tick() override
        {
            return elementTick(e.t->dotWave, e.t->dotLength, e.dotPause, e.dotPauseDash);
        }
        void onPaddles(bool dash, bool dot) override
        {
            // Unlike in a dash, the opposite paddle is remembered from the first tick, whatever
            // the type.
            memory = memory || dash;
            state_t::onPaddles(dash, dot);
        }
    };

    // The silence after an element; the opposite paddle (held or remembered) wins.
    struct pause_state_t : state_t
    {
        using state_t::state_t;
        void enter() override
        {
            count = 0;
            memory = false;
        }
        sample_pair pauseTick(bool oppositeHeld, state_t& opposite, bool sameHeld, state_t& same)
        {
            // The count is raised before the test, so even a pause length of 0 gives one silent
            // tick.
            if (++count >= e.t->pauseLength) {
                if (e.enabled && e.t->params.iambic) {
                    // Checking the opposite paddle first makes two held paddles alternate dash and
                    // dot; one held paddle repeats its own element.
                    if (oppositeHeld || memory)
                        e.go(opposite);
                    else if (sameHeld)
                        e.go(same);
                    else if (e.keyDown)
                        e.go(e.keyBegin);
                    else
                        e.go(e.idle);
                } else {
                    e.straightKeyFallback();
                }
            }
            return {0.0f, 0.0f};
        }

        std::uint64_t count = 0;
        bool memory = false;
    };

    struct dash_pause_state_t : pause_state_t
    {
        using pause_state_t::pause_state_t;
        sample_pair tick() override { return pauseTick(e.dotPaddle, e.dot, e.dashPaddle, e.dash); }
        void onPaddles(bool dash, bool dot) override
        {
            memory = memory || dot;
            state_t::onPaddles(dash, dot);
        }
    };

    struct dot_pause_state_t : pause_state_t
    {
        using pause_state_t::pause_state_t;
        sample_pair tick() override { return pauseTick(e.dashPaddle, e.dash, e.dotPaddle, e.dot); }
        void onPaddles(bool dash, bool dot) override
        {
            memory = memory || dash;
            state_t::onPaddles(dash, dot);
        }
    };

    // A pause that ends in the remembered opposite element, held or not.
    struct pause_then_state_t : state_t
    {
        using state_t::state_t;
        void enter() override { count = 0; }
        // The next element is already settled, so paddle changes during this pause are recorded
        // but cannot replace it.
        sample_pair pauseTick(state_t& next)
        {
            if (++count >= e.t->pauseLength) {
                if (e.enabled && e.t->params.iambic)
                    e.go(next);
                else
                    e.straightKeyFallback();
            }
            return {0.0f, 0.0f};
        }

        std::uint64_t count = 0;
    };

    struct dash_pause_dot_state_t : pause_then_state_t
    {
        using pause_then_state_t::pause_then_state_t;
        sample_pair tick() override { return pauseTick(e.dot); }
    };

    struct dot_pause_dash_state_t : pause_then_state_t
    {
        using pause_then_state_t::pause_then_state_t;
        sample_pair tick() override { return pauseTick(e.dash); }
    };

    struct key_begin_state_t : state_t
    {
        using state_t::state_t;
        void enter() override
        {
            count = 0;
            // Starting at phase 0 lets the sine begin at zero.
            e.phase = 0.0f;
        }
        sample_pair tick() override
        {
            const auto& t = *e.t;
            if (count < t.rampLength) {
                const float v = e.tone() * t.rampTable[count];
                ++count;
                return {v, v};
            }
            // The rise is complete: one sample at full level, then the steady tone. Release is not
            // checked in this state, so even the shortest press gets its whole rise.
            const float v = e.tone();
            e.go(e.keyProc);
            return {v, v};
        }

        std::uint64_t count = 0;
    };

    struct key_proc_state_t : state_t
    {
        using state_t::state_t;
        sample_pair tick() override
        {
            const float v = e.tone();
            // Any held paddle or key sustains the tone. Disabling the engine also ends it through
            // the fall, not abruptly.
            if (!(e.enabled && e.anyInput()))
                e.go(e.keyEnd);
            return {v, v};
        }
    };

    struct key_end_state_t : state_t
    {
        using state_t::state_t;
        void enter() override { count = 0; }
        sample_pair tick() override
        {
            const auto& t = *e.t;
            if (count < t.rampLength) {
                // Reads the rise table backwards, with 336 entries from index 335 down to 0. The
                // phase runs on from the steady tone, so the wave has no jump.
                const float v = e.tone() * t.rampTable[t.rampLength - 1 - count];
                ++count;
                return {v, v};
            }
            e.nextByPaddles();
            return {0.0f, 0.0f};
        }

        std::uint64_t count = 0;
    };

    // Every state change passes through here, because enter() is what resets a state's counter.
    // Going to the current state is ignored and does not restart it.
    void go(state_t& next)
    {
        if (&next == current)
            return;
        current->leave();
        current = &next;
        next.enter();
    }

    bool anyInput() const { return dashPaddle || dotPaddle || keyDown; }

    // Picks the successor once a straight-key tone has faded: dash before dot before key in iambic
    // mode, otherwise a new tone for any held input. The casts give the branches one common type.
    void nextByPaddles()
    {
        if (!enabled)
            go(idle);
        else if (t->params.iambic)
            go(dashPaddle ? static_cast<state_t&>(dash)
               : dotPaddle ? static_cast<state_t&>(dot)
               : keyDown   ? static_cast<state_t&>(keyBegin)
                           : static_cast<state_t&>(idle));
        else
            go(anyInput() ? static_cast<state_t&>(keyBegin) : static_cast<state_t&>(idle));
    }

    // Ends a pause when iambic mode or the engine was switched off meanwhile. Inputs still held
    // then sound as a straight key, but only if the engine is enabled.
    void straightKeyFallback()
    {
        go(enabled && anyInput() ? static_cast<state_t&>(keyBegin) : static_cast<state_t&>(idle));
    }

    // The straight-key oscillator: this tick's sample, then the phase moves on.
    float tone()
    {
        const float v = std::sin(phase) * amplitude;
        // The step is read from the current tables while the phase stays in impl, so a new pitch
        // continues the wave without a jump. Wrapping keeps the float small and the sine accurate.
        phase += t->phaseStep;
        while (phase >= twoPi)
            phase -= twoPi;
        while (phase < 0.0f)
            phase += twoPi;
        return v;
    }

    // Owned: install() exchanges it and destroy() frees the last one.
    tables* t = nullptr;
    bool typeB = false;
    bool dotPaddle = false;
    bool dashPaddle = false;
    bool keyDown = false;
    bool enabled = true;
    float phase = 0.0f;

    // The states are members that refer back to this object, so changing state allocates nothing,
    // and impl must not be copied or moved.
    idle_state_t idle{*this};
    dot_state_t dot{*this};
    dot_pause_state_t dotPause{*this};
    dot_pause_dash_state_t dotPauseDash{*this};
    dash_state_t dash{*this};
    dash_pause_state_t dashPause{*this};
    dash_pause_dot_state_t dashPauseDot{*this};
    key_begin_state_t keyBegin{*this};
    key_proc_state_t keyProc{*this};
    key_end_state_t keyEnd{*this};
    state_t* current = &idle;
};

cw_engine::cw_engine()
{
    create();
}

cw_engine::~cw_engine()
{
    destroy();
}

void cw_engine::create()
{
    d = new impl;
    d->t = build(cw_params{}).release();
}

void cw_engine::destroy()
{
    // impl does not free its tables, so they have to go before it.
    delete d->t;
    delete d;
    d = nullptr;
}

std::unique_ptr<cw_engine::tables> cw_engine::build(const cw_params& params)
{
    auto t = std::make_unique<tables>();
    t->params = params;
    const double rate = sampleRate;
    // A speed of 0 counts as 1, which avoids dividing by zero.
    const double speed = static_cast<double>(std::max<std::uint64_t>(params.speed, 1));

    t->memoryDelay = truncated(rate * 0.025);
    // At 30 words per minute a unit is 1.2 / 30 = 0.04 s, or 1920 ticks.
    t->dotUnit = truncated(1.2 / speed * rate);
    const double g = static_cast<double>(t->dotUnit) * 0.01;
    const std::uint64_t dotBody = truncated(static_cast<double>(params.dotWeight) * g);
    double a = static_cast<double>(params.rampMs) * 0.001 * rate;
    a = std::min(a, static_cast<double>(dotBody / 2));
    // The ramp is held to half the dot body, but the minimum of 2 comes last and wins. Even a dot
    // weight of 0 thus gives a 2-sample wave and a ramp that can be divided by.
    a = std::max(a, 2.0);
    t->dotLength = truncated(static_cast<double>(dotBody) + a);
    t->dashLength = truncated(static_cast<double>(truncated(static_cast<double>(params.dashWeight) * g)) + a);
    // Elements grow by one ramp and the pause shrinks by half of one. With the defaults the ramp
    // is 336 ticks, giving a dot of 1920 + 336 = 2256, a dash of 5760 + 336 = 6096 and a pause of
    // 1920 - 168 = 1752. A pause shorter than half a ramp becomes 0.
    t->pauseLength = truncated(static_cast<double>(truncated(static_cast<double>(params.pauseWeight) * g)) - a * 0.5);
    t->phaseStep = params.pitch * twoPi / sampleRate;

    auto fill = [&](std::vector<float>& wave, std::uint64_t length) {
        wave.resize(length);
        float phase = 0.0f;
        for (auto& sample : wave) {
            sample = std::sin(phase) * amplitude;
            phase += t->phaseStep;
        }
    };
    fill(t->dotWave, t->dotLength);
    fill(t->dashWave, t->dashLength);

    t->rampLength = truncated(a);
    t->rampTable.resize(t->rampLength);
    const float af = static_cast<float>(a);
    for (std::uint64_t i = 0; i < t->rampLength; ++i) {
        // x runs from -1 to just below 0, so the Gaussian curve climbs from about 0.0006 to nearly
        // 1.
        const float x = static_cast<float>(i) / af - 1.0f;
        t->rampTable[i] = std::exp(-(x * x) / 0.1352f);
    }
    for (std::uint64_t i = 0; i < t->rampLength; ++i) {
        const float r = t->rampTable[i];
        // A ramp longer than half an element overlaps its mirror; both edges still apply.
        if (i < t->dotLength) {
            t->dotWave[i] *= r;
            t->dotWave[t->dotLength - 1 - i] *= r;
        }
        if (i < t->dashLength) {
            t->dashWave[i] *= r;
            t->dashWave[t->dashLength - 1 - i] *= r;
        }
    }
    // About 0.9993 per sample; applied 1440 times, which is 30 ms, it leaves 1/e of the starting
    // difference.
    t->gainCoefficient = static_cast<float>(std::exp(-1000.0 / (rate * 30.0)));
    return t;
}

cw_engine::tables* cw_engine::install(tables* next)
{
    // Only pointers change hands. The current state keeps its count and reads the new tables from
    // the next tick on.
    tables* old = d->t;
    d->t = next;
    return old;
}

const cw_engine::tables& cw_engine::timing() const
{
    // The reference lasts only until these tables are replaced and freed.
    return *d->t;
}

cw_engine::sample_pair cw_engine::tick()
{
    return d->current->tick();
}

void cw_engine::onPaddles(bool dash, bool dot)
{
    d->current->onPaddles(dash, dot);
}

void cw_engine::onKey(bool down)
{
    d->current->onKey(down);
}

bool cw_engine::enabled() const
{
    return d->enabled;
}

void cw_engine::setEnabled(bool state)
{
    // Sets only the flag: an element in progress plays out and its pause then leads to idle, while
    // a straight-key tone fades first.
    d->enabled = state;
}

bool cw_engine::typeB() const
{
    return d->typeB;
}

void cw_engine::setTypeB(bool state)
{
    d->typeB = state;
}

int cw_engine::stateIndex() const
{
    // The array order defines the returned numbers, for example 1 for a dot and 4 for a dash. A
    // new state needs an entry here and a higher loop bound.
    const impl::state_t* states[] = {&d->idle, &d->dot, &d->dotPause, &d->dotPauseDash, &d->dash,
                                     &d->dashPause, &d->dashPauseDot, &d->keyBegin, &d->keyProc,
                                     &d->keyEnd};
    for (int i = 0; i < 10; ++i)
        if (states[i] == d->current)
            return i;
    return -1;
}

} // namespace kv
