/*
 * Keeps the transmit spectrum, its settings and a ring of recent samples behind one mutex, so that
 * writer and reader may be on different threads. Setters store under the lock and signal after
 * releasing it; those for source, rate and size stay silent when the value is unchanged. Samples
 * raise no signal: writeTxSignal puts them into the ring, and readTxSignal unrolls them oldest
 * first.
 */
#include "SignalAnalyzerManager.h"


#include <QMetaType>
#include <QtGlobal>

#include <algorithm>

SignalAnalyzerManager* SignalAnalyzerManager::instance()
{
    static SignalAnalyzerManager manager;
    return &manager;
}

SignalAnalyzerManager::SignalAnalyzerManager()
{
    // The window's connections are queued: the capture point crosses threads.
    qRegisterMetaType<SignalAnalyzerAbstract::SpectrumSource>("SignalAnalyzerAbstract::SpectrumSource");
    // The ring rounds 4000 up to 4096. Filling it with zeros brings m_count to the capacity, so
    // read delivers a whole block from the start and a later write counts as new data at once.
    m_history.resize(4000);
    const std::vector<Sample> zeros(m_history.capacity(), Sample{0.0, 0.0});
    m_history.write(zeros.data(), zeros.size());
}

void SignalAnalyzerManager::setSource(SpectrumSource source)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (source == m_source)
            return;
        m_source = source;
    }
    // Emitted after the inner block has released m_mutex: a slot run directly may call source(),
    // which takes the same non-recursive mutex and would deadlock.
    emit sourceChanged(source);
}

SignalAnalyzerAbstract::SpectrumSource SignalAnalyzerManager::source()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_source;
}

void SignalAnalyzerManager::setTxSampleRate(double hz)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (qFuzzyCompare(hz, m_txSampleRate))
            return;
        m_txSampleRate = hz;
    }
    emit txSampleRateChanged(hz);
}

double SignalAnalyzerManager::txSampleRate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_txSampleRate;
}

void SignalAnalyzerManager::setTxFftSize(int size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (size == m_fftSize)
            return;
        m_fftSize = size;
    }
    emit txFftSizeChanged(size);
}

int SignalAnalyzerManager::txFftSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fftSize;
}

void SignalAnalyzerManager::setTxSpectrum(const std::vector<float>& spectrum)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spectrum.assign(spectrum.begin(), spectrum.end());
    }
    emit txSpectrumReadyRead();
}

void SignalAnalyzerManager::txSpectrum(std::vector<float>& spectrum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    spectrum.assign(m_spectrum.begin(), m_spectrum.end());
}

void SignalAnalyzerManager::writeTxSignal(const std::vector<Sample>& samples)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_history.write(samples.data(), samples.size());
}

void SignalAnalyzerManager::readTxSignal(std::vector<Sample>& samples)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_history.read(samples);
}

unsigned SignalAnalyzerManager::historyWritePosition()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_history.writePosition();
}

void SignalAnalyzerManager::History::resize(unsigned requested)
{
    // A power of two lets positions wrap with m_mask: at capacity 4096, 4100 & 4095 gives 4.
    unsigned capacity = 1;
    while (capacity < requested)
        capacity <<= 1;
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_write = 0;
    m_count = 0;
    m_newData = false;
    m_data.assign(capacity, Sample{0.0, 0.0});
}

void SignalAnalyzerManager::History::write(const Sample* samples, size_t n)
{
    if (m_capacity == 0)
        return;
    SpinLockGuard guard(m_lock);
    // A block longer than the ring leaves its newest samples.
    if (n > m_capacity) {
        // With capacity 4096 and 5000 samples, the first 904 are skipped but still move m_write,
        // which ends where writing all 5000 would have left it.
        samples += n - m_capacity;
        m_write = (m_write + static_cast<unsigned>(n - m_capacity)) & m_mask;
        n = m_capacity;
    }
    const unsigned count = static_cast<unsigned>(n);
    // The part up to the ring's end goes first and the rest wraps to index 0: from position 4000,
    // 200 samples split into 96 and 104.
    const unsigned first = std::min(count, m_capacity - m_write);
    std::copy(samples, samples + first, m_data.begin() + m_write);
    std::copy(samples + first, samples + count, m_data.begin());
    m_write = (m_write + count) & m_mask;
    m_count = std::min(m_count + count, m_capacity);
    m_newData = (m_count == m_capacity);
}

void SignalAnalyzerManager::History::read(std::vector<Sample>& out)
{
    out.resize(m_capacity, Sample{0.0, 0.0});
    // Without a write since the last read the caller's vector keeps its contents, apart from being
    // brought to the ring's size.
    if (!m_newData)
        return;
    SpinLockGuard guard(m_lock);
    m_newData = false;
    // In a full ring m_write points at the oldest sample, so the part from there to the end comes
    // first in time.
    const auto split = m_data.begin() + m_write;
    std::copy(split, m_data.end(), out.begin());
    std::copy(m_data.begin(), split, out.begin() + (m_data.end() - split));
}
