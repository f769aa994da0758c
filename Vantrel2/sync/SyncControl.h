#pragma once

#include "SyncDatagram.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class Client;
class SyncOptions;

// Keeps the receivers of several running copies of the program in step through a sync server.
// The receiver windows and the device manager report local changes through the setters; every
// send tick the marked receivers' states go to the server, one datagram per receiver. The tick
// runs only while a state is marked: the first mark starts it, a tick that sends stops it. States
// received from the server come back as the change signals.
class SyncControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int sendPeriodMs = 20;
    // After an applied state the setters are ignored for this long, so that the receiver
    // windows' reactions to it are not sent back as local changes.
    static constexpr qint64 holdOffMs = 80;

    // The program's one sync control, created on first use and destroyed with the application.
    static SyncControl* instance();

    // The program uses instance(); tests run several endpoints in one process.
    SyncControl();
    ~SyncControl() override;

    SyncOptions* options();
    // Whether the send tick runs (a state waits to be sent).
    bool sendTicking() const { return m_sendTimer.isActive(); }
    // Rebuilds the records and the page's "Sync RX" boxes for 'count' receivers.
    void setReceivers(unsigned count);

    void setVfoA(int tranceiver, double hz);
    void setVfoB(int tranceiver, double hz);
    // 'modulation' in the program's numbering; a value without a sync mode code marks nothing.
    void setModulation(int tranceiver, int modulation);
    void setTrxState(int tranceiver, bool state);
    void setRitEnable(int tranceiver, bool state);
    void setRitOffset(int tranceiver, int hz);
    void setFilter(int tranceiver, int low, int high);
    // A received filter the receiver refused: its records hold the receiver's own edges again,
    // unmarked, also while the hold-off runs.
    void keepFilter(int tranceiver, int low, int high);
    // The VFO frequencies the receiver windows follow (the radio's range, in hertz, and never 0
    // or below). A received VFO outside them is neither passed on nor kept: the receiver's record
    // keeps its own, which a resend then sends. A receiver's own VFO outside them is not recorded,
    // and its state goes out only once it has given both VFOs (or followed them). Until set, every
    // finite frequency above 0 Hz is taken.
    void setVfoLimits(double low, double high);

signals:
    void changedVFOA(uint tranceiver, double value);
    void changedVFOB(uint tranceiver, double value);
    void changedModulation(uint tranceiver, int value);
    void changedRitEnable(uint tranceiver, bool state);
    void changedRitOffset(uint tranceiver, int value);
    void changedFilter(uint tranceiver, int low, int high);
    void trxState(uint tranceiver, bool state);

public slots:
    void setOpen(bool state);

private slots:
    void changedParam();
    void clientState(int index);
    void stateChanged(eSyncDatagram datagram);
    void updateSync(bool state);
    void onSyncFilter(bool state);
    void onSyncRit(bool state);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    using Record = std::shared_ptr<eSyncDatagram>;

    void createObjects();
    void connectClient(Client* client);
    void disconnectClient(Client* client);
    bool holdOffRunning() const;
    // Something waits for the next send tick: starts the tick unless it runs.
    void setPending();
    // Receiver 'tranceiver''s outgoing record when a setter may change it, else null.
    eSyncDatagram* acceptingRecord(int tranceiver) const;
    void mark(eSyncDatagram& record);
    bool receiverSynced(int index) const;
    bool syncFilter() const;
    bool syncRit() const;
    bool withinVfoLimits(double hz) const;
    // The VFOs a receiver's record holds from the receiver (or from a followed state).
    enum HeldVfo : std::uint8_t { VfoA = 1, VfoB = 2 };
    // Notes that the receiver's record holds 'vfo'; true when it did not before.
    bool hold(int tranceiver, std::uint8_t vfo);
    bool holdsVfos(int tranceiver) const;

    QPointer<SyncOptions> m_options; // owned unless a dialog has taken it
    Client* m_client = nullptr;      // owned; exists while sync is on
    QPixmap m_connected;
    QPixmap m_connecting;
    QPixmap m_disconnected;
    QList<Record> m_outgoing; // what is sent, and what received states are copied into
    QList<Record> m_local;    // the receivers' own RIT and filter values
    std::vector<std::uint8_t> m_heldVfos; // per receiver, HeldVfo bits
    bool m_holdOff = false;
    qint64 m_holdOffEndMs = 0; // on vtr::currentClock()
    QBasicTimer m_sendTimer;
    bool m_pending = false;
    double m_vfoLow = -std::numeric_limits<double>::max();
    double m_vfoHigh = std::numeric_limits<double>::max();
};
