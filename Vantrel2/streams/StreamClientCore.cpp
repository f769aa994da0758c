#include "StreamClientCore.h"

#include "DspFft.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Equality of two doubles within 12 significant digits.
bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

bool usableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t refusalLogIntervalNs = 5000000000LL;

const char* kindName(StreamClientCore::Kind kind)
{
    switch (kind) {
    case StreamClientCore::Kind::AudioReceiver:
        return "receiver audio";
    case StreamClientCore::Kind::AudioTransmitter:
        return "transmit audio";
    case StreamClientCore::Kind::Iq:
        return "IQ";
    }
    return "stream";
}

struct KindSizes
{
    int inBlock;
    int taps;
    // Frames the connection takes at once from the output (a frame's block), or gives at once
    // to the input.
    int peerBlock;
};

KindSizes sizesOf(StreamClientCore::Kind kind)
{
    switch (kind) {
    case StreamClientCore::Kind::AudioReceiver:
        return {600, 500, 4096};
    case StreamClientCore::Kind::AudioTransmitter:
        return {512, 500, 4096};
    case StreamClientCore::Kind::Iq:
        return {400, 800, 2048};
    }
    return {512, 500, 4096};
}

// The rings hold a share of a second of their stream: the input what waits for a conversion task,
// the output what waits for the connection's thread. What the connection cannot send at once waits
// there as built frames, a second's worth at most.
constexpr double inputSeconds = 0.125;
constexpr double outputSeconds = 0.25;

int powerOfTwoAtLeast(double count)
{
    int n = 1;
    while (n < count && n < (1 << 30))
        n <<= 1;
    return n;
}

} // namespace

StreamClientCore::StreamClientCore(Kind kind, std::uint64_t index, WorkerPool* pool)
    : m_kind(kind)
    , m_index(index)
    , m_pool(pool ? pool : WorkerPool::instance())
{
    m_inBlock.reserve(std::size_t(sizesOf(kind).inBlock));
    if (kind == Kind::AudioTransmitter) {
        // Peer rate 48000 in, device rate 44100 out.
        m_inputRate = 48000.0;
        m_outputRate = 44100.0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    applyRates(m_inputRate, m_outputRate);
}

StreamClientCore::~StreamClientCore()
{
    stop();
}

int StreamClientCore::maxBlock() const
{
    return sizesOf(m_kind).inBlock;
}

// The caller holds m_lock. A ring whose size stays is left as it is; one that changes starts empty.
void StreamClientCore::sizeBuffers(double ratio)
{
    const KindSizes sizes = sizesOf(m_kind);
    // A conversion of the largest block gives at most this many frames.
    const int produced = int(std::ceil(double(sizes.inBlock) * ratio)) + 1;
    int input = 0;
    int output = 0;
    if (m_kind == Kind::AudioTransmitter) {
        // Two of the peer's frames in; out, the level the clock refills to and a conversion.
        input = powerOfTwoAtLeast(std::max(2.0 * sizes.peerBlock, m_inputRate * inputSeconds));
        output = powerOfTwoAtLeast(double(txRefillLevel) + produced);
    } else {
        // In, the device's blocks while a conversion is under way; out, two of the connection's
        // blocks and a conversion.
        input = powerOfTwoAtLeast(std::max(4096.0, m_inputRate * inputSeconds));
        output = powerOfTwoAtLeast(std::max(2.0 * sizes.peerBlock + produced, m_outputRate * outputSeconds));
    }
    if (int(m_input.capacity()) != input)
        m_input.resize(input);
    if (int(m_output.capacity()) != output)
        m_output.resize(output);
    m_outBlock.reserve(std::size_t(produced));
}

void StreamClientCore::start()
{
    if (m_running.load())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_filter.reset();
        m_resampler.reset();
        m_input.clear();
        m_output.clear();
    }
    m_running.store(true);
}

void StreamClientCore::stop()
{
    if (!m_running.exchange(false))
        return;
    while (m_busy.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

double StreamClientCore::inputRate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inputRate;
}

double StreamClientCore::outputRate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outputRate;
}

