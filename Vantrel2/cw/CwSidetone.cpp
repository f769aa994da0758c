/*
 * Mixes a keyer engine's tone into audio blocks and carries inputs and settings from other threads
 * to the thread that calls process(). A block looks for waiting tables first, then drains queued
 * inputs, then adds samples, so inputs meet the newest adopted parameters. Setters edit m_settings
 * under m_paramMutex and hand finished tables over through m_pending; replaced tables come back
 * through m_retired and are deleted by a later setter or the destructor. The input mutex is taken
 * only while pushing; the draining side works with atomics alone.
 */
#include "CwSidetone.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Equal when min(|a|, |b|) >= |a - b| * 100000 (as Qt's float comparison).
bool fuzzyEqual(float a, float b)
{
    // Two zeros compare equal, but zero never equals a nonzero value. Whole-number pitches and
    // ramps differ by at least 1, and 1 * 100000 exceeds the largest of them, 1500, so a real
    // change is not mistaken for equality.
    return std::abs(a - b) * 100000.0f <= std::min(std::abs(a), std::abs(b));
}

template <typename T>
T clamped(T value, T low, T high)
{
    return std::max(low, std::min(value, high));
}

bool setExact(std::uint64_t& field, std::uint64_t value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool setFlag(bool& field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool setFuzzy(float& field, float value)
{
    if (fuzzyEqual(field, value))
        return false;
    field = value;
    return true;
}

// This helper and the five below clamp first and compare afterwards. Asking for 40 ms when the
// ramp already stands at 25 returns false, and change() then skips the rebuild.
bool setRamp(cw_params& p, std::uint64_t ms) { return setFuzzy(p.rampMs, float(clamped<std::uint64_t>(ms, 1, 25))); }
bool setDash(cw_params& p, std::uint64_t v) { return setExact(p.dashWeight, clamped<std::uint64_t>(v, 200, 500)); }
bool setDot(cw_params& p, std::uint64_t v) { return setExact(p.dotWeight, clamped<std::uint64_t>(v, 60, 200)); }
bool setPause(cw_params& p, std::uint64_t v) { return setExact(p.pauseWeight, clamped<std::uint64_t>(v, 60, 200)); }
bool setPitch(cw_params& p, std::uint64_t hz) { return setFuzzy(p.pitch, float(clamped<std::uint64_t>(hz, 200, 1500))); }
bool setSpeed(cw_params& p, std::uint64_t wpm) { return setExact(p.speed, clamped<std::uint64_t>(wpm, 1, 60)); }

} // namespace

cw_sidetone::cw_sidetone()
{
    // Start from the parameters the engine already runs with, so that a setter repeating one of
    // them is seen as no change.
    m_settings.engine = m_engine.timing().params;
}

cw_sidetone::~cw_sidetone()
{
    // No process() call or setter may still be running here: tables not yet adopted and tables not
    // yet reclaimed are freed without any lock.
    delete m_pending.exchange(nullptr);
    for (auto& slot : m_retired)
        delete slot.exchange(nullptr);
}

bool cw_sidetone::process(float* data, std::int64_t count)
{
    adoptTables();
    m_engine.setTypeB(m_typeB.load(std::memory_order_relaxed));
    drainInputs();
    // Tested after the drain, so an enable or disable queued before this block already counts. The
    // gain does not glide during blocks that leave here.
    if (!m_engine.enabled() || !data)
        return true;

    // With an odd count the last float is left untouched.
    const std::int64_t pairs = count / 2;
    const float target = m_targetGain.load(std::memory_order_relaxed);
    const float c = m_engine.timing().gainCoefficient;
    float g = m_gain;
    for (std::int64_t i = 0; i < pairs; ++i) {
        const cw_engine::sample_pair p = m_engine.tick();
        data[2 * i] += p.a * g;
        data[2 * i + 1] += p.b * g;
        // One-pole glide: with c = 0.9, target 1 and g = 0, successive pairs use 0, 0.1, 0.19 and
        // so on. The result is kept in m_gain so the next block continues without a step.
        g = (1.0f - c) * target + c * g;
    }
    m_gain = g;
    return true;
}

void cw_sidetone::adoptTables()
{
    if (!m_pending.load(std::memory_order_relaxed))
        return;
    // Only this thread fills a retired slot, so a slot seen empty stays ours to fill.
    for (auto& slot : m_retired) {
        if (slot.load(std::memory_order_acquire))
            continue;
        // Take the tables only once a free slot is known, because the replaced ones must have
        // somewhere to go; deleting them here would free memory on the audio thread. The exchange
        // also takes whatever a setter published since the check above.
        cw_engine::tables* next = m_pending.exchange(nullptr, std::memory_order_acq_rel);
        if (next)
            slot.store(m_engine.install(next), std::memory_order_release);
        return;
    }
    // Every slot still waits for a setter to free it: take the new tables with the next block.
}

// ---- inputs -------------------------------------------------------------------------------------

void cw_sidetone::push(input what, bool state)
{
    std::lock_guard<std::mutex> lock(m_inputMutex);
    switch (what) {
    case input::dash: m_wantDash.store(state); break;
    case input::dot: m_wantDot.store(state); break;
    case input::key: m_wantKey.store(state); break;
    case input::enable: m_wantEnabled.store(true); break;
    case input::disable: m_wantEnabled.store(false); break;
    }
    // The wanted values above are stored before the space check, so even an input that finds the
    // queue full leaves its newest state behind. The unsigned difference stays right when the
    // counters wrap: tail 5 and head 4294967290 give 11 queued events.
    const std::uint32_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail - m_head.load(std::memory_order_acquire) >= ringSize) {
        m_overflow.store(true, std::memory_order_release);
        return;
    }
    m_ring[tail % ringSize] = event{what, state};
    m_tail.store(tail + 1, std::memory_order_release);
}

