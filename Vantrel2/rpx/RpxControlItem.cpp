/*
 * Serves one WebSocket client of a transceiver control protocol. Incoming texts go through the
 * parser to command objects, which act on the shared transceiver state or on this client's private
 * stream settings; signals of the shared state come back as queued calls that announce new values.
 * IQ and audio samples travel in binary frames: a stream client signals readiness, its samples are
 * converted straight into a placed frame, and pump() writes waiting frames one by one while the
 * socket is idle. Shutdown releases keyed transceivers first, then cuts the connections, the
 * streams and the socket.
 */
#include "RpxControlItem.h"

#include "CwStateMachine.h"
#include "RpxCwCommands.h"
#include "RpxFrequencyCommands.h"
#include "RpxHandshakeCommands.h"
#include "RpxLevelCommands.h"
#include "RpxSpotCommands.h"
#include "RpxSquelchCommands.h"
#include "RpxStreamCommands.h"
#include "RpxSwitchCommands.h"
#include "RpxTransmitCommands.h"
#include "RpxValueTimeout.h"
#include "StreamServers.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Korvane {

namespace {

// Pairs in one receive-audio frame, and values asked for in a transmit request.
int audioBlock(double rate)
{
    // At 48000 a block of 4096 pairs lasts about 85 ms, and so does one of 2048 at 24000. Every
    // other rate gets 1024 pairs, which is 128 ms at 8000. The fuzzy comparison tolerates rounding
    // in a computed rate.
    if (qFuzzyCompare(rate, 48000.0))
        return 4096;
    if (qFuzzyCompare(rate, 24000.0))
        return 2048;
    return 1024;
}

// A client that keeps losing frames causes at most one warning in this interval, with the number
// lost since the previous warning.
constexpr qint64 dropLogIntervalMs = 5000;

void disconnectAll(QList<QMetaObject::Connection>& connections)
{
    // Handles whose connection has ended already do no harm: disconnect() just returns false for
    // them.
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
}

} // namespace

// The order of the steps matters: the commands are created and registered, then the signals are
// connected, and only then does the burst of announce() calls go out. Its texts reach the socket
// through the parser's message signal, which makeOwnConnections() connects.
RpxControlItem::RpxControlItem(RpxTrxState* shared, QWebSocket* socket, QTcpSocket* transport, QObject* parent)
    : QObject(parent)
    , m_shared(shared)
    , m_own(false)
    , m_sendMutex(std::make_shared<std::mutex>())
    , m_socket(socket)
    , m_transport(transport)
{
    // From here on m_socket holds the socket. A Qt parent left in place could delete it while this
    // item still uses it.
    m_socket->setParent(nullptr);
    m_socket->setMaxAllowedIncomingFrameSize(maxIncomingMessage);
    m_socket->setMaxAllowedIncomingMessageSize(maxIncomingMessage);

    ValueTimeout::registerMetaType();
    // Leaves room in front of the frame for the WebSocket header, which writeWireHeader() puts
    // there backwards from the frame's start.
    m_requestFrame.resize(wirePrefix + headerSize);
#ifdef Q_OS_LINUX
    // The system's socket holds little that is not on its way yet: what this client cannot take
    // waits here, where texts can pass it.
    if (m_transport && m_transport->socketDescriptor() >= 0) {
        const int lowWater = sendLowWater;
        ::setsockopt(int(m_transport->socketDescriptor()), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &lowWater,
                     sizeof lowWater);
    }
#endif

    createCommands();
    makeOwnConnections();
    // streamBytesPerSecond() walks the private state up to this count, so it has to agree with the
    // shared one before a stream starts.
    m_own.setTrxCount(m_shared->trxCount());

    for (RpxParserCommandAbsract* command : m_parser.commands())
        command->announce();

    m_quiet.start();
    m_lifeTimer = new QTimer(this);
    connect(m_lifeTimer, &QTimer::timeout, this, &RpxControlItem::checkLife);
    // Looks eight times per timeout, but not more often than every 5 ms: a timeout of 10 ms gives
    // 10 / 8 = 1, raised to 5. A later setSilenceTimeout() changes the limit that checkLife()
    // compares with, not this interval.
    m_lifeTimer->start(std::max(silenceTimeout() / 8, 5));
}

RpxControlItem::~RpxControlItem()
{
    // Still calls into the shared state to release keyed transceivers, so that state has to
    // outlive this object.
    shutdown();
    // The commands go before the parser and the states they point to.
    qDeleteAll(findChildren<RpxParserCommandAbsract*>(QString(), Qt::FindDirectChildrenOnly));
}

// Creates a command that works on the shared state and registers it with the parser. The
// destructor looks for the commands among this item's direct children, which is why the item is
// passed as the last argument.
template <class Command>
Command* RpxControlItem::add()
{
    auto* command = new Command(&m_parser, m_shared, this);
    m_parser.addCommand(command);
    return command;
}

// Like add(), but bound to the private state, so that the stream rates and starts of one client
// leave the other clients alone.
template <class Command>
Command* RpxControlItem::addOwn()
{
    auto* command = new Command(&m_parser, &m_own, this);
    m_parser.addCommand(command);
    return command;
}

// Connects a signal of the shared state to a command. The command is the context object, so the
// slot is no longer called once the command is deleted, and the handle is recorded for shutdown()
// to cut earlier than that.
template <class Signal, class Command, class Slot>
QMetaObject::Connection RpxControlItem::onShared(Signal signal, Command* command, Slot slot)
{
    // Queued even from the server thread: the texts leave in the order of the state's signals.
    const auto connection = connect(m_shared, signal, command, slot, Qt::QueuedConnection);
    m_connections.append(connection);
    return connection;
}

// The opposite direction of onShared(): a value set by the client goes to the shared state. As
// m_shared is the context object, a lambda given as slot runs in the state's thread as well.
template <class Command, class Signal, class Slot>
QMetaObject::Connection RpxControlItem::onSet(Command* command, Signal signal, Slot slot)
{
    // To the shared state's thread: the state applies the value there.
    const auto connection = connect(command, signal, m_shared, slot);
    m_connections.append(connection);
    return connection;
}

