#include "SyncControl.h"

#include "CheckedConnect.h"
#include "Client.h"
#include "Clock.h"
#include "SyncModes.h"
#include "SyncOptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

SyncControl* s_instance = nullptr;

void destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

std::shared_ptr<eSyncDatagram> initialRecord(unsigned receiver)
{
    auto record = std::make_shared<eSyncDatagram>();
    record->header = vtr::sync::syncHeader;
    record->kind = vtr::sync::StateKind;
    record->receiver = std::uint8_t(receiver);
    record->vfoA = 1800000.0;
    record->vfoB = 1800000.0;
    record->filterLow = -5000;
    record->filterHigh = 5000;
    return record;
}

// Equal as qFuzzyCompare has it: the difference times 10^12 at most the smaller magnitude.
bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

} // namespace

SyncControl* SyncControl::instance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_instance = new SyncControl;
        // Runs while the application object still exists, so the page goes as a widget should.
        qAddPostRoutine(destroyInstance);
    });
    return s_instance;
}

SyncControl::SyncControl() : QObject(nullptr)
{
    vtr::sync::registerSyncDatagram();
    createObjects();
}

SyncControl::~SyncControl()
{
    m_sendTimer.stop();
    if (m_client) {
        disconnectClient(m_client);
        m_client->disconnectFromServer();
    }
    delete m_client;
    delete m_options.data();
}

void SyncControl::createObjects()
{
    m_options = new SyncOptions;
    m_connected = QPixmap(QStringLiteral("://resource/Sync/connect.png"));
    m_connecting = QPixmap(QStringLiteral("://resource/Sync/connecting.png"));
    m_disconnected = QPixmap(QStringLiteral("://resource/Sync/disconnect.png"));
    CHECKED_CONNECT(m_options, SIGNAL(open(bool)), this, SLOT(setOpen(bool)));
    CHECKED_CONNECT(m_options, SIGNAL(changedSync(bool)), this, SLOT(updateSync(bool)));
    CHECKED_CONNECT(m_options, SIGNAL(paramChanged()), this, SLOT(changedParam()));
    CHECKED_CONNECT(m_options, SIGNAL(changedSyncFilter(bool)), this, SLOT(onSyncFilter(bool)));
    CHECKED_CONNECT(m_options, SIGNAL(changedSyncRit(bool)), this, SLOT(onSyncRit(bool)));
    setReceivers(1);
}

SyncOptions* SyncControl::options() { return m_options; }

void SyncControl::setReceivers(unsigned count)
{
    m_outgoing.clear();
    m_local.clear();
    m_heldVfos.assign(count, 0);
    for (unsigned i = 0; i < count; ++i) {
        m_outgoing.append(initialRecord(i));
        m_local.append(initialRecord(i));
    }
    if (m_options)
        m_options->setReceivers(count);
    // New records come marked; without a client the next tick clears the marks.
    if (!m_sendTimer.isActive())
        m_sendTimer.start(sendPeriodMs, this);
}

// Setters

bool SyncControl::holdOffRunning() const
{
    return m_holdOff && vtr::currentClock().monotonicMs() < m_holdOffEndMs;
}

eSyncDatagram* SyncControl::acceptingRecord(int tranceiver) const
{
    if (holdOffRunning() || uint(tranceiver) >= uint(m_outgoing.size()))
        return nullptr;
    return m_outgoing.at(tranceiver).get();
}

void SyncControl::setPending()
{
    m_pending = true;
    if (!m_sendTimer.isActive())
        m_sendTimer.start(sendPeriodMs, this);
}

void SyncControl::mark(eSyncDatagram& record)
{
    record.header = 1;
    setPending();
}

bool SyncControl::hold(int tranceiver, std::uint8_t vfo)
{
    std::uint8_t& held = m_heldVfos[std::size_t(tranceiver)];
    const bool first = (held & vfo) == 0;
    held |= vfo;
    return first;
}

bool SyncControl::holdsVfos(int tranceiver) const
{
    return m_heldVfos[std::size_t(tranceiver)] == (VfoA | VfoB);
}

// A receiver's first frequency marks its record even when it equals the initial one: the record
// waited for it.
void SyncControl::setVfoA(int tranceiver, double hz)
{
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record || !withinVfoLimits(hz))
        return;
    if (!hold(tranceiver, VfoA) && fuzzyEqual(record->vfoA, hz))
        return;
    record->vfoA = hz;
    mark(*record);
}

void SyncControl::setVfoB(int tranceiver, double hz)
{
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record || !withinVfoLimits(hz))
        return;
    if (!hold(tranceiver, VfoB) && fuzzyEqual(record->vfoB, hz))
        return;
    record->vfoB = hz;
    mark(*record);
}

