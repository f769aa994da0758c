#pragma once

#include "Telnet.h"
#include "TelnetLineReader.h"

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
    // Where the login stands.
    enum class LoginState {
        NotLoggedIn = 0,  // the callsign goes out at the first login prompt
        CallsignSent = 1, // a password prompt or any other line ends the login
        LoggedIn = 2,     // the next line only goes to the log
        Operating = 3,    // spot and tuning lines
    };

    explicit TelnetClient(QObject* parent = nullptr);
    ~TelnetClient() override;

    // Ends the link: the stop lines 100 ms apart, then the thread is quit and joined.
    void stop();

    // Written only while the thread does not run.
    void setHost(const QString& host) { m_host = host; }
    void setPort(quint16 port) { m_port = port; }
    void setCallsign(const QString& callsign) { m_callsign = callsign; }
    void setPassword(const QString& password) { m_password = password; }
    void setLoginState(LoginState state) { m_loginState = state; }
    void setRunning(bool running) { m_running.store(running); }
    // Delay before a lost or refused connection is tried again (1000 ms unless set).
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }

    bool running() const { return m_running.load(); }
    LoginState loginState() const { return m_loginState; }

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
    LoginState m_loginState = LoginState::NotLoggedIn;
    std::shared_ptr<Telnet> m_telnet;
    QString m_callsign;
    QString m_password;

    TelnetLineReader m_lines;
    bool m_promptCut = false; // the prompt last taken was cut inside its text: all its rest is its own
    int m_retryDelayMs = 1000;
    QTimer* m_retry = nullptr; // lives on the thread while it runs
};