// The registration table: one line per command, in the order of the initial burst. A command
// that does not exist yet keeps its place as a comment.
void RpxControlItem::createCommands()
{
    add<RpxCommandProtocol>();                                                       // 1 protocol
    add<RpxCommandDevice>();                                                         // 2 device
    add<RpxCommandRxSmeter>();                                                       // 3 rx_smeter
    onShared(&RpxTrxState::receiveOnlyChanged, add<RpxCommandReceiveOnly>(),         // 4 receive_only
             &RpxCommandReceiveOnly::announce);
    add<RpxCommandTrxCount>();                                                       // 5 trx_count
    add<RpxCommandChannelCount>();                                                   // 6 channels_count
    add<RpxCommandVfoLimits>();                                                      // 7 vfo_limits
    {                                                                                // 8 if_limits
        auto* c = add<RpxCommandIfLimits>();
        c->rateConnection = onShared(&RpxTrxState::sampleRateChanged, c, &RpxCommandIfLimits::announce);
    }
    add<RpxCommandModulationsList>();                                                // 9 modulations_list
    {                                                                                // 10 start
        auto* c = add<RpxCommandStart>();
        c->announceConnection = onShared(&RpxTrxState::started, c, &RpxCommandStart::announce);
        // This link does not pass through onSet() and is not in m_connections: the command holds
        // the handle, and the connection ends at the latest with the command.
        c->setConnection = connect(c, &RpxCommandStart::startChanged, m_shared, &RpxTrxState::start);
    }
    {                                                                                // 11 stop
        auto* c = add<RpxCommandStop>();
        c->announceConnection = onShared(&RpxTrxState::stoped, c, &RpxCommandStop::announce);
        c->setConnection = connect(c, &RpxCommandStop::stopChanged, m_shared, &RpxTrxState::stop);
    }
    {                                                                                // 12 vfo
        auto* c = add<RpxCommandVfo>();
        onShared(&RpxTrxState::vfoChanged, c, &RpxCommandVfo::currentStatus);
        // The command gives the frequency as a double and the state takes an integer; the cast
        // cuts the fraction, so 7100000.9 becomes 7100000. The lambda copies the state's pointer
        // and does not need this item.
        onSet(c, &RpxCommandVfo::vfoChanged, [s = m_shared](uint t, uint ch, double hz) { s->setVfo(t, ch, qlonglong(hz)); });
    }
    onShared(&RpxTrxState::ddsFreqChanged, add<RpxCommandDds>(), &RpxCommandDds::currentStatus); // 13 dds
    {                                                                                // 14 if
        auto* c = add<RpxCommandIf>();
        onShared(&RpxTrxState::ifFreqChanged, c, &RpxCommandIf::currentStatus);
        onSet(c, &RpxCommandIf::ifChanged, &RpxTrxState::setIfFreq);
    }
    {                                                                                // 15 modulation
        auto* c = add<RpxCommandModulation>();
        onShared(&RpxTrxState::modulationChanged, c, &RpxCommandModulation::currentStatus);
        onSet(c, &RpxCommandModulation::valueChanged, &RpxTrxState::setModulation);
    }
    {                                                                                // 16 rx_filter_band
        auto* c = add<RpxCommandRxFilter>();
        onShared(&RpxTrxState::rxFilterChanged, c, [c](uint t) { c->notifyLater(t); });
        onSet(c, &RpxCommandRxFilter::valueChanged, &RpxTrxState::setRxFilter);
    }
    {                                                                                // 17 rx_enable
        auto* c = add<RpxCommandRxEnable>();
        onShared(&RpxTrxState::rxEnableChanged, c, &RpxCommandEnable::currentStatus);
        onSet(c, &RpxCommandRxEnable::rxEnableChanged, &RpxTrxState::setRxEnable);
    }
    {                                                                                // 18 rx_channel_enable
        auto* c = add<RpxCommandRxChannel>();
        // The lambda turns the signal's unsigned numbers into the int arguments used here. With c
        // as context object it is not called after the command is gone.
        onShared(&RpxTrxState::channelEnableChanged, c, [c](uint t, uint ch) { c->currentStatus(int(t), int(ch)); });
        onSet(c, &RpxCommandRxChannel::valueChanged, &RpxTrxState::setChannelEnable);
    }
    {                                                                                // 19 tx_enable
        auto* c = add<RpxCommandTxEnable>();
        onShared(&RpxTrxState::txEnableChanged, c, &RpxCommandEnable::currentStatus);
        onSet(c, &RpxCommandTxEnable::txEnableChanged, &RpxTrxState::setTxEnable);
    }
    // What this client switched on, so that its going away releases it.
    const auto follow = [this](quint32& mask, bool (RpxTrxState::*isOn)(uint) const) {
        // Makes a slot that keeps one bit per transceiver: for number 2 the bit is 1 << 2 = 4.
        // Switching on sets the bit only if the shared state confirms it, so that a refused
        // request is not released later on another client's cost. The mask refers to a member of
        // this item, and numbers from 32 up have no bit in it.
        return [this, &mask, isOn](uint trx, bool on) {
            if (trx >= 32)
                return;
            if (on && (m_shared->*isOn)(trx))
                mask |= 1u << trx;
            else if (!on)
                mask &= ~(1u << trx);
        };
    };
    m_connections << connect(add<RpxCommandTrx>(), &RpxCommandTrx::trxChanged, this,  // 20 trx
                             follow(m_keyed, &RpxTrxState::trx));
    m_connections << connect(add<RpxCommandTune>(), &RpxCommandTune::tuneChanged, this, // 21 tune
                             follow(m_tuned, &RpxTrxState::tune));
    addOwn<RpxCommandIqSampleRate>();                                                // 22 iq_samplerate
    addOwn<RpxCommandIqStart>();                                                     // 23 iq_start
    addOwn<RpxCommandIqStop>();                                                      // 24 iq_stop
    addOwn<RpxCommandAudioSampleRate>();                                             // 25 audio_samplerate
    add<RpxCommandReady>();                                                          // 26 ready
    add<RpxCommandCwMakros>();                                                       // 27 cw_macros
    add<RpxCommandCwMakrosStop>();                                                   // 28 cw_macros_stop
    add<RpxCommandCwMakrosSpeed>();                                                  // 29 cw_macros_speed
    add<RpxCommandCwMakrosDelay>();                                                  // 30 cw_macros_delay
    add<RpxCommandSpot>();                                                           // 31 spot
    add<RpxCommandSpotDelete>();                                                     // 32 spot_delete
    {                                                                                // 33 rit_enable
        auto* c = add<RpxCommandRitEnable>();
        onShared(&RpxTrxState::ritEnableChanged, c, [c](uint t) { c->currentStatus(int(t)); });
        onSet(c, &RpxCommandFlag::valueChanged, &RpxTrxState::setRitEnable);
    }
    {                                                                                // 34 xit_enable
        auto* c = add<RpxCommandXitEnable>();
        onShared(&RpxTrxState::xitEnableChanged, c, [c](uint t) { c->currentStatus(int(t)); });
        onSet(c, &RpxCommandFlag::valueChanged, &RpxTrxState::setXitEnable);
    }
    {                                                                                // 35 split_enable
        auto* c = add<RpxCommandSplitEnable>();
        onShared(&RpxTrxState::splitEnableChanged, c, [c](uint t) { c->currentStatus(int(t)); });
        onSet(c, &RpxCommandFlag::valueChanged, &RpxTrxState::setSplitEnable);
    }
    {                                                                                // 36 rit_offset
        auto* c = add<RpxCommandRitOffset>();
        onShared(&RpxTrxState::ritOffsetChanged, c, [c](uint t) { c->currentStatus(int(t)); });
        onSet(c, &RpxCommandOffset::valueChanged, &RpxTrxState::setRitOffset);
    }
    {                                                                                // 37 xit_offset
        auto* c = add<RpxCommandXitOffset>();
        onShared(&RpxTrxState::xitOffsetChanged, c, [c](uint t) { c->currentStatus(int(t)); });
        onSet(c, &RpxCommandOffset::valueChanged, &RpxTrxState::setXitOffset);
    }
    add<RpxCommandCwMessage>();                                                      // 38 cw_msg
    addOwn<RpxCommandAudioStart>();                                                  // 39 audio_start
    addOwn<RpxCommandAudioStop>();                                                   // 40 audio_stop
    add<RpxCommandTxTransfer>();                                                     // 41 tx_footswitch
    {                                                                                // 42 callsign_send
        auto* c = add<RpxCommandCwCallsignSend>();
        // Without a CW sender the command is registered all the same; it merely has nothing that
        // triggers its callsign text.
        if (CwStateMachine* sender = m_shared->cwSender().get())
            m_connections.append(connect(sender, &CwStateMachine::endCallsign, c, &RpxCommandCwCallsignSend::send,
                                         Qt::QueuedConnection));
    }
    onShared(&RpxTrxState::appFocusChanged, add<RpxCommandAppFocus>(),               // 43 app_focus
             &RpxCommandAppFocus::announce);
    add<RpxCommandSetInFocus>();                                                     // 44 set_in_focus
    add<RpxCommandSpotClear>();                                                      // 45 spot_clear
    // One signal feeds two commands: txSwr triggers the power text and the SWR text, queued in
    // this order.
    onShared(&RpxTrxState::txSwr, add<RpxCommandTxPower>(), &RpxCommandTxPower::announce); // 46 tx_power
    onShared(&RpxTrxState::txSwr, add<RpxCommandTxSwr>(), &RpxCommandTxSwr::announce);     // 47 tx_swr
    onShared(&RpxTrxState::volumeChanged, add<RpxCommandVolume>(), &RpxCommandVolume::announce); // 48 volume
    {                                                                                // 49 rx_volume
        auto* c = add<RpxCommandRxVolume>();
        onShared(&RpxTrxState::rxVolumeChanged, c, [c](uint t, uint ch) { c->currentStatus(int(t), int(ch)); });
        onSet(c, &RpxCommandRxVolume::volumeChanged, &RpxTrxState::setRxVolume);
    }
    add<RpxCommandRxBalance>();                                                      // 50 rx_balance
    add<RpxCommandSqlEnable>();                                                      // 51 sql_enable
    add<RpxCommandSqlLevel>();                                                       // 52 sql_level
    add<RpxCommandDrive>();                                                          // 53 drive
    add<RpxCommandTuneDrive>();                                                      // 54 tune_drive
    add<RpxCommandCwMakrosSpeedUp>();                                                // 55 cw_macros_speed_up
    add<RpxCommandCwMakrosSpeedDown>();                                              // 56 cw_macros_speed_down
    add<RpxCommandMute>();                                                           // 57 mute
    add<RpxCommandRxMute>();                                                         // 58 rx_mute
    add<RpxCommandClickSpot>();                                                      // 59 clicked_on_spot
    add<RpxCommandVelkorSwitchRx>();                                                 // 60 velkor_switch_rx
    add<RpxCommandVelkorSwitchChannel>();                                            // 61 velkor_switch_channel
    add<RpxCommandCtcssEnable>();                                                    // 62 ctcss_enable
    add<RpxCommandCtcssMode>();                                                      // 63 ctcss_mode
    add<RpxCommandCtcssRxTone>();                                                    // 64 ctcss_rx_tone
    add<RpxCommandCtcssTxTone>();                                                    // 65 ctcss_tx_tone
    add<RpxCommandCtcssLevel>();                                                     // 66 ctcss_level
}

