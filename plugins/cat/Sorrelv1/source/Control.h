#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CwKeyControlAbstract;
class DeviceManagerAbstract;
class Options;
class QCheckBox;
class QComboBox;
class QIODevice;
class QSerialPort;
class QSettings;
class QTimer;
class SerialPortControl;
class vtrCommand;

// One CAT channel: answers a TS-480 client for one transceiver. It keeps a mirror of the
// transceiver's state, fed by the plug-in's command object, answers queries from it at once and
// turns the client's settings into program commands. Frequency and mode requests wait in pending
// fields that the 2 ms tick hands to the program at most once per 20 ms.
//
// The object lives on the GUI thread: the page, the auxiliary ports, the mirror's slots, the
// option slots and the tick run there. run() is the worker: while CAT is on it owns the CAT port,
// and the reader and executeCommand run on it; a batch of commands holds the state mutex, so the
// program's updates wait for at most one batch. The plug-in's line poll reads the CAT port's
// inputs on the high-resolution timer's thread (pollCatLines).
class Control : public QThread
{
    Q_OBJECT

public:
    Control(unsigned channel, vtrCommand* command, QObject* parent);
    // Stops the worker and closes every port (releasing what their lines left keyed), tells a
    // living manager that CAT went off, and takes the page out of its tab widget.
    ~Control() override;

    unsigned channel() const { return m_channel; }
    // The channel page (owned).
    Options* page() const { return m_page; }

    // Stores the manager (not owned), takes its key control, follows its CAT switch, its main
    // volume and its XIT switch for this channel. The same manager again changes nothing.
    void setManager(DeviceManagerAbstract* manager);
    // Whether the radio offers a transmitter: TX and RX switch the transceiver, else mute it.
    // Without one the PTT, foot-switch and line controls are hidden, their ports closed and the
    // line selections reset; every transmit request they or the client left on is released.
    void setTxAvailable(bool state);
    bool txAvailable() const { return m_txAvailable; }

    // Settings and profiles of the page; 'settings' is positioned in the plug-in's group.
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void writeProfile(QSettings* settings);
    void readProfile(QSettings* settings);

    // --- CAT line poll, on the timer thread ---------------------------------------------------
    // The lock that the line poll holds while it reads a CAT port and that the worker takes to
    // withdraw its port; the plug-in shares one lock with all its channels (set it before CAT is
    // switched on). The poll below must be called with it held.
    std::mutex& portLock() { return *m_portLock; }
    void setPortLock(std::shared_ptr<std::mutex> lock);
    // While the worker's port is running: reads its inputs through the line source and passes
    // a change of CTS, then of DSR, to setCts / setDsr.
    void pollCatLines();
    bool catPortRunning() const { return m_catPortRunning; }

    // Test hooks: the open wait's bound in milliseconds (200 by default), and a function the
    // worker runs before it opens the port.
    void setOpenWait(int ms, std::function<void()> beforeOpen = {});
    // Whether the last open wait gave up before the worker's result.
    bool openGivenUp()
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        return m_openAbandoned;
    }

    // Whether the CAT port's last open succeeded, and whether the PTT and foot-switch ports are open.
    bool catOpen() const { return m_catOpen; }
    bool pttOpen() const { return m_pttOpen; }
    bool footSwitchOpen() const { return m_footSwitchOpen; }

    // --- Protocol layer, on the thread that owns the port -------------------------------------
    // Empties the input buffer and the received-text accumulator; called at each open.
    void resetReader();
    // Reads what the port holds, frames it and executes every complete command, answering on
    // the same port.
    void readCommands(QIODevice* port);
    // Appends the buffer (Latin-1) to the carry-over and returns the commands it completes; a
    // last piece of fewer than two characters becomes the new carry-over.
    static QStringList splitCommands(QByteArray& input, QString& carry);
    // Executes one command; the state mutex must be held.
    void executeCommand(quint16 code, const QString& parameter, QIODevice* port);
    // The code of a command's letters: the first letter in the low byte, 0 unless exactly two.
    static quint16 commandCode(const QString& letters);

    // S-meter steps 0..20 for a level in dBm.
    static int smeterSteps(double dBm);

    // One step of the 2 ms tick: hands the pending frequency, mode and filter values to the
    // program once 20 ms have passed on the clock seam since the last step that did. The tick
    // runs while an auxiliary port is open or a value waits, and sleeps otherwise.
    void tick();

