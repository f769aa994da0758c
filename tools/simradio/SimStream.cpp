/*
 * Plays the streaming side of the simulated radio over one UDP socket: it sends IQ, sensor, button
 * and band-scope datagrams at the pace of a clock and records what the peer answers. A background
 * thread alternates between sending what has fallen due and draining the socket, while setters and
 * one-off senders run on the callers' threads. One mutex guards the schedule, signal generators,
 * tracks and statistics that both sides share. IQ pacing counts packets from a schedule start, so
 * changes of rate, receivers, speed or mode restart that count. At the end, a callback translates
 * the radio's received commands into calls on the stream.
 */
#include "SimStream.h"

#include "SimRadio.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace vtr::sim {

namespace {

constexpr quint16 kRx = 0xFFFE;
constexpr quint16 kTx = 0xFFFD;
constexpr quint16 kBandScope = 0xFFFC;
constexpr quint16 kSensors = 0x1F00;
constexpr quint16 kButtons = 0x1F01;
constexpr int kPayload = SimStream::kSamples * 6;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int kBufferBytes = 8 * 1024 * 1024;

// Writes the low 24 bits, least significant byte first; the top byte is dropped, so callers must
// pass values that fit. For example, -1 becomes FF FF FF.
void put24(char* p, qint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
}

// Maps -1.0 to 1.0 onto a symmetric 24-bit range, clamping before the integer conversion so that
// an overdriven sum saturates rather than wraps. For example, 0.5 gives 4194303.5, which rounds to
// 4194304.
qint32 to24(double x)
{
    const double v = std::round(x * 8388607.0);
    return qint32(std::fmax(-8388607.0, std::fmin(8388607.0, v)));
}

// The radio's header: two marker bytes it expects echoed, type, length, sequence, two more bytes.
QByteArray header(quint16 type, quint16 length, quint16 sequence, quint8 b8, quint8 b9)
{
    QByteArray d(SimStream::kHeader, '\0');
    d[0] = char(0x5A);
    d[1] = char(0xA5);
    qToLittleEndian<quint16>(type, d.data() + 2);
    // The length field counts the payload alone, without the header.
    qToLittleEndian<quint16>(length, d.data() + 4);
    qToLittleEndian<quint16>(sequence, d.data() + 6);
    d[8] = char(b8);
    d[9] = char(b9);
    return d;
}

void putFloat(char* p, float f)
{
    quint32 bits = 0;
    // Copying the bits reads the float's representation without breaking aliasing rules, and the
    // conversion then fixes the byte order whatever the host's is.
    std::memcpy(&bits, &f, sizeof bits);
    qToLittleEndian<quint32>(bits, p);
}

} // namespace

SimStream::SimStream()
{
    m_answers.reserve(kKeptAnswers);
}

SimStream::~SimStream()
{
    stop();
}

// Microseconds of a monotonic clock, so that setting the system time cannot disturb the schedule
// or the answer timing. Only differences between two readings mean anything.
qint64 SimStream::nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Restarts cleanly if already running. The members are set only after the bind has succeeded, so a
// failed start leaves the stream stopped and no descriptor open.
bool SimStream::start(const QHostAddress& address, quint16 port)
{
    stop();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    int bytes = kBufferBytes;
    // The forced variant may exceed the system's limit but needs privileges; without them the
    // ordinary option is used, which the kernel caps.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    // The granted size is read back because it can differ from the one asked for.
    socklen_t len = sizeof m_receiveBuffer;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, &len);
    if (!bindExclusive(fd, address, port, &m_bindError)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_address = address;
    m_port = port;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Until setPeer is called, datagrams go to the same port number as the radio's own. A peer
        // port set before start is therefore replaced, while the peer's address is kept.
        m_peerPort = port;
    }
    // Must be set before the thread starts, or its loop could see false and end at once.
    m_running.store(true);
    m_thread = std::thread([this] { loop(); });
    return true;
}

void SimStream::stop()
{
    // A thread that was never started, or was already joined, leaves nothing to do, so stop may be
    // called repeatedly.
    if (!m_thread.joinable())
        return;
    m_running.store(false);
    // The thread uses the descriptor without a lock, so it has to end before the descriptor is
    // closed.
    m_thread.join();
    ::close(m_fd);
    m_fd = -1;
}

void SimStream::setPeer(const QHostAddress& address, quint16 port)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_peerIp = address.toIPv4Address();
    m_peerPort = port;
}

