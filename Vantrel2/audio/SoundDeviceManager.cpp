#include "SoundDeviceManager.h"

void SoundDeviceManager::setProvider(std::shared_ptr<SoundDeviceProvider> provider)
{
    std::shared_ptr<SoundDeviceProvider> previous;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        previous.swap(m_provider);
        m_provider = std::move(provider);
    }
    // The previous provider is released outside the lock: its destructor may take its time.
}

std::shared_ptr<SoundDeviceProvider> SoundDeviceManager::provider()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_provider;
}
