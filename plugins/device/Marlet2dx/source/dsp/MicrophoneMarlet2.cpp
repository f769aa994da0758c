/*
 * Voice-operated keying for the microphone: a thread drains the resampler's output, runs a level
 * detector with a hang time over it and passes the samples on to m_micRing. The detector state
 * (m_active, m_counter) is kept apart from the reported state m_voxActive, which changes only in
 * setVoxActive(), where the buttons signal is emitted. m_lock guards the settings and both states.
 * It is not recursive, so methods leave their locked scope before they call setVoxActive() or wait
 * for the thread.
 */
#include "MicrophoneMarlet2.h"

#include "Clock.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Counter value of a detector that has heard nothing loud for a long time.
constexpr std::int64_t kExpired = std::numeric_limits<std::int64_t>::max() / 2;
} // namespace

MicrophoneMarlet2* MicrophoneMarlet2::instance()
{
    // Constructed on the first call; the language makes that initialisation thread-safe.
    static MicrophoneMarlet2 microphone;
    return &microphone;
}

MicrophoneMarlet2::MicrophoneMarlet2(QObject* parent)
    : QThread(parent), m_resampler(std::make_unique<vtrResamplerThread>())
{
    m_micRing.resize(kRingSize);
    setObjectName(QStringLiteral("MicrophoneMarlet2DX"));
    m_hang = std::clamp(m_voxTimeout, 50u, 1000u);
    m_hangSeconds = m_hang * 0.001;
    setLevels(std::clamp(double(m_voxThreshold), -100.0, -10.0));
    m_counter = kExpired;
    m_resampler->init(48000.0, 39062.5);
}

MicrophoneMarlet2::~MicrophoneMarlet2()
{
    // The thread reads the resampler's output ring, so it has to end before the resampler is
    // destroyed.
    if (m_running.load()) {
        m_running.store(false);
        wait();
    }
    m_resampler.reset();
}

qint64 MicrophoneMarlet2::nowTicks()
{
    // Milliseconds to units of 100 ns, the unit in which the hold-off is compared.
    return vtr::currentClock().monotonicMs() * 10000;
}

void MicrophoneMarlet2::setLevels(double thresholdDb)
{
    m_threshold = thresholdDb;
    // The release level lies 6 dB below the trigger level, so a signal hovering around the
    // threshold does not toggle the detector. For -20 dB the levels are 0.1 and about 0.05.
    m_onLevel = std::pow(10.0, thresholdDb / 20.0);
    m_offLevel = std::pow(10.0, (thresholdDb - 6.0) / 20.0);
}

void MicrophoneMarlet2::quiet()
{
    // Call with m_lock held. The expired counter keeps the detector inactive until a sample
    // reaches the trigger level. m_voxActive is left alone; ending a reported activity takes
    // setVoxActive(false).
    m_active = false;
    m_counter = kExpired;
}

void MicrophoneMarlet2::setStart(bool start)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (start == m_started)
            return;
        m_started = start;
        m_micRing.clear();
        quiet();
        m_armed = m_micId.load() > 1 && m_running.load();
        if (start && !m_resampler->running()) {
            m_resampler->init(48000.0, 39062.5);
            m_resampler->startResampling();
        } else if (!start && m_resampler->running()) {
            m_resampler->stopResampling();
        }
        // Restarts the hold-off, during which processBlock() reports no activity.
        m_startTicks = nowTicks();
    }
    // A stopped microphone leaves nothing keyed.
    if (!start)
        setVoxActive(false);
}

void MicrophoneMarlet2::setVoxEnable(bool state)
{
    if (state == m_running.load())
        return;
    // Set before the thread starts, as run() loops only while it is true, and cleared before the
    // wait below, which would otherwise never end.
    m_running.store(state);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_micRing.clear();
        m_armed = m_micId.load() > 1 && state;
        // Enabling starts quiet; disabling disarms, which ends any activity.
        quiet();
        m_startTicks = nowTicks();
        m_lastInputMs = vtr::currentClock().monotonicMs(); // silence counts from here
    }
    if (state) {
        start(QThread::InheritPriority);
    } else {
        // Waits without m_lock, because the thread may need it in processBlock() to finish its
        // round.
        wait();
        setVoxActive(false);
    }
}

void MicrophoneMarlet2::setVoxTimeout(uint ms)
{
    ms = std::clamp(ms, 50u, 1000u);
    std::lock_guard<std::mutex> guard(m_lock);
    if (ms == m_voxTimeout)
        return;
    m_voxTimeout = ms;
    m_hang = ms;
    m_hangSeconds = ms * 0.001;
}

