#include "vtrResamplerThread.h"

#include "DspMemory.h"

#include <QDebug>

#include <algorithm>

vtrResamplerThread::vtrResamplerThread(QObject* parent)
    : QThread(parent), m_output(std::make_shared<CircularBuffer<Sample>>(kRingSize))
{
}

vtrResamplerThread::~vtrResamplerThread()
{
    if (m_running.load() || isRunning())
        stopResampling();
}

bool vtrResamplerThread::init(double inputRate, double outputRate)
{
    if (m_running.load()) {
        qWarning().noquote() << "bool vtrResamplerThread::init(double, double)"
                             << "Failed to initialize because resampler is running";
        return false;
    }
    // Rates in tenths of a hertz, reduced by common factors 2..10.
    const double a10 = inputRate * 10.0;
    const double b10 = outputRate * 10.0;
    if (!(a10 >= 1.0 && b10 >= 1.0 && a10 < 2e9 && b10 < 2e9)) {
        qCritical().noquote() << "bool vtrResamplerThread::init(double, double)" << inputRate << outputRate
                              << "Rates out of range";
        return false;
    }
    int a = int(a10);
    int b = int(b10);
    for (bool reduced = true; reduced;) {
        reduced = false;
        for (int i = 2; i <= 10; ++i) {
            if (a % i == 0 && b % i == 0) {
                a /= i;
                b /= i;
                reduced = true;
                break;
            }
        }
    }
    const int L = b;
    const int M = a;
    // One chunk's output must fit the work buffer (512 inputs -> ceil(512 L / M) outputs).
    if (Resampler::maxOutput(kChunk, L, M) > kWorkSize) {
        qCritical().noquote() << "bool vtrResamplerThread::init(double, double)" << inputRate << outputRate
                              << "Ratio" << L << "/" << M << "too large for the work buffer";
        return false;
    }
    if (Resampler::filterLengthFor(L, M) > Resampler::kMaxTaps) {
        qCritical().noquote() << "bool vtrResamplerThread::init(double, double)" << inputRate << outputRate
                              << "Ratio" << L << "/" << M << "needs a filter longer than" << Resampler::kMaxTaps;
        return false;
    }
    // The thread is stopped, but a reset from another thread may be clearing the history.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_resampler.release();
    m_resampler.inputRate = float(inputRate);
    m_resampler.outputRate = float(outputRate);
    m_resampler.init(L, M);
    return true;
}

void vtrResamplerThread::setThreshold(int threshold)
{
    m_threshold.store(std::clamp(threshold, 200, 1000));
}

void vtrResamplerThread::reset()
{
    // The thread holds this mutex while it processes, so a reset never lands inside a chunk.
    m_lockWaiters.fetch_add(1);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_input.clear();
    m_output->clear();
    m_resampler.clearHistory();
    m_lockWaiters.fetch_sub(1);
}

void vtrResamplerThread::wake()
{
    m_wake.notify_one();
}

void vtrResamplerThread::startResampling()
{
    reset();
    m_running.store(true);
    m_keepRunning.store(true);
    start(QThread::InheritPriority);
}

void vtrResamplerThread::stopResampling()
{
    m_lockWaiters.fetch_add(1);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_keepRunning.store(false);
        m_wake.notify_all();
    }
    m_lockWaiters.fetch_sub(1);
    wait();
    m_running.store(false);
}

void vtrResamplerThread::run()
{
    auto inBuffer = vtr::dsp::makeAligned<Sample>(kWorkSize);
    auto outBuffer = vtr::dsp::makeAligned<Sample>(kWorkSize);
    if (!inBuffer || !outBuffer) {
        qCritical() << "void vtrResamplerThread::run()" << "Out of memory";
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_keepRunning.load()) {
        m_wake.wait(lock);
        for (int ready = m_input.readable(); ready >= kMinChunk; ready = m_input.readable()) {
            // A producer that outruns the filter keeps the ring above a chunk: leave the drain
            // loop for a reset or a stop waiting for the mutex, and end it once stopped.
            if (m_lockWaiters.load() > 0 || !m_keepRunning.load())
                break;
            const int count = std::min(ready, kChunk);
            if (!m_input.read(inBuffer.get(), count))
                break;
            int produced = 0;
            m_resampler.process(inBuffer.get(), outBuffer.get(), count, produced);
            if (produced > 0)
                m_output->write(outBuffer.get(), produced); // dropped whole when it does not fit
        }
    }
}
