/*
 * Lists sound devices and runs capture and playback streams through PortAudio. The provider, its
 * devices and its streams share one library context, so PortAudio stays initialised until the last
 * of them is gone. Calls into the library are made one at a time under a process-wide lock, while
 * the audio callback runs outside it and hands each period to the stream's core. A stream is given
 * its devices and formats first and then started; its xruns are counted during the callback and
 * logged from other calls.
 */
#include "PortAudioProvider.h"

#include "CwCoreAbstract.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace vtr::sound {

namespace {

// Serialises every PortAudio call in the process.
std::mutex& paLock()
{
    static std::mutex lock;
    return lock;
}

// ALSA's and JACK's messages go to our log rather than to the terminal.
void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    // A message longer than 511 characters is cut there and still ends with a zero.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    spdlog::debug("Sound: ALSA {}:{} {}: {}{}", file ? file : "", line, function ? function : "", text,
        err ? fmt::format(" ({})", snd_strerror(err)) : std::string());
}

void jackError(const char* text) { spdlog::debug("Sound: JACK: {}", text ? text : ""); }
void jackInfo(const char* text) { spdlog::trace("Sound: JACK: {}", text ? text : ""); }

std::int64_t nowMs()
{
    // The steady clock does not jump when the system time is set, so differences between two
    // readings can be relied on; a single reading is no time of day.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// PortAudio initialised for as long as one of these lives; at most one exists at a time.
class PortAudioContext
{
public:
    static std::shared_ptr<PortAudioContext> acquire()
    {
        static std::mutex guard;
        static std::weak_ptr<PortAudioContext> current;
        std::lock_guard<std::mutex> lock(guard);
        // The weak reference lets the context end with its last user, while a call made before
        // that shares the live one. The guard makes looking and creating one step, so two threads
        // cannot both create one.
        if (auto context = current.lock())
            return context;
        auto context = std::shared_ptr<PortAudioContext>(new PortAudioContext);
        current = context;
        return context;
    }

    ~PortAudioContext()
    {
        // Pa_Terminate() may only follow a Pa_Initialize() that succeeded. Whoever drops the last
        // reference runs this, so it must not hold paLock() at that moment.
        if (m_ok) {
            std::lock_guard<std::mutex> lock(paLock());
            Pa_Terminate();
        }
    }

    bool ok() const { return m_ok; }

private:
    PortAudioContext()
    {
        // The handlers go in before Pa_Initialize(), whose probing of the audio interfaces can
        // already make ALSA and JACK print.
        snd_lib_error_set_handler(&alsaMessage);
        jack_set_error_function(&jackError);
        jack_set_info_function(&jackInfo);
        std::lock_guard<std::mutex> lock(paLock());
        const PaError err = Pa_Initialize();
        m_ok = err == paNoError;
        if (!m_ok)
            spdlog::warn("Sound: PortAudio could not start: {}", Pa_GetErrorText(err));
    }

    bool m_ok = false;
};

namespace {

// One entry of devices(). It shares the context because a PortAudio index has a meaning only until
// the library is terminated.
class PortAudioDevice final : public AudioDeviceInfo
{
public:
    PortAudioDevice(std::shared_ptr<PortAudioContext> context, PaDeviceIndex index, PaHostApiIndex hostApi,
        QString name, int channels)
        : m_context(std::move(context)), m_index(index), m_hostApi(hostApi), m_name(std::move(name)),
          m_channels(channels)
    {
    }

    QString name() const override { return m_name; }
    int channelCount() const override { return m_channels; }
    PaDeviceIndex index() const { return m_index; }
    PaHostApiIndex hostApi() const { return m_hostApi; }

private:
    std::shared_ptr<PortAudioContext> m_context;
    PaDeviceIndex m_index;
    PaHostApiIndex m_hostApi;
    QString m_name;
    int m_channels;
};

// Mixes a CW core into each playback block; holds the core's reference off the audio thread.
class CwHook final : public BlockHook
{
public:
    explicit CwHook(std::shared_ptr<CwCoreAbstract> core) : m_core(std::move(core)) {}
    void processBlock(float* samples, std::int64_t count) override
    {
        m_core->process(CwSampleBlock{count, samples});
    }

private:
    std::shared_ptr<CwCoreAbstract> m_core;
};

// PortAudio calls this for each period, with the stream object that start() passed as the last
// argument. The buffer of a side that was not opened is null. Returning paContinue leaves the
// ending of the stream to stop().
int onPeriod(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
    PaStreamCallbackFlags flags, void* stream)
{
    // Several flags set in the same period still count as one xrun.
    const bool xrun = flags & (paInputUnderflow | paInputOverflow | paOutputUnderflow | paOutputOverflow);
    static_cast<PortAudioStream*>(stream)->runPeriod(
        static_cast<const float*>(input), static_cast<float*>(output), frames, xrun);
    return paContinue;
}

// Gives null for an empty pointer and for a device of another class; start() treats both as a side
// not in use. The result is borrowed from 'device'.
const PortAudioDevice* paDevice(const AudioDevicePtr& device)
{
    return dynamic_cast<const PortAudioDevice*>(device.get());
}

} // namespace

PortAudioProvider::PortAudioProvider() : m_context(PortAudioContext::acquire()) {}

PortAudioProvider::~PortAudioProvider() = default;

bool PortAudioProvider::isAvailable() const
{
    return m_context->ok();
}

std::list<AudioDevicePtr> PortAudioProvider::devices(int kind)
{
    std::list<AudioDevicePtr> result;
    if (!m_context->ok() || (kind != Capture && kind != Playback))
        return result;
    std::lock_guard<std::mutex> lock(paLock());
    // PortAudio scans the hardware when it is initialised, so a device plugged in later is not
    // listed while the same context lives.
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info)
            continue;
        // A device with both directions appears in either list, each time with the channel count
        // of that direction; one without channels in the wanted direction is left out.
        const int channels = kind == Capture ? info->maxInputChannels : info->maxOutputChannels;
        if (channels <= 0)
            continue;
        const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
        // The device part must stay whole: hardware names such as "(hw:0,0)" hold colons.
        QString device = QString::fromUtf8(info->name);
        // "USB: - (hw:1,0)" becomes "USB. - (hw.1,0)", so the device part adds no colon beyond the
        // one placed after the interface name.
        device.replace(QLatin1Char(':'), QLatin1Char('.'));
        const QString name = QString::fromUtf8(api ? api->name : "?") + QLatin1Char(':') + device;
        // Plug-in PCMs report up to 128 channels; the program uses at most stereo.
        result.push_back(std::make_shared<PortAudioDevice>(m_context, i, info->hostApi, name, std::min(channels, 2)));
    }
    return result;
}

