// A loadable module standing in for a plug-in: it compiles the shared runtime classes itself and
// works on the test program's objects through pointers, as the device plug-in does.
#include "HighResTimer.h"
#include "WorkerPool.h"

#include <atomic>
#include <memory>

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

// A callback that removes itself, through this module's copy of the timer code, on its 'limit'th
// call.
extern "C" Q_DECL_EXPORT void moduleAddSelfRemovingCallback(
    HighResTimer* timer, std::atomic<int>* calls, int limit)
{
    auto id = std::make_shared<HighResTimer::CallbackId>(0);
    *id = timer->addCallback([timer, calls, limit, id] {
        if (++*calls == limit)
            timer->removeCallback(*id);
    });
}
