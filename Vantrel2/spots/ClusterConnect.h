#pragma once

#include "Telnet.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

// One DX-cluster connection: logs in with the operator's callsign, turns spot lines into spots
// and reports its state (0 connecting, 1 authorization, 2 working, 3 disconnect). Created, used
// and destroyed in one thread, with its engine.
class ClusterConnect : public QObject
{
    Q_OBJECT
public:
    // A line longer than this is dropped.
    static constexpr int maxLineLength = 4096;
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
    int status() const { return m_status; }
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
    QString dropPromptRest(const QString& text);
    void handleLine(const QString& line);
    void spotLine(const QString& line);
    void answerPrompt();
    void scheduleRetry();
    void retry();
    void setStatus(int status);
    // Parses "host:port:callsign:rgb" into the members; false for a request it cannot use.
    bool setEntry(const QString& entry);

    bool m_active = false;
    quint16 m_port = 0;
    QString m_host;
    QString m_callsign;
    QString m_entry;
    QString m_name;
    QColor m_color;
    int m_status = -1;
    SDR::Telnet_2* m_telnet;

    QString m_pending;      // text after the last line end
    bool m_skipping = false; // inside a line already dropped as too long
    bool m_loginAnswered = false; // the callsign went out on this connection
    bool m_promptRest = false;    // the rest of an answered prompt line is still to come
    QTimer m_retry;
    int m_baseDelay;
    int m_delay;

    static std::atomic<int> s_baseRetryDelay;
};
