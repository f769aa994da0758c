/*
 * Keeps a list of channels, one per receiver, and passes settings, manager events, CW values and
 * line-poll ticks on to them. The constructor makes the first channel; setChannels drops the whole
 * set and builds another, which then has to be told the state the old one knew. More than one
 * thread uses the list: it is replaced by a swap under m_lock, the poll holds that lock while it
 * walks, and the GUI thread walks without it. attach and setManager may come in either order,
 * since the tabs wait for a layout and the poll for a timer.
 */
#include "KenwoodTS480.h"

#include "CheckedConnect.h"
#include "Control.h"
#include "DeviceManagerAbstract.h"
#include "Options.h"

#include <QLayout>
#include <QSettings>
#include <QTabWidget>
#include <QThread>

KenwoodTS480::KenwoodTS480(QWidget* /*parent*/)
    : CatAbstract(nullptr)
    , m_tabs(new QTabWidget)
    , m_linePoll([this] { return pollCatLines(); })
{
    CHECKED_CONNECT(&m_command, SIGNAL(sCommand(QVariant)), this, SIGNAL(sCommand(QVariant)));
    CHECKED_CONNECT(&m_command, SIGNAL(sTxChannels(quint32)), this, SLOT(setTxChannels(quint32)));
    // Channels made later start from the power state the program told the ones before.
    CHECKED_CONNECT(&m_command, qOverload<bool>(&vtrCommand::sStart), this, [this](bool on) { m_started = on; });
    createControls();
}

KenwoodTS480::~KenwoodTS480()
{
    // No tick may walk the channels once they start going.
    withdrawLinePoll();
    destroyControls();
    if (m_tabs) {
        m_tabs->setParent(nullptr);
        delete m_tabs;
    }
}

QString KenwoodTS480::name() { return QStringLiteral("Sorrelv1"); }

bool KenwoodTS480::attach(QLayout* layout, bool, bool)
{
    m_layout = layout;
    addTabs();
    return true;
}

void KenwoodTS480::detach() {}
void KenwoodTS480::spare() {}

void KenwoodTS480::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TS480"));
    for (const auto& channel : m_channels)
        channel->writeSettings(settings);
    settings->endGroup();
}

void KenwoodTS480::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TS480"));
    for (const auto& channel : m_channels)
        channel->readSettings(settings);
    settings->endGroup();
}

void KenwoodTS480::saveProfile(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("CAT_TS480"));
    for (const auto& channel : m_channels)
        channel->writeProfile(settings);
    settings->endGroup();
}

void KenwoodTS480::loadProfile(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("CAT_TS480"));
    for (const auto& channel : m_channels)
        channel->readProfile(settings);
    settings->endGroup();
}

void KenwoodTS480::setManager(DeviceManagerAbstract* manager)
{
    if (manager == m_manager)
        return;
    m_manager = manager;
    if (!manager)
        return; // the earlier connections and the registration stay
    // After setManager(nullptr) the same manager may come back: m_manager is then null, so the
    // check above lets it through, and this disconnect keeps its signals from arriving twice.
    if (DeviceManagerAbstract* old = m_connectedManager)
        old->disconnect(this);
    m_connectedManager = manager;
    CHECKED_CONNECT(manager, &DeviceManagerAbstract::display4kModeChanged, this, &KenwoodTS480::on4K);
    CHECKED_CONNECT(manager, &DeviceManagerAbstract::txAvalibleChanged, this, &KenwoodTS480::onTxAvalible);
    // Runs on the manager's thread; the plug-in as context ends it with the plug-in.
    CHECKED_CONNECT(manager, &DeviceManagerAbstract::cwParamChanged, this,
                    [this](SDR::CwParam param) { applyCwParam(param); }, Qt::DirectConnection);
    // The signal reports later changes, so the present values are fetched once here.
    applyCwParam(manager->cwParam());

    // One registration at a time, on the timer it was added to.
    withdrawLinePoll();
    if (HighResTimer* timer = manager->highResTimer) {
        m_pollTimer = timer;
        m_pollId = timer->addOnDemandCallback(m_linePoll);
    }
}

void KenwoodTS480::setCommand(QVariant string) { m_command.setCommand(string); }

