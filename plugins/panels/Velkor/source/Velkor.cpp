/*
 * Runs one HID panel on its own thread: run() alternates between writing queued output reports and
 * a short read, and decode() turns key changes and dial steps into signals emitted from that
 * thread. write() and setLed() only queue a report, so their callers do not wait for the device.
 * The queue and m_writing are guarded by m_queueMutex. stop() joins the thread before it closes
 * the device, then reports held keying as released from the caller's thread.
 */
#include "Velkor.h"

#include <chrono>

namespace {

// Bits of the key word.
constexpr int firstDialButton = 15;
constexpr int pttBit = 19;
constexpr int dashBit = 20;
constexpr int dotBit = 21;
constexpr int keyBits = 22; // bits 22 and 23 carry nothing

// How long stop() lets the thread write the last LED reports.
constexpr auto flushLimit = std::chrono::milliseconds(250);

} // namespace

Velkor::Velkor() = default;

Velkor::~Velkor()
{
    // A QThread must not be destroyed while its thread runs; on a closed panel this call changes
    // nothing.
    stop();
}

void Velkor::enumerate()
{
    m_devices = vtr::hidApi().enumerate(vendorId, productId);
}

bool Velkor::open()
{
    enumerate();
    // The index is checked against the list just read, so a panel pulled since the last listing
    // gives false.
    if (m_running.load() || m_index < 0 || m_index >= m_devices.size())
        return false;
    m_device = vtr::hidApi().openPath(m_devices.at(m_index).path);
    if (!m_device)
        return false;
    // Set before start(), because run() ends as soon as it finds the flag false.
    m_running = true;
    start(QThread::InheritPriority);
    return true;
}

int Velkor::stop()
{
    if (!m_running.load())
        return 2;
    for (int bit : {LedVfoB, LedTx, LedRx2, LedEncoder, LedKey}) {
        m_output[1] = char(quint8(m_output[1]) & ~(1u << bit));
        write(m_output);
    }
    {
        // The thread drains the queue before every read, so this is at most one read period.
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_queueCondition.wait_for(lock, flushLimit,
                                  [this] { return m_queue.empty() && !m_writing; });
    }
    m_running = false;
    m_queueCondition.notify_all();
    // The thread uses m_device without a lock, so it must have ended before the device is
    // released. After that m_lastKeys can be used from here too.
    wait();
    m_device.reset();
    releaseKeying();
    return 0;
}

void Velkor::write(const QByteArray& report)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(report);
    }
    m_queueCondition.notify_all();
}

void Velkor::setLed(int bit, bool on)
{
    if (!m_running.load() || bit < 0 || bit > 7)
        return;
    // With LEDs at 0x01, switching on bit 2 gives mask 0x04 and sends 0x05; the other LEDs keep
    // their state.
    const quint8 mask = quint8(1u << bit);
    const quint8 leds = quint8(m_output[1]);
    m_output[1] = char(on ? leds | mask : leds & ~mask);
    write(m_output);
}

void Velkor::drain()
{
    for (;;) {
        QByteArray report;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_queue.empty())
                break;
            report = std::move(m_queue.front());
            m_queue.pop_front();
            // Set under the same lock that takes the report out. Otherwise stop() could find the
            // queue empty and go on while the last report is still being written.
            m_writing = true;
        }
        // A failed write drops the report; the panel's LEDs may then differ from ours.
        m_device->write(reinterpret_cast<const quint8*>(report.constData()),
                        std::size_t(report.size()));
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_writing = false;
        }
        m_queueCondition.notify_all();
    }
}

void Velkor::run()
{
    while (m_running.load()) {
        drain();
        // stop() may have cleared the flag while the queue was being written; this saves one more
        // read.
        if (!m_running.load())
            break;
        const int n = m_device->read(m_input.data(), m_input.size(), readTimeoutMs);
        if (n == reportSize) {
            decode(m_input.data());
        } else if (n < 0) {
            // A pulled panel leaves nothing keyed. It fails every read at once: wait one read
            // period (a queued report or stop() ends the wait) instead of spinning.
            releaseKeying();
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueCondition.wait_for(lock, std::chrono::milliseconds(readTimeoutMs),
                                      [this] { return !m_running.load() || !m_queue.empty(); });
        }
    }
}

void Velkor::decode(const quint8* report)
{
    // Three bytes form the key word, lowest first. If only report[3] changes from 0 to 0x08, bit
    // 19 differs and ptt(true) is emitted.
    const int keys = int(report[1]) | int(report[2]) << 8 | int(report[3]) << 16;
    const int changed = keys ^ m_lastKeys;
    for (int bit = 0; bit < keyBits; ++bit) {
        if (!(changed & (1 << bit)))
            continue;
        const bool state = keys & (1 << bit);
        if (bit < firstDialButton)
            emit button(Buttons(bit), state);
        else if (bit < pttBit)
            emit dialButton(DialButtons(bit), state);
        else if (bit == pttBit)
            emit ptt(state);
        else if (bit == dashBit)
            emit dash(state);
        else if (bit == dotBit)
            emit dot(state);
    }
    for (int d = 0; d < 4; ++d) {
        // Dial bytes are signed: 0xFF means -1. They are not compared with the previous report, so
        // each nonzero value is emitted.
        const int value = qint8(report[13 + d]);
        if (value != 0)
            emit dial(Dials(d), value);
    }
    m_lastKeys = keys;
}

void Velkor::releaseKeying()
{
    // Only keying held at this moment is reported, so repeated read errors emit the releases once.
    // With the bits cleared, a key still down in the next report counts as a new press.
    const int held = m_lastKeys & (1 << pttBit | 1 << dashBit | 1 << dotBit);
    m_lastKeys &= ~held;
    if (held & 1 << dashBit)
        emit dash(false);
    if (held & 1 << dotBit)
        emit dot(false);
    if (held & 1 << pttBit)
        emit ptt(false);
}
