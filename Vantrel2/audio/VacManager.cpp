/*
 * Keeps a row of cable channels and a tab widget in step: a channel comes and goes together with
 * its options page. Each channel's opened and closed signals arrive at onOpen() and onClose(),
 * which look up the sender's position and pass it on as channelOpenChanged. Settings are written
 * and read by the pages, not by the channels. Both the destructor and a routine that Qt runs at
 * application exit call shutdown(), so it has to bear a second call.
 */
#include "VacManager.h"

#include "Bridge.h"
#include "VacChannelOptions.h"
#include "VacManagerOptions.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTabWidget>

namespace {

// Set before the exit routine is registered; a manager constructed directly is not shut down
// through it.
VacManager* g_instance = nullptr;

void shutdownVac()
{
    if (g_instance)
        g_instance->shutdown();
}

QString channelGroup(std::size_t index)
{
    return QStringLiteral("Channel") + QString::number(index);
}

} // namespace

VacManager* VacManager::instance()
{
    // No code here deletes this manager, so its destructor cannot be counted on at exit. The post
    // routine, run while the application object is destroyed, closes the channels instead.
    static VacManager* manager = [] {
        auto* created = new VacManager(Bridge::instance()->soundDeviceManager());
        g_instance = created;
        qAddPostRoutine(shutdownVac);
        return created;
    }();
    return manager;
}

VacManager::VacManager(SoundDeviceManagerAbstract* devices, QObject* parent)
    : VacManagerAbstract(parent), m_devices(devices)
{
    // Must exist before addChannel(), which adds a tab only when the widget is there.
    m_options = new VacManagerOptions;
    connect(Bridge::instance(), &BridgeAbstract::switchedDisplayDpi, this, &VacManager::refreshTabTexts);
    addChannel();
}

VacManager::~VacManager()
{
    shutdown();
    m_channels.clear();
}

VacManagerOptions* VacManager::options() const
{
    return m_options;
}

void VacManager::shutdown()
{
    for (const auto& channel : m_channels)
        channel->close();
    // The QPointer turns null with the deletion, so a second call does not delete twice. A widget
    // with a parent is left to that parent.
    if (m_options && !m_options->parent())
        delete m_options.data();
}

void VacManager::addChannel()
{
    auto channel = std::make_shared<VacChannel>(m_devices);
    channel->inputDisabled = inputDisabled;
    if (VacChannelOptions* page = channel->options())
        page->setTxCaptureHidden(inputDisabled);
    // Stored before the tab is titled, so size() is already the number counted from 1: the first
    // channel's tab reads "Channel 1", while its settings group is "Channel0".
    m_channels.push_back(channel);
    if (m_options && channel->options())
        m_options->tabWidget->addTab(channel->options(), tr("Channel ") + QString::number(m_channels.size()));
    connect(channel.get(), &VacAbstract::opened, this, &VacManager::onOpen);
    connect(channel.get(), &VacAbstract::closed, this, &VacManager::onClose);
}

void VacManager::setInputDisabled(bool disabled)
{
    inputDisabled = disabled;
    for (const std::shared_ptr<VacChannel>& channel : m_channels) {
        // The page is updated even if the channel's flag already matches; only the device step
        // below is skipped then.
        if (VacChannelOptions* page = channel->options())
            page->setTxCaptureHidden(disabled);
        if (channel->inputDisabled == disabled)
            continue;
        channel->inputDisabled = disabled;
        // Takes the page's devices afresh and reopens an open channel.
        channel->onDevice();
    }
}

void VacManager::setChannelCount(uint count)
{
    // Zero is ignored, so the channel made by the constructor is the least that remains.
    if (count == 0)
        return;
    while (m_channels.size() < count)
        addChannel();
    while (m_channels.size() > count) {
        // This share keeps the channel alive through the steps after pop_back(). Removal from the
        // end leaves the other channels' indexes unchanged.
        std::shared_ptr<VacChannel> last = m_channels.back();
        m_channels.pop_back();
        // Cut before close(), so dropping an open channel does not call onClose().
        disconnect(last.get(), nullptr, this, nullptr);
        // A holder elsewhere keeps a closed channel without a page.
        last->close();
        if (QWidget* page = last->options()) {
            if (m_options)
                m_options->tabWidget->removeTab(m_options->tabWidget->indexOf(page));
            delete page;
        }
    }
}

std::shared_ptr<VacAbstract> VacManager::channel(uint index)
{
    return vacChannel(index);
}

std::shared_ptr<VacChannel> VacManager::vacChannel(uint index) const
{
    return index < m_channels.size() ? m_channels[index] : nullptr;
}

void VacManager::setChannelOpen(uint ch, bool enable)
{
    if (ch >= m_channels.size())
        return;
    if (enable)
        m_channels[ch]->open();
    else
        m_channels[ch]->close();
}

int VacManager::positionOf(QObject* channel) const
{
    // Gives -1 for a channel no longer in the list, and for the null sender() of a slot that was
    // called directly; the slots then emit nothing.
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].get() == channel)
            return static_cast<int>(i);
    return -1;
}

void VacManager::onOpen()
{
    const int position = positionOf(sender());
    if (position >= 0)
        emit channelOpenChanged(static_cast<uint>(position), true);
}

void VacManager::onClose()
{
    const int position = positionOf(sender());
    if (position >= 0)
        emit channelOpenChanged(static_cast<uint>(position), false);
}

void VacManager::refreshTabTexts()
{
    if (!m_options)
        return;
    QTabWidget* tabs = m_options->tabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = tabs->tabText(i);
        // Each title gives way to two blanks and returns, so the tab goes through a text change
        // after the DPI switch and ends with the title it had.
        tabs->setTabText(i, QStringLiteral("  "));
        tabs->setTabText(i, text);
    }
}

void VacManager::writeSettings(QSettings* settings) const
{
    settings->beginGroup(QStringLiteral("VacManager"));
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        settings->beginGroup(channelGroup(i));
        if (VacChannelOptions* page = m_channels[i]->options())
            page->writeSettings(settings);
        settings->endGroup();
    }
    settings->endGroup();
}

void VacManager::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("VacManager"));
    const std::size_t groups = static_cast<std::size_t>(settings->childGroups().size());
    // Channels are not created here, so setChannelCount() has to come first: with three groups
    // saved and two channels, Channel0 and Channel1 are read and Channel2 is passed over.
    for (std::size_t i = 0; i < std::min(groups, m_channels.size()); ++i) {
        settings->beginGroup(channelGroup(i));
        if (VacChannelOptions* page = m_channels[i]->options())
            page->readSettings(settings);
        settings->endGroup();
    }
    settings->endGroup();
}
