#pragma once

#include "OmniRigServer.h"

#include <QBasicTimer>
#include <QPointer>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLineEdit;
class QTcpSocket;
class QTimer;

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

// One rig over a rigctld daemon, spoken to in its extended line protocol. Nothing here waits:
// commands go out one at a time from a queue and their answers arrive on the socket's signals.
// Properties answer from what the last refresh read (or from a write still on its way); writes are
// queued ahead of unsent reads (split and transmit writes are read back before they count).
class RigctldRig : public Rig, public PortBits
{
public:
    // The longest one exchange (or the connection) may take before the daemon is dropped.
    static constexpr int exchangeTimeoutMs = 1000;
    // The most one answer may hold; a daemon that sends more is dropped.
    static constexpr int maxAnswerBytes = 64 * 1024;

    RigctldRig(RigctldServer* server, int number);
    ~RigctldRig() override;

    void setAddress(const QString& address);
    QString address() const { return m_address; }

    // Connects when needed, else starts a refresh unless one still runs. Returns at once; changes
    // are raised as the server's events when the answers are in.
    void poll();
    // Whether a refresh or the connection's set-up is under way.
    bool busy() const { return m_socket && (!m_online || m_refreshing); }

    PortBits* portBits() override { return this; }
    int status() override;
    QString rigType() override { return m_model; }
    int freq() override { return shown(Freq, m_freq); }
    int freqA() override { return 0; }
    int freqB() override { return 0; }
    int ritOffset() override { return m_ritOffset; }
    int rit() override { return shown(Rit, m_rit) ? PM_RITON : PM_RITOFF; }
    int xit() override { return shown(Xit, m_xit) ? PM_XITON : PM_XITOFF; }
    int mode() override { return shown(Mode, m_mode); }
    int split() override { return shown(Split, m_split) ? PM_SPLITON : PM_SPLITOFF; }
    int vfo() override;
    int tx() override { return shown(Tx, m_tx) ? PM_TX : PM_RX; }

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
    struct Exchange
    {
        QByteArray command;
        std::function<void(const Answer&)> done;
        bool write = false;
    };
    // The written parameters: a write on its way is what the property shows until it is answered.
    enum Param { Freq, Mode, Split, VfoB, Rit, Xit, Tx, ParamCount };
    struct Pending
    {
        int value = 0;
        int count = 0;
    };

    bool online() const { return m_online; }
    void connectDaemon();
    void probe();
    void refresh();
    void drop();
    void send(Exchange exchange);
    void sendNext();
    void readAnswer();
    void timedOut();
    // Queues a write of 'param' (shown as 'value' until answered); 'query' reads it back and the
    // write counts only when the rig answers 'expected'. 'took' runs when the write counted.
    void write(Param param, int value, const QByteArray& command, std::function<void()> took,
               const char* query = nullptr, const QString& expected = QString());
    int shown(Param p, int confirmed) const { return m_pending[p].count ? m_pending[p].value : confirmed; }
    bool wants(Param p, int value, int confirmed) const { return online() && shown(p, confirmed) != value; }
    static int vfoBits(bool b, bool split);
    void tookSplit(bool on);
    QByteArray vfoName(bool b) const { return b ? "VFOB" : "VFOA"; }

    RigctldServer* m_server;
    int m_number;
    QString m_address;
    QTcpSocket* m_socket = nullptr; // a child of the server
    std::unique_ptr<QTimer> m_timer;
    QByteArray m_buffer;
    bool m_online = false;
    bool m_refreshing = false;
    std::deque<Exchange> m_queue;
    std::optional<Exchange> m_current;
    Answer m_answer;
    int m_answerBytes = 0;
    std::array<Pending, ParamCount> m_pending{};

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
    // A refresh's readings, taken together when it ends.
    struct Readings
    {
        int freq = 0, mode = PM_UNKNOWN;
        bool vfoB = false, split = false, rit = false, xit = false;
        int ritOffset = 0;
        bool tx = false;
    } m_read;
    // What the program was last told (or wrote): a refresh raises only what differs from it.
    // 'told' holds a bit per parameter the program has been told or wrote since coming online.
    struct Reported
    {
        int freq = -1, mode = 0, vfo = 0, ritOffset = -1;
        bool split = false, rit = false, xit = false, tx = false;
        unsigned told = 0;

        static constexpr unsigned bit(Param p) { return 1u << p; }
        static constexpr unsigned ritOffsetBit = 1u << ParamCount;
        static constexpr unsigned all = ~0u;
    } m_reported;
};

// The server over rigctld: rig 1 and rig 2 are two daemon addresses. It refreshes both rigs on a
// timer and raises StatusChange and ParamsChange for what changed.
class RigctldServer : public Server
{
    Q_OBJECT

public:
    static constexpr int pollMs = 500;

    explicit RigctldServer(const RigctldSettings& settings);
    ~RigctldServer() override;

    Rig* rig1() override { return &m_rig1; }
    Rig* rig2() override { return &m_rig2; }
    bool dialogVisible() override;
    void setDialogVisible(bool visible) override;

    // Starts a refresh of each rig whose last one is over; the timer calls it, tests may too.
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
