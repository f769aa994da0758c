#pragma once

#include "Telnet.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QTimer;

// The telnet link of one receiver to a skimmer program: logs in, takes its spot lines into the
// spot list and reports its tuning requests. The engine lives on this thread while it runs.
class TelnetClient : public QThread
{
    Q_OBJECT
public:
    // A line longer than this is dropped.
    static constexpr int maxLineLength = 4096;

    explicit TelnetClient(QObject* parent = nullptr);
    ~TelnetClient() override;

    // Ends the link: the stop lines 100 ms apart, then the thread is quit and joined.
    void stop();

    // Written only while the thread does not run.
    void setHost(const QString& host) { m_host = host; }
    void setPort(quint16 port) { m_port = port; }
    void setCallsign(const QString& callsign) { m_callsign = callsign; }
    void setPassword(const QString& password) { m_password = password; }
    void setLoginState(int state) { m_loginState = state; }
    void setRunning(bool running) { m_running.store(running); }
    // Delay before a lost or refused connection is tried again (1000 ms unless set).
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }

    bool running() const { return m_running.load(); }
    int loginState() const { return m_loginState; }

signals:
    void authorized();
    void message(QString);
    void sending(QString);
    void freq(double value);

public slots:
    void onMessage(QString data);
    void onLoggedOut();

protected:
    void run() override;

private:
    void handleLine(const QString& line);
    bool isRestOfPrompt(const QString& line) const;
    bool answerPrompt(const QString& text);
    void spotOrTuning(const QString& line);
    void scheduleReconnect();
    void reconnect();

    std::atomic<bool> m_running{false};
    quint16 m_port = 7300;
    QString m_host;
    int m_loginState = 0;
    std::shared_ptr<Telnet> m_telnet;
    QString m_callsign;
    QString m_password;

    QString m_pending;       // text after the last line end
    bool m_skipping = false; // inside a line already dropped as too long
    bool m_promptRest = false; // the line of a prompt answered before its line end goes on
    bool m_promptCut = false;  // and that prompt was cut inside its text: all the rest is its own
    int m_retryDelayMs = 1000;
    QTimer* m_retry = nullptr; // lives on the thread while it runs
};