bool StreamClientCore::setInputRate(double rate)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return applyRates(rate, m_outputRate);
}

bool StreamClientCore::setOutputRate(double rate)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return applyRates(m_inputRate, rate);
}

bool StreamClientCore::setSampleRate(double rate)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!applyRates(rate, m_outputRate))
        return false;
    const std::int64_t block = rate == 48000.0 ? 2048 : rate == 24000.0 ? 1024 : 512;
    m_blockSize.store(block);
    m_period.store(float(block) / float(rate));
    return true;
}

bool StreamClientCore::setServerRate(double rate)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return applyRates(m_inputRate, rate);
}

// The caller holds m_lock.
bool StreamClientCore::applyRates(double inputRate, double outputRate)
{
    int up = 0;
    int down = 0;
    if (!usableRate(inputRate) || !usableRate(outputRate)
        || !AudioResampler::reduce(inputRate * 10.0, outputRate * 10.0, up, down)
        || AudioResampler::tapsFor(up, down) > AudioResampler::maxTaps) {
        spdlog::warn("{} client {}: rates {} -> {} refused", kindName(m_kind), m_index, inputRate,
                     outputRate);
        return false;
    }
    m_inputRate = inputRate;
    m_outputRate = outputRate;
    m_resampler.setRates(inputRate * 10.0, outputRate * 10.0);
    m_up.store(up);
    m_down.store(down);

    const double ratio = outputRate / inputRate;
    sizeBuffers(ratio);
    int mode = EqualRates;
    if (m_kind == Kind::AudioReceiver) {
        mode = fuzzyEqual(ratio, 1.0) ? EqualRates : ratio < 1.0 ? Downward : Upward;
        m_filter.design(-0.495 * ratio, 0.495 * ratio, sizesOf(m_kind).taps);
    } else {
        double b = ratio;
        double d = 0.5;
        if (fuzzyEqual(b, 1.0)) {
            mode = EqualRates;
        } else if (b < 1.0) {
            mode = Downward;
        } else {
            mode = Upward;
            d = 0.5 - 2000.0 / outputRate;
            b = 1.0 / b;
        }
        if (m_kind == Kind::Iq) {
            m_resampler.reset();
            m_input.clear();
            m_output.clear();
        }
        m_filter.design(-d * b, d * b, sizesOf(m_kind).taps);
    }
    m_mode.store(mode);
    return true;
}

bool StreamClientCore::push(const Frame* frames, int count, bool wake)
{
    if (!m_running.load() || !frames || count <= 0)
        return false;
    if (m_mode.load() == EqualRates) {
        const bool written = m_output.write(frames, unsigned(count));
        if (m_kind == Kind::Iq ? m_output.readAvailable() >= directReadyLevel
                               : m_kind == Kind::AudioReceiver && written
                                     && m_output.readAvailable() >= directReadyLevel)
            announce(int(m_index));
        return false;
    }
    // A block that does not fit is dropped; what waits still gets a task.
    const bool written = m_input.write(frames, unsigned(count));
    if (written || m_input.readAvailable() > threshold)
        return schedule(wake) && !wake;
    return false;
}

bool StreamClientCore::schedule(bool wake)
{
    // A task queued or running looks again when it ends.
    if (m_pending.load(std::memory_order_relaxed) || m_pending.exchange(true))
        return false;
    std::weak_ptr<StreamClientCore> weak = weak_from_this();
    if (weak.expired()) {
        // Not owned by a shared pointer: no task may refer to it.
        m_pending.store(false);
        noteRefusal();
        return false;
    }
    auto task = [weak = std::move(weak)] {
        if (std::shared_ptr<StreamClientCore> self = weak.lock())
            self->runTask();
    };
    const bool posted = wake ? m_pool->tryPost(std::move(task)) : m_pool->tryPostQuietly(std::move(task));
    if (!posted) {
        m_pending.store(false);
        noteRefusal();
    }
    return posted;
}

