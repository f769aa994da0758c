#pragma once

#include "VacAbstract.h"
#include "VacChannel.h"

#include <QPointer>

#include <memory>
#include <vector>

class QSettings;
class SoundDeviceManagerAbstract;
class VacManagerOptions;

// The virtual audio cables, one per transceiver, with one options tab each.
class VacManager final : public VacManagerAbstract
{
    Q_OBJECT

public:
    // The program's one manager, over the Bridge's sound devices; lives until the program ends.
    static VacManager* instance();

    explicit VacManager(SoundDeviceManagerAbstract* devices, QObject* parent = nullptr);
    ~VacManager() override;

    void setChannelCount(uint count) override;
    int channelCount() override { return static_cast<int>(m_channels.size()); }
    std::shared_ptr<VacAbstract> channel(uint index) override;
    std::shared_ptr<VacChannel> vacChannel(uint index) const;

    // Null once a parent that adopted it has deleted it.
    VacManagerOptions* options() const;

    // The group "VacManager" with one child group per channel.
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

    // Closes every channel and deletes the widget when no window adopted it.
    void shutdown();

    // Set by the main window through setInputDisabled.
    bool inputDisabled = false;
    // A receive-only device: no channel may use a TX capture device. Copies the flag into every
    // channel (and those added later), hides the pages' TX capture parts and reopens a changed
    // open channel without (or with) its TX device.
    void setInputDisabled(bool disabled);

signals:
    void channelOpenChanged(uint ch, bool enable);

public slots:
    void setChannelOpen(uint ch, bool enable);
    void onOpen();
    void onClose();

private:
    void addChannel();
    void refreshTabTexts();
    int positionOf(QObject* channel) const;

    SoundDeviceManagerAbstract* m_devices;
    std::vector<std::shared_ptr<VacChannel>> m_channels;
    QPointer<VacManagerOptions> m_options;
};
