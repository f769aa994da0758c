/*
 * Runs the RPX server in a thread of its own and ties it to the settings page and the shared
 * transceiver state. The page's signals lead to onEnable, which fixes port and address, starts the
 * thread and waits until run has tried to listen. run keeps the server on its stack, publishes the
 * outcome, spins the event loop and, once switchOff has asked it to quit, winds the clients down
 * before it returns. m_startLock guards the start flag and the server pointer; atomics carry the
 * running state and the listening port between the threads.
 */
#include "RpxManager.h"

#include "CwStateMachine.h"
#include "PromptService.h"
#include "RpxControlItem.h"
#include "RpxServer.h"
#include "RpxSettings.h"
#include "ui_RpxSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <future>

RpxManager* RpxManager::instance()
{
    static RpxManager manager;
    return &manager;
}

RpxManager::RpxManager()
    : QThread(nullptr)
    , m_state(true)
    , m_page(new RpxSettings)
{
    RpxSettings* page = m_page;
    Korvane::RpxTrxState* state = &m_state;
    // The manager object belongs to the thread that created it, not to the one it runs, so these
    // lambdas call onEnable outside the server thread and its waits do not stall the server.
    connect(page, &RpxSettings::opened, this, [this, page] { onEnable(true, ushort(page->form().sbPort->value())); });
    connect(page, &RpxSettings::closed, this, [this] { onEnable(false, 0); });
    connect(state, &Korvane::RpxTrxState::cwMakrosSpeedChanged, page, &RpxSettings::setMacrosSpeed);
    connect(state, &Korvane::RpxTrxState::cwMakrosSpeedUpChanged, page, &RpxSettings::setMacrosSpeedUp);
    connect(state, &Korvane::RpxTrxState::cwMakrosSpeedDownChanged, page, &RpxSettings::setMacrosSpeedDown);
    connect(state, &Korvane::RpxTrxState::cwMakrosDelayChanged, page, &RpxSettings::setMacrosDelayBefore);
    // Direct: the setter runs at once in the thread that raises the signal, without passing
    // through an event queue.
    connect(page, &RpxSettings::macrosDelayBeforeChanged, state, &Korvane::RpxTrxState::setCwMakrosDelay,
            Qt::DirectConnection);
    connect(page, &RpxSettings::macrosSpeedChanged, state, &Korvane::RpxTrxState::setCwMakrosSpeed,
            Qt::DirectConnection);
    if (const auto& sender = m_state.cwSender()) {
        Korvane::CwStateMachine* cw = sender.get();
        connect(page, &RpxSettings::macrosDotLengthChanged, cw, &Korvane::CwStateMachine::setDotLength,
                Qt::DirectConnection);
        connect(page, &RpxSettings::macrosDashLengthChanged, cw, &Korvane::CwStateMachine::setDashLength,
                Qt::DirectConnection);
        connect(page, &RpxSettings::macrosDashDotPauseLengthChanged, cw, &Korvane::CwStateMachine::setSymbolPause,
                Qt::DirectConnection);
        connect(page, &RpxSettings::macrosPauseLengthChanged, cw, &Korvane::CwStateMachine::setCharPause,
                Qt::DirectConnection);
    }
    // Signals report later changes only, so the page is given the starting values by hand.
    page->setMacrosSpeed(m_state.cwMakrosSpeed());
    page->setMacrosDelayBefore(m_state.cwMakrosDelay());

    // The manager is a function-local static and outlives the application object: the server
    // and the page go with the application.
    if (QCoreApplication::instance())
        qAddPostRoutine(&RpxManager::applicationEnding);
}

// The thread has to be finished before the members it uses are destroyed. The page is normally
// deleted by applicationEnding already; the QPointer is then null and the delete does nothing.
RpxManager::~RpxManager()
{
    switchOff();
    delete m_page;
}

void RpxManager::applicationEnding()
{
    RpxManager* manager = instance();
    manager->switchOff();
    delete manager->m_page;
}

