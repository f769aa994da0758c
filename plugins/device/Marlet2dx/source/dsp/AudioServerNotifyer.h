#pragma once

#include "AudioHubAbstract.h"
#include "DspComplex.h"
#include "DspTypes.h"

#include <QObject>

#include <array>
#include <memory>

class BridgeAbstract;
class vtrResamplerThread;

// Joins the program's audio hub: on each notification moves the hub's source audio into the
// computer-microphone path and the receivers' resampled audio out to the hub's destinations, and
// follows the hub's enable switch (starting and stopping the resampler) and its level (VOX).
class AudioServerNotifyer : public QObject, public kv::audio::AudioEventListenerAbstract
{
    Q_OBJECT

public:
    static constexpr int kBlock = 256;
    // Source blocks taken per notification: the hub answers silence as data while it has no
    // source, so an unbounded loop would never end.
    static constexpr int kMaxSourceBlocks = 8;

    AudioServerNotifyer(BridgeAbstract* bridge, std::shared_ptr<vtrResamplerThread> resampler);

    void onNotify() override;
    void onEnableChanged(bool enabled) override;
    void onLevelChanged(float dB) override;

    bool enabled() const { return m_enabled; }
    float level() const { return m_level; }

signals:
    void enableChanged(bool enabled);
    void voxThresholdChanged(float dB);

private:
    BridgeAbstract* m_bridge;
    std::shared_ptr<vtrResamplerThread> m_resampler;
    std::array<kv::audio::AudioFrame, kBlock> m_floatBlock{};
    std::array<COMPLEX, kBlock> m_doubleBlock{};
    float m_level = -30.0f;
    bool m_enabled = false;
};
