#pragma once

#include "LineOutDeviceAbstract.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <list>

class QComboBox;
class QWidget;
class SoundDeviceManagerAbstract;

// The sound-card output of a line-out channel: plays the channel's blocks on the playback device
// chosen in the page's "cbDevicesOut". Never starts its own thread.
class LineOutDevice final : public LineOutDeviceAbstract
{
    Q_OBJECT

public:
    LineOutDevice(QWidget* page, SoundDeviceManagerAbstract* devices, QObject* parent = nullptr);
    ~LineOutDevice() override;

    bool open(SoundCallback reader) override;
    bool close() override;
    bool isOpened() override { return m_opened; }
    void setCwCore(std::shared_ptr<CwCoreAbstract> core) override;

    std::shared_ptr<SoundStream> stream() const { return m_stream; }
    AudioDevicePtr device() const { return m_device; }

signals:
    void signalLevel(float dB);

public slots:
    void onDeviceChanged(int index);
    void onSingalLevel();

protected:
    void run() override {}

private:
    std::atomic<bool> m_opened{false};
    SoundStreamFormat m_format{48000, 2, 1024};
    std::list<AudioDevicePtr> m_devices;
    QPointer<QComboBox> m_combo;
    AudioDevicePtr m_device;
    std::shared_ptr<SoundStream> m_stream;
    SoundCallback m_reader;
    QTimer m_levelTimer;
};