std::shared_ptr<SoundStream> PortAudioProvider::createStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice,
    SoundStreamFormat outFormat, AudioDevicePtr outDevice)
{
    return std::make_shared<PortAudioStream>(m_context, inFormat, std::move(inDevice), outFormat, std::move(outDevice));
}

PortAudioStream::PortAudioStream(std::shared_ptr<PortAudioContext> context, SoundStreamFormat inFormat,
    AudioDevicePtr inDevice, SoundStreamFormat outFormat, AudioDevicePtr outDevice)
    : m_context(std::move(context)), m_inFormat(inFormat), m_outFormat(outFormat), m_inDevice(std::move(inDevice)),
      m_outDevice(std::move(outDevice))
{
}

PortAudioStream::~PortAudioStream()
{
    // PortAudio holds a plain pointer to this object, so the callback must have ended before the
    // members go.
    stop();
}

void PortAudioStream::setInputDevice(AudioDevicePtr device)
{
    // Only stored: an open stream goes on with the device it has until start() is called again.
    // The same holds for the output device and both formats.
    m_inDevice = std::move(device);
}

void PortAudioStream::setOutputDevice(AudioDevicePtr device)
{
    m_outDevice = std::move(device);
}

void PortAudioStream::setInputFormat(SoundStreamFormat format)
{
    m_inFormat = format;
}

void PortAudioStream::setOutputFormat(SoundStreamFormat format)
{
    m_outFormat = format;
}

