#pragma once

#include "CwParam.h"
#include "SoundOutAbstract.h"
#include "SpinRingBuffer.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class CwCoreManagerAbstract;
class SoundDeviceManagerAbstract;
class SoundOutOptions;
class SoundOutStatusbar;

// The sound-card output: opens a playback device (and, when chosen, a capture device) and asks its
// source for every playback block, handing it the captured block. When capture and playback sit on
// different drivers, two streams run and the captured blocks cross over in a ring. Owns a CW core
// that follows the CW key and the shared CW parameters.
class SoundOut final : public SoundOutAbstract
{
    Q_OBJECT

public:
    // The program's one output, over the Bridge's managers; lives until the program ends.
    static SoundOut* instance();

    SoundOut(SoundDeviceManagerAbstract* devices, CwCoreManagerAbstract* cores, QObject* parent = nullptr);
    ~SoundOut() override;

    void setSource(SoundCallback source) override;
    void open() override;
    void close() override;
    bool isOpen() override { return m_opened; }
    bool isEnabled() override { return m_enabled; }
    SoundStreamFormat format() override { return m_format; }
    std::shared_ptr<CwCoreAbstract> cwCore() override { return m_cwCore; }

    // The page's device or block-length change: reopens with the page's choice when enabled.
    void onDevice(std::shared_ptr<AudioDeviceInfo> device);
    void set4K(bool on);

    // Null once a parent that adopted them has deleted them.
    SoundOutOptions* options() const;
    SoundOutStatusbar* statusbar() const;

    // Set by the main window: no capture device may be used.
    bool inputDisabled = false;

    // True when the two device names start with different drivers (text before the first ':').
    static bool driversDiffer(const AudioDevicePtr& input, const AudioDevicePtr& output);

signals:
    void enableChanged(bool state);

public slots:
    void setEnable(bool state);
    void onTimer();
    void onCwParam(SDR::CwParam param);

private:
    bool onInputBlock(std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels,
        std::uint64_t outChannels);
    bool onOutputBlock(std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels,
        std::uint64_t outChannels);
    void failStart();
    void setIcons(bool microphone, bool headphone);
    void deleteUnadoptedWidgets();
    friend void deleteSoundOutWidgets();

    bool m_requestedEnable = false;
    bool m_opened = false;
    bool m_enabled = false;
    bool m_separateStreams = false;
    QPointer<SoundOutOptions> m_options;
    QPointer<SoundOutStatusbar> m_statusbar;
    AudioDevicePtr m_outputDevice;
    AudioDevicePtr m_inputDevice;
    std::shared_ptr<SoundStream> m_mainStream;
    std::shared_ptr<SoundStream> m_inputStream;
    std::shared_ptr<CwCoreAbstract> m_cwCore;
    SoundCallback m_source;
    SoundCallback m_inputCallback;
    SoundCallback m_outputCallback;
    SoundStreamFormat m_format{48000, 2, 256};
    QTimer m_levelTimer;
    SDR::CwParam m_cwParam;
    // Capture channels per frame of the open output's two-stream hand-over.
    std::uint64_t m_captureChannels = 0;
    std::vector<float> m_inputScratch;
    SpinRingBuffer<float> m_ring;
};
