#pragma once

#include "OmniRigServer.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

class QDialog;
class QLineEdit;
class QTcpSocket;

namespace vtr::omnirig {

// The two rigctld addresses ("host:port"), kept in "omnirig.ini" of the configuration folder.
struct RigctldSettings
{
    QString rig1 = QStringLiteral("127.0.0.1:4532");
    QString rig2 = QStringLiteral("127.0.0.1:4533");

    static QString file();
    static RigctldSettings load();
    void save() const;
};

class RigctldServer;

// One rig over a rigctld daemon, spoken to in its extended line protocol. Properties answer from
// what the last refresh read; writes go out at once and wait for the daemon's answer (split and
// transmit writes are read back before they count).
class RigctldRig : public Rig, public PortBits
{
public:
    RigctldRig(RigctldServer* server, int number);
    ~RigctldRig() override;

    void setAddress(const QString& address);
    QString address() const { return m_address; }

    // Connects when needed and reads the rig; returns the mask of the parameters that changed.
    // Waits no longer than the deadline; a daemon that does not answer in time is dropped.
    int refresh(QDeadlineTimer deadline);

    PortBits* portBits() override { return this; }
    int status() override;
    QString rigType() override { return m_model; }
    int freq() override { return m_freq; }
    int freqA() override { return 0; }
    int freqB() override { return 0; }
    int ritOffset() override { return m_ritOffset; }
    int rit() override { return m_rit ? PM_RITON : PM_RITOFF; }
    int xit() override { return m_xit ? PM_XITON : PM_XITOFF; }
    int mode() override { return m_mode; }
    int split() override { return m_split ? PM_SPLITON : PM_SPLITOFF; }
    int vfo() override;
    int tx() override { return m_tx ? PM_TX : PM_RX; }

    bool isParamWriteable(int param) override { return online() && (m_writable & param) != 0; }
    void setFreq(int hz) override;
    void setFreqA(int) override {}
    void setFreqB(int) override {}
    void setRit(int param) override;
    void setXit(int param) override;
    void setMode(int param) override;
    void setSplit(int param) override;
    void setVfo(int param) override;
    void setTx(int param) override;

private:
    struct Answer
    {
        bool ok = false;       // the daemon answered "RPRT 0"
        QStringList values;    // the answer's lines between the echo and "RPRT"
        QString value(int i = 0) const;
    };

    bool online() const { return m_socket != nullptr; }
    bool connectDaemon(QDeadlineTimer deadline);
    void drop();
    // Sends one command; false when the daemon did not answer in time (it is then dropped).
    bool exchange(const QByteArray& command, Answer& answer, QDeadlineTimer deadline);
    bool write(const QByteArray& command);
    // A write that the rig shows when asked back ('query' answers 'expected'): "RPRT 0" alone
    // says little, as a rig may ignore a setting (split while it transmits) without an error.
    bool confirmed(const QByteArray& command, const char* query, const QString& expected);
    QByteArray vfoName(bool b) const { return b ? "VFOB" : "VFOA"; }

    RigctldServer* m_server;
    int m_number;
    QString m_address;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;

    QString m_model;
    int m_writable = 0;
    int m_freq = 0;
    int m_mode = PM_UNKNOWN;
    bool m_vfoB = false;
    bool m_split = false;
    bool m_rit = false;
    bool m_xit = false;
    int m_ritOffset = 0;
    bool m_tx = false;
};

// The server over rigctld: rig 1 and rig 2 are two daemon addresses. It refreshes both rigs on a
// timer and raises StatusChange and ParamsChange for what changed.
class RigctldServer : public Server
{
    Q_OBJECT

public:
    static constexpr int pollMs = 500;
    // The longest one refresh or one write waits for the daemons.
    static constexpr int timeoutMs = 300;

    explicit RigctldServer(const RigctldSettings& settings);
    ~RigctldServer() override;

    Rig* rig1() override { return &m_rig1; }
    Rig* rig2() override { return &m_rig2; }
    bool dialogVisible() override;
    void setDialogVisible(bool visible) override;

    // One refresh of both rigs within one time-out; the timer calls it, tests may too.
    void poll();

    // The settings form: the two addresses; "OK" stores and applies them.
    QDialog* dialog();

    void rigStatusChanged(int number) { emit statusChange(number); }

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyForm();

    RigctldRig m_rig1;
    RigctldRig m_rig2;
    QBasicTimer m_timer;
    std::unique_ptr<QDialog> m_dialog;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
};

} // namespace vtr::omnirig