void SimStream::setRate(double sampleRate)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_rate = sampleRate;
    // The packets due are computed from the whole time since the schedule start at the current
    // rate. Without a restart, doubling the rate after ten seconds would make another ten seconds'
    // worth of packets due at once.
    m_scheduleStartUs = nowUs();
    m_scheduled = 0;
}

void SimStream::setReceivers(int receivers)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_receivers = receivers < 2 ? 1 : 2;
    m_scheduleStartUs = nowUs();
    m_scheduled = 0;
}

void SimStream::setSpeed(double speed)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Scales only how fast packets are sent; the signal inside them is still generated for the
    // nominal sample rate. Zero and negative values fall back to real time.
    m_speed = speed > 0 ? speed : 1.0;
    m_scheduleStartUs = nowUs();
    m_scheduled = 0;
}

void SimStream::setSignal(int receiver, const SimSignalSetting& setting)
{
    if (receiver < 0 || receiver > 1)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    // A new setting starts with both phases at zero, so the waveform may jump here.
    m_generators[std::size_t(receiver)] = Generator{setting, 0.0, 0.0};
}

void SimStream::setCentre(int receiver, double hz)
{
    if (receiver < 0 || receiver > 1)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_centres[std::size_t(receiver)] = hz;
}

double SimStream::centre(int receiver) const
{
    if (receiver < 0 || receiver > 1)
        return 0.0;
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_centres[std::size_t(receiver)];
}

// Flushing comes first because it relies on the old schedule and mode; only then are the schedule
// and the periodic timers restarted, so a pause is not made up for with a burst. All of it happens
// under the lock, which keeps the stream thread from sending in between.
void SimStream::setStreaming(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const qint64 now = nowUs();
    // What fell due before a stop is sent, however late this thread got to it, as a radio that
    // streamed all along would have.
    if (!on && m_streaming.load())
        sendDueIq(now);
    m_scheduleStartUs = now;
    m_scheduled = 0;
    m_nextSensorsUs = m_nextButtonsUs = m_nextBandScopeUs = now;
    // Before the radio reads its next command, which may clear the alarm.
    if (on && !m_streaming.load() && m_alarm.load() != 0)
        sendDatagram(buttonsDatagram());
    m_streaming.store(on);
}

void SimStream::setTransmitting(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_scheduleStartUs = nowUs();
    m_scheduled = 0;
    // Only the change from receive to transmit starts the time limit; repeating the command while
    // transmitting does not extend it.
    if (on && !m_transmitting.load())
        m_transmitSinceUs = m_scheduleStartUs;
    // Any transmit or receive command clears the alarm, including a switch back to receive.
    m_alarm.store(0);
    m_transmitting.store(on);
}

void SimStream::setSensors(const SimSensors& sensors)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sensors = sensors;
}

void SimStream::loop()
{
    while (m_running.load()) {
        streamDue();
        pollfd p{m_fd, POLLIN, 0};
        // Waits at most a millisecond, so the schedule is looked at regularly even when no answers
        // arrive; an incoming datagram ends the wait early.
        if (::poll(&p, 1, 1) > 0)
            receiveAll();
    }
}

void SimStream::streamDue()
{
    if (!m_streaming.load())
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    // Read under the lock: a setter restarts the schedule from its own reading of the clock.
    const qint64 now = nowUs();
    // Checked again because setStreaming(false) may have taken the lock after the first check;
    // scheduled packets must not follow it.
    if (!m_streaming.load())
        return;
    const int limit = m_transmitLimitMs.load();
    // The time limit on transmission, off when zero. Transmit packets already due go out before
    // the mode changes, and the restarted schedule then counts receive packets from this moment,
    // so the regular call below finds none due yet.
    if (limit > 0 && m_transmitting.load() && now - m_transmitSinceUs >= qint64(limit) * 1000) {
        sendDueIq(now);
        m_scheduleStartUs = now;
        m_scheduled = 0;
        m_transmitting.store(false);
        m_alarm.store(7);
        m_nextButtonsUs = now; // the alarm goes out at once
    }
    sendDueIq(now);
    const int sensors = m_sensorPeriodMs.load();
    if (sensors > 0 && now >= m_nextSensorsUs) {
        sendDatagram(sensorsDatagram());
        // Counted from now, so a late pass sends one datagram and does not catch up on missed
        // periods.
        m_nextSensorsUs = now + qint64(sensors) * 1000;
    }
    const int buttons = m_buttonPeriodMs.load();
    if (buttons > 0 && now >= m_nextButtonsUs) {
        sendDatagram(buttonsDatagram());
        m_nextButtonsUs = now + qint64(buttons) * 1000;
    }
    const int scope = m_bandScopePeriodMs.load();
    if (scope > 0 && m_bandScopeOn.load() && now >= m_nextBandScopeUs) {
        for (const QByteArray& packet : bandScopeFrame())
            sendDatagram(packet);
        // A steady period: the next frame is due a period after this one was due, not after now.
        m_nextBandScopeUs = std::max(m_nextBandScopeUs + qint64(scope) * 1000, now);
    }
}