signals:
    void logMessage(QString text, bool trx);
    void catOpenStatusChanged();

public slots:
    // Re-lays out the items of the page's combo boxes after the display style changed.
    void on4K(bool state);
    void setCwWpm(quint32 value);
    void setCwBreakInDelay(quint32 value);

    // Switching the ports; the CAT port follows "Enable CAT" and the manager's CAT switch.
    void openCAT(bool state);
    void openPTT(bool state);
    void openFootSw(bool state);
    void setOpenCatFromManager(quint32 tranceiver, bool state);

    // At most the newest 5,000 paragraphs while "View log" is ticked; nothing otherwise.
    void appendLog(QString text, bool trx);

    // Lines: on... compare with the seen-state and pass a change on; set... make the call.
    void onCts(bool state);
    void onDsr(bool state);
    void onPttCts(bool state);
    void onPttDsr(bool state);
    void onSwitchCts(bool state);
    void onSwitchDsr(bool state);
    void setCts(bool state);
    void setDsr(bool state);
    void setPttCts(bool state);
    void setPttDsr(bool state);
    void setFootSwCts(bool state);
    void setFootSwDsr(bool state);

    // Options of the channel page.
    void changedAntSwEnable(bool state);
    void changedEnableFR(bool state);
    void onGlobalVolumeControl(bool state);
    void onMainVolume(double value);

    // The mirror: a setter keeps its value only when its index names this channel.
    void setStart(bool state);
    void setVfo(quint32 receiver, quint32 channel, double value);
    void setMode(quint32 receiver, quint32 channel, quint32 value);
    void setAgcMode(quint32 receiver, quint32 channel, quint32 value);
    void setAgcGain(quint32 receiver, quint32 channel, int value);
    void setMicGain(quint32 transmitter, int value);
    void setTrxMode(quint32 channel, bool state);
    void setVolume(quint32 receiver, int channel, int value);
    void setMonitor(quint32 receiver, int value);
    void setFilter(quint32 receiver, quint32 channel, double low, double high);
    void setNb1Enable(quint32 receiver, bool state);
    void setNb1Level(quint32 receiver, double value);
    void setNb2Enable(quint32 receiver, bool state);
    void setNb2Level(quint32 receiver, double value);
    void setNrEnable(quint32 receiver, bool state);
    void setAnfEnable(quint32 receiver, bool state);
    void setDrive(quint32 transmitter, quint32 value);
    void setCompressor(quint32 transmitter, bool state);
    void setSqlLevel(quint32 receiver, quint32 channel, int dB);
    void setSmeter(quint32 receiver, quint32 channel, double value);
    void setRitEnable(quint32 receiver, quint32 channel, bool state);
    void setRitOffset(quint32 receiver, quint32 channel, int value);
    void setXitEnable(quint32 receiver, quint32 channel, bool state);
    void setSubRX(quint32 receiver, bool state);
    void setSplit(quint32 receiver, bool state);
    void setCtcssEnable(quint32 receiver, bool state);
    void setCtcssTone(quint32 receiver, int index);
    void setCatAttPreAmp(quint32 tranceiver, bool att, bool amp);

    // Getters: the field when the index names this channel, else zero.
    bool Started();
    double Vfo(quint32 receiver, quint32 channel);
    quint32 mode(quint32 receiver);
    quint32 AgcMode(quint32 receiver);
    int AgcGain(quint32 receiver);
    int MicGain(quint32 transmitter);
    bool TrxMode(quint32 channel);
    int Volume(int receiver);
    int Monitor(quint32 receiver);
    bool Nb1Enable(quint32 receiver);
    double Nb1Level(quint32 receiver);
    bool Nb2Enable(quint32 receiver);
    double Nb2Level(quint32 receiver);
    bool NrEnable(quint32 receiver);
    bool AnfEnable(quint32 receiver);
    quint32 Drive(quint32 transmitter);
    bool Compressor(quint32 transmitter);
    int SqlLevel(quint32 receiver);
    bool RitEnable(quint32 receiver);
    int RitOffset(quint32 receiver);
    bool XitEnable(quint32 receiver);
    void Filter(quint32 receiver, quint32 channel, double* low, double* high);