// Ties the socket, the parser and both states to this item. Every handle lands in m_connections,
// so that shutdown() can cut them all before the stream sets go. Signals of the shared state are
// queued; those of the private state use the default connection, a direct call within one thread,
// so a start or a new rate takes effect inside the command that caused it.
void RpxControlItem::makeOwnConnections()
{
    QWebSocket* socket = m_socket.get();
    m_connections << connect(socket, &QWebSocket::disconnected, this, &RpxControlItem::onDisconnected)
                  << connect(socket, &QWebSocket::textMessageReceived, this, &RpxControlItem::onTextReceived)
                  << connect(&m_parser, &RpxParserAbstract::message, this, &RpxControlItem::onSendMessage)
                  << connect(socket, &QWebSocket::binaryMessageReceived, this, &RpxControlItem::onBinaryReceived)
                  << connect(socket, &QWebSocket::textFrameReceived, this, &RpxControlItem::noteLife)
                  << connect(socket, &QWebSocket::binaryFrameReceived, this, &RpxControlItem::noteLife)
                  << connect(socket, &QWebSocket::pong, this, &RpxControlItem::noteLife)
                  << connect(m_shared, &RpxTrxState::trxCountChanged, this, &RpxControlItem::onTrxCountChanged,
                             Qt::QueuedConnection)
                  << connect(
                         m_shared, &RpxTrxState::sampleRateChanged, this,
                         [this](double rate) {
                             // Without a set the new rate need not be remembered: openIq() asks
                             // the shared state for the current one when it builds a set.
                             if (m_iqSet)
                                 m_iqSet->setSampleRate(rate);
                         },
                         Qt::QueuedConnection)
                  << connect(&m_own, &RpxTrxState::iqOutSampleRateChanged, this,
                             [this](uint rate) {
                                 if (m_iqSet)
                                     m_iqSet->setClientRate(rate);
                             })
                  << connect(&m_own, &RpxTrxState::audioSampleRateChanged, this,
                             [this](uint rate) {
                                 if (m_audioSet)
                                     m_audioSet->setClientRate(rate);
                             })
                  << connect(&m_own, &RpxTrxState::iqStartChanged, this, &RpxControlItem::onStartIQ)
                  << connect(&m_own, &RpxTrxState::audioStartChanged, this, &RpxControlItem::onStartAudio);
    m_connections << connect(m_shared, &RpxTrxState::trxChanged, this, &RpxControlItem::transmitFlush,
                             Qt::QueuedConnection);
    // With a transport, writeFrame() writes past the WebSocket, so progress has to be taken from
    // the socket that really gets the bytes.
    if (m_transport)
        m_connections << connect(m_transport, &QTcpSocket::bytesWritten, this, &RpxControlItem::onBytesWritten);
    else
        m_connections << connect(socket, &QWebSocket::bytesWritten, this, &RpxControlItem::onBytesWritten);
}