// Call with the mutex held and a time no earlier than the schedule start, as a negative difference
// has no valid unsigned count.
void SimStream::sendDueIq(qint64 now)
{
    const bool tx = m_transmitting.load();
    const double perSecond = (tx ? kTxRate / kSamples : m_rate / kSamples * m_receivers) * m_speed;
    // The total is recomputed from the start each time, so fractions are not lost. At 100 packets
    // a second, 25 ms give 2.5, truncated to 2; with one already sent, one more goes out, and the
    // third follows at 30 ms.
    const auto due = quint64(double(now - m_scheduleStartUs) * perSecond / 1e6);
    while (m_scheduled < due) {
        if (tx) {
            const quint16 seq = m_txSequence++;
            noteSent(m_txTrack, m_stats.txUnanswered, m_stats.txSent, seq, now);
            sendDatagram(iqDatagram(kTx, seq, 0, 0, {}));
        } else {
            // Two receivers take turns, beginning with receiver 0 after each restart of the
            // schedule, while sharing a single sequence count.
            const int receiver = int(m_scheduled % quint64(m_receivers));
            const quint16 seq = m_rxSequence++;
            noteSent(m_rxTrack, m_stats.rxUnanswered, m_stats.rxSent, seq, now);
            sendDatagram(iqDatagram(kRx, seq, receiver, m_receivers, {}));
        }
        ++m_scheduled;
    }
}

void SimStream::receiveAll()
{
    char buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // Does not block: once the queue is empty the call returns a negative value, which ends
        // the loop. An empty datagram returns 0 and is still recorded.
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return;
        // Locked per datagram, so that setters and senders can get in between during a long
        // backlog.
        std::lock_guard<std::mutex> guard(m_mutex);
        record(buffer, int(n));
    }
}

// Call with the mutex held. Datagrams that are too short or of another type are only counted; a
// receive or transmit answer is kept even when its length or sequence is wrong, so that it can be
// examined.
void SimStream::record(const char* data, int size)
{
    if (size < kHeader) {
        ++m_stats.otherDatagrams;
        return;
    }
    const quint16 type = qFromLittleEndian<quint16>(data + 2);
    if (type != kRx && type != kTx) {
        ++m_stats.otherDatagrams;
        return;
    }
    SimStreamAnswer a;
    a.type = type;
    a.length = qFromLittleEndian<quint16>(data + 4);
    a.sequence = qFromLittleEndian<quint16>(data + 6);
    a.size = size;
    a.header = QByteArray(data, kHeader);
    a.payload = QByteArray(data + kHeader, size - kHeader);
    a.atUs = nowUs();
    // Two shapes are valid: a bare header with length zero, or a full payload whose stated length
    // and actual size agree.
    if (!((a.length == 0 && size == kHeader) || (a.length == kPayload && size == kIqDatagram)))
        ++m_stats.badLength;
    Track& track = type == kRx ? m_rxTrack : m_txTrack;
    // A negative send time marks a sequence number that has not been sent. Otherwise the first
    // answer counts as answered and later ones as duplicates.
    if (track.sentAtUs[a.sequence] < 0) {
        ++m_stats.unknownSequence;
    } else if (track.answerCount[a.sequence]++ == 0) {
        ++(type == kRx ? m_stats.rxAnswered : m_stats.txAnswered);
    } else {
        ++m_stats.duplicateAnswers;
    }
    if (type == kRx && a.length == kPayload)
        ++m_stats.audioAnswers;
    // Once full, the list becomes a ring in which m_answersNext points at the oldest entry, the
    // next to be overwritten.
    if (m_answers.size() < std::size_t(kKeptAnswers)) {
        m_answers.push_back(std::move(a));
    } else {
        m_answers[m_answersNext] = std::move(a);
        m_answersNext = (m_answersNext + 1) % m_answers.size();
    }
}