void MicrophoneMarlet2::setVoxThreshold(int db)
{
    db = std::clamp(db, -70, -5);
    std::lock_guard<std::mutex> guard(m_lock);
    if (db == m_voxThreshold)
        return;
    m_voxThreshold = db;
    setLevels(std::clamp(double(db), -100.0, -10.0));
}

void MicrophoneMarlet2::setMicId(int id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_micId.store(id);
    m_armed = id > 1 && m_running.load();
    if (!m_running.load())
        quiet();
    m_startTicks = nowTicks();
}

void MicrophoneMarlet2::resetVox()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        quiet();
        m_micRing.clear();
    }
    setVoxActive(false);
}

QByteArray MicrophoneMarlet2::buttonRecord(bool active)
{
    QByteArray record(kButtonsSize, '\0');
    // Bit 8 of the little-endian status word in bytes 18..21.
    if (active)
        record[19] = 0x01;
    return record;
}

void MicrophoneMarlet2::setVoxActive(bool active)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only a change gets past this test, so repeated calls with the same state, one for each
        // block, emit nothing.
        if (active == m_voxActive)
            return;
        m_voxActive = active;
    }
    qDebug().noquote() << Q_FUNC_INFO << active;
    // Emitted after the lock is released: a directly connected slot may call a getter such as
    // voxActive(), which takes m_lock.
    emit buttons(buttonRecord(active));
}

void MicrophoneMarlet2::processBlock(std::vector<COMPLEX>& work)
{
    bool report;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lastInputMs = vtr::currentClock().monotonicMs();
        if (m_armed) {
            // The hang time in samples: 50 ms at 39062.5 Hz gives 1953.
            const auto hangSamples = static_cast<std::int64_t>(m_hangSeconds * m_sampleRate);
            const double on = m_onLevel, off = m_offLevel;
            std::int64_t counter = m_counter;
            bool active = m_active;
            for (const COMPLEX& s : work) {
                const double m = std::max(std::fabs(s.re), std::fabs(s.im));
                // A loud sample restarts the hang. While active, the counter advances only below
                // the release level and holds between the two levels; while inactive it always
                // advances, up to kExpired. With a hang of 1953, one loud sample from idle sets
                // the counter to 1, and 1952 samples below the release level then end the
                // activity.
                if (m >= on)
                    counter = 0;
                if (!active || m < off)
                    counter = std::min(counter + 1, kExpired);
                active = counter < hangSamples;
            }
            m_counter = counter;
            m_active = active;
        }
        // The detector runs whenever armed, but its result counts only for a started microphone
        // with an id of at least 2, once the hold-off has passed.
        report = m_active && m_started && m_micId.load() >= 2
                 && nowTicks() - m_startTicks > kHoldOffTicks;
    }
    setVoxActive(report);
    // The samples go on whether or not VOX is active.
    m_micRing.write(work);
}

// Sound input that stops (a card unplugged, a stream gone) brings no samples to count the hang
// down: no input for the hang time ends VOX as silence would.
void MicrophoneMarlet2::releaseWhenSilent()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_voxActive || vtr::currentClock().monotonicMs() - m_lastInputMs < qint64(m_hang))
            return;
        // Without this m_active would stay true, and the next block could report activity again
        // without a loud sample.
        quiet();
    }
    setVoxActive(false);
}

void MicrophoneMarlet2::run()
{
    std::vector<COMPLEX> work(200);
    // Room for a full ring, so draining never allocates.
    work.reserve(std::size_t(m_resampler->outputRing()->capacity()));
    const auto output = m_resampler->outputRing();
    while (m_running.load()) {
        if (output->readAll(work) == 0) {
            releaseWhenSilent();
            QThread::msleep(1);
            continue;
        }
        processBlock(work);
    }
}

uint MicrophoneMarlet2::voxTimeout() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_voxTimeout;
}

int MicrophoneMarlet2::voxThreshold() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_voxThreshold;
}

bool MicrophoneMarlet2::voxActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_voxActive;
}

bool MicrophoneMarlet2::detectorActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The raw detector result; it can be true while voxActive() is false, for example during the
    // hold-off.
    return m_active;
}

bool MicrophoneMarlet2::armed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_armed;
}

double MicrophoneMarlet2::onLevel() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_onLevel;
}

double MicrophoneMarlet2::offLevel() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_offLevel;
}

double MicrophoneMarlet2::hangSeconds() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hangSeconds;
}
