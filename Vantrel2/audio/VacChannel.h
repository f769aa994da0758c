#pragma once

#include "VacAbstract.h"

#include <QPointer>
#include <QTimer>

class QWidget;
class SoundDeviceManagerAbstract;
class VacChannelOptions;

// One virtual audio cable: a stream with the TX capture device as input and the RX playback device
// as output, the format and gains of its page, and the device plug-in's block callback. A stream
// that cannot start is told in a notice and announced as closed().
class VacChannel final : public VacAbstract
{
    Q_OBJECT

public:
    explicit VacChannel(SoundDeviceManagerAbstract* devices, QObject* parent = nullptr);
    ~VacChannel() override;

    void setSource(SoundCallback source) override;
    void open() override;
    void close() override;
    bool isOpen() override { return m_opened; }
    SoundStreamFormat format() override { return m_format; }

    // Null once a parent that adopted it has deleted it.
    VacChannelOptions* options() const;
    std::shared_ptr<SoundStream> stream() const { return m_stream; }

    // Set by the main window: no TX capture device may be used.
    bool inputDisabled = false;

public slots:
    void onTimer();
    void onDevice();

private:
    void setBox(bool on);
    QWidget* boxParent() const;

    bool m_opened = false;
    QPointer<VacChannelOptions> m_options;
    quint64 m_mainWindow = 0;
    quint64 m_optionsWindow = 0;
    SoundStreamFormat m_format{48000, 2, 256};
    AudioDevicePtr m_rxDevice;
    AudioDevicePtr m_txDevice;
    std::shared_ptr<SoundStream> m_stream;
    SoundCallback m_source;
    QTimer m_levelTimer;
};
