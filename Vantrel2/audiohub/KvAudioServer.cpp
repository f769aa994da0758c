/*
 * Passes audio spans between registered objects: a written span goes to the destinations in order
 * of registration, and a read is served by the front source. One recursive mutex guards the three
 * lists and stays held during those calls and onNotify(). Enable and level changes work
 * differently: the value is stored under the lock, and listeners are called after its release from
 * a copy of their list.
 */
#include "KvAudioServer.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace kv::vtr2 {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Appends 'item' unless an entry for the same object is present.
template <typename T>
void addOnce(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> item)
{
    // Null is refused here, which lets the loops call entries unchecked. A repeated registration
    // stays one entry, so a single removal undoes it.
    if (!item || std::find(list.begin(), list.end(), item) != list.end())
        return;
    list.push_back(std::move(item));
}

// Removes the entry for the object, keeping the order of the others.
template <typename T>
void removeOne(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

} // namespace

KvAudioServer* KvAudioServer::instance()
{
    static KvAudioServer hub;
    return &hub;
}

KvAudioServer::KvAudioServer(QObject* parent) : QObject(parent) {}

KvAudioServer::~KvAudioServer() = default;

bool KvAudioServer::write(kv::audio::AudioSpan span)
{
    Lock guard(m_lock);
    // By index, each call on its own share: a callee may change the registries.
    for (std::size_t i = 0; i < m_destinations.size(); ++i) {
        // The size is read again on each pass, so a destination added by a callee also gets this
        // span.
        const auto destination = m_destinations[i];
        destination->write(span);
    }
    // The destinations' own results are not passed on; with no destination registered the answer
    // is true as well.
    return true;
}

bool KvAudioServer::read(kv::audio::AudioSpan span)
{
    Lock guard(m_lock);
    // Later sources are not mixed in; the next one takes over when the front one is removed.
    if (!m_sources.empty()) {
        const auto source = m_sources.front();
        return source->read(span);
    }
    // Without a source the reader gets silence. The count check matters because a negative count
    // would turn into a huge size in the cast.
    if (span.frames && span.count > 0)
        std::memset(span.frames, 0, static_cast<std::size_t>(span.count) * sizeof(kv::audio::AudioFrame));
    return true;
}

std::vector<std::shared_ptr<kv::audio::AudioEventListenerAbstract>> KvAudioServer::listenersCopy()
{
    Lock guard(m_lock);
    // The copy holds shares, so a listener removed meanwhile stays alive and may still receive the
    // call in progress.
    return m_listeners;
}

void KvAudioServer::setEnable(bool enabled)
{
    {
        Lock guard(m_lock);
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
    }
    // Outside the lock, so directly connected slots and listeners may wait for a thread that needs
    // the hub.
    emit enableChanged(enabled);
    for (const auto& listener : listenersCopy())
        listener->onEnableChanged(enabled);
}

void KvAudioServer::setLevel(float dB)
{
    const float level = qBound(-70.0f, dB, -5.0f);
    {
        Lock guard(m_lock);
        // Compared after clamping: 0 dB and then -3 dB both become -5, so the second call notifies
        // no one. The relative comparison suits a range that excludes zero.
        if (qFuzzyCompare(m_level, level))
            return;
        m_level = level;
    }
    for (const auto& listener : listenersCopy())
        listener->onLevelChanged(level);
}

void KvAudioServer::notifyListeners()
{
    // Held for the whole round, so removeListener() on another thread waits until the round is
    // over.
    Lock guard(m_lock);
    // By index, each call on its own share: a listener may change the registries.
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        const auto listener = m_listeners[i];
        listener->onNotify();
    }
}

void KvAudioServer::addListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract> listener)
{
    Lock guard(m_lock);
    addOnce(m_listeners, std::move(listener));
}

void KvAudioServer::addDestination(std::shared_ptr<kv::audio::AudioDstAbstract> destination)
{
    Lock guard(m_lock);
    addOnce(m_destinations, std::move(destination));
}

void KvAudioServer::addSource(std::shared_ptr<kv::audio::AudioSrcAbstract> source)
{
    Lock guard(m_lock);
    addOnce(m_sources, std::move(source));
}

void KvAudioServer::removeListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract> listener)
{
    Lock guard(m_lock);
    removeOne(m_listeners, listener);
}

void KvAudioServer::removeDestination(std::shared_ptr<kv::audio::AudioDstAbstract> destination)
{
    // A removal from another thread waits for a running write(); once it returns, the hub makes no
    // further calls to this destination unless it is added again.
    Lock guard(m_lock);
    removeOne(m_destinations, destination);
}

void KvAudioServer::removeSource(std::shared_ptr<kv::audio::AudioSrcAbstract> source)
{
    Lock guard(m_lock);
    removeOne(m_sources, source);
}

} // namespace kv::vtr2