// Opens the IQ client of one receiver and builds the set on first use. The set gets both of its
// rates before it joins the server, so that a feeder finds it configured.
void RpxControlItem::openIq(uint rx)
{
    if (!m_iqSet) {
        m_iqSet = std::make_unique<IqClientSet>(NoStreamClients{});
        m_iqSet->setSampleRate(m_shared->sampleRate());
        m_iqSet->setClientRate(m_own.iqOutSampleRate());
        IqServer::instance()->addClientSet(m_iqSet.get());
    }
    // Connected only when open() returns true: a second connection to the same client would run
    // onSendIQ() twice for each signal.
    if (m_iqSet->open(rx))
        connect(m_iqSet->client(rx).get(), &IQReceiverChannelClient::readyRead, this, &RpxControlItem::onSendIQ,
                Qt::QueuedConnection);
}

// Audio runs both ways: the receiver client reports samples that onSendAudio() sends out, while
// the transmitter client asks for samples, which onReceiveAudio() passes on to the remote side as
// a request.
void RpxControlItem::openAudio(uint rx)
{
    if (!m_audioSet) {
        m_audioSet = std::make_unique<AudioClientSet>(NoStreamClients{});
        m_audioSet->setClientRate(m_own.audioSampleRate());
        // Joining the server gives the set the device's rate.
        AudioServer::instance()->addClientSet(m_audioSet.get());
    }
    if (m_audioSet->open(rx)) {
        connect(m_audioSet->receiver(rx).get(), &AudioReceiverClient::readyRead, this, &RpxControlItem::onSendAudio,
                Qt::QueuedConnection);
        connect(m_audioSet->transmitter(rx).get(), &AudioTransmitterClient::needSignal, this,
                &RpxControlItem::onReceiveAudio, Qt::QueuedConnection);
    }
}

void RpxControlItem::releaseIq()
{
    if (!m_iqSet)
        return;
    // Leave the server first, so no feeder is inside a walk over the set; then stop.
    IqServer::instance()->removeClientSet(m_iqSet.get());
    m_iqSet->stopAll();
    m_iqSet.reset();
    if (!m_audioSet) {
        // IQ and audio frames share one queue, so its memory is given back only when the other
        // kind of stream has no set either.
        m_queue.release();
        giveBackFreedMemory();
    }
}

void RpxControlItem::releaseAudio()
{
    if (!m_audioSet)
        return;
    AudioServer::instance()->removeClientSet(m_audioSet.get());
    m_audioSet->stopAll();
    m_audioSet.reset();
    // Swapping with an empty vector frees the memory; clear() would keep the capacity.
    std::vector<Frame>().swap(m_txAudio);
    if (!m_iqSet) {
        m_queue.release();
        giveBackFreedMemory();
    }
}

// A missing set counts as size 0, so the loop is skipped and the answer is false. Places in the
// set without a client are passed over.
bool RpxControlItem::anyIqRunning() const
{
    for (std::size_t i = 0, n = m_iqSet ? m_iqSet->size() : 0; i < n; ++i)
        if (const auto client = m_iqSet->client(i); client && client->isRunning())
            return true;
    return false;
}

bool RpxControlItem::anyAudioRunning() const
{
    // Looking at the receivers is enough, because onStartAudio() starts and closes a receiver and
    // its transmitter together.
    for (std::size_t i = 0, n = m_audioSet ? m_audioSet->size() : 0; i < n; ++i)
        if (const auto client = m_audioSet->receiver(i); client && client->isRunning())
            return true;
    return false;
}

void RpxControlItem::giveBackFreedMemory()
{
#ifdef __GLIBC__
    // Asks the glibc allocator to return free heap memory to the system, since it may otherwise
    // keep the large stream buffers for reuse.
    malloc_trim(0);
#endif
}

void RpxControlItem::onTrxCountChanged(uint count)
{
    // A queued call that was already posted can still arrive after its connection was cut or the
    // client was closed.
    if (m_closing)
        return;
    m_own.setTrxCount(count);
    // Clients of transceivers that are gone go too; new transceivers get theirs at their start.
    if (m_iqSet)
        m_iqSet->truncate(int(count));
    if (m_audioSet)
        m_audioSet->truncate(int(count));
    // With streams on 0 and 3 and a new count of 2, stream 0 goes on and the set stays. With a
    // stream on 3 alone nothing runs any more, and the whole set is given up.
    if (m_iqSet && !anyIqRunning())
        releaseIq();
    if (m_audioSet && !anyAudioRunning())
        releaseAudio();
}

