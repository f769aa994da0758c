#pragma once

#include "ClusterStatus.h"
#include "Telnet.h"
#include "TelnetLineReader.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

// One DX-cluster connection: logs in with the operator's callsign, turns spot lines into spots
// and reports its state (ClusterStatus). Created, used and destroyed in one thread, with its
// engine.
class ClusterConnect : public QObject
{
    Q_OBJECT
public:
    // Reconnection delays double from the base up to this.
    static constexpr int maxRetryDelayMs = 60000;
    // A spotted callsign longer than this gives no spot.
    static constexpr int maxCallsignLength = 32;

    ClusterConnect();
    ~ClusterConnect() override;

    // Parses "host:port:callsign:rgb" and starts connecting; false for a request it cannot use.
    // A running connection is left as it is.
    bool start(const QString& entry);
    // Parses and keeps the request without connecting, shown disconnected (start() with entry()
    // connects later); false for a request it cannot use. Leaves a running connection alone.
    bool list(const QString& entry);
    // Ends the connection, a waiting reconnection or an attempt under way.
    void stop();

    QString name() const { return m_name; }
    QString entry() const { return m_entry; }
    ClusterStatus status() const { return m_status; }
    bool isActive() const { return m_active; }
    SDR::Telnet_2* engine() const { return m_telnet; }

    // First reconnection delay of connections made from now on (1000 ms unless set).
    static void setBaseRetryDelay(int ms);
    static int baseRetryDelay();

signals:
    void connectStatusChanged(QString, int);

public slots:
    void onMessage(const QString& text);
    void onLoggedOut();

private:
    void onConnectionError(QAbstractSocket::SocketError error);
    void onConnected();
    void handleLine(const QString& line);
    void spotLine(const QString& line);
    void answerPrompt();
    void scheduleRetry();
    void retry();
    void setStatus(ClusterStatus status);
    // Parses "host:port:callsign:rgb" into the members; false for a request it cannot use.
    bool setEntry(const QString& entry);

    bool m_active = false;
    quint16 m_port = 0;
    QString m_host;
    QString m_callsign;
    QString m_entry;
    QString m_name;
    QColor m_color;
    ClusterStatus m_status = ClusterStatus::None;
    SDR::Telnet_2* m_telnet;

    TelnetLineReader m_lines;
    bool m_loginAnswered = false; // the callsign went out on this connection
    QTimer m_retry;
    int m_baseDelay;
    int m_delay;

    static std::atomic<int> s_baseRetryDelay;
};
