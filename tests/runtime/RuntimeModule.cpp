// A loadable module standing in for a plug-in: it compiles the shared runtime classes itself and
// works on the test program's objects through pointers, as the device plug-in does.
#include "HighResTimer.h"
#include "WorkerPool.h"

#include <atomic>

extern "C" Q_DECL_EXPORT void moduleAddCallback(HighResTimer* timer, std::atomic<int>* calls)
{
    timer->addCallback([calls] { ++*calls; });
}

extern "C" Q_DECL_EXPORT bool modulePost(WorkerPool* pool, std::atomic<int>* ran)
{
    return pool->tryPost([ran] { ++*ran; });
}

extern "C" Q_DECL_EXPORT unsigned moduleCurrentWorker(WorkerPool* pool)
{
    return pool->currentWorker();
}