protected:
    void run() override;

private:
    using Lock = std::lock_guard<std::mutex>;

    // The CAT port's settings, copied from the page on the GUI thread before the worker starts.
    struct PortSettings
    {
        QString name;
        int parity = 0;
        int dataBits = 3;
        int stopBits = 0;
        int baudRate = 1200;
    };
    // One auxiliary port: entry 0 PTT, entry 1 foot switch. GUI thread only.
    struct AuxPort
    {
        SerialPortControl* control = nullptr;
        std::atomic<bool>* open = nullptr;
        QComboBox* name = nullptr;
        QCheckBox* enable = nullptr;
        QCheckBox* rts = nullptr; // governs the CTS input
        QCheckBox* dtr = nullptr; // governs the DSR input
        void (Control::*slot)(bool) = nullptr;
        const char* title = "";
        uint source = 0;
        bool ctsSeen = false;
        bool dsrSeen = false;
        bool ctsSent = false; // a transmit request this input left on
        bool dsrSent = false;
    };

    void createObjects();
    // The CAT port hung up (GUI thread): CAT off as if unticked, and a warning.
    void onCatPortLost();
    void switchAuxPort(int index, bool state);
    // Restarts a sleeping tick when a value waits for it; the state mutex must be held.
    void wakeTickForPending();
    void pollAuxPorts();
    void auxLine(int index, bool cts, bool state, bool compare);
    // Releases what the CAT port's lines and the client's TX left on.
    void releaseCatRequests();
    void releaseAuxRequests(int index);
    // An input's governing box was unticked: what that input held is released.
    void releaseAuxLine(int index, bool cts);
    // A new PTT-line or key-line selection; what the line it replaces held is released.
    void selectLine(bool ptt, int index);
    // A CAT input changed: the selections with this bit (2 RTS, 1 DTR) follow it.
    void lineRequest(int bit, bool state);
    void setCatSeen(bool state);
    void writePage(QSettings* settings, bool profile);
    void readPage(QSettings* settings, bool profile);
    // Takes the CAT port box's typed text: a listed port, or the path of a character device (a
    // program on this machine behind a pseudo-terminal), which joins the list, greyed while it is
    // not there yet; anything else goes back to the selected item.
    void takeTypedPort();

    // Writes a reply; only what was written reaches the log (now, or with the batch).
    void reply(QIODevice* port, const QString& text, bool logNow = false);
    // The filter edges after an SH, SL or FW set: sent at once, or after a pending mode. Edges
    // that pass each other are held back (see m_heldFilterLow).
    void sendFilter(double lowBefore, double highBefore);
    void restoreHeldFilterEdges();
    void requestTransmit(bool state);
    QString infoReply() const;
    // The modulation that SH, SL and FW sets are decoded against: a pending mode first.
    quint32 filterSetModulation() const;
    void executeFilterCommand(quint16 code, const QString& parameter, QIODevice* port);

    const unsigned m_channel;
    const quint32 m_trxIndex;
    vtrCommand* const m_command;
    DeviceManagerAbstract* m_manager = nullptr;
    // The same manager for the GUI thread's calls: null once it is gone.
    QPointer<DeviceManagerAbstract> m_managerGuard;
    std::atomic<CwKeyControlAbstract*> m_keyControl{nullptr};
    QTimer* m_tickTimer = nullptr;
    std::atomic<bool> m_tickStopped{false}; // set under m_mutex by the tick that stopped
    Options* m_page = nullptr;
    AuxPort m_aux[2];
    std::atomic<bool> m_catOpen{false};
    std::atomic<bool> m_pttOpen{false};
    std::atomic<bool> m_footSwitchOpen{false};

    // The worker's port, for the line poll: guarded by the port lock.
    std::shared_ptr<std::mutex> m_portLock = std::make_shared<std::mutex>();
    std::atomic<bool> m_catPortRunning{false};
    QSerialPort* m_catPort = nullptr;
    int m_catDescriptor = -1;
    bool m_catCtsSeen = false; // timer thread, or under the port lock
    bool m_catDsrSeen = false;
    // Copies of the PTT-line and key-line selections for the timer thread.
    std::atomic<int> m_pttLine{0};
    std::atomic<int> m_keyLine{0};
    // Requests left on through the CAT port's lines, and by the client's TX (source 2).
    std::atomic<bool> m_linePttSent{false};
    std::atomic<bool> m_lineKeySent{false};
    std::atomic<bool> m_clientTxSent{false};

    // Open handshake between openCAT and the worker.
    PortSettings m_portSettings;
    std::mutex m_openMutex;
    std::condition_variable m_openDone;
    int m_openResult = 0; // 0 pending, 1 open, -1 failed
    bool m_openAbandoned = false;
    int m_openWaitMs = 200;
    std::function<void()> m_beforeOpen;

    std::mutex m_mutex;

    // The mirror, guarded by m_mutex unless atomic.
    double m_vfoA = 1900000.0;
    double m_vfoB = 1900000.0;
    quint32 m_modulation = 5;
    quint32 m_agcMode = 1;
    int m_agcGain = 100;
    quint32 m_cwWpm = 40;
    quint32 m_cwBreakInDelay = 10;
    int m_micGain = 0;
    bool m_transmitting = false;
    int m_volume = 0;
    int m_mainVolume = 0;
    int m_monitor = 100;
    bool m_nb1Enable = false;
    double m_nb1Level = 1.65;
    bool m_nb2Enable = false;
    double m_nb2Level = 2.48;
    bool m_nrEnable = false;
    bool m_anfEnable = false;
    quint32 m_drive = 0;
    bool m_compressor = false;
    int m_sqlLevel = -100;
    double m_filterLow = -50.0;
    double m_filterHigh = 50.0;
    int m_smeter = 0;
    bool m_ritEnable = false;
    int m_ritOffset = 0;
    std::atomic<bool> m_xitEnable{false};
    int m_subRx = 0;
    int m_split = 0;
    bool m_ctcssOn = false;
    int m_ctcssToneIndex = 0;
    bool m_attenuator = false;
    bool m_preamp = false;
    int m_antenna = 1;
    bool m_started = false;
    std::atomic<bool> m_antSwEnable{false};
    std::atomic<bool> m_enableFR{false};
    bool m_globalVolume = false;
    std::atomic<bool> m_txAvailable{true};

    // Client requests waiting for the next pending step; negative means none.
    double m_pendingVfoA = -1.0;
    double m_pendingVfoB = -1.0;
    int m_pendingMode = -1;
    // Filter edges set while a mode was pending, sent right after that mode.
    bool m_pendingFilter = false;
    double m_pendingFilterLow = 0.0;
    double m_pendingFilterHigh = 0.0;
    // An edge a set left past the other one (SL before SH, or SH before SL, while the other edge
    // is still the old mode's): kept here, unsent, until the pair's other set comes, which starts
    // from it again even when the program has reported other edges meanwhile. A mode change
    // drops it.
    std::optional<double> m_heldFilterLow;
    std::optional<double> m_heldFilterHigh;
    qint64 m_paceStartMs = 0;

    // Reader state (port thread).
    QByteArray m_input;
    QString m_receivedText;
    QString m_carry;
    QString m_replyLog;
};
