#pragma once

#include <atomic>
#include <thread>

// Scoped test-and-set lock over an int word (0 free, 1 taken) that yields the thread every 100
// failed attempts. Kept header-only so the rings stay usable from any thread without Qt.
class DspSpinGuard {
public:
    explicit DspSpinGuard(std::atomic<int>& word) : m_word(word)
    {
        int spins = 0;
        while (m_word.exchange(1, std::memory_order_acquire) != 0) {
            if (++spins == 100) {
                spins = 0;
                std::this_thread::yield();
            }
        }
    }
    ~DspSpinGuard() { m_word.store(0, std::memory_order_release); }
    DspSpinGuard(const DspSpinGuard&) = delete;
    DspSpinGuard& operator=(const DspSpinGuard&) = delete;

private:
    std::atomic<int>& m_word;
};
