/*
 * Turns a panel's reports into Qt signals and audio callbacks, and the setters' values into
 * records for the panel. Reports reach the impl handlers on the link's reader thread, where
 * button, paddle and PTT states are compared with the last ones so that only changes are emitted.
 * The audio-processing and CW setters change a held record and send it, and open() sends those
 * records again. Microphone blocks pace the headphones, each pulling an equally long block from
 * the queue. The remembered key state has no lock, so open() and close() touch it only while the
 * reader is stopped.
 */
#include "Velkor2.h"

#include "Velkor2Impl.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace kv::velkor2 {

QString statusText(std::uint32_t flags)
{
    // The index is the bit number, so the empty text must stay to keep bit 4's place. Flags 0x6
    // give the encoder and then the decoder overflow text; bits from 15 up add nothing.
    static const char* const texts[] = {
        "Opus configuration error;\n",
        "Encoder buffer overflow;\n",
        "Decoder buffer overflow;\n",
        "Lost message about encoder;\n",
        "",
        "Unable to config opus after start;\n",
        "Dac Barrel overflow;\n",
        "ADC double buffer overflow;\n",
        "Stop after timeout;\n",
        "Lost message about keys change;\n",
        "Opus Decoder error;\n",
        "Opus Encoder error;\n",
        "Barrel underflow error;\n",
        "CwCore Configuration parameters error;\n",
        "Monitoring FIFO Overflow;\n",
    };
    QString text;
    for (std::size_t bit = 0; bit < std::size(texts); ++bit) {
        if (flags & (1u << bit))
            text += QLatin1String(texts[bit]);
    }
    return text;
}

} // namespace kv::velkor2

using namespace kv::velkor2;

// Command objects register with the link when constructed and unregister when destroyed, so the
// link must be built before them and outlive them. The handlers may capture this early, as no
// report arrives until the link is opened.
Velkor2::impl::impl(Velkor2* owner_)
    : owner(owner_)
    , streaming(link)
    , cwCore(link)
    , monitor(link)
    , monitorVolume(link)
    , lowpass(link)
    , noiseGate(link)
    , compressor(link)
    , agc(link)
    , leds(link)
    , codec(link)
    , controls(link, [this](const controls_t& c) { onControls(c); })
    , keys(link, [this](std::uint8_t k) { onKeys(k); })
    , phones(link)
    , microphone(link, [this](kv::audio::AudioSpan block) { onMicrophone(block); })
    , status(link, [this](ErrorID flags) { onStatus(flags); })
{
}

void Velkor2::impl::onControls(const controls_t& c)
{
    // The report's slot order differs from the enum's values: slot 0 is Dial1 and the main knob
    // comes last.
    static constexpr Velkor2::Knobs knobOfSlot[4] = {Velkor2::Dial1, Velkor2::Dial2,
                                                     Velkor2::Dial3, Velkor2::MainKnob};
    for (int slot = 0; slot < 4; ++slot) {
        if (c.steps[slot] != 0)
            emit owner->knobChanged(knobOfSlot[slot], c.steps[slot]);
    }
    // Checked after the knobs, because a turn usually comes with unchanged buttons and must still
    // be reported.
    if (c.buttons == lastButtons)
        return;
    // XOR leaves the bits that differ: from 0b0101 to 0b0110 it gives 0b0011, so button 0 is
    // reported released and button 1 pressed.
    const std::uint32_t changed = c.buttons ^ lastButtons;
    for (int n = 0; n <= 17; ++n) {
        if (changed & (1u << n))
            emit owner->buttonChanged(Velkor2::Buttons(n), (c.buttons >> n) & 1u);
    }
    lastButtons = c.buttons;
}

void Velkor2::impl::onKeys(std::uint8_t bits)
{
    const bool ptt = bits & 0x4;
    if (ptt != lastPtt) {
        lastPtt = ptt;
        emit owner->pttChanged(ptt);
    }
    const bool dash = bits & 0x1;
    const bool dot = bits & 0x2;
    // Dash and dot share one signal, so a change of either sends both current states.
    if (dash != lastDash || dot != lastDot) {
        lastDash = dash;
        lastDot = dot;
        emit owner->dashDotChanged(dash, dot);
    }
}

// Emits a release only for what is held, so repeated calls are silent. It runs on the reader
// thread after a failed read, or on the caller's thread in open() and close() while no reader
// runs.
void Velkor2::impl::releaseKeys()
{
    if (lastDash || lastDot) {
        lastDash = lastDot = false;
        emit owner->dashDotChanged(false, false);
    }
    if (lastPtt) {
        lastPtt = false;
        emit owner->pttChanged(false);
    }
}

void Velkor2::impl::onStatus(ErrorID flags)
{
    if (flags == DacBarrelOverflow) {
        // The panel's sound buffer overflowed: restart both streams. No report is read meanwhile.
        streaming.send(false);
        // The reader's run() has no event loop of its own, so a local one is needed for the timer
        // to fire on this thread.
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
        microphone.reset(); // a packet cut by the restart would shift every later one
        streaming.send(true);
    }
    spdlog::info("status: {}", statusText(flags).toStdString());
}

void Velkor2::impl::onMicrophone(kv::audio::AudioSpan block)
{
    {
        // Held during the call, so once setMicrophoneListener() returns, the old listener is no
        // longer running.
        SpinLockGuard guard(micListenerLock);
        // The listener must come first: the same block is then overwritten with the headphone
        // samples and sent back to the panel.
        if (micListener)
            micListener(block);
    }
    // The headphones get as many samples as the microphone brought, or silence.
    if (!headphones.read(block.frames, std::size_t(block.count)))
        std::fill_n(block.frames, block.count, kv::audio::AudioFrame{0.0f, 0.0f});
    phones.send(block);
}

