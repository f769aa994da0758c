/*
 * Cycles a few byte arrays between the frame being built, the queue and a list of spares. place()
 * must come first: it gives the storage that push() then moves into the queue, and pop() or drop()
 * returns that storage to the spares for a later frame. The byte total follows the sizes of the
 * queued frames, not the capacity of their storage.
 */
#include "RpxFrameQueue.h"

#include <algorithm>
#include <utility>

namespace Korvane {

namespace {

// Storage kept once the queue has emptied: a reader that falls behind now and then reuses it, and
// one that caught up does not hold a second's worth of it.
constexpr std::size_t keptWhenEmpty = 2;

} // namespace

char* RpxFrameQueue::place(int size)
{
    // The spare may be too small as well; the resize below then grows it.
    if (m_building.capacity() < size && !m_spare.empty())
        m_building = takeSpare();
    m_building.resize(size);
    return m_building.data();
}

bool RpxFrameQueue::push(int offset, int size, quint32 type, quint32 receiver, qint64 limit)
{
    // With a limit of 1000 and 600 bytes queued, 500 more are refused and 400 are taken. A refusal
    // leaves the frame in m_building, so it can be pushed again after a drop().
    if (!m_queued.empty() && m_bytes + size > limit)
        return false;
    Frame frame;
    frame.bytes = std::move(m_building);
    frame.offset = offset;
    frame.size = size;
    frame.type = type;
    frame.receiver = receiver;
    m_queued.push_back(std::move(frame));
    m_bytes += size;
    m_building = m_spare.empty() ? QByteArray() : takeSpare();
    return true;
}

void RpxFrameQueue::pop()
{
    // The queue must not be empty here.
    Frame& frame = m_queued.front();
    m_bytes -= frame.size;
    recycle(std::move(frame.bytes));
    m_queued.pop_front();
    // Comes after the removal, because trimming only acts on an empty queue.
    trimSpare();
}

int RpxFrameQueue::drop(quint32 type, quint32 receiver)
{
    int dropped = 0;
    for (auto it = m_queued.begin(); it != m_queued.end();) {
        if (it->type == type && it->receiver == receiver) {
            m_bytes -= it->size;
            recycle(std::move(it->bytes));
            it = m_queued.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    trimSpare();
    return dropped;
}

void RpxFrameQueue::release()
{
    std::deque<Frame>().swap(m_queued);
    std::vector<QByteArray>().swap(m_spare);
    m_building = QByteArray();
    m_bytes = 0;
}

void RpxFrameQueue::recycle(QByteArray&& bytes)
{
    m_spare.push_back(std::move(bytes));
}

QByteArray RpxFrameQueue::takeSpare()
{
    QByteArray bytes = std::move(m_spare.back());
    m_spare.pop_back();
    return bytes;
}

void RpxFrameQueue::trimSpare()
{
    if (m_queued.empty() && m_spare.size() > keptWhenEmpty)
        m_spare.resize(keptWhenEmpty);
}

} // namespace Korvane