QHostAddress RpxManager::listenAddress() const
{
    return m_address;
}

void RpxManager::onEnable(bool enable, ushort port)
{
    // Asking for the state already reached does nothing. After a failed listen m_running is false,
    // so a new attempt gets past this test.
    if (enable == m_running.load())
        return;
    if (!enable) {
        switchOff();
        return;
    }
    // start() does nothing on a thread that is still running, and the start flag set below would
    // then never be cleared.
    if (isRunning())
        wait(); // a thread whose listen failed is ending on its own
    // Port and address are written only while no server thread runs, so run can read them without
    // a lock.
    m_port = port;
    // Other computers only when the operator allows them.
    m_address = m_page && m_page->form().chbRemote->isChecked() ? QHostAddress(QHostAddress::Any)
                                                                 : QHostAddress(QHostAddress::LocalHost);
    {
        // Raised before start(): set afterwards, it could overwrite the 0 of a quick thread and
        // the wait below would never end.
        std::lock_guard<std::mutex> lock(m_startLock);
        m_startFlag = 1;
    }
    start(QThread::InheritPriority);
    {
        std::unique_lock<std::mutex> lock(m_startLock);
        // The predicate covers both a spurious wake-up and a thread that has answered before this
        // wait begins.
        m_startDone.wait(lock, [this] { return m_startFlag == 0; });
    }
    // run stores m_running before it clears the flag, so the value read here is the outcome of
    // this attempt.
    if (!m_running.load()) {
        wait();
        vtr::prompts().critical(m_page, QCoreApplication::applicationName(), tr("Failed to start RPX server!"));
    }
}

// quit() ends the event loop in run, and wait() returns only after run has closed its clients,
// which may take about a second more when some of them are slow to answer.
void RpxManager::switchOff()
{
    if (!isRunning()) {
        m_running.store(false);
        return;
    }
    quit();
    wait();
    m_running.store(false);
    m_listenPort.store(0);
}

// Must not be called from the server thread: the queued call could not run while that thread waits
// for it here. Passing f and the promise by reference works because this frame stays alive until
// the call is done.
bool RpxManager::runInServerThread(const std::function<void(Korvane::RpxServer&)>& f)
{
    // A promise, not a blocking queued call: the hand-over is then visible to thread checkers.
    std::promise<void> done;
    {
        // The lock is held until the call is posted, so run cannot withdraw the server in between;
        // whatever is posted under it is still delivered by run before the server closes.
        std::lock_guard<std::mutex> lock(m_startLock);
        if (!m_server)
            return false;
        Korvane::RpxServer* server = m_server;
        QMetaObject::invokeMethod(
            server, [server, &f, &done] {
                f(*server);
                done.set_value();
            },
            Qt::QueuedConnection);
    }
    // Waits without the lock, since run needs it to withdraw the server before it delivers the
    // calls left over.
    done.get_future().wait();
    return true;
}

