#pragma once

#include <QObject>

class WorkerPool;

// A processing object whose work runs as jobs on the program's worker pool. The item keeps the
// pool it was given but never posts itself: its owner posts a SpectrumJob.
class ThreadPoolItemAbstract : public QObject
{
    Q_OBJECT

public:
    explicit ThreadPoolItemAbstract(WorkerPool* pool, QObject* parent = nullptr)
        : QObject(parent), m_pool(pool)
    {
    }
    ~ThreadPoolItemAbstract() override = default;

    // The job body; runs on a worker thread under the item's lock.
    virtual void process() = 0;

    WorkerPool* pool() const { return m_pool; }

private:
    WorkerPool* m_pool = nullptr;
};
