#pragma once

#include <QByteArray>
#include <QObject>

// The message object of the KT9 utility link: formats the switch messages ("<code>:<0|1>;") and
// keeps what the utility sends. Nothing reads the incoming bytes yet, so only the newest
// receiveLimit bytes are kept. GUI thread.
class Parser : public QObject
{
    Q_OBJECT
public:
    static constexpr int receiveLimit = 4096;

    explicit Parser(QObject* parent = nullptr);

    const QByteArray& received() const { return m_received; }
    // Monotonic milliseconds (clock seam) of the last message sent; 0 before the first.
    qint64 lastSendMs() const { return m_lastSendMs; }

public slots:
    void setSoundSDR(bool state);
    void setSoundPc(bool state);
    void setSpeaker(bool state);
    void addBytes(const QByteArray& data);

signals:
    void bytes(QByteArray message);
    void soundSdrChanged(bool state);
    void soundPcChanged(bool state);
    void speakerChanged(bool state);

private:
    void send(int code, bool state);

    QByteArray m_received;
    qint64 m_lastSendMs = 0;
};