// Sequence numbers come round again after 65536 packets. If the previous use of this one never got
// an answer, it is counted as lost here, just before its entry is overwritten; stats() adds those
// still open.
void SimStream::noteSent(Track& track, quint64& unanswered, quint64& sent, quint16 sequence,
    qint64 now)
{
    if (track.sentAtUs[sequence] >= 0 && track.answerCount[sequence] == 0)
        ++unanswered;
    track.sentAtUs[sequence] = now;
    track.answerCount[sequence] = 0;
    ++sent;
}

void SimStream::sendDatagram(const QByteArray& datagram)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_peerPort);
    // The peer's address is held in host byte order, hence the conversion.
    to.sin_addr.s_addr = htonl(m_peerIp);
    ::sendto(m_fd, datagram.constData(), std::size_t(datagram.size()), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// An empty payload asks for a generated signal; a given one is cut or zero-padded to the full
// size, so the length field stays true. Generated transmit packets use the given receiver's
// generator at the transmit rate.
QByteArray SimStream::iqDatagram(quint16 type, quint16 sequence, int receiver, int receivers,
    const QByteArray& payload)
{
    QByteArray d = type == kRx ? header(kRx, kPayload, sequence, quint8(receivers), quint8(receiver))
                               : header(kTx, kPayload, sequence, 0, 0);
    if (payload.isEmpty())
        d += generate(receiver, type == kRx ? m_rate : kTxRate);
    else
        d += payload.left(kPayload).leftJustified(kPayload, '\0');
    return d;
}

// Call with the mutex held: it advances the receiver's phases and the shared random source.
// Keeping the phases between calls makes the waveform continuous from one packet to the next.
QByteArray SimStream::generate(int receiver, double rate)
{
    const std::size_t index = std::size_t(receiver < 0 || receiver > 1 ? 0 : receiver);
    Generator& g = m_generators[index];
    const SimSignalSetting& s = g.setting;
    QByteArray p(kPayload, '\0');
    std::normal_distribution<double> noise(0.0, s.amplitude);
    // A normal distribution needs a deviation above zero, so 1.0 takes the place of an absent
    // noise level.
    std::normal_distribution<double> floor(0.0, s.noise > 0.0 ? s.noise : 1.0); // drawn from only when > 0
    // A carrier has an absolute frequency and moves as the receiver is tuned; the other signals
    // take theirs as an offset from the centre. A carrier at 7100000 Hz with the centre at 7074000
    // Hz lies at 26000 Hz: heard at a rate of 78125 (half is 39062.5), but not at 39062.5 (half is
    // 19531.25).
    const double offset = s.signal == SimSignal::Carrier ? s.frequency - m_centres[index] : s.frequency;
    const bool heard = s.signal != SimSignal::Carrier || std::abs(offset) < rate / 2.0;
    const double step = kTwoPi * offset / rate;
    const double modStep = kTwoPi * 1000.0 / rate;
    for (int n = 0; n < kSamples; ++n) {
        double i = 0.0, q = 0.0;
        switch (s.signal) {
        case SimSignal::Carrier:
            if (!heard)
                break;
            [[fallthrough]];
        case SimSignal::Tone:
            i = s.amplitude * std::cos(g.phase);
            q = s.amplitude * std::sin(g.phase);
            g.phase += step;
            break;
        case SimSignal::Noise:
            i = noise(m_random);
            q = noise(m_random);
            break;
        case SimSignal::Am: {
            // Dividing by 1.8 makes the peak equal the set amplitude; the trough is 0.2 / 1.8,
            // about 0.11 of it. The modulating tone is 1000 Hz.
            const double envelope = s.amplitude * (1.0 + 0.8 * std::cos(g.modPhase)) / 1.8;
            i = envelope * std::cos(g.phase);
            q = envelope * std::sin(g.phase);
            g.phase += step;
            g.modPhase += modStep;
            break;
        }
        case SimSignal::Fm:
            i = s.amplitude * std::cos(g.phase);
            q = s.amplitude * std::sin(g.phase);
            // The momentary frequency swings 3000 Hz to either side of the offset, in step with
            // the 1000 Hz modulating tone.
            g.phase += step + kTwoPi * 3000.0 * std::cos(g.modPhase) / rate;
            g.modPhase += modStep;
            break;
        case SimSignal::Silence:
            break;
        }
        if (s.noise > 0.0) {
            i += floor(m_random);
            q += floor(m_random);
        }
        // Wrapping the phases keeps them small, so precision does not fade over a long run.
        g.phase = std::fmod(g.phase, kTwoPi);
        g.modPhase = std::fmod(g.modPhase, kTwoPi);
        put24(p.data() + 6 * n, to24(i));
        put24(p.data() + 6 * n + 3, to24(q));
    }
    return p;
}

QByteArray SimStream::sensorsDatagram() const
{
    QByteArray d = header(kSensors, 24, 0, 0, 0);
    d.resize(34);
    char* p = d.data();
    // Growing the array leaves the new bytes undefined, so the fields not written below have to be
    // zeroed.
    std::memset(p + kHeader, 0, 24);
    qToLittleEndian<quint16>(m_sensors.currentTenths, p + 14);
    qToLittleEndian<quint16>(m_sensors.voltageTenths, p + 16);
    putFloat(p + 18, m_sensors.temperature);
    putFloat(p + 22, m_sensors.rmsPower);
    putFloat(p + 26, m_sensors.swr);
    putFloat(p + 30, m_sensors.peakPower);
    return d;
}

QByteArray SimStream::buttonsDatagram() const
{
    QByteArray d = header(kButtons, 24, 0, 0, 0);
    d.resize(34);
    std::memset(d.data() + kHeader, 0, 24);
    // The alarm occupies the top byte of the status word: status 1 with alarm 7 is sent as
    // 0x07000001.
    qToLittleEndian<quint32>(m_statusWord.load() | (m_alarm.load() << 24), d.data() + 18);
    return d;
}

QByteArray SimStream::bandScopeDatagram(quint16 index, qint16 i, qint16 q) const
{
    QByteArray d = header(kBandScope, 1024, index, 0, 0);
    d.resize(kHeader + 1024);
    for (int n = 0; n < 256; ++n) {
        qToLittleEndian<qint16>(i, d.data() + kHeader + 4 * n);
        qToLittleEndian<qint16>(q, d.data() + kHeader + 4 * n + 2);
    }
    return d;
}

void SimStream::setBandScope(bool on, double centreHz, int decimation)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bandScopeCentre = centreHz;
    m_bandScopeDecimation = std::clamp(decimation, 0, 30);
    // Only switching on makes a frame due at once; retuning while on leaves the steady period
    // undisturbed.
    if (on && !m_bandScopeOn.load())
        m_nextBandScopeUs = nowUs();
    m_bandScopeOn.store(on);
}

