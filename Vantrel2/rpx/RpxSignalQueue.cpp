/*
 * Collects signals under a recursive mutex and emits them after it is released, with one thread at
 * a time as the deliverer. The destructor of the outermost lock either claims that role or
 * schedules a wake-up for the thread that has it. enqueue() merges and orders what is waiting, and
 * deliver() takes items from the front until none is left. The claim and the release of the role
 * both happen under the mutex, so no posted signal is left without a deliverer.
 */
#include "RpxSignalQueue.h"

#include "RpxTrxState.h"

#include <algorithm>

namespace Korvane {

RpxSignalQueue::DeliveringLock::DeliveringLock(RpxSignalQueue& queue)
    : m_queue(queue)
{
    // The mutex comes first because it guards the depth count, which tells nested locks of one
    // thread from the outermost.
    m_queue.m_mutex.lock();
    ++m_queue.m_depth;
}

RpxSignalQueue::DeliveringLock::~DeliveringLock()
{
    RpxSignalQueue& q = m_queue;
    bool deliver = false;
    bool wake = false;
    if (--q.m_depth == 0 && !q.m_pending.empty()) {
        if (q.m_deliverer == std::thread::id()) {
            q.m_deliverer = std::this_thread::get_id();
            deliver = true;
        } else if (!q.m_wakeScheduled) {
            // The delivering thread may be inside an event loop of one of its receivers.
            q.m_wakeScheduled = true;
            wake = true;
        }
    }
    // Everything is decided before this unlock and acted on after it, so receivers run without the
    // mutex.
    q.m_mutex.unlock();
    if (deliver)
        q.deliver();
    if (wake)
        QMetaObject::invokeMethod(&q.m_owner, [&q] { q.wake(); }, Qt::QueuedConnection);
}

namespace {

// The order of one transceiver's frequencies: a centre, then the offsets, then the VFOs.
int frequencyRank(int signal)
{
    static const int dds = QMetaMethod::fromSignal(&RpxTrxState::ddsFreqChanged).methodIndex();
    static const int offset = QMetaMethod::fromSignal(&RpxTrxState::ifFreqChanged).methodIndex();
    static const int vfo = QMetaMethod::fromSignal(&RpxTrxState::vfoChanged).methodIndex();
    return signal == dds ? 0 : signal == offset ? 1 : signal == vfo ? 2 : -1;
}

} // namespace

void RpxSignalQueue::enqueue(std::shared_ptr<Queued> item)
{
    // Copied because the item is moved away below, while its key is still needed.
    const Key key = item->key;
    if (key.merges()) {
        const auto same = std::find_if(m_pending.begin(), m_pending.end(),
                                       [&](const std::shared_ptr<Queued>& q) { return q->key == key; });
        if (same != m_pending.end())
            m_pending.erase(same);
    }
    m_pending.push_back(std::move(item));
    const int rank = frequencyRank(key.signal);
    if (rank < 0)
        return;
    // What depends on this frequency and is still queued goes out after it.
    std::stable_partition(m_pending.begin(), m_pending.end(), [&](const std::shared_ptr<Queued>& q) {
        // Example for one transceiver: VFO, X, centre becomes X, centre, VFO. Signals without a
        // rank count as -1 and stay in front, in their old order.
        return q->key.trx != key.trx || frequencyRank(q->key.signal) <= rank;
    });
}

void RpxSignalQueue::deliver()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ++m_deliveries;
    }
    for (;;) {
        std::shared_ptr<const Queued> next;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (m_pending.empty()) {
                // A nested delivery leaves the role with the outer one, which is still running;
                // only the last to end gives it up.
                if (--m_deliveries == 0)
                    m_deliverer = std::thread::id();
                return;
            }
            next = std::move(m_pending.front());
            m_pending.pop_front();
            if (next->key.merges()) {
                std::shared_ptr<const Queued>& last = m_delivered[next->key];
                // Compared at delivery, not when posted: if A went out and B is then replaced by A
                // while queued, nothing is emitted.
                if (next->key.kind == Key::Kind::Value && last && last->sameAs(*next))
                    continue;
                last = next;
            }
            // Counted before the mutex is released, so starting() is already true when the first
            // receiver runs. It is a counter because deliveries can nest.
            if (next->starts)
                ++m_starting;
        }
        next->emitFrom(m_owner);
        if (next->starts) {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            --m_starting;
        }
    }
}

void RpxSignalQueue::wake()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Cleared before any return, so that a later post can schedule the next wake-up.
        m_wakeScheduled = false;
        if (m_pending.empty())
            return;
        if (m_deliverer == std::thread::id())
            m_deliverer = std::this_thread::get_id();
        else if (m_deliverer != std::this_thread::get_id())
            return; // another thread delivers them
    }
    // Inside an event loop of this thread's own delivery (or the queue was left): deliver here.
    deliver();
}

} // namespace Korvane
