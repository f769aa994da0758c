#pragma once

#include "KeyInjector.h"

#include <mutex>
#include <utility>
#include <vector>

namespace vtr::test {

// Records the keys instead of typing them; installed for the scope of a test.
class RecordingInjector : public KeyInjector
{
public:
    using Key = std::pair<quint32, bool>; // keysym, down

    RecordingInjector() { setKeyInjector(this); }
    ~RecordingInjector() override { setKeyInjector(nullptr); }
    RecordingInjector(const RecordingInjector&) = delete;
    RecordingInjector& operator=(const RecordingInjector&) = delete;

    void sendKey(quint32 keysym, bool down) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_keys.emplace_back(keysym, down);
    }
    std::vector<Key> take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_keys, {});
    }

private:
    std::mutex m_lock;
    std::vector<Key> m_keys;
};

} // namespace vtr::test