void RpxManager::run()
{
    // Built here, not in the constructor, so that the server and its child objects belong to this
    // thread and its event loop.
    Korvane::RpxServer server(&m_state, m_allowedOrigins);
    const bool listening = server.listen(m_address, m_port);
    if (m_page)
        connect(&server, &Korvane::RpxServer::log, m_page.data(), &RpxSettings::addLog);
    // Port and running state are stored before the flag is cleared, because onEnable reads them as
    // soon as it wakes.
    m_listenPort.store(listening ? server.serverPort() : 0);
    m_running.store(listening);
    {
        std::lock_guard<std::mutex> lock(m_startLock);
        m_startFlag = 0;
        if (listening)
            m_server = &server;
    }
    m_startDone.notify_all();
    if (!listening)
        return;
    exec();
    {
        // From here on runInServerThread returns false, so the delivery below meets a fixed set of
        // calls.
        std::lock_guard<std::mutex> lock(m_startLock);
        m_server = nullptr;
    }
    // Calls posted by runInServerThread before the loop ended still run.
    QCoreApplication::sendPostedEvents(&server, QEvent::MetaCall);
    server.close();
    // Every client is told (1000); the rest of its closing handshake gets a bounded while.
    server.control().closeAll();
    QDeadlineTimer deadline(1000);
    // exec() has ended, so events are pumped by hand. Deferred deletions are sent explicitly, as
    // no event loop is there to deliver them; each client destroyed leaves the list, and an empty
    // list ends the wait early. Clients still listed after 1000 ms are deleted by the server's
    // destructor.
    while (!server.control().items().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

void RpxManager::readSettings(QSettings& settings)
{
    if (!m_page)
        return;
    Ui::RpxSettings& form = m_page->form();
    settings.beginGroup(QStringLiteral("RPX"));
    bool ok = false;
    // Text that is no number, or a number such as 70000, falls back to 40001; 65535 is still
    // accepted.
    uint port = settings.value(QStringLiteral("port"), 40001).toUInt(&ok);
    if (!ok || port > 65535)
        port = 40001;
    form.sbPort->setValue(int(port));
    form.chbRemote->setChecked(settings.value(QStringLiteral("remote"), false).toBool());
    // Read by run when it builds the server, so a changed list takes effect at the next switch-on.
    m_allowedOrigins = settings.value(QStringLiteral("allowed_origins")).toStringList();
    const struct
    {
        const char* key;
        QSpinBox* box;
    } cw[] = {{"cw_macros_wpm", form.sbCwWpm},
              {"cw_macros_dot", form.sbCwDotLength},
              {"cw_macros_dash", form.sbCwDashLength},
              {"cw_macros_dash_dot_pause", form.sbCwDashDotPause},
              {"cw_macros_pause", form.sbCwPause}};
    // A missing or unreadable entry leaves the box as it is. The cap comes before the cast:
    // 4294967295 becomes 2147483647 instead of turning negative, and the box then limits it to its
    // own range.
    for (const auto& entry : cw) {
        const QVariant stored = settings.value(QLatin1String(entry.key));
        const uint value = stored.toUInt(&ok);
        if (stored.isValid() && ok)
            entry.box->setValue(int(qMin<uint>(value, INT_MAX)));
    }
    const bool enable = settings.value(QStringLiteral("enable"), false).toBool();
    settings.endGroup();
    // The page is the timer's context object, so the call is dropped if the page is deleted before
    // the delay is over.
    if (enable) {
        QPointer<RpxSettings> page = m_page;
        QTimer::singleShot(m_enableDelayMs, m_page.data(), [page] {
            if (page)
                page->form().chbEnable->setChecked(true);
        });
    }
}

// Saves what the page shows, not what the server is using: the port is the one in the box. The
// allowed origins have no widget and are written back from the member.
void RpxManager::writeSettings(QSettings& settings)
{
    if (!m_page)
        return;
    Ui::RpxSettings& form = m_page->form();
    settings.beginGroup(QStringLiteral("RPX"));
    settings.setValue(QStringLiteral("port"), form.sbPort->value());
    settings.setValue(QStringLiteral("enable"), form.chbEnable->isChecked());
    settings.setValue(QStringLiteral("cw_macros_wpm"), form.sbCwWpm->value());
    settings.setValue(QStringLiteral("cw_macros_dot"), form.sbCwDotLength->value());
    settings.setValue(QStringLiteral("cw_macros_dash"), form.sbCwDashLength->value());
    settings.setValue(QStringLiteral("cw_macros_dash_dot_pause"), form.sbCwDashDotPause->value());
    settings.setValue(QStringLiteral("cw_macros_pause"), form.sbCwPause->value());
    settings.setValue(QStringLiteral("remote"), form.chbRemote->isChecked());
    settings.setValue(QStringLiteral("allowed_origins"), m_allowedOrigins);
    settings.endGroup();
}
