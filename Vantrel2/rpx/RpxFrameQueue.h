#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <vector>

namespace Korvane {

// The stream frames of one client that its socket could not take yet, oldest first, within a
// number of bytes. A frame is built in place (place()) and then either written at once, which
// leaves its storage for the next frame, or queued (push()). Storage is kept for reuse while frames
// come, so a client that is behind costs no allocation per frame.
class RpxFrameQueue
{
public:
    struct Frame
    {
        QByteArray bytes;
        int offset = 0; // where the frame starts in 'bytes'
        int size = 0;
        quint32 type = 0;
        quint32 receiver = 0;

        char* data() { return bytes.data() + offset; }
    };

    // Storage of at least 'size' bytes for the next frame: the same until push() takes it.
    char* place(int size);
    // The storage place() gave last.
    char* placed() { return m_building.data(); }
    // Queues what was built in the storage place() gave: 'size' bytes from 'offset'. False, and
    // nothing queued, when the frames would then be more than 'limit' bytes; an empty queue takes
    // one frame whatever its size.
    bool push(int offset, int size, quint32 type, quint32 receiver, qint64 limit);

    bool empty() const { return m_queued.empty(); }
    int count() const { return int(m_queued.size()); }
    // Bytes of the queued frames.
    qint64 bytes() const { return m_bytes; }
    Frame& front() { return m_queued.front(); }
    void pop();
    // Drops the queued frames of one stream; returns how many.
    int drop(quint32 type, quint32 receiver);
    // Drops every frame and frees all storage.
    void release();

private:
    void recycle(QByteArray&& bytes);
    // The last spare storage, taken out of the spares (there must be one).
    QByteArray takeSpare();
    // Once the queue is empty, keeps only a few spares.
    void trimSpare();

    QByteArray m_building;
    std::deque<Frame> m_queued;
    std::vector<QByteArray> m_spare;
    qint64 m_bytes = 0;
};

} // namespace Korvane