SimStream::BandScope SimStream::bandScope() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return {m_bandScopeOn.load(), m_bandScopeCentre, m_bandScopeDecimation};
}

// Builds one whole frame, with the packet's index in the sequence field. Call with the mutex held,
// since it uses the random source and carries the carrier's phase over to the next frame. Of
// receiver 0's signal, only a carrier appears, along with its noise level.
std::vector<QByteArray> SimStream::bandScopeFrame()
{
    // The converter's own noise, about 1.5 steps of the 16-bit samples, under the air's.
    constexpr double kConverterNoise = 1.5 / 32767.0;
    const SimSignalSetting& air = m_generators[0].setting;
    // Each decimation step halves the width: at 3, the frame spans an eighth of the full
    // bandwidth.
    const double rate = kBandScopeBandwidth / std::ldexp(1.0, m_bandScopeDecimation);
    double offset = air.frequency - m_bandScopeCentre;
    // Above the converter's first zone the band arrives mirrored.
    if (m_bandScopeCentre > kBandScopeBandwidth)
        offset = -offset;
    const bool heard = air.signal == SimSignal::Carrier && std::abs(offset) < rate / 2.0;
    const double step = kTwoPi * offset / rate;
    std::normal_distribution<double> noise(0.0, std::max(air.noise, kConverterNoise));
    auto to16 = [](double x) {
        return qint16(std::lround(std::fmax(-32767.0, std::fmin(32767.0, x * 32767.0))));
    };
    std::vector<QByteArray> packets;
    packets.reserve(kBandScopePackets);
    for (int p = 0; p < kBandScopePackets; ++p) {
        QByteArray d = header(kBandScope, kBandScopePacketSamples * 4, quint16(p), 0, 0);
        d.resize(kHeader + kBandScopePacketSamples * 4);
        char* out = d.data() + kHeader;
        for (int n = 0; n < kBandScopePacketSamples; ++n) {
            double i = noise(m_random), q = noise(m_random);
            if (heard) {
                i += air.amplitude * std::cos(m_bandScopePhase);
                q += air.amplitude * std::sin(m_bandScopePhase);
                m_bandScopePhase = std::fmod(m_bandScopePhase + step, kTwoPi);
            }
            qToLittleEndian<qint16>(to16(i), out + 4 * n);
            qToLittleEndian<qint16>(to16(q), out + 4 * n + 2);
        }
        packets.push_back(std::move(d));
    }
    return packets;
}