// May run more than once: the second time the masks, the connection list and the sets are empty,
// and an unconnected socket is left alone. m_closing is set before the streams go, so that queued
// calls arriving later return early.
void RpxControlItem::shutdown()
{
    // The server going away is this client going away: its disconnection is no longer followed.
    releaseKeyed();
    disconnectAll(m_connections);
    m_closing = true;
    releaseIq();
    releaseAudio();
    if (m_socket) {
        std::lock_guard<std::mutex> guard(*m_sendMutex);
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

// Visits the transceivers upwards until both masks are empty, clearing each bit on the way:
// m_keyed = 5 leads through 0, 1 and 2 and releases 0 and 2. As follow() sets no bit above 31, the
// shift stays in range. The shared state is asked again before each release, because the
// transmission may have ended by other means.
void RpxControlItem::releaseKeyed()
{
    m_shared->releaseCwClient(this);
    // A transceiver this client keyed or tuned and that still transmits goes back to receive.
    for (uint trx = 0; m_keyed != 0 || m_tuned != 0; ++trx) {
        const quint32 bit = 1u << trx;
        if (m_keyed & bit && m_shared->trx(trx))
            m_shared->setTrx(trx, false);
        if (m_tuned & bit && m_shared->tune(trx))
            m_shared->setTune(trx, false);
        m_keyed &= ~bit;
        m_tuned &= ~bit;
    }
}

void RpxControlItem::onDisconnected()
{
    releaseKeyed();
    // Not a plain delete: this runs inside the socket's own signal, and the destructor would
    // destroy the socket while it is still emitting.
    deleteLater();
}

void RpxControlItem::onTextReceived(const QString& text)
{
    // The limit is in UTF-8 bytes, but QString counts UTF-16 units, each of which takes one to
    // three bytes. Longer than the limit in units is thus too long for certain, up to a third of
    // it fits for certain, and only lengths between are converted and measured. With a limit of
    // 300, 100 units pass unmeasured, while 101 units of three bytes make 303 and are refused.
    if (text.size() > maxIncomingText
        || (text.size() > maxIncomingText / 3 && text.toUtf8().size() > maxIncomingText)) {
        closeFor(QWebSocketProtocol::CloseCodeTooMuchData, "text too large");
        return;
    }
    m_parser.parse(text);
    emit log(text);
}

namespace {

// One value for all clients of the process; being atomic, it can be set from another thread.
std::atomic<int> silenceTimeoutMs{RpxControlItem::defaultSilenceTimeoutMs};

} // namespace

// Values below 10 ms are raised to 10, so a timeout of 0 does not switch the check off.
void RpxControlItem::setSilenceTimeout(int ms) { silenceTimeoutMs.store(std::max(ms, 10)); }
int RpxControlItem::silenceTimeout() { return silenceTimeoutMs.load(); }

// Runs for single frames and pongs, not just whole messages, so a long message that arrives in
// pieces keeps its sender alive. Clearing m_pinged makes the next checkLife() send a new ping.
void RpxControlItem::noteLife()
{
    m_pinged = false;
    m_quiet.start();
}

// A client is quiet while it sends nothing (a ping unanswered) and, when bytes wait for it, none
// of them moves: a client that reads on, however slowly, is not quiet.
void RpxControlItem::checkLife()
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The first round sends a ping and starts the clock; later rounds measure the quiet time until
    // noteLife() reports an answer and the cycle starts over. With a timeout of 8000 ms the timer
    // ticks every 1000 ms, so a dead client is closed some 8 to 9 seconds after the unanswered
    // ping.
    if (!m_pinged) {
        m_pinged = true;
        m_quiet.start();
        // A ping writes to the WebSocket just as a text does, hence the same mutex.
        std::lock_guard<std::mutex> guard(*m_sendMutex);
        m_socket->ping();
        return;
    }
    if (m_quiet.elapsed() < silenceTimeout())
        return;
    spdlog::warn("RPX client {}: no answer for {} ms, closed", m_socket->peerAddress().toString().toStdString(),
                 m_quiet.elapsed());
    // Transmission ends before the socket is torn down. A later releaseKeyed() from
    // onDisconnected() then finds empty masks.
    releaseKeyed();
    m_closing = true;
    // A peer that does not answer would not finish a closing handshake either.
    m_socket->abort();
}

// Only the first reason counts: with m_closing set, further calls neither log nor close again.
// From then on onSendMessage() and sendStreamFrame() return at once, and the item lives until the
// socket reports its disconnection.
void RpxControlItem::closeFor(int code, const char* why)
{
    if (m_closing)
        return;
    m_closing = true;
    spdlog::warn("RPX client {}: closed ({})", m_socket->peerAddress().toString().toStdString(), why);
    std::lock_guard<std::mutex> guard(*m_sendMutex);
    m_socket->close(QWebSocketProtocol::CloseCode(code));
}

void RpxControlItem::onSendMessage(QString message)
{
    if (m_closing)
        return;
    // A client that does not read lets its texts pile up in the socket, so beyond this backlog it
    // is closed. The test has to stay ahead of the lock: closeFor() takes the same std::mutex, and
    // one thread must not lock that twice.
    if (m_socket->bytesToWrite() > closeBacklog) {
        closeFor(QWebSocketProtocol::CloseCodePolicyViolated, "not reading");
        return;
    }
    std::lock_guard<std::mutex> guard(*m_sendMutex);
    m_socket->sendTextMessage(message);
}

// Bytes a second of the running streams take as frames (float pairs).
qint64 RpxControlItem::streamBytesPerSecond() const
{
    // A pair of 4-byte floats takes 8 bytes. One IQ and one audio stream at 48000 each give 2 *
    // 384000 = 768000 bytes; the frame headers are not counted.
    qint64 bytes = 0;
    for (uint trx = 0, n = m_own.trxCount(); trx < n; ++trx) {
        if (m_own.iqStart(trx))
            bytes += qint64(m_own.iqOutSampleRate()) * 8;
        if (m_own.audioStart(trx))
            bytes += qint64(m_own.audioSampleRate()) * 8;
    }
    return bytes;
}

qint64 RpxControlItem::queueLimit() const
{
    // The bytes of one second serve as the limit, so the queue holds about a second of the running
    // streams. With no stream started the limit is 0.
    return streamBytesPerSecond();
}

bool RpxControlItem::socketIdle() const
{
    // Frames go directly to the transport when there is one, so its buffer is the one to ask;
    // otherwise the WebSocket speaks for itself.
    return (m_transport ? m_transport->bytesToWrite() : m_socket->bytesToWrite()) == 0;
}

// Reserves a frame in the queue's own storage and returns its start, with wirePrefix bytes free in
// front. The caller fills it and then calls sendStreamFrame(), which either writes from that place
// or pushes it onto the queue.
char* RpxControlItem::placeFrame(int size)
{
    return m_queue.place(wirePrefix + size) + wirePrefix;
}

// Sends or queues the frame that placeFrame() reserved last. Waiting frames get their turn first,
// which keeps the order of the samples; the new one is written directly only if the queue is empty
// and the socket idle. A frame the queue refuses is dropped and counted, so a slow client loses
// samples instead of using up memory.
void RpxControlItem::sendStreamFrame(int size, quint32 type, quint32 rx)
{
    if (m_closing)
        return;
    if (!m_queue.empty())
        pump();
    if (m_queue.empty() && socketIdle()) {
        writeFrame(m_queue.placed() + wirePrefix, size);
        return;
    }
    if (m_queue.push(wirePrefix, size, type, rx, queueLimit())) {
        // The socket may be idle by now. Without this call the frame could wait for a bytesWritten
        // signal that nothing is left to cause.
        pump();
        return;
    }
    ++m_droppedFrames;
    ++m_droppedSinceLog;
    // The timer is invalid until the first drop, which is therefore logged at once; later ones are
    // only added up until the interval is over.
    if (!m_dropLog.isValid() || m_dropLog.elapsed() >= dropLogIntervalMs) {
        spdlog::warn("RPX client {}: {} frames dropped, {} bytes unsent ({} in all)",
                     m_socket->peerAddress().toString().toStdString(), m_droppedSinceLog,
                     m_queue.bytes() + (m_transport ? m_transport->bytesToWrite() : m_socket->bytesToWrite()),
                     m_droppedFrames);
        m_droppedSinceLog = 0;
        m_dropLog.start();
    }
}

void RpxControlItem::writeFrame(char* frame, int size)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The flush reports what it wrote at once (bytesWritten): the pump that starts waits until
    // this write is over.
    const bool pumping = m_pumping;
    m_pumping = true;
    {
        SpinLockGuard spin(m_binaryLock);
        if (m_transport) {
            // What the WebSocket would write, without its copy of the data and its second write.
            const int header = writeWireHeader(frame, size);
            // The header ends where the frame begins, so one write covers both: a frame of 1000
            // bytes has a 4-byte header, and 1004 bytes go out from frame - 4.
            m_transport->write(frame - header, header + size);
            // To the system now, as far as it takes it, rather than on the next pass of the loop.
            m_transport->flush();
        } else {
            std::lock_guard<std::mutex> guard(*m_sendMutex);
            // fromRawData() wraps the bytes without a copy, so the frame's memory must stay
            // untouched until the call has returned.
            m_socket->sendBinaryMessage(QByteArray::fromRawData(frame, size));
        }
    }
    // Put back to its former value, not cleared: when pump() is the caller, its own mark has to
    // stay set until its loop ends.
    m_pumping = pumping;
}