void SyncControl::setModulation(int tranceiver, int modulation)
{
    const int code = vtr::modes::modulationToSyncMode(modulation);
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record || code < 0 || record->mode == code)
        return;
    record->mode = std::uint8_t(code);
    mark(*record);
}

void SyncControl::setTrxState(int tranceiver, bool state)
{
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record || record->trxState == std::uint8_t(state))
        return;
    record->trxState = std::uint8_t(state);
    mark(*record);
}

// RIT and filter: the local record always follows the receiver, so that switching their sync on
// sends what the receiver has now; the outgoing record only while their sync is on.

void SyncControl::setRitEnable(int tranceiver, bool state)
{
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record)
        return;
    m_local.at(tranceiver)->ritEnable = std::uint8_t(state);
    if (!syncRit() || record->ritEnable == std::uint8_t(state))
        return;
    record->ritEnable = std::uint8_t(state);
    mark(*record);
}

void SyncControl::setRitOffset(int tranceiver, int hz)
{
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record)
        return;
    m_local.at(tranceiver)->ritOffset = hz;
    if (!syncRit() || record->ritOffset == hz)
        return;
    record->ritOffset = hz;
    mark(*record);
}

void SyncControl::setFilter(int tranceiver, int low, int high)
{
    eSyncDatagram* record = acceptingRecord(tranceiver);
    if (!record)
        return;
    eSyncDatagram& local = *m_local.at(tranceiver);
    local.filterLow = low;
    local.filterHigh = high;
    if (!syncFilter() || (record->filterLow == low && record->filterHigh == high))
        return;
    record->filterLow = low;
    record->filterHigh = high;
    mark(*record);
}

void SyncControl::keepFilter(int tranceiver, int low, int high)
{
    if (uint(tranceiver) >= uint(m_outgoing.size()))
        return;
    for (eSyncDatagram* record : {m_outgoing.at(tranceiver).get(), m_local.at(tranceiver).get()}) {
        record->filterLow = low;
        record->filterHigh = high;
    }
}

void SyncControl::setVfoLimits(double low, double high)
{
    m_vfoLow = low;
    m_vfoHigh = high;
}

// No radio tunes 0 Hz or below, whatever the range's lower end says.
bool SyncControl::withinVfoLimits(double hz) const { return hz > 0.0 && hz >= m_vfoLow && hz <= m_vfoHigh; }

// Sending

void SyncControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_sendTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Whatever this tick finds, it leaves nothing pending: the next mark starts the tick again,
    // a period from then.
    m_sendTimer.stop();
    if (!m_client) {
        for (const Record& record : qAsConst(m_outgoing))
            record->header = 0;
        m_pending = false;
        return;
    }
    if (!m_pending)
        return;
    for (int i = 0; i < m_outgoing.size(); ++i) {
        Record& record = m_outgoing[i];
        if (!receiverSynced(i)) {
            record->header = 0;
            continue;
        }
        // Marked before the receiver holds its frequencies, it goes out once it does.
        if (record->header == 0 || !holdsVfos(i))
            continue;
        m_client->sendState(record);
        record->header = 0;
    }
    m_pending = false;
}

// Receiving

void SyncControl::stateChanged(eSyncDatagram datagram)
{
    if (datagram.kind == vtr::sync::ResendRequestKind) {
        for (const Record& record : qAsConst(m_outgoing))
            record->header = 1;
        setPending();
        return;
    }
    const int k = datagram.receiver;
    if (k >= m_outgoing.size() || !receiverSynced(k))
        return;
    // The receiver windows truncate the frequencies to whole hertz: only finite ones reach them.
    const double vfoA = datagram.vfoA;
    const double vfoB = datagram.vfoB;
    if (!std::isfinite(vfoA) || !std::isfinite(vfoB))
        return;

    m_holdOff = true;
    m_holdOffEndMs = vtr::currentClock().monotonicMs() + holdOffMs;

    eSyncDatagram& record = *m_outgoing.at(k);
    const int modulation = vtr::modes::syncModeToModulation(datagram.mode);
    if (modulation < 0)
        datagram.mode = record.mode; // an unknown mode leaves this receiver's mode as it is
    // A VFO the receiver windows refuse leaves this receiver's as it is.
    const bool followA = withinVfoLimits(vfoA);
    const bool followB = withinVfoLimits(vfoB);
    if (followA)
        hold(k, VfoA);
    else
        datagram.vfoA = record.vfoA;
    if (followB)
        hold(k, VfoB);
    else
        datagram.vfoB = record.vfoB;
    record = datagram;
    // Another instance's state goes out again only when asked for (a resend request): sent with
    // a later local change, it could turn that instance back from a newer change of its own.
    record.header = 0;

    const uint receiver = uint(k);
    if (followA)
        emit changedVFOA(receiver, vfoA);
    if (followB)
        emit changedVFOB(receiver, vfoB);
    if (modulation >= 0)
        emit changedModulation(receiver, modulation);
    emit trxState(receiver, datagram.trxState != 0);
    if (syncRit()) {
        emit changedRitEnable(receiver, datagram.ritEnable != 0);
        emit changedRitOffset(receiver, datagram.ritOffset);
    }
    if (syncFilter())
        emit changedFilter(receiver, datagram.filterLow, datagram.filterHigh);
}