// Gives every sample pair the same values, for use as the payload of sendRx or sendTx.
QByteArray SimStream::constantPayload(qint32 i, qint32 q)
{
    QByteArray p(kPayload, '\0');
    for (int n = 0; n < kSamples; ++n) {
        put24(p.data() + 6 * n, i);
        put24(p.data() + 6 * n + 3, q);
    }
    return p;
}

// The caller picks the sequence number, and the stream's own counter is not moved, so numbers can
// be repeated or skipped on purpose. The packet is still tracked, so its answer is matched like
// any other.
void SimStream::sendRx(quint16 sequence, int receiver, int receivers, const QByteArray& payload)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    noteSent(m_rxTrack, m_stats.rxUnanswered, m_stats.rxSent, sequence, nowUs());
    sendDatagram(iqDatagram(kRx, sequence, receiver, receivers, payload));
}

void SimStream::sendTx(quint16 sequence, const QByteArray& payload)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    noteSent(m_txTrack, m_stats.txUnanswered, m_stats.txSent, sequence, nowUs());
    sendDatagram(iqDatagram(kTx, sequence, 0, 0, payload));
}

void SimStream::sendBandScope(quint16 index, qint16 i, qint16 q)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    sendDatagram(bandScopeDatagram(index, i, q));
}

void SimStream::sendSensors()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    sendDatagram(sensorsDatagram());
}

void SimStream::sendButtons()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    sendDatagram(buttonsDatagram());
}

void SimStream::sendRaw(const QByteArray& datagram)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    sendDatagram(datagram);
}

SimStreamStats SimStream::stats(int graceMs) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    SimStreamStats s = m_stats;
    // Packets younger than the grace time may still be answered and are left out: with 100 ms, one
    // sent 40 ms ago does not count yet. The open ones are added to a copy, so repeated calls do
    // not add them twice.
    const qint64 limit = nowUs() - qint64(graceMs) * 1000;
    for (int seq = 0; seq < 65536; ++seq) {
        const auto i = std::size_t(seq);
        if (m_rxTrack.sentAtUs[i] >= 0 && m_rxTrack.answerCount[i] == 0
            && m_rxTrack.sentAtUs[i] < limit)
            ++s.rxUnanswered;
        if (m_txTrack.sentAtUs[i] >= 0 && m_txTrack.answerCount[i] == 0
            && m_txTrack.sentAtUs[i] < limit)
            ++s.txUnanswered;
    }
    return s;
}

QList<SimStreamAnswer> SimStream::answers() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    QList<SimStreamAnswer> out;
    const std::size_t n = m_answers.size();
    // Returns the oldest first. Before the ring is full m_answersNext is 0, so the same expression
    // gives plain order.
    for (std::size_t k = 0; k < n; ++k)
        out.append(m_answers[(m_answersNext + k) % n]);
    return out;
}

QList<SimStreamAnswer> SimStream::answers(quint16 type) const
{
    QList<SimStreamAnswer> out;
    // The call takes the lock itself; holding it here as well would deadlock, because the mutex is
    // not recursive.
    for (const SimStreamAnswer& a : answers()) {
        if (a.type == type)
            out.append(a);
    }
    return out;
}