Velkor2::Velkor2(QObject* parent) : QObject(parent), m_d(std::make_unique<impl>(this))
{
    // The raw pointer stays valid because the destructor's close() waits for the reader before m_d
    // is freed.
    m_d->link.setReadFailed([d = m_d.get()] { d->releaseKeys(); });
}

Velkor2::~Velkor2()
{
    close();
}

bool Velkor2::open(const QString& path)
{
    impl& d = *m_d;
    if (d.link.running())
        return false;
    // The reader has not started yet, so its state is reset without a race.
    d.lastButtons = 0;
    d.releaseKeys();
    d.microphone.reset();
    if (!d.link.open(path))
        return false;
    // The records go out between stream off and stream on, so the panel is configured while
    // stopped. Sending needs a running link, hence after link.open().
    d.streaming.send(false);
    d.codec.send(d.codecParams);
    d.cwCore.send(d.cwCoreParams);
    d.lowpass.send(d.lowpassParams);
    d.noiseGate.send(d.noiseGateParams);
    d.compressor.send(d.compressorParams);
    d.agc.send(d.agcParams);
    d.headphones.reset();
    d.streaming.send(true);
    d.ledBits = 0;
    d.leds.send(d.ledBits);
    return true;
}

void Velkor2::close()
{
    impl& d = *m_d;
    // These two need the link still running; after link.close() nothing more can be written.
    d.leds.send(0);
    d.streaming.send(false);
    if (d.link.running())
        d.link.close();
    d.microphone.reset();
    // Only now has the reader ended, so no late key report can set a state again after its
    // release.
    d.releaseKeys();
}

bool Velkor2::isOpen() const
{
    return m_d->link.running();
}

void Velkor2::setLed(Leds led, bool on)
{
    if (led < LedVfoB || led > LedEncoder)
        return;
    // LedSecondRx is 2, giving the mask 0x04. The whole byte is sent each time, so the other LEDs
    // keep their state.
    const std::uint8_t bit = std::uint8_t(1u << unsigned(led));
    m_d->ledBits = on ? (m_d->ledBits | bit) : (m_d->ledBits & ~bit);
    m_d->leds.send(m_d->ledBits);
}

void Velkor2::setMonitor(bool on)
{
    m_d->monitor.send(on);
}

void Velkor2::setMonitorVolume(double v)
{
    // Fractions are cut off: 0.5 gives 127.5 and sends 127. Values above 1.0 send 255; negative
    // ones and NaN fail the comparison and send 0.
    const double scaled = v * 255.0;
    m_d->monitorVolume.send(scaled > 0.0 ? std::uint8_t(std::min(scaled, 255.0)) : 0);
}

void Velkor2::setCwCoreParams(const CwCoreParams& params)
{
    // Stored before sending, so a change made while the panel is closed goes out with the next
    // open().
    m_d->cwCoreParams = params;
    m_d->cwCore.send(params);
}

void Velkor2::setLowpassEnabled(bool enabled)
{
    // Switch and frequency travel in one record, so each setter sends the other's current value
    // along. The setters below work the same way.
    m_d->lowpassParams.enabled = enabled;
    m_d->lowpass.send(m_d->lowpassParams);
}

void Velkor2::setLowpassFrequency(int hz)
{
    m_d->lowpassParams.frequency = float(hz);
    m_d->lowpass.send(m_d->lowpassParams);
}

void Velkor2::setNoiseGateEnabled(bool enabled)
{
    m_d->noiseGateParams.enabled = enabled;
    m_d->noiseGate.send(m_d->noiseGateParams);
}

void Velkor2::setNoiseGateThreshold(int db)
{
    m_d->noiseGateParams.threshold = float(db);
    m_d->noiseGate.send(m_d->noiseGateParams);
}

void Velkor2::setCompressorEnabled(bool enabled)
{
    m_d->compressorParams.enabled = enabled;
    m_d->compressor.send(m_d->compressorParams);
}

void Velkor2::setCompressorRatio(double ratio)
{
    m_d->compressorParams.ratio = float(ratio);
    m_d->compressor.send(m_d->compressorParams);
}

void Velkor2::setCompressorThreshold(int db)
{
    m_d->compressorParams.threshold = float(db);
    m_d->compressor.send(m_d->compressorParams);
}

void Velkor2::setAgcEnabled(bool enabled)
{
    m_d->agcParams.enabled = enabled;
    m_d->agc.send(m_d->agcParams);
}

void Velkor2::setAgcGain(int db)
{
    m_d->agcParams.gain = float(db);
    m_d->agc.send(m_d->agcParams);
}

void Velkor2::setMicrophoneListener(std::function<void(kv::audio::AudioSpan)> listener)
{
    SpinLockGuard guard(m_d->micListenerLock);
    m_d->micListener.swap(listener);
    // The old listener is destroyed here, outside the lock.
}

void Velkor2::resetHeadphones()
{
    m_d->headphones.reset();
}

bool Velkor2::writeHeadphones(kv::audio::AudioSpan block)
{
    // The block is queued whole or not at all, so the caller may offer a refused one again.
    if (m_d->headphones.write(block.frames, std::size_t(block.count)))
        return true;
    qDebug() << "Failed to write " << block.count << " samples to Velkor2, avaliable"
             << m_d->headphones.free();
    return false;
}
