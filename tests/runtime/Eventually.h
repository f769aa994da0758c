#pragma once

#include <chrono>
#include <thread>

namespace vtr::test {

// Polls 'done' (without an event loop) until it holds or 'timeout' passes; returns done().
template <typename Pred>
bool eventually(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

} // namespace vtr::test
