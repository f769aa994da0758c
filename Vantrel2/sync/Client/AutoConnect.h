#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

class ClientAbstract;

// Checks the client's socket once a second and connects again whenever it is down. An attempt
// still running is left alone.
class AutoConnect : public QObject
{
    Q_OBJECT

public:
    static constexpr int checkPeriodMs = 1000;

    explicit AutoConnect(ClientAbstract* client);
    ~AutoConnect() override;

signals:
    void changeServerIcon(QString file, QString message);

public slots:
    void disconnected();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
    ClientAbstract* m_client; // owns this object
};