void RpxControlItem::pump()
{
    // Within a write (its own bytesWritten) or a pump already: the outer one goes on.
    if (m_pumping)
        return;
    m_pumping = true;
    // Asks again before each frame: once the socket keeps bytes back, the loop ends and
    // onBytesWritten() resumes it later. The other frames stay in the queue, where a text can
    // overtake them and dropStream() can still remove them.
    while (!m_closing && !m_queue.empty() && socketIdle()) {
        RpxFrameQueue::Frame& frame = m_queue.front();
        writeFrame(frame.data(), frame.size);
        // Removed only after the write, which reads the frame's memory. The m_pumping mark keeps a
        // nested call from sending the same front frame a second time.
        m_queue.pop();
    }
    m_pumping = false;
}

// Serves both the life check and the queue. If nothing waits here or in the socket, the quiet
// clock is left alone, because the system taking bytes at once says nothing about whether the
// client still reads.
void RpxControlItem::onBytesWritten()
{
    // The system took bytes that had to wait: the client reads.
    if (!m_queue.empty() || !socketIdle())
        m_quiet.start();
    pump();
}

void RpxControlItem::dropStream(quint32 type, quint32 rx)
{
    // Reaches only the frames that still wait here; bytes already handed to the socket go out.
    m_queue.drop(type, rx);
}

// Writes the header of an unmasked, unfragmented binary WebSocket message so that it ends just
// before 'end', and returns its size; up to ten bytes must be free there. Lengths below 126 fit
// into the second byte. Up to 65535 the mark 126 and two big-endian bytes follow, above that 127
// and eight bytes: 1000 gives 82 7E 03 E8, and 70000 takes all ten bytes.
int RpxControlItem::writeWireHeader(char* end, qint64 length)
{
    constexpr unsigned char finalBinary = 0x82;
    if (length < 126) {
        end[-2] = char(finalBinary);
        end[-1] = char(length);
        return 2;
    }
    if (length <= 0xFFFF) {
        end[-4] = char(finalBinary);
        end[-3] = char(126);
        qToBigEndian(quint16(length), end - 2);
        return 4;
    }
    end[-10] = char(finalBinary);
    end[-9] = char(127);
    qToBigEndian(quint64(length), end - 8);
    return 10;
}

