/*
 * Plays a channel's audio on a playback device through one SoundStream, created in the constructor
 * and reused for each open. The page's combo box supplies the device, which is applied when the
 * stream is opened. While open, a timer reports the stream's output level.
 */
#include "LineOutDevice.h"

#include "SoundDeviceManagerAbstract.h"

#include <QComboBox>

namespace {

constexpr int kLevelIntervalMs = 60;

AudioDevicePtr deviceAt(const std::list<AudioDevicePtr>& devices, int index)
{
    // A combo box without a selection gives -1, which yields null here, as does index 3 in a list
    // of three.
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    return *std::next(devices.begin(), index);
}

} // namespace

LineOutDevice::LineOutDevice(QWidget* page, SoundDeviceManagerAbstract* devices, QObject* parent)
    : LineOutDeviceAbstract(parent)
{
    if (page)
        m_combo = page->findChild<QComboBox*>(QStringLiteral("cbDevicesOut"));
    std::shared_ptr<SoundDeviceProvider> provider = devices ? devices->provider() : nullptr;
    if (provider)
        m_devices = provider->devices(SoundDeviceProvider::Playback);
    if (m_combo) {
        for (const AudioDevicePtr& device : m_devices)
            m_combo->addItem(device->name());
        if (!m_devices.empty())
            m_device = deviceAt(m_devices, m_combo->currentIndex());
        // Connected after the filling above, so adding the first entry, which selects itself, does
        // not call the slot; m_device is read directly instead.
        connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &LineOutDevice::onDeviceChanged);
    }
    if (provider)
        m_stream = provider->createStream(m_format, nullptr, m_format, m_device);
    m_levelTimer.setInterval(kLevelIntervalMs);
    connect(&m_levelTimer, &QTimer::timeout, this, &LineOutDevice::onSingalLevel);
}

LineOutDevice::~LineOutDevice()
{
    close();
}

bool LineOutDevice::open(SoundCallback reader)
{
    // Without a provider there is no stream, and opening fails each time.
    if (m_opened || !m_stream)
        return false;
    m_reader = std::move(reader);
    m_stream->setInputFormat(m_format);
    m_stream->setOutputFormat(m_format);
    m_stream->setInputDevice(nullptr);
    m_stream->setOutputDevice(m_device);
    // On failure neither the timer nor m_opened is set, so a later close() does nothing.
    if (!m_stream->start(m_reader))
        return false;
    m_levelTimer.start();
    m_opened = true;
    return true;
}

bool LineOutDevice::close()
{
    if (!m_opened || !m_stream)
        return false;
    m_levelTimer.stop();
    m_stream->stop();
    m_opened = false;
    // With the timer stopped no further reading follows, so this drops the display from its last
    // level.
    emit signalLevel(-100.0f);
    return true;
}

void LineOutDevice::setCwCore(std::shared_ptr<CwCoreAbstract> core)
{
    if (m_stream)
        m_stream->setCwCore(std::move(core));
}

void LineOutDevice::onDeviceChanged(int)
{
    // Only remembers the choice; a running stream keeps its device until the next open().
    m_device = m_combo ? deviceAt(m_devices, m_combo->currentIndex()) : nullptr;
}

void LineOutDevice::onSingalLevel()
{
    if (m_stream)
        emit signalLevel(m_stream->outputLevel());
}
