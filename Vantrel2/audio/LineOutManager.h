#pragma once

#include "LineOutAbstract.h"
#include "LineOutChannel.h"

#include <QPointer>

#include <memory>
#include <vector>

class CwCoreManagerAbstract;
class LineOutManagerOptions;
class QSettings;
class SoundDeviceManagerAbstract;

// The line-out channels, one per transceiver, and the widget with their pages.
class LineOutManager final : public LineOutManagerAbstract
{
    Q_OBJECT

public:
    // The program's one manager, over the Bridge's managers; lives until the program ends.
    static LineOutManager* instance();

    LineOutManager(SoundDeviceManagerAbstract* devices, CwCoreManagerAbstract* cores, QObject* parent = nullptr);
    ~LineOutManager() override;

    void setChannelCount(uint count) override;
    uint channelCount() override { return static_cast<uint>(m_channels.size()); }
    std::shared_ptr<LineOutAbstract> channel(uint index) override;
    std::shared_ptr<LineOutChannel> lineOutChannel(uint index) const;

    // Null once a parent that adopted it has deleted it.
    LineOutManagerOptions* options() const;

    // The group "LineOut" with one child group per channel.
    void readSettings(QSettings* settings);
    void writeSettings(QSettings* settings) const;

    // Closes every output and deletes the widget when no window adopted it.
    void shutdown();

    // Makes every channel's sound-card selector lay out its entries again (after a size change).
    void refreshComboTexts();

signals:
    void opened(int channel);
    void closed(int channel);
    void typeChanged(uint trx, LineOutChannel::LineoutType index);

public slots:
    void onOpen();
    void onClose();

private:
    void addChannel();
    int positionOf(QObject* channel) const;

    SoundDeviceManagerAbstract* m_devices;
    CwCoreManagerAbstract* m_cores;
    std::vector<std::shared_ptr<LineOutChannel>> m_channels;
    QPointer<LineOutManagerOptions> m_options;
};
