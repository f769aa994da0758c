#pragma once

#include "Guarded.h"
#include "ThreadPoolItemAbstract.h"

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// One run of an item's process() on a worker thread. The job carries a copy of the item's handle,
// so a queued job keeps the item and its mutex alive even after the owner dropped its own.
class SpectrumJob
{
public:
    explicit SpectrumJob(Guarded<ThreadPoolItemAbstract> item) noexcept : m_item(std::move(item)) {}

    SpectrumJob(SpectrumJob&&) noexcept = default;
    SpectrumJob& operator=(SpectrumJob&&) noexcept = default;
    SpectrumJob(const SpectrumJob&) = delete;
    SpectrumJob& operator=(const SpectrumJob&) = delete;

    // Locks the item, runs process(), unlocks, then lets the handle go.
    void operator()()
    {
        {
            const auto item = m_item.lock();
            item->process();
        }
        m_item.reset();
    }

private:
    Guarded<ThreadPoolItemAbstract> m_item;
};

static_assert(std::is_nothrow_move_constructible_v<SpectrumJob>,
              "a worker task must move without throwing");
static_assert(sizeof(SpectrumJob) <= 128, "a spectrum job must fit a worker task's storage");