void KenwoodTS480::setChannels(uint value)
{
    // Read before m_channelCount takes the new value, as the loop below counts the old tabs.
    const unsigned formerCount = m_channelCount;
    destroyControls();
    if (m_tabs) {
        m_tabs->setParent(nullptr);
        for (unsigned i = 0; i < formerCount; ++i)
            m_tabs->removeTab(0);
        delete m_tabs;
    }
    m_tabs = new QTabWidget;
    m_channelCount = value;
    createControls();
    addTabs();

    if (DeviceManagerAbstract* manager = m_manager) {
        // Fresh channels have heard nothing from the manager yet, so they get it, the TX state and
        // the CW values by hand.
        for (const auto& channel : m_channels) {
            channel->setManager(manager);
            channel->setTxAvailable(m_txAvailable);
        }
        applyCwParam(manager->cwParam());
    }
}

void KenwoodTS480::setTxChannels(quint32 count)
{
    // Kept as well as passed on, so that setChannels can hand it to the channels it makes: a count
    // of 0 gives false, 2 gives true.
    m_txAvailable = count != 0;
    for (const auto& channel : m_channels)
        channel->setTxAvailable(m_txAvailable);
}

void KenwoodTS480::on4K(bool state)
{
    for (const auto& channel : m_channels)
        channel->on4K(state);
}

void KenwoodTS480::onTxAvalible(bool state)
{
    for (const auto& channel : m_channels)
        channel->setTxAvailable(state);
}

bool KenwoodTS480::pollCatLines()
{
    // Held for the whole walk: setChannels cannot take a channel away, and a worker cannot
    // withdraw its port, in the middle of a read.
    std::lock_guard<std::mutex> lock(*m_lock);
    bool running = false;
    for (const auto& channel : m_channels) {
        // Polled apart from the || below, so a running first channel does not cost the others
        // their turn.
        channel->pollCatLines();
        running = running || (channel->catPortRunning() && channel->catOpen());
    }
    return running;
}

void KenwoodTS480::createControls()
{
    if (!m_tabs)
        m_tabs = new QTabWidget;
    // Filled aside and swapped in at the end, so a tick sees the list either without the new
    // channels or with all of them.
    std::vector<std::shared_ptr<Control>> channels;
    channels.reserve(m_channelCount);
    for (unsigned i = 0; i < m_channelCount; ++i) {
        auto channel = std::make_shared<Control>(i, &m_command, this);
        channel->setPortLock(m_lock);
        channel->setStart(m_started);
        // The line poll stops while no CAT port runs; an opened one starts it again.
        CHECKED_CONNECT(channel.get(), &Control::catOpenStatusChanged, this, [this] {
            // Null until setManager finds a timer, and again once that timer is deleted.
            if (m_pollTimer)
                m_pollTimer->wake();
        });
        channels.push_back(std::move(channel));
    }
    // Declared after the local list, so it is released before that list goes: a channel left over
    // from the swap would be destroyed without the lock held.
    std::lock_guard<std::mutex> lock(*m_lock);
    m_channels.swap(channels);
}

void KenwoodTS480::destroyControls()
{
    std::vector<std::shared_ptr<Control>> channels;
    {
        std::lock_guard<std::mutex> lock(*m_lock);
        channels.swap(m_channels);
    }
    // Outside the lock: each worker takes it to withdraw its port.
    channels.clear();
}

void KenwoodTS480::addTabs()
{
    // Before attach, or after the host's layout is deleted, there is nowhere to put the tabs.
    if (!m_layout || !m_tabs)
        return;
    if (m_layout->indexOf(m_tabs) < 0)
        m_layout->addWidget(m_tabs);
    // Channels count from 0 and titles from 1, so channel 0 shows as RX 1.
    for (const auto& channel : m_channels)
        m_tabs->addTab(channel->page(), QStringLiteral("RX %1").arg(channel->channel() + 1));
}

// The manager's thread: each value goes in under the channel's state mutex. Only the GUI thread
// changes the list, so another thread takes the lock to walk it.
void KenwoodTS480::applyCwParam(const SDR::CwParam& param)
{
    std::unique_lock<std::mutex> lock(*m_lock, std::defer_lock);
    if (QThread::currentThread() != thread())
        lock.lock();
    for (const auto& channel : m_channels) {
        channel->setCwWpm(param.speed);
        channel->setCwBreakInDelay(param.breakInValue);
    }
}

void KenwoodTS480::withdrawLinePoll()
{
    // An id of 0 stands for no registration, so a second call does nothing.
    if (m_pollTimer && m_pollId != 0)
        m_pollTimer->removeCallback(m_pollId);
    m_pollTimer = nullptr;
    m_pollId = 0;
}