// Measures how strong a tone of the given frequency is in the left channel, averaged over up to
// count of the newest full-length audio answers. Each answer is correlated with the tone
// separately, so the phase between answers does not matter.
SimStream::AudioTone SimStream::audioTone(double hz, int count) const
{
    AudioTone tone;
    const QList<SimStreamAnswer> all = answers(kRx);
    for (int i = all.size() - 1; i >= 0 && tone.answers < count; --i) {
        const QByteArray& p = all[i].payload;
        if (all[i].length != kSamples * 6 || p.size() != kSamples * 6)
            continue;
        double power = 0.0, re = 0.0, im = 0.0;
        for (int n = 0; n < kSamples; ++n) {
            const auto* b = reinterpret_cast<const unsigned char*>(p.constData() + 6 * n);
            // The three bytes go into the top of a 32-bit word, and the shift back down extends
            // the sign: FF FF FF becomes 0xFFFFFF00, or -256, and then -1.
            const double left = double(qint32(quint32(b[0]) << 8 | quint32(b[1]) << 16 | quint32(b[2]) << 24) >> 8)
                / 8388607.0;
            // A Hann window scaled to a mean of 1: it limits leakage from other frequencies
            // without needing a correction to the amplitude.
            const double w = 1.0 - std::cos(kTwoPi * n / kSamples);
            power += left * left / kSamples;
            re += w * left * std::cos(kTwoPi * hz / kTxRate * n);
            im -= w * left * std::sin(kTwoPi * hz / kTxRate * n);
        }
        const double amplitude = 2.0 * std::hypot(re, im) / kSamples;
        tone.amplitude += amplitude;
        // The tone's share of the total power. A pure tone of amplitude 0.5 has power 0.125 and
        // yields about 1; silence is given 0 to avoid dividing by zero.
        tone.share += power > 0.0 ? (amplitude * amplitude / 2.0) / power : 0.0;
        ++tone.answers;
    }
    if (tone.answers > 0) {
        tone.amplitude /= tone.answers;
        tone.share /= tone.answers;
    }
    return tone;
}

void SimStream::clearRecords()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_rxTrack = Track{};
    m_txTrack = Track{};
    m_stats = SimStreamStats{};
    m_answers.clear();
    // Has to go back with the list, or answers() would start in the wrong place while the list
    // refills.
    m_answersNext = 0;
}

// The returned function holds a reference, so the stream must outlive it. Requests too short for
// the fields of their command are ignored.
std::function<void(const QByteArray&, const QHostAddress&, quint16)> followCommands(SimStream& stream)
{
    return [&stream](const QByteArray& request, const QHostAddress& sender, quint16 senderPort) {
        if (request.size() < 22)
            return;
        const quint16 code = qFromLittleEndian<quint16>(request.constData() + 2);
        if (code == 0x01 && request.size() >= 60) {
            static const double rates[] = {39062.5, 78125.0, 156250.0, 312500.0};
            const quint16 index = qFromLittleEndian<quint16>(request.constData() + 56);
            stream.setRate(rates[index < 4 ? index : 0]);
            stream.setReceivers(qFromLittleEndian<quint16>(request.constData() + 54));
            // The stream goes to the port after the one the command came from. Port 65535 has no
            // successor, so the previous peer is then kept.
            if (sender.protocol() == QAbstractSocket::IPv4Protocol && senderPort < 65535)
                stream.setPeer(sender, quint16(senderPort + 1));
            // Comes last, so that the first packets already have the right rate, receivers and
            // destination.
            stream.setStreaming(true);
        } else if (code == 0x02) {
            // Streaming stops first because that sends the packets still due in the current mode;
            // setTransmitting would restart the schedule and lose them.
            stream.setStreaming(false);
            stream.setTransmitting(false);
        } else if (code == 0x06) {
            stream.setTransmitting(qFromLittleEndian<quint32>(request.constData() + 18) != 0);
        } else if (code == 0x08 && request.size() >= 26) {
            const quint32 receiver = qFromLittleEndian<quint32>(request.constData() + 6);
            // Frequencies arrive in tenths of a hertz: 70740000 means 7074000 Hz.
            const quint64 tenths = qFromLittleEndian<quint64>(request.constData() + 18);
            if (receiver < 2)
                stream.setCentre(int(receiver), double(tenths) / 10.0);
        } else if (code == 0x22 && request.size() >= 30) {
            const quint64 tenths = qFromLittleEndian<quint64>(request.constData() + 22);
            // The unsigned cast keeps a byte of 0x80 or more from turning negative, so it is
            // clamped to the upper limit and not to zero.
            stream.setBandScope(request[18] != 0, double(tenths) / 10.0, quint8(request[19]));
        }
    };
}

} // namespace vtr::sim
