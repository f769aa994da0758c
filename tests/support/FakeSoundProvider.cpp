/*
 * Stands in for sound hardware: the provider hands out streams that pass blocks to a callback
 * without touching a device, and keeps them for inspection. A block goes from the captured samples
 * through the callback and then the CW core into the recording. One mutex covers a stream's
 * formats, devices, callback, core and recording; a second is held for the whole of a block, so
 * that stopping can wait for it. Pacing has to follow start(), because start() begins with a stop
 * that ends it.
 */
#include "FakeSoundProvider.h"

#include <algorithm>
#include <chrono>

namespace vtr::test {

AudioDevicePtr fakeDevice(const QString& name, int channels)
{
    return std::make_shared<FakeSoundDevice>(name, channels);
}

FakeSoundStream::FakeSoundStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice, SoundStreamFormat outFormat,
    AudioDevicePtr outDevice)
    : m_inFormat(inFormat), m_outFormat(outFormat), m_inDevice(std::move(inDevice)), m_outDevice(std::move(outDevice))
{
}

FakeSoundStream::~FakeSoundStream()
{
    // Joins the pacing thread, since destroying a std::thread that is still joinable ends the
    // process.
    stop();
}

void FakeSoundStream::setInputDevice(AudioDevicePtr device)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_inDevice = std::move(device);
}

void FakeSoundStream::setOutputDevice(AudioDevicePtr device)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_outDevice = std::move(device);
}

void FakeSoundStream::setInputFormat(SoundStreamFormat format)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_inFormat = format;
}

void FakeSoundStream::setOutputFormat(SoundStreamFormat format)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_outFormat = format;
}

bool FakeSoundStream::start(SoundCallback callback)
{
    // Restarting a running stream therefore adds one to stops as well.
    stop();
    // Counted before the scripted failure, so this holds attempts rather than successes.
    starts.fetch_add(1);
    if (failStart)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_callback = std::move(callback);
    }
    // Set last, so a block that sees the stream running also finds the new callback.
    m_running.store(true);
    return true;
}

void FakeSoundStream::stop()
{
    // The exchange tells whether this call ended a run; stopping an idle stream leaves the count
    // unchanged.
    const bool wasRunning = m_running.exchange(false);
    m_pacing.store(false);
    // A pacing thread asleep between blocks sees the cleared flag only when it wakes, so the join
    // can last about a period.
    if (m_pacer.joinable() && m_pacer.get_id() != std::this_thread::get_id())
        m_pacer.join();
    std::lock_guard<std::mutex> block(m_blockLock); // waits for a block in progress
    if (wasRunning)
        stops.fetch_add(1);
}

void FakeSoundStream::setCwCore(std::shared_ptr<CwCoreAbstract> core)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_core = std::move(core);
}

bool FakeSoundStream::runBlock(std::vector<float> in)
{
    std::lock_guard<std::mutex> block(m_blockLock);
    if (!m_running.load())
        return false;
    SoundCallback callback;
    std::shared_ptr<CwCoreAbstract> core;
    std::uint64_t inChannels = 0, outChannels = 0, frames = 0;
    {
        // Copied out so that m_lock is free during the callback, which may then use the setters
        // and getters; a change made there counts from the next block.
        std::lock_guard<std::mutex> guard(m_lock);
        callback = m_callback;
        core = m_core;
        inChannels = m_inDevice ? m_inFormat.channels : 0;
        outChannels = m_outDevice ? m_outFormat.channels : 0;
        // With an output device its format sets the length of both buffers: 512 frames, 1 input
        // and 2 output channels give 512 and 1024 floats.
        frames = m_outDevice ? m_outFormat.bufferSamples : m_inFormat.bufferSamples;
    }
    in.resize(static_cast<std::size_t>(inChannels * frames), 0.0f);
    std::vector<float> out(static_cast<std::size_t>(outChannels * frames), 0.0f);
    const bool produced = callback && callback(in, out, inChannels, outChannels);
    // Restores the full length should the callback have resized the buffer. A block whose callback
    // returned false is recorded too.
    out.resize(static_cast<std::size_t>(outChannels * frames), 0.0f);
    // The core gets the output buffer itself, so its changes end up in the recording.
    if (core && !out.empty())
        core->process(CwSampleBlock{static_cast<std::int64_t>(out.size()), out.data()});
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_recorded.insert(m_recorded.end(), out.begin(), out.end());
    }
    blocks.fetch_add(1);
    return produced;
}

void FakeSoundStream::startPaced(std::function<void(std::vector<float>&)> capture)
{
    SoundStreamFormat format;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        format = m_outDevice ? m_outFormat : m_inFormat;
    }
    // The exchange stands last so that a format with a zero leaves the flag clear; a second call
    // while pacing does nothing.
    if (format.sampleRate == 0 || format.bufferSamples == 0 || m_pacing.exchange(true))
        return;
    // For example, 480 samples at 48000 Hz give 10,000,000 ns, or 10 ms. Later format changes
    // alter the block size but not this period.
    const auto period = std::chrono::nanoseconds(format.bufferSamples * 1000000000ull / format.sampleRate);
    m_pacer = std::thread([this, period, capture = std::move(capture)] {
        auto next = std::chrono::steady_clock::now();
        std::vector<float> in;
        while (m_pacing.load()) {
            in.clear();
            if (capture)
                capture(in);
            runBlock(in);
            // Advancing from the previous deadline, not from the current time, keeps delays from
            // adding up; late blocks follow without a pause until caught up.
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
}

std::vector<float> FakeSoundStream::recorded() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_recorded;
}

std::shared_ptr<CwCoreAbstract> FakeSoundStream::cwCore() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core;
}

AudioDevicePtr FakeSoundStream::inputDevice() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inDevice;
}

AudioDevicePtr FakeSoundStream::outputDevice() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outDevice;
}

SoundStreamFormat FakeSoundStream::inputFormat() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inFormat;
}

SoundStreamFormat FakeSoundStream::outputFormat() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outFormat;
}

void FakeSoundProvider::setDevices(int kind, std::list<AudioDevicePtr> devices)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_devices[kind] = std::move(devices);
}

std::list<AudioDevicePtr> FakeSoundProvider::devices(int kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_devices.find(kind);
    return it == m_devices.end() ? std::list<AudioDevicePtr>{} : it->second;
}

std::shared_ptr<SoundStream> FakeSoundProvider::createStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice,
    SoundStreamFormat outFormat, AudioDevicePtr outDevice)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto stream = std::make_shared<FakeSoundStream>(inFormat, std::move(inDevice), outFormat, std::move(outDevice));
    // The count before the insertion is the new stream's number, so a listed 1 makes the second
    // stream fail. Listing it after creation has no effect.
    const int number = static_cast<int>(m_streams.size());
    stream->failStart = std::find(m_failing.begin(), m_failing.end(), number) != m_failing.end();
    m_streams.push_back(stream);
    return stream;
}

std::vector<std::shared_ptr<FakeSoundStream>> FakeSoundProvider::streams() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_streams;
}

} // namespace vtr::test
