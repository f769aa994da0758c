/*
 * Keeps the list of line-out channels and the widget showing their pages, and passes the channels'
 * signals on with the channel's position. A channel and its page are added and removed together,
 * always at the end of the list, so the positions of the others do not shift. Settings are handed
 * to each page in a group of its own. Shutdown closes the outputs before the widget goes.
 */
#include "LineOutManager.h"

#include "Bridge.h"
#include "LineOutChannelOptions.h"
#include "LineOutManagerOptions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSettings>

namespace {

// Set only by instance(), so a manager constructed directly is not reached by the exit routine.
LineOutManager* g_instance = nullptr;

// Runs as the application object goes: recordings are finished and unadopted widgets deleted
// while Qt is still there; the manager itself outlives it.
void shutdownLineOut()
{
    if (g_instance)
        g_instance->shutdown();
}

QString channelGroup(std::size_t index)
{
    // Counts from zero, unlike the page titles: the first channel is stored in "Channel0" and
    // titled "Channel 1".
    return QStringLiteral("Channel") + QString::number(index);
}

} // namespace

LineOutManager* LineOutManager::instance()
{
    static LineOutManager* manager = [] {
        Bridge* bridge = Bridge::instance();
        auto* created = new LineOutManager(bridge->soundDeviceManager(), bridge->cwCoreManager());
        g_instance = created;
        qAddPostRoutine(shutdownLineOut);
        return created;
    }();
    return manager;
}

LineOutManager::LineOutManager(SoundDeviceManagerAbstract* devices, CwCoreManagerAbstract* cores, QObject* parent)
    : LineOutManagerAbstract(parent), m_devices(devices), m_cores(cores)
{
    qRegisterMetaType<LineOutChannel::LineoutType>("LineOutChannel::LineoutType");
    // Has to exist before addChannel(), which otherwise finds no widget to put the first page in.
    m_options = new LineOutManagerOptions;
    addChannel();
}

LineOutManager::~LineOutManager()
{
    shutdown();
    m_channels.clear();
}

void LineOutManager::refreshComboTexts()
{
    for (const auto& channel : m_channels) {
        LineOutChannelOptions* page = channel->options();
        if (!page)
            continue;
        QComboBox* combo = page->ui.cbDevicesOut;
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            // Setting an unchanged text would count as no change, so each entry is briefly given
            // another one.
            combo->setItemText(i, QStringLiteral("  "));
            combo->setItemText(i, text);
        }
    }
}

LineOutManagerOptions* LineOutManager::options() const
{
    return m_options;
}

void LineOutManager::shutdown()
{
    for (const auto& channel : m_channels) {
        channel->closeSC();
        channel->closeWave();
    }
    // A widget with a parent is deleted by that parent. Deleting it here also deletes the pages
    // inside it, after which the channels' options() return null.
    if (m_options && !m_options->parent())
        delete m_options.data();
}

void LineOutManager::addChannel()
{
    auto channel = std::make_shared<LineOutChannel>(static_cast<unsigned>(m_channels.size()), m_devices, m_cores);
    m_channels.push_back(channel);
    if (m_options)
        m_options->addPage(channel->options(), tr("Channel ") + QString::number(m_channels.size()));
    connect(channel.get(), &LineOutAbstract::opened, this, &LineOutManager::onOpen);
    connect(channel.get(), &LineOutAbstract::closed, this, &LineOutManager::onClose);
    connect(channel.get(), &LineOutChannel::typeChanged, this, &LineOutManager::typeChanged);
}

void LineOutManager::setChannelCount(uint count)
{
    if (count == m_channels.size())
        return;
    // The layout is switched before the count changes. From 1 to 3, the existing page first
    // becomes tab "Channel 1", then two tabs are added; from 3 to 1, all pages move to the plain
    // layout and two are taken out again.
    if (m_options)
        m_options->setSinglePage(count == 1);
    while (m_channels.size() < count)
        addChannel();
    while (m_channels.size() > count) {
        // This reference keeps the channel alive through the closing below, even if the list held
        // the last other one.
        std::shared_ptr<LineOutChannel> last = m_channels.back();
        m_channels.pop_back();
        // Closing must no longer be reported. onClose() would not find the channel anyway, but
        // typeChanged is forwarded without such a check.
        disconnect(last.get(), nullptr, this, nullptr);
        // A holder elsewhere keeps a closed channel without a page.
        last->closeSC();
        last->closeWave();
        if (QWidget* page = last->options()) {
            if (m_options)
                m_options->removePage(page);
            delete page;
        }
    }
}

std::shared_ptr<LineOutAbstract> LineOutManager::channel(uint index)
{
    return lineOutChannel(index);
}

std::shared_ptr<LineOutChannel> LineOutManager::lineOutChannel(uint index) const
{
    return index < m_channels.size() ? m_channels[index] : nullptr;
}

int LineOutManager::positionOf(QObject* channel) const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].get() == channel)
            return static_cast<int>(i);
    // Also the result when a slot is called directly, as sender() is then null; no signal goes
    // out.
    return -1;
}

void LineOutManager::onOpen()
{
    const int position = positionOf(sender());
    if (position >= 0)
        emit opened(position);
}

void LineOutManager::onClose()
{
    const int position = positionOf(sender());
    if (position >= 0)
        emit closed(position);
}

void LineOutManager::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("LineOut"));
    const std::size_t groups = static_cast<std::size_t>(settings->childGroups().size());
    // With one stored group and two channels, the second page keeps its present values; with three
    // groups and one channel, the other two are ignored.
    for (std::size_t i = 0; i < std::min(groups, m_channels.size()); ++i) {
        settings->beginGroup(channelGroup(i));
        if (LineOutChannelOptions* page = m_channels[i]->options())
            page->readSettings(settings);
        settings->endGroup();
    }
    settings->endGroup();
}

void LineOutManager::writeSettings(QSettings* settings) const
{
    settings->beginGroup(QStringLiteral("LineOut"));
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        settings->beginGroup(channelGroup(i));
        // A channel whose page is gone writes nothing, so its earlier stored values stay.
        if (LineOutChannelOptions* page = m_channels[i]->options())
            page->writeSettings(settings);
        settings->endGroup();
    }
    settings->endGroup();
}
