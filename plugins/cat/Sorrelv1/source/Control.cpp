/*
 * Holds one CAT channel's copy of the program's state and carries changes from the port back to
 * the program. The command object's signals feed the setters, which store under m_mutex, many of
 * them only for the transceiver m_trxIndex; the getters read the same copy. In the other direction
 * new VFO, mode and filter values wait in the m_pending fields until tick hands them to the
 * command object, at most once in 20 ms. The tick timer stops when nothing is left to do, and
 * wakeTickForPending starts it again.
 */
#include "Control.h"

#include "CheckedConnect.h"
#include "Clock.h"
#include "DeviceManagerAbstract.h"
#include "Options.h"
#include "SerialPortControl.h"
#include "vtrCommand.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The short interval serves the auxiliary ports; pending values leave only once per kPaceMs.
constexpr int kTickMs = 2;
constexpr qint64 kPaceMs = 20;
// Highest modulation number that tick passes on; a larger pending one is lowered to it.
constexpr quint32 kLastModulation = 11;

} // namespace

Control::Control(unsigned channel, vtrCommand* command, QObject* parent)
    : QThread(parent)
    , m_channel(channel)
    , m_trxIndex(channel)
    , m_command(command)
{
    // A QThread object belongs to the thread that created it, so these slots and the tick run
    // there and not in the thread it starts. That is why the state they share with the port's
    // thread needs m_mutex. The SIGNAL and SLOT texts are matched at run time, so a changed slot
    // signature must be changed here as well; the compiler does not notice a mismatch.
    CHECKED_CONNECT(command, SIGNAL(sStart(bool)), this, SLOT(setStart(bool)));
    CHECKED_CONNECT(command, SIGNAL(sRxVfo(quint32, quint32, double)), this,
                    SLOT(setVfo(quint32, quint32, double)));
    CHECKED_CONNECT(command, SIGNAL(sRxMode(quint32, quint32, quint32)), this,
                    SLOT(setMode(quint32, quint32, quint32)));
    CHECKED_CONNECT(command, SIGNAL(sRxAgcMode(quint32, quint32, quint32)), this,
                    SLOT(setAgcMode(quint32, quint32, quint32)));
    CHECKED_CONNECT(command, SIGNAL(sRxAgcGain(quint32, quint32, int)), this,
                    SLOT(setAgcGain(quint32, quint32, int)));
    CHECKED_CONNECT(command, SIGNAL(sCwSpeed(quint32)), this, SLOT(setCwWpm(quint32)));
    CHECKED_CONNECT(command, SIGNAL(sCwBreakInValue(quint32)), this, SLOT(setCwBreakInDelay(quint32)));
    CHECKED_CONNECT(command, SIGNAL(sTxMicGain(quint32, int)), this, SLOT(setMicGain(quint32, int)));
    CHECKED_CONNECT(command, SIGNAL(sMox(quint32, bool)), this, SLOT(setTrxMode(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sRxVolume(quint32, int, int)), this, SLOT(setVolume(quint32, int, int)));
    CHECKED_CONNECT(command, SIGNAL(sTxMonValue(quint32, int)), this, SLOT(setMonitor(quint32, int)));
    CHECKED_CONNECT(command, SIGNAL(sRxFilter(quint32, quint32, double, double)), this,
                    SLOT(setFilter(quint32, quint32, double, double)));
    CHECKED_CONNECT(command, SIGNAL(sRxNB1(quint32, bool)), this, SLOT(setNb1Enable(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sRxNB1Level(quint32, double)), this, SLOT(setNb1Level(quint32, double)));
    CHECKED_CONNECT(command, SIGNAL(sRxNR(quint32, bool)), this, SLOT(setNrEnable(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sTxDrive(quint32, quint32)), this, SLOT(setDrive(quint32, quint32)));
    CHECKED_CONNECT(command, SIGNAL(sTxComp(quint32, bool)), this, SLOT(setCompressor(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sRxSqlLevel(quint32, quint32, int)), this,
                    SLOT(setSqlLevel(quint32, quint32, int)));
    CHECKED_CONNECT(command, SIGNAL(sMeterDbm(quint32, quint32, double)), this,
                    SLOT(setSmeter(quint32, quint32, double)));
    CHECKED_CONNECT(command, SIGNAL(sRxRitEnable(quint32, quint32, bool)), this,
                    SLOT(setRitEnable(quint32, quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sRxRit(quint32, quint32, int)), this,
                    SLOT(setRitOffset(quint32, quint32, int)));
    CHECKED_CONNECT(command, SIGNAL(sCatSubRX(quint32, bool)), this, SLOT(setSubRX(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sCatSplit(quint32, bool)), this, SLOT(setSplit(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sCtcssEnable(quint32, bool)), this, SLOT(setCtcssEnable(quint32, bool)));
    CHECKED_CONNECT(command, SIGNAL(sCtcssTone(quint32, int)), this, SLOT(setCtcssTone(quint32, int)));
    CHECKED_CONNECT(command, SIGNAL(sCatAttPreAmp(quint32, bool, bool)), this,
                    SLOT(setCatAttPreAmp(quint32, bool, bool)));

    createObjects();

    m_tickTimer = new QTimer(this);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    m_tickTimer->setInterval(kTickMs);
    CHECKED_CONNECT(m_tickTimer, &QTimer::timeout, this, &Control::tick);
    m_tickTimer->start();
    // The first pending values therefore leave no sooner than 20 ms after construction.
    m_paceStartMs = vtr::currentClock().monotonicMs();
}

Control::~Control()
{
    m_tickTimer->stop();
    DeviceManagerAbstract* manager = m_managerGuard;
    // Cut before anything is taken down, so the manager's signals no longer reach this object. It
    // also keeps setCatEnable(false) further down from calling back into setOpenCatFromManager.
    if (manager)
        manager->disconnect(this);

    // Remembered now because m_catOpen is cleared next, while the manager is told only after the
    // port's thread has ended.
    const bool catWasOn = m_catOpen;
    if (m_catOpen) {
        m_catOpen = false;
        quit();
        // wait() returns once the thread has finished, so releaseCatRequests runs after it and not
        // beside it.
        wait();
        releaseCatRequests();
    }
    switchAuxPort(0, false);
    switchAuxPort(1, false);
    // Destroying a QThread that still runs aborts the program, so a thread running for another
    // reason than an open CAT port is ended here.
    if (isRunning()) {
        quit();
        wait();
    }
    delete m_aux[0].control;
    delete m_aux[1].control;
    m_aux[0].control = m_aux[1].control = nullptr;

    // The manager's CAT switch would otherwise stay on for a channel that no longer answers.
    if (catWasOn && manager)
        manager->setCatEnable(m_channel, false);
    m_manager = nullptr;

    m_page->hide();
    m_page->setParent(nullptr);
    delete m_page;
}

void Control::setManager(DeviceManagerAbstract* manager)
{
    if (manager == m_manager)
        return;
    // Without this, going from one manager to another and back would connect the first one twice,
    // and each of its signals would then arrive twice.
    if (DeviceManagerAbstract* old = m_managerGuard)
        old->disconnect(this);
    {
        // The AG and XT sets read it on the port's thread.
        Lock lock(m_mutex);
        m_manager = manager;
    }
    m_managerGuard = manager;
    m_keyControl = manager ? manager->cwKeyControl : nullptr;
    if (!manager)
        return;
    CHECKED_CONNECT(manager, &DeviceManagerAbstract::catEnableChanged, this, &Control::setOpenCatFromManager);
    CHECKED_CONNECT(manager, &DeviceManagerAbstract::mainVolumeChanged, this, &Control::onMainVolume);
    // m_trxIndex is read when the signal arrives, so the filter follows a later change of the
    // index.
    CHECKED_CONNECT(manager, &DeviceManagerAbstract::xitChanged, this, [this](uint tranceiver, bool state) {
        if (tranceiver == m_trxIndex)
            m_xitEnable = state;
    });
}

// Works at two speeds. The auxiliary ports are polled on every call, before the pace test, so they
// are not held to the 20 ms; pending values have to wait for it. With the pace started at 1000 ms,
// a tick at 1018 returns early and one at 1020 sends.
void Control::tick()
{
    pollAuxPorts();

    const qint64 now = vtr::currentClock().monotonicMs();
    if (now - m_paceStartMs < kPaceMs)
        return;

    // The values are copied out under the lock and sent after it is released, so the mutex is not
    // held while the command object's receivers run.
    bool sendA = false, sendB = false, sendMode = false, sendFilter = false, stop = false;
    double vfoA = 0.0, vfoB = 0.0, low = 0.0, high = 0.0;
    quint32 modulation = 0;
    {
        Lock lock(m_mutex);
        // A negative value means nothing is pending, so 0 Hz can still be sent. The field holds
        // one value: of several changes between two sends only the last goes out. The mirror
        // m_vfoA is updated at once, so a getter sees the new frequency before the program
        // answers.
        if (m_pendingVfoA >= 0.0) {
            m_vfoA = vfoA = m_pendingVfoA;
            m_pendingVfoA = -1.0;
            sendA = true;
        }
        if (m_pendingVfoB >= 0.0) {
            m_vfoB = vfoB = m_pendingVfoB;
            m_pendingVfoB = -1.0;
            sendB = true;
        }
        if (m_pendingMode >= 0) {
            // A pending 15 is stored and sent as 11. Storing it before rxMode is called matters to
            // setMode, which takes a differing number for a change of mode.
            m_modulation = modulation = std::min(quint32(m_pendingMode), kLastModulation);
            m_pendingMode = -1;
            sendMode = true;
        }
        if (m_pendingFilter) {
            low = m_pendingFilterLow;
            high = m_pendingFilterHigh;
            m_pendingFilter = false;
            sendFilter = true;
        }
        // Everything pending is taken: with no auxiliary port to poll, the tick sleeps until the
        // reader has something new.
        stop = !m_pttOpen && !m_footSwitchOpen;
        // Set while the mutex is still held: a value stored after this block finds the flag true,
        // and its wake-up is queued instead of being lost.
        if (stop)
            m_tickStopped = true;
    }
    if (sendA)
        m_command->rxVfo(m_trxIndex, 0, vfoA);
    if (sendB)
        m_command->rxVfo(m_trxIndex, 1, vfoB);
    if (sendMode)
        m_command->rxMode(m_trxIndex, 0, modulation);
    if (sendFilter)
        m_command->rxFilter(m_trxIndex, 0, low, high);
    // The pace restarts even when nothing was pending, so a value that comes next may wait up to a
    // full interval.
    m_paceStartMs = now;
    // A start queued by wakeTickForPending cannot be undone by this stop, because it runs only
    // after tick has returned to the event loop.
    if (stop)
        m_tickTimer->stop();
}

// Takes no lock itself although it reads the m_pending fields that tick changes under m_mutex, so
// the caller has to hold the mutex.
void Control::wakeTickForPending()
{
    const bool pending = m_pendingVfoA >= 0.0 || m_pendingVfoB >= 0.0 || m_pendingMode >= 0 || m_pendingFilter;
    // The exchange lets just one caller through for each stop, so several values arriving together
    // queue a single start.
    if (!pending || !m_tickStopped.exchange(false))
        return;
    QTimer* timer = m_tickTimer;
    // A QTimer may be started only from its own thread, and this may run on another one, so the
    // call is queued to the timer's thread. With the timer as context, the call is dropped if the
    // timer is destroyed first.
    QMetaObject::invokeMethod(timer, [timer] { timer->start(); }, Qt::QueuedConnection);
}

// --- Option slots -------------------------------------------------------------------------------

void Control::setCwWpm(quint32 value)
{
    // The speed comes without a receiver index, so there is nothing to filter on.
    Lock lock(m_mutex);
    m_cwWpm = value;
}

void Control::setCwBreakInDelay(quint32 value)
{
    Lock lock(m_mutex);
    m_cwBreakInDelay = value;
}

void Control::changedAntSwEnable(bool state) { m_antSwEnable = state; }
void Control::changedEnableFR(bool state) { m_enableFR = state; }

void Control::onGlobalVolumeControl(bool state)
{
    Lock lock(m_mutex);
    m_globalVolume = state;
}

void Control::onMainVolume(double value)
{
    // Truncated toward zero; values outside int (or NaN) are bounded first.
    const int volume = std::isnan(value) ? 0 : int(std::clamp(value, -2147483648.0, 2147483647.0));
    // Only the store is locked; the conversion above works on a local value. For example -12.7 is
    // stored as -12 and 1e12 as 2147483647.
    Lock lock(m_mutex);
    m_mainVolume = volume;
}

// --- Mirror setters -----------------------------------------------------------------------------

void Control::setStart(bool state)
{
    Lock lock(m_mutex);
    m_started = state;
}

void Control::setVfo(quint32 receiver, quint32 channel, double value)
{
    if (receiver != m_trxIndex)
        return;
    Lock lock(m_mutex);
    // A channel above 1 changes neither VFO.
    if (channel == 0)
        m_vfoA = value;
    else if (channel == 1)
        m_vfoB = value;
}

void Control::setMode(quint32 receiver, quint32 /*channel*/, quint32 value)
{
    if (receiver != m_trxIndex)
        return;
    Lock lock(m_mutex);
    // Only a real change drops the held filter edges. tick stores m_modulation before it calls
    // rxMode, so an answer with the same number compares equal here and the edges survive a mode
    // change that came from the port.
    if (value != m_modulation) {
        m_heldFilterLow.reset();
        m_heldFilterHigh.reset();
    }
    m_modulation = value;
}

// The setters below share one shape: filter on the index, then store under the mutex.
#define VTR_MIRROR_SETTER(signature, index, field, value) \
    void Control::signature                               \
    {                                                     \
        if ((index) != m_trxIndex)                        \
            return;                                       \
        Lock lock(m_mutex);                               \
        field = (value);                                  \
    }

// The later arguments name parameters from the signature in the first one, so both must be renamed
// together. setSubRX and setSplit store 1 or 0 instead of the bool.
VTR_MIRROR_SETTER(setAgcMode(quint32 receiver, quint32, quint32 value), receiver, m_agcMode, value)
VTR_MIRROR_SETTER(setAgcGain(quint32 receiver, quint32, int value), receiver, m_agcGain, value)
VTR_MIRROR_SETTER(setMicGain(quint32 transmitter, int value), transmitter, m_micGain, value)
VTR_MIRROR_SETTER(setTrxMode(quint32 channel, bool state), channel, m_transmitting, state)
VTR_MIRROR_SETTER(setVolume(quint32 receiver, int, int value), receiver, m_volume, value)
VTR_MIRROR_SETTER(setNb1Enable(quint32 receiver, bool state), receiver, m_nb1Enable, state)
VTR_MIRROR_SETTER(setNb1Level(quint32 receiver, double value), receiver, m_nb1Level, value)
VTR_MIRROR_SETTER(setNb2Enable(quint32 receiver, bool state), receiver, m_nb2Enable, state)
VTR_MIRROR_SETTER(setNb2Level(quint32 receiver, double value), receiver, m_nb2Level, value)
VTR_MIRROR_SETTER(setNrEnable(quint32 receiver, bool state), receiver, m_nrEnable, state)
VTR_MIRROR_SETTER(setAnfEnable(quint32 receiver, bool state), receiver, m_anfEnable, state)
VTR_MIRROR_SETTER(setDrive(quint32 transmitter, quint32 value), transmitter, m_drive, value)
VTR_MIRROR_SETTER(setCompressor(quint32 transmitter, bool state), transmitter, m_compressor, state)
VTR_MIRROR_SETTER(setSqlLevel(quint32 receiver, quint32, int dB), receiver, m_sqlLevel, dB)
VTR_MIRROR_SETTER(setRitEnable(quint32 receiver, quint32, bool state), receiver, m_ritEnable, state)
VTR_MIRROR_SETTER(setRitOffset(quint32 receiver, quint32, int value), receiver, m_ritOffset, value)
VTR_MIRROR_SETTER(setSubRX(quint32 receiver, bool state), receiver, m_subRx, state ? 1 : 0)
VTR_MIRROR_SETTER(setSplit(quint32 receiver, bool state), receiver, m_split, state ? 1 : 0)
VTR_MIRROR_SETTER(setCtcssEnable(quint32 receiver, bool state), receiver, m_ctcssOn, state)

#undef VTR_MIRROR_SETTER

void Control::setMonitor(quint32 /*receiver*/, int value)
{
    // The monitor level is stored whichever receiver it came with.
    Lock lock(m_mutex);
    m_monitor = value;
}

void Control::setFilter(quint32 receiver, quint32 /*channel*/, double low, double high)
{
    if (receiver != m_trxIndex)
        return;
    // Both edges change under one lock, so Filter cannot return a new low edge with an old high
    // one.
    Lock lock(m_mutex);
    m_filterLow = low;
    m_filterHigh = high;
}

void Control::setSmeter(quint32 receiver, quint32 channel, double value)
{
    if (receiver != m_trxIndex || channel != 0)
        return;
    // Converted once here, so readers of m_smeter get finished meter steps and not dBm.
    const int steps = smeterSteps(value);
    Lock lock(m_mutex);
    m_smeter = steps;
}

void Control::setXitEnable(quint32 receiver, quint32 /*channel*/, bool state)
{
    if (receiver == m_trxIndex)
        m_xitEnable = state;
}

void Control::setCtcssTone(quint32 receiver, int index)
{
    // An index above 42 is ignored and the previous tone stays.
    if (receiver != m_trxIndex || index > 42)
        return;
    Lock lock(m_mutex);
    m_ctcssToneIndex = index;
}

void Control::setCatAttPreAmp(quint32 tranceiver, bool att, bool amp)
{
    if (tranceiver != m_trxIndex)
        return;
    // The pair is stored under one lock, so a locked reader does not see half of a change.
    Lock lock(m_mutex);
    m_attenuator = att;
    m_preamp = amp;
}

// Maps a level to 0 to 20 meter steps along two straight lines that join at -73 dBm.
int Control::smeterSteps(double dBm)
{
    // NaN has to leave here because converting it to int is undefined. Minus infinity leaves by
    // the second test, and plus infinity is bounded to -23 below.
    if (std::isnan(dBm) || dBm < -130.0)
        return 0;
    const double x = std::min(dBm, -23.0);
    // -100 dBm gives 30 / 54 * 11 = 6.1, so 6; -48 gives 25 / 50 * 9 + 11 = 15.5, so 15; -23 gives
    // 20. The lower line reaches 11 at -76 and only 11.6 at -73, which truncates to the 11 where
    // the upper line begins, so the result never falls as the level rises.
    const double s = x <= -73.0 ? (x + 130.0) / 54.0 * 11.0 : (x + 73.0) / 50.0 * 9.0 + 11.0;
    return std::min(int(s), 20);
}

// --- Getters ------------------------------------------------------------------------------------

#define VTR_MIRROR_GETTER(type, signature, index, field) \
    type Control::signature                             \
    {                                                   \
        if ((index) != m_trxIndex)                      \
            return type{};                              \
        Lock lock(m_mutex);                             \
        return field;                                   \
    }

// A foreign index gets 0 or false, which a caller cannot tell from a real value, so it has to ask
// with the channel's own index. Volume takes an int; a negative one becomes a very large quint32
// in the cast.
VTR_MIRROR_GETTER(quint32, mode(quint32 receiver), receiver, m_modulation)
VTR_MIRROR_GETTER(quint32, AgcMode(quint32 receiver), receiver, m_agcMode)
VTR_MIRROR_GETTER(int, AgcGain(quint32 receiver), receiver, m_agcGain)
VTR_MIRROR_GETTER(int, MicGain(quint32 transmitter), transmitter, m_micGain)
VTR_MIRROR_GETTER(bool, TrxMode(quint32 channel), channel, m_transmitting)
VTR_MIRROR_GETTER(int, Volume(int receiver), quint32(receiver), m_volume)
VTR_MIRROR_GETTER(int, Monitor(quint32 receiver), receiver, m_monitor)
VTR_MIRROR_GETTER(bool, Nb1Enable(quint32 receiver), receiver, m_nb1Enable)
VTR_MIRROR_GETTER(double, Nb1Level(quint32 receiver), receiver, m_nb1Level)
VTR_MIRROR_GETTER(bool, Nb2Enable(quint32 receiver), receiver, m_nb2Enable)
VTR_MIRROR_GETTER(double, Nb2Level(quint32 receiver), receiver, m_nb2Level)
VTR_MIRROR_GETTER(bool, NrEnable(quint32 receiver), receiver, m_nrEnable)
VTR_MIRROR_GETTER(bool, AnfEnable(quint32 receiver), receiver, m_anfEnable)
VTR_MIRROR_GETTER(quint32, Drive(quint32 transmitter), transmitter, m_drive)
VTR_MIRROR_GETTER(bool, Compressor(quint32 transmitter), transmitter, m_compressor)
VTR_MIRROR_GETTER(int, SqlLevel(quint32 receiver), receiver, m_sqlLevel)
VTR_MIRROR_GETTER(bool, RitEnable(quint32 receiver), receiver, m_ritEnable)
VTR_MIRROR_GETTER(int, RitOffset(quint32 receiver), receiver, m_ritOffset)

#undef VTR_MIRROR_GETTER

bool Control::Started()
{
    Lock lock(m_mutex);
    return m_started;
}

double Control::Vfo(quint32 receiver, quint32 channel)
{
    // Asking for another transceiver or a channel above 1 gives 0.0, not an error.
    if (receiver != m_trxIndex || channel > 1)
        return 0.0;
    Lock lock(m_mutex);
    return channel == 0 ? m_vfoA : m_vfoB;
}

bool Control::XitEnable(quint32 receiver) { return receiver == m_trxIndex && m_xitEnable; }

void Control::Filter(quint32 receiver, quint32 /*channel*/, double* low, double* high)
{
    // Nothing is written for a foreign receiver or when either pointer is null, so the caller
    // should set both values beforehand.
    if (receiver != m_trxIndex || !low || !high)
        return;
    Lock lock(m_mutex);
    *low = m_filterLow;
    *high = m_filterHigh;
}