void cw_sidetone::drainInputs()
{
    // Cleared before the tail is read, so an overflow raised during this drain stays set for the
    // next block.
    const bool overflow = m_overflow.exchange(false, std::memory_order_acq_rel);
    std::uint32_t head = m_head.load(std::memory_order_relaxed);
    const std::uint32_t tail = m_tail.load(std::memory_order_acquire);
    while (head != tail) {
        const event e = m_ring[head % ringSize];
        apply(e.what, e.state);
        ++head;
    }
    // Published only after the events were read: until then push() counts their slots as occupied
    // and cannot overwrite them.
    m_head.store(head, std::memory_order_release);
    if (overflow) {
        // Inputs were dropped while no block came: settle on the newest value of each.
        apply(m_wantEnabled.load() ? input::enable : input::disable, true);
        // Key and paddles come after the enable state, because apply() ignores them while the
        // engine is disabled.
        apply(input::key, m_wantKey.load());
        apply(input::dash, m_wantDash.load());
        apply(input::dot, m_wantDot.load());
    }
}

void cw_sidetone::apply(input what, bool state)
{
    switch (what) {
    case input::enable:
        m_engine.setEnabled(true);
        break;
    case input::disable:
        applyDisable();
        break;
    case input::dash:
        applyPaddle(true, state);
        break;
    case input::dot:
        applyPaddle(false, state);
        break;
    case input::key:
        // A press made while disabled is dropped, not remembered; after enabling, the key needs a
        // new key(true) to sound.
        if (!m_engine.enabled() || state == m_lastKey)
            return;
        m_lastKey = state;
        if (state == m_sentKey)
            return;
        m_sentKey = state;
        m_engine.onKey(state);
        break;
    }
}

void cw_sidetone::applyPaddle(bool isDash, bool state)
{
    if (!m_engine.enabled())
        return;
    bool& last = isDash ? m_lastDash : m_lastDot;
    if (state == last)
        return;
    last = state;
    if (m_lastDash == m_sentDash && m_lastDot == m_sentDot)
        return;
    m_sentDash = m_lastDash;
    m_sentDot = m_lastDot;
    // The swap happens only on the way to the engine, while the remembered states stay unswapped.
    // A changed paddle order therefore takes effect with the next paddle change.
    if (m_engine.timing().params.reversePaddle)
        m_engine.onPaddles(m_sentDot, m_sentDash);
    else
        m_engine.onPaddles(m_sentDash, m_sentDot);
}

void cw_sidetone::applyDisable()
{
    // Disabled first, so that the releases below start nothing.
    m_engine.setEnabled(false);
    m_engine.onKey(false);
    m_engine.onPaddles(false, false);
    // Match what the engine was just told. A leftover true would make the first press after
    // enabling look like a repeat and be swallowed.
    m_lastDash = m_lastDot = m_lastKey = false;
    m_sentDash = m_sentDot = m_sentKey = false;
}

void cw_sidetone::enable()
{
    push(input::enable, true);
}