bool PortAudioStream::start(SoundCallback callback)
{
    // stop() takes paLock() itself, so it has to run before this function does. It also means that
    // a failed start leaves the earlier stream ended.
    stop();
    if (!m_context->ok())
        return false;
    const PortAudioDevice* in = paDevice(m_inDevice);
    const PortAudioDevice* out = paDevice(m_outDevice);
    if (!in && !out)
        return false;
    if (in && out && in->hostApi() != out->hostApi()) {
        spdlog::warn("Sound: \"{}\" and \"{}\" are on different audio interfaces; one stream cannot join them",
            in->name().toStdString(), out->name().toStdString());
        return false;
    }
    // One stream has one rate and one block size, and playback decides them when both sides are
    // used. With capture set to 44100 Hz and playback to 48000 Hz, both run at 48000 Hz, and the
    // capture format supplies just its channel count.
    const SoundStreamFormat& lead = out ? m_outFormat : m_inFormat;
    const std::uint64_t inChannels = in ? m_inFormat.channels : 0;
    const std::uint64_t outChannels = out ? m_outFormat.channels : 0;
    if (lead.sampleRate == 0 || lead.bufferSamples == 0 || (in && inChannels == 0) || (out && outChannels == 0))
        return false;

    PaStreamParameters inParams{};
    PaStreamParameters outParams{};
    std::lock_guard<std::mutex> lock(paLock());
    if (in) {
        inParams.device = in->index();
        inParams.channelCount = static_cast<int>(inChannels);
        inParams.sampleFormat = paFloat32;
        inParams.suggestedLatency = Pa_GetDeviceInfo(in->index())->defaultLowInputLatency;
    }
    if (out) {
        outParams.device = out->index();
        outParams.channelCount = static_cast<int>(outChannels);
        outParams.sampleFormat = paFloat32;
        outParams.suggestedLatency = Pa_GetDeviceInfo(out->index())->defaultLowOutputLatency;
    }
    // The core has to be ready before the stream starts, because the first callback may come
    // before Pa_StartStream() returns.
    m_core.prepare(inChannels, outChannels, lead.bufferSamples);
    m_core.setCallback(std::move(callback));

    PaStream* stream = nullptr;
    // A null parameter block opens the stream without that side. paClipOff turns off PortAudio's
    // own clipping of out-of-range samples.
    PaError err = Pa_OpenStream(&stream, in ? &inParams : nullptr, out ? &outParams : nullptr,
        static_cast<double>(lead.sampleRate), static_cast<unsigned long>(lead.bufferSamples), paClipOff,
        &onPeriod, this);
    if (err == paNoError) {
        err = Pa_StartStream(stream);
        // m_stream is not set yet, so stop() would not find this opened stream; it has to be
        // closed here.
        if (err != paNoError)
            Pa_CloseStream(stream);
    }
    if (err != paNoError) {
        spdlog::warn("Sound: cannot open {}{}{} at {} Hz: {}", in ? in->name().toStdString() : std::string(),
            in && out ? " / " : "", out ? out->name().toStdString() : std::string(), lead.sampleRate,
            Pa_GetErrorText(err));
        m_core.setCallback(nullptr);
        return false;
    }
    m_stream = stream;
    return true;
}

void PortAudioStream::stop()
{
    // With no stream open there is nothing to do, which lets start() and the destructor call this
    // unconditionally.
    if (!m_stream)
        return;
    {
        // Code run by the callback must not take paLock(): Pa_StopStream() waits for the callback
        // while the lock is held here.
        std::lock_guard<std::mutex> lock(paLock());
        // Stopping waits for a running callback; none runs afterwards.
        Pa_StopStream(m_stream);
        Pa_CloseStream(m_stream);
    }
    m_stream = nullptr;
    // Cleared only after the stream is closed, when no period can still be using the callback.
    m_core.setCallback(nullptr);
    // The summary is logged only when the xrun count has moved since it was last reported.
    if (m_core.xruns() != m_reportedXruns)
        spdlog::info("Sound: stream stopped after {} blocks, {} xruns, {} starved blocks", m_core.blocks(),
            m_core.xruns(), m_core.starvedBlocks());
    m_reportedXruns = m_core.xruns();
}

void PortAudioStream::setInputGain(double dB)
{
    m_core.setInputGain(dB);
}

void PortAudioStream::setOutputGain(double dB)
{
    m_core.setOutputGain(dB);
}

void PortAudioStream::setCwCore(std::shared_ptr<CwCoreAbstract> core)
{
    // The hook shares ownership of the CW core. A null core is passed on as a null hook, since a
    // CwHook around it would dereference null.
    m_core.setHook(core ? std::make_shared<CwHook>(std::move(core)) : nullptr);
}

float PortAudioStream::inputLevel() const
{
    // Polling a level is what brings xruns into the log while a stream runs.
    reportXruns();
    return m_core.inputLevel();
}

float PortAudioStream::outputLevel() const
{
    reportXruns();
    return m_core.outputLevel();
}

// Levels are polled from the GUI thread: new xruns are logged there, at most every ten seconds.
void PortAudioStream::reportXruns() const
{
    const std::uint64_t xruns = m_core.xruns();
    if (xruns == m_reportedXruns)
        return;
    const std::int64_t now = nowMs();
    // Zero means that nothing has been logged yet, so the first xrun is reported at once. Later
    // ones add up during the quiet time: after a report at 3 xruns, a poll 4 s later that finds 5
    // stays silent, and one at 12 s that finds 9 logs 9 - 3 = 6.
    if (m_lastXrunReport != 0 && now - m_lastXrunReport < 10000)
        return;
    spdlog::warn("Sound: {} xruns in {} blocks", xruns - m_reportedXruns, m_core.blocks());
    m_reportedXruns = xruns;
    m_lastXrunReport = now;
}

void PortAudioStream::runPeriod(const float* in, float* out, unsigned long frames, bool xrun)
{
    // This runs within PortAudio's callback, where blocking could itself cause dropouts, so the
    // xrun is only noted here and logging is left to reportXruns() and stop().
    if (xrun)
        m_core.noteXrun();
    m_core.process(in, out, frames);
}

} // namespace vtr::sound
