#pragma once

#include "Parser.h"

#include <QLocalSocket>
#include <QObject>
#include <QTimer>

// The local-socket client of the companion utility "KT9Utility" that switches the panel's audio.
// It keeps trying to connect while it is not closing; at most one retry is pending at a time and
// a retry leaves a live link alone. GUI thread.
class KT9UtilityClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultRetryMs = 2000;

    explicit KT9UtilityClient(QObject* parent = nullptr);
    ~KT9UtilityClient() override;

    static QString serverName() { return QStringLiteral("KT9Utility"); }

    // Delay before a new attempt after the link went down.
    void setRetryInterval(int ms) { m_retry.setInterval(ms); }
    int retryInterval() const { return m_retry.interval(); }
    bool retryPending() const { return m_retry.isActive(); }
    // Stops connecting and reconnecting for good and drops the link.
    void close();

    bool soundSDR() const { return m_soundSDR; }
    bool soundPC() const { return m_soundPC; }
    bool speakerState() const { return m_speaker; }
    const Parser& parser() const { return m_parser; }
    const QLocalSocket& socket() const { return m_socket; }

public slots:
    void write(const QByteArray& data);
    void setSoundSDR(bool state);
    void setSoundPC(bool state);
    void setSpeaker(bool state);
    void readyRead();
    void connect();
    void stateChanged(QLocalSocket::LocalSocketState socketState);

signals:
    void bytes(QByteArray data);
    void soundSDR(bool state);
    void soundPC(bool state);
    void speaker(bool state);
    void connect(bool state);

private:
    QLocalSocket m_socket;
    Parser m_parser;
    QTimer m_retry;
    bool m_closing = false;
    bool m_soundSDR = false;
    bool m_soundPC = false;
    bool m_speaker = false;
};
