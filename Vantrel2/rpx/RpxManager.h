#pragma once

#include "RpxTrxState.h"
#include "RpxSettings.h"

#include <QHostAddress>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QSettings;
class RpxSettings;

namespace Korvane {
class RpxServer;
}

// The RPX server thread object; one per process. It owns the shared transceiver-state mirror and
// the settings page. While switched on, its thread runs the WebSocket server and every client.
class RpxManager : public QThread
{
    Q_OBJECT

public:
    static constexpr int enableDelayMs = 2000;

    static RpxManager* instance();

    Korvane::RpxTrxState* trxState() { return &m_state; }
    // The page, while it exists (it is deleted when the application object ends).
    RpxSettings* settingsPage() const { return m_page; }

    bool isServerRunning() const { return m_running.load(); }
    // The port listened on while running (the one chosen when asked for port 0).
    quint16 serverPort() const { return m_listenPort.load(); }
    QHostAddress listenAddress() const;

    // Group "RPX" of the options file.
    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings);

    // The delay between reading a stored "enable" and ticking Enable.
    void setEnableDelay(int ms) { m_enableDelayMs = ms; }

    // Runs f on the server object in the server thread and waits for it; false when off. For
    // tests and tools that need to reach the clients.
    bool runInServerThread(const std::function<void(Korvane::RpxServer&)>& f);

    ~RpxManager() override;

public slots:
    void onEnable(bool enable, ushort port);

protected:
    void run() override;

private:
    RpxManager();
    void switchOff();
    static void applicationEnding();

    Korvane::RpxTrxState m_state;
    QPointer<RpxSettings> m_page;
    std::atomic<bool> m_running{false};
    // Until the first switch-on stores the page's port.
    ushort m_port = 4727;
    std::atomic<quint16> m_listenPort{0};
    QHostAddress m_address{QHostAddress::LocalHost};
    QStringList m_allowedOrigins;
    int m_enableDelayMs = enableDelayMs;
    // The start-up handshake: onEnable waits until the thread has tried to listen.
    std::mutex m_startLock;
    std::condition_variable m_startDone;
    int m_startFlag = 0;
    Korvane::RpxServer* m_server = nullptr; // guarded by m_startLock
};

// The program's shared RPX state.
inline Korvane::RpxTrxState* rpxState()
{
    return RpxManager::instance()->trxState();
}
