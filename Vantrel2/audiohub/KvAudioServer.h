#pragma once

#include "AudioHubAbstract.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <vector>

namespace kv::vtr2 {

// The program's audio hub. It stores no audio: write() hands a span to every destination, read()
// fills one from the first source, notifyListeners() tells the listeners that work is waiting.
// Callees run under the hub's recursive lock, so a listener may read and write the hub from
// inside onNotify(); they must not wait for another thread that needs the hub.
class KvAudioServer : public QObject, public kv::audio::AudioServerAbstract
{
    Q_OBJECT
    Q_INTERFACES(kv::audio::AudioServerAbstract)

public:
    // The one hub of the program, built on first use; it lives until the program ends.
    static KvAudioServer* instance();

    explicit KvAudioServer(QObject* parent = nullptr);
    ~KvAudioServer() override;

    bool write(kv::audio::AudioSpan span) override;
    bool read(kv::audio::AudioSpan span) override;
    void setEnable(bool enabled) override;
    // Clamped to -70 .. -5 dB.
    void setLevel(float dB) override;
    void notifyListeners() override;
    void addListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract> listener) override;
    void addDestination(std::shared_ptr<kv::audio::AudioDstAbstract> destination) override;
    void addSource(std::shared_ptr<kv::audio::AudioSrcAbstract> source) override;
    void removeListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract> listener) override;
    void removeDestination(std::shared_ptr<kv::audio::AudioDstAbstract> destination) override;
    void removeSource(std::shared_ptr<kv::audio::AudioSrcAbstract> source) override;

signals:
    void enableChanged(bool enabled);

private:
    std::vector<std::shared_ptr<kv::audio::AudioEventListenerAbstract>> listenersCopy();

    std::vector<std::shared_ptr<kv::audio::AudioSrcAbstract>> m_sources;
    std::vector<std::shared_ptr<kv::audio::AudioDstAbstract>> m_destinations;
    std::vector<std::shared_ptr<kv::audio::AudioEventListenerAbstract>> m_listeners;
    std::recursive_mutex m_lock;
    float m_level = -30.0f;
    bool m_enabled = false;
};

} // namespace kv::vtr2