// Fills sixteen little-endian words, 64 bytes in all. onBinaryReceived() relies on the same
// layout: receiver, length and type are words 0, 5 and 6, found at bytes 0, 20 and 24.
void RpxControlItem::writeHeader(char* frame, quint32 receiver, quint32 rate, quint32 length, quint32 type)
{
    const quint32 words[16] = {receiver, rate, 3, 0, 0, length, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        qToLittleEndian(words[i], frame + 4 * i);
}

namespace {

// Converts first, then clamps in single precision: a value beyond the float range becomes an
// infinity and is brought back to the largest float, as an infinity is. max(lo, v) and
// min(hi, v) give v when it is NaN: a NaN stays a NaN.
void floatsTail(const double* values, int i, int total, char* out)
{
    // Finishes what a vector loop left over from index i on, or does everything when i is 0. The
    // copy through memcpy puts no demand on the alignment of 'out'.
    for (; i < total; ++i) {
        float value = float(values[i]);
        value = value < -FLT_MAX ? -FLT_MAX : value;
        value = value > FLT_MAX ? FLT_MAX : value;
        std::memcpy(out + 4 * i, &value, sizeof value);
    }
}

#if defined(__x86_64__)
// The attribute allows AVX in this function alone, so the program also runs on machines without
// it; call it only after vectors() has found the feature. Eight doubles are converted as two
// halves of four. Of 20 values the loop takes 16 and the tail the last 4.
__attribute__((target("avx"))) void floatsAvx(const double* values, int total, char* out)
{
    const __m256 lo = _mm256_set1_ps(-FLT_MAX);
    const __m256 hi = _mm256_set1_ps(FLT_MAX);
    int i = 0;
    for (; i + 8 <= total; i += 8) {
        const __m128 a = _mm256_cvtpd_ps(_mm256_loadu_pd(values + i));
        const __m128 b = _mm256_cvtpd_ps(_mm256_loadu_pd(values + i + 4));
        const __m256 f = _mm256_insertf128_ps(_mm256_castps128_ps256(a), b, 1);
        // The order of the operands matters: swapped, a NaN sample would come out as one of the
        // limits.
        _mm256_storeu_ps(reinterpret_cast<float*>(out + 4 * i), _mm256_min_ps(hi, _mm256_max_ps(lo, f)));
    }
    floatsTail(values, i, total, out);
}

// One conversion for eight values, where the machine has it.
__attribute__((target("avx512f"))) void floatsAvx512(const double* values, int total, char* out)
{
    const __m256 lo = _mm256_set1_ps(-FLT_MAX);
    const __m256 hi = _mm256_set1_ps(FLT_MAX);
    int i = 0;
    for (; i + 8 <= total; i += 8) {
        // Only the conversion is 512 bits wide; its eight floats fill a 256-bit register and are
        // clamped as in floatsAvx().
        const __m256 f = _mm512_cvtpd_ps(_mm512_loadu_pd(values + i));
        _mm256_storeu_ps(reinterpret_cast<float*>(out + 4 * i), _mm256_min_ps(hi, _mm256_max_ps(lo, f)));
    }
    floatsTail(values, i, total, out);
}

enum class Vectors { Sse2, Avx, Avx512 };

// Asks the processor once, on the first call, and keeps the answer. The widest set is tried first;
// SSE2 needs no test, since every x86-64 processor has it.
Vectors vectors()
{
    static const Vectors best = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f"))
            return Vectors::Avx512;
        return __builtin_cpu_supports("avx") ? Vectors::Avx : Vectors::Sse2;
    }();
    return best;
}
#endif

} // namespace

// Converts pairs of doubles into pairs of floats and needs room for 8 * pairs bytes in 'out'. With
// 5 pairs there are 10 values: the AVX versions take 8 at once and leave 2 to the tail, the SSE2
// loop takes two groups of 4 and leaves 2 as well.
void RpxControlItem::toFloats(const Frame* in, int pairs, char* out)
{
    // The cast below reads the frames as one unbroken run of doubles, and the floats are stored in
    // the machine's own byte order; both are right only under these two conditions.
    static_assert(sizeof(Frame) == 2 * sizeof(double), "a frame is two doubles");
    static_assert(QSysInfo::ByteOrder == QSysInfo::LittleEndian, "frames are little-endian");
    const double* values = reinterpret_cast<const double*>(in);
    const int total = 2 * pairs;
#if defined(__x86_64__)
    switch (vectors()) {
    case Vectors::Avx512:
        floatsAvx512(values, total, out);
        return;
    case Vectors::Avx:
        floatsAvx(values, total, out);
        return;
    case Vectors::Sse2:
        break;
    }
#endif
    int i = 0;
#if defined(__SSE2__)
    const __m128 lo = _mm_set1_ps(-FLT_MAX);
    const __m128 hi = _mm_set1_ps(FLT_MAX);
    for (; i + 4 <= total; i += 4) {
        // Each conversion leaves its two floats in the lower half of a register, and movelh joins
        // the two halves into one group of four.
        const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(values + i)), _mm_cvtpd_ps(_mm_loadu_pd(values + i + 2)));
        _mm_storeu_ps(reinterpret_cast<float*>(out + 4 * i), _mm_min_ps(hi, _mm_max_ps(lo, f)));
    }
#endif
    floatsTail(values, i, total, out);
}

void RpxControlItem::onSendIQ(int rx)
{
    // The call is queued, so the set may have been released or shortened since the signal was
    // sent.
    if (rx < 0 || !m_iqSet || std::size_t(rx) >= m_iqSet->size())
        return;
    const auto client = m_iqSet->client(std::size_t(rx));
    if (!client)
        return;
    const auto rate = quint32(m_iqSet->outputRate());
    constexpr int size = headerSize + 8 * iqBlock;
    // Sending can end the connection, so the conditions are asked again before every frame. Less
    // than a full block stays in the ring until a later readyRead.
    while (!m_closing && client->isRunning() && client->output().readAvailable() >= unsigned(iqBlock)) {
        char* frame = placeFrame(size);
        // The length word counts single floats, two for each pair, whereas 'size' counts bytes,
        // eight for each pair.
        writeHeader(frame, quint32(rx), rate, 2 * iqBlock, IqFrame);
        // Straight from the ring into the frame.
        char* at = frame + headerSize;
        // The block may be handed over in more than one run. 'at' moves on by eight bytes a pair,
        // so the runs land behind one another in the frame.
        const bool read = client->output().readWith(unsigned(iqBlock), [&at](const Frame* run, unsigned n) {
            toFloats(run, int(n), at);
            at += 8 * std::size_t(n);
        });
        if (!read)
            break;
        sendStreamFrame(size, IqFrame, quint32(rx));
    }
}