void cw_sidetone::disable()
{
    push(input::disable, false);
}

bool cw_sidetone::isEnabled() const
{
    // The newest request, which may run ahead of the engine until the next process() call.
    return m_wantEnabled.load();
}

void cw_sidetone::dash(bool state)
{
    push(input::dash, state);
}

void cw_sidetone::dot(bool state)
{
    push(input::dot, state);
}

void cw_sidetone::key(bool state)
{
    push(input::key, state);
}

// ---- level and parameters -----------------------------------------------------------------------

void cw_sidetone::setLevel(float level)
{
    // The small offset keeps level 0 finite: it gives -120 dB, clamped to -60, a gain of 0.001. A
    // negative level yields NaN and is mapped to -60 as well; 0.5 gives about -6 dB.
    float db = 20.0f * std::log10(level + 1e-6f);
    db = std::isnan(db) ? -60.0f : clamped(db, -60.0f, 0.0f);
    std::lock_guard<std::mutex> lock(m_paramMutex);
    if (fuzzyEqual(db, m_levelDb))
        return;
    m_levelDb = db;
    m_targetGain.store(std::pow(10.0f, db * 0.05f), std::memory_order_relaxed);
}

float cw_sidetone::levelDb() const
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    return m_levelDb;
}

float cw_sidetone::targetGain() const
{
    return m_targetGain.load();
}

template <typename Change>
void cw_sidetone::change(Change&& change)
{
    // Held through the build, so setters publish in the order in which they changed m_settings.
    std::lock_guard<std::mutex> lock(m_paramMutex);
    if (!change(m_settings.engine))
        return;
    std::unique_ptr<cw_engine::tables> built = cw_engine::build(m_settings.engine);
    for (auto& slot : m_retired)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    // Tables the audio thread has not fetched yet are replaced and freed. Nothing is lost, since
    // the new ones are built from the accumulated settings.
    delete m_pending.exchange(built.release(), std::memory_order_acq_rel);
    m_rebuilds.fetch_add(1);
}

void cw_sidetone::setRampTime(std::uint64_t ms)
{
    change([&](cw_params& p) { return setRamp(p, ms); });
}

void cw_sidetone::setDashWeight(std::uint64_t percent)
{
    change([&](cw_params& p) { return setDash(p, percent); });
}

void cw_sidetone::setDotWeight(std::uint64_t percent)
{
    change([&](cw_params& p) { return setDot(p, percent); });
}

void cw_sidetone::setPauseWeight(std::uint64_t percent)
{
    change([&](cw_params& p) { return setPause(p, percent); });
}

void cw_sidetone::setPitch(std::uint64_t hz)
{
    // The qualifier is needed because the member of the same name hides the helper.
    change([&](cw_params& p) { return kv::setPitch(p, hz); });
}

void cw_sidetone::setIambic(bool state)
{
    change([&](cw_params& p) { return setFlag(p.iambic, state); });
}

void cw_sidetone::setSpeed(std::uint64_t wpm)
{
    change([&](cw_params& p) { return kv::setSpeed(p, wpm); });
}

void cw_sidetone::setReversePaddle(bool state)
{
    change([&](cw_params& p) { return setFlag(p.reversePaddle, state); });
}

void cw_sidetone::setTypeB(bool state)
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    // No rebuild: process() passes this flag to the engine at every block.
    m_settings.typeB = state;
    m_typeB.store(state, std::memory_order_relaxed);
}

void cw_sidetone::setRecord(const record& r)
{
    change([&](cw_params& p) {
        // Joined with |= rather than ||, which would skip the remaining fields after the first
        // change.
        bool changed = setDash(p, r.dashWeight);
        changed |= setDot(p, r.dotWeight);
        changed |= setPause(p, r.pauseWeight);
        changed |= setRamp(p, r.ramp);
        changed |= kv::setPitch(p, r.pitch);
        changed |= kv::setSpeed(p, r.speed);
        m_settings.typeB = r.typeB; // the parameter lock is held here
        // Stored even if no other field differs, but left out of the result, so it causes no
        // rebuild by itself.
        m_typeB.store(r.typeB, std::memory_order_relaxed);
        changed |= setFlag(p.iambic, r.iambic);
        changed |= setFlag(p.reversePaddle, r.reversePaddle);
        return changed;
    });
}

cw_sidetone::settings cw_sidetone::current() const
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    return m_settings;
}

} // namespace kv