void StreamClientCore::runTask()
{
    convert();
    m_pending.store(false);
    // Frames pushed while the task ran found it pending and posted nothing.
    if (m_running.load() && wantsMore())
        schedule();
}

bool StreamClientCore::wantsMore() const
{
    if (m_mode.load() == EqualRates || m_input.readAvailable() <= threshold)
        return false;
    return m_kind != Kind::AudioTransmitter || txFit() > int(threshold);
}

// Transmit audio: the largest block whose conversion surely fits the output ring.
int StreamClientCore::txFit() const
{
    const long long room =
        (long long)m_output.capacity() - (long long)m_output.readAvailable() - 1;
    const int up = m_up.load();
    const int down = m_down.load();
    if (room <= 0 || up <= 0)
        return 0;
    return int(std::min<long long>(room * down / up, 1 << 20));
}

void StreamClientCore::noteRefusal()
{
    const std::uint64_t refused = m_refused.fetch_add(1) + 1;
    const std::int64_t now = nowNs();
    std::int64_t last = m_lastRefusalLog.load();
    if ((refused == 1 || now - last >= refusalLogIntervalNs)
        && m_lastRefusalLog.compare_exchange_strong(last, now))
        spdlog::warn("{} client {}: worker pool refused a conversion task ({} so far)",
                     kindName(m_kind), m_index, refused);
}

void StreamClientCore::convert()
{
    if (!m_running.load())
        return;
    if (m_busy.exchange(true))
        return;
    AtomicFlagReset notBusy(m_busy);
    if (!m_running.load())
        return; // stop() came between the two checks

    const bool transmit = m_kind == Kind::AudioTransmitter;
    std::unique_lock<std::mutex> guard(m_lock);
    const int mode = m_mode.load();
    const double ratio = m_outputRate / m_inputRate;
    for (;;) {
        const unsigned waiting = m_input.readAvailable();
        if (waiting <= threshold || mode == EqualRates)
            break;
        int n = std::min<int>(int(waiting), maxBlock());
        if (transmit) {
            const int fit = txFit();
            if (fit <= int(threshold))
                break; // the output is full: the frames wait until the device reads
            n = std::min(n, fit);
        }
        m_inBlock.resize(std::size_t(n));
        m_outBlock.resize(std::size_t(std::ceil(double(n) * ratio)) + 1);
        m_input.read(m_inBlock.data(), unsigned(n));
        if (mode == Downward)
            m_filter.process(m_inBlock.data(), n);
        const int len = m_resampler.process(m_inBlock.data(), n, m_outBlock.data());
        if (mode == Upward)
            m_filter.process(m_outBlock.data(), len);
        if (len > 0)
            m_output.write(m_outBlock.data(), unsigned(len));
        if (!m_running.load())
            return;
    }
    guard.unlock();
    if (!transmit)
        announce(int(m_index));
}

bool StreamClientCore::advanceClock(float amount)
{
    float elapsed = m_elapsed.load() + amount;
    bool due = false;
    const float period = m_period.load();
    if (elapsed >= period) {
        elapsed -= period;
        due = m_output.readAvailable() < txRefillLevel;
    }
    m_elapsed.store(elapsed);
    return due;
}

bool StreamClientCore::readOutput(Frame* frames, int count)
{
    if (!frames || count <= 0 || !m_output.read(frames, unsigned(count)))
        return false;
    if (m_kind == Kind::AudioTransmitter && m_running.load() && wantsMore())
        schedule();
    return true;
}

void warmUpStreamFftPlans()
{
    static std::atomic<bool> cancel{false};
    static std::once_flag once;
    std::call_once(once, [] {
        // Sizes without wisdom get an estimated plan at once; the warm-up measures them later.
        vtr::dsp::deferFftMeasuring();
        WorkerPool* pool = WorkerPool::instance();
        // Built after the pool, so destroyed before it: the plans stop before the workers join.
        static struct Cancel
        {
            ~Cancel() { cancel.store(true); }
        } cancelAtExit;
        (void)cancelAtExit;
        pool->tryPost([] { vtr::dsp::warmUpFftPlans(&cancel); });
    });
}