void RpxControlItem::onSendAudio(int rx)
{
    if (rx < 0 || !m_audioSet || std::size_t(rx) >= m_audioSet->size())
        return;
    const auto client = m_audioSet->receiver(std::size_t(rx));
    if (!client)
        return;
    const double rate = m_audioSet->clientRate();
    // Read once before the loop, so rate, block and size agree in all frames of this call. At
    // 48000 a frame carries 4096 pairs, which are 8192 values and 32768 bytes after the header.
    const int block = audioBlock(rate);
    const int size = headerSize + 8 * block;
    while (!m_closing && client->isRunning() && client->output().readAvailable() >= unsigned(block)) {
        char* frame = placeFrame(size);
        writeHeader(frame, quint32(rx), quint32(rate), quint32(2 * block), RxAudioFrame);
        char* at = frame + headerSize;
        const bool read = client->output().readWith(unsigned(block), [&at](const Frame* run, unsigned n) {
            toFloats(run, int(n), at);
            at += 8 * std::size_t(n);
        });
        if (!read)
            break;
        sendStreamFrame(size, RxAudioFrame, quint32(rx));
    }
}

// Sends, in spite of its name: it asks the client for transmit audio with a frame that is a header
// only. The length word holds the amount wanted, 4096 at a rate of 48000, and is not doubled as in
// the sample frames.
void RpxControlItem::onReceiveAudio(int rx)
{
    if (rx < 0 || m_closing || !m_audioSet)
        return;
    const double rate = m_audioSet->clientRate();
    m_requestFrame.resize(wirePrefix + headerSize);
    writeHeader(m_requestFrame.data() + wirePrefix, quint32(rx), quint32(rate), quint32(audioBlock(rate)),
                TxRequestFrame);
    // A request is not stream data: it goes ahead of the waiting frames, as a text does.
    if (m_socket->bytesToWrite() > closeBacklog) {
        closeFor(QWebSocketProtocol::CloseCodePolicyViolated, "not reading");
        return;
    }
    writeFrame(m_requestFrame.data() + wirePrefix, headerSize);
    // The socket may have taken everything: the frames that wait go on.
    pump();
}

void RpxControlItem::onBinaryReceived(QByteArray data)
{
    // Anything shorter cannot hold the header words read below.
    if (data.size() < headerSize)
        return;
    const char* frame = data.constData();
    const quint32 receiver = qFromLittleEndian<quint32>(frame);
    const quint32 length = qFromLittleEndian<quint32>(frame + 20);
    const quint32 type = qFromLittleEndian<quint32>(frame + 24);
    // The number comes from the client and is used as an index, so it is held against the
    // transceiver count and the size of the set, which need not be equal.
    if (type != TxAudioFrame || !m_audioSet || receiver >= m_shared->trxCount() || receiver >= m_audioSet->size())
        return;
    // The data part must hold exactly the values the length word promises.
    if (qint64(data.size()) != headerSize + 4 * qint64(length))
        return;
    // The check above multiplies in 64 bits: in 32 bits a length of 0x40000000 would give 4 *
    // length = 0 and pass without any data. An odd length loses its last value, so 5 floats make 2
    // pairs.
    const int pairs = int(length / 2);
    if (pairs == 0)
        return;
    // The buffer is a member, so its memory serves the next message too, until releaseAudio()
    // frees it.
    m_txAudio.resize(std::size_t(pairs));
    const char* values = frame + headerSize;
    for (int i = 0; i < pairs; ++i) {
        m_txAudio[std::size_t(i)].re = double(qFromLittleEndian<float>(values + 8 * i));
        m_txAudio[std::size_t(i)].im = double(qFromLittleEndian<float>(values + 8 * i + 4));
    }
    const auto client = m_audioSet->transmitter(receiver);
    // Straight into the output at equal rates, else into the input with one conversion task on
    // the pool; what does not fit is dropped, and a refused task is counted, never thrown.
    if (client && client->isRunning())
        client->push(m_txAudio.data(), pairs);
}

// Follows the start flag of the private state. A start creates the set and the client as needed; a
// stop closes this client, removes its waiting frames and gives up the whole set once no IQ stream
// runs any more.
void RpxControlItem::onStartIQ(uint rx, bool enable)
{
    if (m_closing || rx >= m_shared->trxCount())
        return;
    if (enable) {
        openIq(rx);
        // Relies on openIq() having put both the set and this client in place.
        m_iqSet->client(rx)->start();
        return;
    }
    if (!m_iqSet || rx >= m_iqSet->size())
        return;
    // Stopped streams send nothing more, also of what waited.
    m_iqSet->close(rx);
    dropStream(IqFrame, rx);
    if (!anyIqRunning())
        releaseIq();
}

// Works like onStartIQ(), but moves a receiver and a transmitter together, so a client that
// listens to audio can also be asked for it.
void RpxControlItem::onStartAudio(uint rx, bool enable)
{
    if (m_closing || rx >= m_shared->trxCount())
        return;
    if (enable) {
        openAudio(rx);
        m_audioSet->receiver(rx)->start();
        m_audioSet->transmitter(rx)->start();
        return;
    }
    if (!m_audioSet || rx >= m_audioSet->size())
        return;
    m_audioSet->close(rx);
    // Only received audio can be waiting here; transmit requests are written without passing
    // through the queue.
    dropStream(RxAudioFrame, rx);
    if (!anyAudioRunning())
        releaseAudio();
}

// Acts when a transceiver goes to transmit; on the way back to receive the client simply runs on.
// The call is queued, so the audio set may be gone or smaller by the time it arrives.
void RpxControlItem::transmitFlush(uint trx, bool state)
{
    if (!state || !m_audioSet || trx >= m_audioSet->size())
        return;
    const auto client = m_audioSet->transmitter(trx);
    // A running client restarts empty: audio sent before the transmission is dropped.
    if (client && client->isRunning()) {
        client->stop();
        client->start();
    }
}

} // namespace Korvane