// Connection

void SyncControl::setOpen(bool state)
{
    if (state) {
        Client* old = m_client;
        m_client = new Client;
        if (old) {
            disconnectClient(old);
            old->deleteLater();
        }
        m_client->connectToServer(m_options->leAddr->text(), quint16(m_options->sbPort->value()));
        connectClient(m_client);
        return;
    }
    if (m_client) {
        disconnectClient(m_client);
        Client* client = m_client;
        m_client = nullptr;
        // Later, as the switch may be turned off from a slot that the client's signals reach.
        client->deleteLater();
    }
    m_options->pbStart->setIcon(QIcon(m_disconnected));
}

void SyncControl::connectClient(Client* client)
{
    CHECKED_CONNECT(client, SIGNAL(clientState(int)), this, SLOT(clientState(int)));
    CHECKED_CONNECT(client, SIGNAL(stateChanged(eSyncDatagram)), this, SLOT(stateChanged(eSyncDatagram)));
    CHECKED_CONNECT(client, SIGNAL(resendState(eSyncDatagram)), this, SLOT(stateChanged(eSyncDatagram)));
}

void SyncControl::disconnectClient(Client* client)
{
    CHECKED_DISCONNECT(client, SIGNAL(clientState(int)), this, SLOT(clientState(int)));
    CHECKED_DISCONNECT(client, SIGNAL(stateChanged(eSyncDatagram)), this, SLOT(stateChanged(eSyncDatagram)));
    CHECKED_DISCONNECT(client, SIGNAL(resendState(eSyncDatagram)), this, SLOT(stateChanged(eSyncDatagram)));
}

// Only a new address or port starts the connection again: a settings read that leaves them as
// they were (as the one that switched sync on) keeps it.
void SyncControl::changedParam()
{
    const QString address = m_options->leAddr->text();
    const quint16 port = quint16(m_options->sbPort->value());
    if (m_client && (address != m_client->address() || port != m_client->port()))
        m_client->connectToServer(address, port);
}

void SyncControl::clientState(int index)
{
    switch (index) {
    case 0:
        m_options->pbStart->setIcon(QIcon(m_disconnected));
        break;
    case 1:
        m_options->setConnectIcon(m_connected);
        break;
    case 2:
        m_options->setConnectIcon(m_connecting);
        break;
    default:
        break;
    }
}

// The page's switches

void SyncControl::updateSync(bool state)
{
    if (state && m_client)
        m_client->requestState();
}

void SyncControl::onSyncFilter(bool state)
{
    if (!state)
        return;
    for (int i = 0; i < m_outgoing.size(); ++i) {
        eSyncDatagram& record = *m_outgoing.at(i);
        record.filterLow = m_local.at(i)->filterLow;
        record.filterHigh = m_local.at(i)->filterHigh;
        record.header = 1;
    }
    setPending();
}

void SyncControl::onSyncRit(bool state)
{
    if (!state)
        return;
    for (int i = 0; i < m_outgoing.size(); ++i) {
        eSyncDatagram& record = *m_outgoing.at(i);
        record.ritEnable = m_local.at(i)->ritEnable;
        record.ritOffset = m_local.at(i)->ritOffset;
        record.header = 1;
    }
    setPending();
}

bool SyncControl::receiverSynced(int index) const
{
    if (!m_options)
        return false;
    const QList<QCheckBox*>& boxes = m_options->receiverBoxes();
    return index >= 0 && index < boxes.size() && boxes.at(index)->isChecked();
}

// The page goes with the dialog that took it: without it nothing is synced.
bool SyncControl::syncFilter() const { return m_options && m_options->chbFilter->isChecked(); }
bool SyncControl::syncRit() const { return m_options && m_options->chbRitEnable->isChecked(); }
