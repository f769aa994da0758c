/*
 * Presents two radios, each reached through a rigctld daemon over TCP, as the rigs of an OmniRig
 * server. The server's timer polls both rigs: one without a socket connects and probes what the
 * radio accepts, one that is online refreshes its readings and raises paramsChange for
 * differences. Reads and writes share one queue per rig with a single command in flight, and
 * answers are matched by order alone. A lost connection, a time-out or an oversized answer ends in
 * drop(), and a later poll connects again. It all runs on the event loop of the server's thread.
 */
#include "RigctldServer.h"

#include "GuardedIni.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>

#include <cmath>

namespace vtr::omnirig {

namespace {

struct ModeName
{
    const char* name;
    int bits;
};

// The daemon's mode words and our bits. The first entry of a bit value is the word written.
constexpr ModeName modeNames[] = {
    {"USB", PM_SSB_U}, {"LSB", PM_SSB_L}, {"CW", PM_CW_U},        {"CWR", PM_CW_L},
    {"PKTUSB", PM_DIG_U}, {"PKTLSB", PM_DIG_L}, {"AM", PM_AM},    {"FM", PM_FM},
    {"RTTYR", PM_DIG_U}, {"RTTY", PM_DIG_L}, {"AMS", PM_AM},      {"SAM", PM_AM},
    {"WFM", PM_FM},      {"PKTFM", PM_FM},   {"FMN", PM_FM},
};

// Several words may share a bit: "AM", "AMS" and "SAM" all give PM_AM. An unlisted word gives
// PM_UNKNOWN, which refresh() takes as a reason to keep the mode it has.
int bitsOfMode(const QString& word)
{
    for (const ModeName& m : modeNames)
        if (word == QLatin1String(m.name))
            return m.bits;
    return PM_UNKNOWN;
}

// Compares the whole value, so a combination of mode bits finds nothing and returns null. PM_DIG_U
// gives "PKTUSB", not "RTTYR", because the search stops at the first match.
const char* wordOfMode(int bits)
{
    for (const ModeName& m : modeNames)
        if (m.bits == bits)
            return m.name;
    return nullptr;
}

// A frequency as the properties carry it: whole hertz within int.
int hertz(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The range is tested before the cast, as converting a double outside int is undefined.
    // "14074000.7" becomes 14074000; text that is no number, a negative value or one above
    // 2147483647 becomes 0.
    if (!ok || !std::isfinite(v) || v < 0 || v > 2147483647.0)
        return 0;
    return int(v);
}

} // namespace

// ---- settings

QString RigctldSettings::file()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/omnirig.ini");
}

RigctldSettings RigctldSettings::load()
{
    RigctldSettings s;
    GuardedIni ini(file());
    // The field's own initial value is the fallback for a missing key.
    s.rig1 = ini.value(QStringLiteral("rigctld/rig1"), s.rig1).toString();
    s.rig2 = ini.value(QStringLiteral("rigctld/rig2"), s.rig2).toString();
    return s;
}

void RigctldSettings::save() const
{
    GuardedIni ini(file(), GuardedIni::ReadWrite);
    ini.setValue(QStringLiteral("rigctld/rig1"), rig1);
    ini.setValue(QStringLiteral("rigctld/rig2"), rig2);
}

// ---- one rig

QString RigctldRig::Answer::value(int i) const
{
    if (i >= values.size())
        return {};
    const QString& line = values.at(i);
    // Cuts the label off at the first ": ", so "Frequency: 14074000" yields "14074000", while a
    // bare "14074000" comes back whole.
    const int colon = line.indexOf(QLatin1String(": "));
    return (colon < 0 ? line : line.mid(colon + 2)).trimmed();
}

RigctldRig::RigctldRig(RigctldServer* server, int number)
    : m_server(server), m_number(number), m_timer(std::make_unique<QTimer>())
{
    // One timer guards both the connection attempt and the wait for an answer; the two do not
    // overlap, since probing starts after the connection stands.
    m_timer->setSingleShot(true);
    m_timer->setInterval(exchangeTimeoutMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { timedOut(); });
}

RigctldRig::~RigctldRig()
{
    m_timer->stop();
    // Detaches the socket's handlers, which hold this rig's address, before the members they use
    // are gone.
    drop();
}

void RigctldRig::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    m_address = address;
    // Read before drop(), which clears the online state and raises no event itself. The new
    // address is tried at the next poll.
    const bool was = online();
    drop();
    if (was)
        m_server->rigStatusChanged(m_number);
}

// A rig that is not online, for whatever reason, is given as ST_NOTCONFIGURED; the finer states
// are not told apart.
int RigctldRig::status() { return online() ? ST_ONLINE : ST_NOTCONFIGURED; }

// The first letter of the result is the receiving VFO and the second the transmitting one: b with
// split gives PM_VFOBA, b without it PM_VFOBB.
int RigctldRig::vfoBits(bool b, bool split)
{
    if (b)
        return split ? PM_VFOBA : PM_VFOBB;
    return split ? PM_VFOAB : PM_VFOAA;
}

int RigctldRig::vfo() { return vfoBits(shown(VfoB, m_vfoB), shown(Split, m_split)); }

// Split is also part of the combined VFO value, so both are brought up to date. With VFO A,
// switching split on moves the reported value from PM_VFOAA to PM_VFOAB; otherwise the next
// refresh would raise that step as a change made at the rig.
void RigctldRig::tookSplit(bool on)
{
    m_split = m_read.split = m_reported.split = on;
    m_reported.vfo = vfoBits(m_vfoB, m_split);
    m_reported.told |= Reported::bit(VfoB);
}

void RigctldRig::drop()
{
    m_timer->stop();
    if (m_socket) {
        // Its own signal may be running: it goes with the next event-loop turn.
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        // With the handlers gone first, abort() cannot re-enter drop() through the disconnected
        // signal.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    m_buffer.clear();
    m_online = false;
    m_refreshing = false;
    // Unanswered exchanges vanish without their 'done' being run, which is why the pending counts
    // are cleared below instead of being settled one by one.
    m_queue.clear();
    m_current.reset();
    m_answer = Answer();
    m_answerBytes = 0;
    m_pending.fill(Pending());
}

// A rig that is still connecting or probing has a socket but is not online, so it is left alone.
// m_refreshing keeps a slow rig from piling up a new round of reads at each tick.
void RigctldRig::poll()
{
    if (!m_socket)
        connectDaemon();
    else if (online() && !m_refreshing)
        refresh();
}

void RigctldRig::connectDaemon()
{
    // Splits at the last colon: "localhost:4532" gives host "localhost" and port 4532. An empty
    // host, a missing port or one outside 1 to 65535 leaves the rig without a socket, and the next
    // poll comes back here.
    const int colon = m_address.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? m_address.mid(colon + 1).toUInt(&portOk) : 0;
    if (!portOk || port == 0 || port > 65535)
        return;

    m_socket = new QTcpSocket(m_server);
    QTcpSocket* socket = m_socket;
    QObject::connect(socket, &QTcpSocket::connected, socket, [this] {
        m_timer->stop();
        probe();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { readAnswer(); });
    // Serves both signals that end a connection. drop() detaches the socket, so a failure that
    // raises both is handled once.
    const auto lost = [this] {
        const bool was = online();
        drop();
        if (was)
            m_server->rigStatusChanged(m_number);
    };
    QObject::connect(socket, &QTcpSocket::disconnected, socket, lost);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, lost);
    // Started before the attempt: should connectToHost() report an error at once, drop() stops the
    // timer, whereas one started afterwards would run on without a socket.
    m_timer->start();
    socket->connectToHost(m_address.left(colon), quint16(port));
}

// What the rig is and what it accepts; the rig is online once all of it is answered.
void RigctldRig::probe()
{
    send({"\\dump_caps", [this](const Answer& a) {
              m_model.clear();
              for (const QString& line : a.values)
                  if (line.startsWith(QLatin1String("Model name:"))) {
                      // The label "Model name:" is 11 characters long.
                      m_model = line.mid(11).trimmed();
                      break;
                  }
              // Assigns rather than adds, clearing what an earlier connection allowed. It must
              // therefore stay in the first exchange of the probe, since the later ones add their
              // bits to it.
              m_writable = PM_FREQ;
          }});
    // A mode counts as writable when the rig lists the very word setMode() would send. A rig that
    // lists "RTTYR" but not "PKTUSB" does not get PM_DIG_U, and unknown words fall out because
    // wordOfMode() returns null for them.
    send({"M ?", [this](const Answer& a) {
              if (a.ok)
                  for (const QString& word : a.value().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                      if (const char* written = wordOfMode(bitsOfMode(word));
                          written && word == QLatin1String(written))
                          m_writable |= bitsOfMode(word);
          }});
    // A successful read is taken as the sign that the matching settings can be written.
    const struct
    {
        const char* probe;
        int bits;
    } probes[] = {
        {"s", PM_SPLITON | PM_SPLITOFF | PM_VFOAA | PM_VFOAB | PM_VFOBA | PM_VFOBB},
        {"v", PM_VFOA | PM_VFOB},
        {"u RIT", PM_RITON | PM_RITOFF},
        {"u XIT", PM_XITON | PM_XITOFF},
        {"t", PM_TX | PM_RX},
    };
    for (const auto& p : probes) {
        // Copied by value, as the answer arrives after the array has gone out of scope.
        const int bits = p.bits;
        send({p.probe, [this, bits](const Answer& a) {
                  if (a.ok)
                      m_writable |= bits;
              }});
    }
    send({{}, [this](const Answer&) {
              m_online = true;
              // With no parameter marked as told, the first refresh only fills the baseline.
              m_reported = Reported();
              m_server->rigStatusChanged(m_number);
              emit m_server->rigTypeChange(m_number);
              // Asked again because a slot on the two signals may have changed the address and
              // dropped the rig.
              if (online())
                  refresh();
          }});
}

// Queues eight reads and a closing empty command that publishes them. m_read starts from the
// current values, so a read the rig refuses keeps the old value instead of falling to zero.
void RigctldRig::refresh()
{
    m_refreshing = true;
    // The readings are taken together at the end, so no poll of the program sees half of them.
    m_read = {m_freq, m_mode, m_vfoB, m_split, m_rit, m_xit, m_ritOffset, m_tx};
    const auto read = [this](const char* command, std::function<void(const Answer&)> take) {
        send({command, [take = std::move(take)](const Answer& a) {
                  if (a.ok)
                      take(a);
              }});
    };
    read("f", [this](const Answer& a) { m_read.freq = hertz(a.value()); });
    read("m", [this](const Answer& a) {
        if (bitsOfMode(a.value()) != PM_UNKNOWN)
            m_read.mode = bitsOfMode(a.value());
    });
    read("v", [this](const Answer& a) {
        // Two names stand for the second VFO; any other answer counts as the first.
        m_read.vfoB = a.value() == QLatin1String("VFOB") || a.value() == QLatin1String("Sub");
    });
    read("s", [this](const Answer& a) { m_read.split = a.value() == QLatin1String("1"); });
    read("u RIT", [this](const Answer& a) { m_read.rit = a.value() == QLatin1String("1"); });
    read("u XIT", [this](const Answer& a) { m_read.xit = a.value() == QLatin1String("1"); });
    read("j", [this](const Answer& a) { m_read.ritOffset = a.value().toInt(); });
    read("t", [this](const Answer& a) { m_read.tx = a.value().toInt() != 0; });
    send({{}, [this](const Answer&) {
              m_refreshing = false;
              m_freq = m_read.freq;
              m_mode = m_read.mode;
              m_vfoB = m_read.vfoB;
              m_split = m_read.split;
              m_rit = m_read.rit;
              m_xit = m_read.xit;
              m_ritOffset = m_read.ritOffset;
              m_tx = m_read.tx;
              Reported& was = m_reported;
              const int vfoNow = vfoBits(m_vfoB, m_split);
              // A reading differs only from what the program was told or wrote. The first readings
              // after coming online are the rig as the program finds it, as a server that had the
              // rig all along would know it: nothing is raised for them, so the program's poll
              // writes its own state rather than taking the rig's.
              const auto changed = [&was](unsigned told, bool differs) { return differs && (was.told & told); };
              int mask = 0;
              if (changed(Reported::bit(Freq), m_freq != was.freq))
                  mask |= PM_FREQ;
              // The mode value is itself a parameter bit, so it goes into the mask as it is.
              if (changed(Reported::bit(Mode), m_mode != was.mode && m_mode != PM_UNKNOWN))
                  mask |= m_mode;
              // The combined value can move through either part, so having told one of them is
              // enough. If split is switched on at the rig while VFO A is selected, this adds
              // PM_VFOAB (0x100) and the next test PM_SPLITON (0x8000), giving a mask of 0x8100.
              if (changed(Reported::bit(VfoB) | Reported::bit(Split), vfoNow != was.vfo))
                  mask |= vfoNow;
              if (changed(Reported::bit(Split), m_split != was.split))
                  mask |= m_split ? PM_SPLITON : PM_SPLITOFF;
              if (changed(Reported::bit(Rit), m_rit != was.rit))
                  mask |= m_rit ? PM_RITON : PM_RITOFF;
              if (changed(Reported::bit(Xit), m_xit != was.xit))
                  mask |= m_xit ? PM_XITON : PM_XITOFF;
              if (changed(Reported::ritOffsetBit, m_ritOffset != was.ritOffset))
                  mask |= PM_RITOFFSET;
              if (changed(Reported::bit(Tx), m_tx != was.tx))
                  mask |= m_tx ? PM_TX : PM_RX;
              // The baseline moves before the signal goes out, so a slot that writes to the rig
              // works on settled state. From here on all parameters count as told.
              was = Reported{m_freq, m_mode, vfoNow, m_ritOffset, m_split, m_rit, m_xit, m_tx, Reported::all};
              if (mask)
                  emit m_server->paramsChange(m_number, mask);
          }});
}

// A command goes out when none is waiting for its answer; writes pass the unsent reads. An empty
// command sends nothing: its 'done' runs when every exchange queued before it is answered.
void RigctldRig::send(Exchange exchange)
{
    // Without a connection the exchange is discarded and its 'done' does not run.
    if (!m_socket)
        return;
    if (exchange.write) {
        // Writes keep their order among themselves: with F, f, m queued, where F is a write, a new
        // M goes in second, giving F, M, f, m. A write also passes an unsent empty command.
        auto at = m_queue.begin();
        while (at != m_queue.end() && at->write)
            ++at;
        m_queue.insert(at, std::move(exchange));
    } else {
        m_queue.push_back(std::move(exchange));
    }
    sendNext();
}

void RigctldRig::sendNext()
{
    while (m_socket && !m_current && !m_queue.empty()) {
        Exchange next = std::move(m_queue.front());
        m_queue.pop_front();
        if (next.command.isEmpty()) {
            // 'done' may drop the rig, and a slot it reaches may even reconnect. Comparing
            // pointers shows this reliably because deleteLater() keeps the old socket in memory
            // until the event loop runs, so a new one cannot have its address.
            const QTcpSocket* socket = m_socket;
            next.done(Answer());
            if (socket != m_socket)
                return; // dropped meanwhile
            continue;
        }
        m_answer = Answer();
        m_answerBytes = 0;
        // The leading "+" asks rigctld for its extended form: an echo of the command, labelled
        // values and a closing "RPRT" line, on which readAnswer() relies.
        m_socket->write("+" + next.command + "\n");
        m_current = std::move(next);
        m_timer->start();
    }
}

// Gathers lines until "RPRT" closes an answer; an incomplete line waits in m_buffer for more data.
// For "f", the lines "get_freq:", "Frequency: 14074000" and "RPRT 0" make a good answer whose
// value() is "14074000" once the echo is removed.
void RigctldRig::readAnswer()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    const QTcpSocket* socket = m_socket;
    int nl;
    while (m_socket == socket && (nl = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(nl)).trimmed();
        m_answerBytes += nl + 1;
        m_buffer.remove(0, nl + 1);
        if (!m_current)
            continue; // nothing asked: not ours to read
        if (!line.startsWith(QLatin1String("RPRT "))) {
            m_answer.values << line;
            // Leaves the loop for the size check below, which drops the connection.
            if (m_answerBytes > maxAnswerBytes)
                break;
            continue;
        }
        m_timer->stop();
        Answer answer = std::move(m_answer);
        // "RPRT " is five characters; a code other than 0, such as -1, marks the command as
        // refused.
        answer.ok = line.mid(5).trimmed() == QLatin1String("0");
        // The first line echoes the command.
        if (!answer.values.isEmpty())
            answer.values.removeFirst();
        // Moved out before it is called, since 'done' may send the next command or drop the rig,
        // and both change m_current.
        Exchange done = std::move(*m_current);
        m_current.reset();
        m_answer = Answer();
        m_answerBytes = 0;
        done.done(answer);
        if (m_socket != socket)
            return;
        sendNext();
    }
    // Counts the finished lines and the unfinished tail together, so a stream without a newline is
    // limited as well.
    if (m_socket == socket && m_answerBytes + m_buffer.size() > maxAnswerBytes) {
        const bool was = online();
        drop();
        if (was)
            m_server->rigStatusChanged(m_number);
    }
}

// Gives up the whole connection, not just the command: a late answer would otherwise be taken for
// that of the next one.
void RigctldRig::timedOut()
{
    const bool was = online();
    drop();
    if (was)
        m_server->rigStatusChanged(m_number);
}

// Queues one setting and keeps count of it in m_pending until it is answered, whether accepted or
// refused. 'counted' stores the new state and runs only on success. Without a query, "RPRT 0" is
// enough; with one, the rig must also read back 'expected'.
void RigctldRig::write(Param param, int value, const QByteArray& command, std::function<void()> counted,
                       const char* query, const QString& expected)
{
    const auto took = [this, param, counted = std::move(counted)] {
        m_reported.told |= Reported::bit(param);
        counted();
    };
    Pending& p = m_pending[param];
    p.value = value;
    ++p.count;
    const auto settle = [this, param] {
        if (m_pending[param].count > 0)
            --m_pending[param].count;
    };
    if (!query) {
        send({command, [settle, took](const Answer& a) {
                  if (a.ok)
                      took();
                  settle();
              }, true});
        return;
    }
    // Shared because it carries the first answer to the second callback, and both outlive this
    // call.
    auto ok = std::make_shared<bool>(false);
    send({command, [ok](const Answer& a) { *ok = a.ok; }, true});
    send({query, [ok, expected, settle, took](const Answer& a) {
              // If the readback differs, the stored state stays as it was and a later refresh
              // brings what the rig really has.
              if (*ok && a.ok && a.value() == expected)
                  took();
              settle();
          }, true});
}

// A write that counts updates the stored state and what the program was told, so no refresh
// raises an echo of our own change.
void RigctldRig::setFreq(int hz)
{
    // Three copies are set: m_freq is the stored state, m_reported prevents an echo, and m_read
    // matters when a refresh is under way, whose closing step would otherwise put back the
    // frequency read before this write.
    if (wants(Freq, hz, m_freq))
        write(Freq, hz, "F " + QByteArray::number(hz), [this, hz] { m_freq = m_read.freq = m_reported.freq = hz; });
}

void RigctldRig::setRit(int param)
{
    const bool on = param == PM_RITON;
    // 'on' is false for any value but PM_RITON, so the parameter is tested too; others are
    // ignored.
    if ((param == PM_RITON || param == PM_RITOFF) && wants(Rit, on, m_rit))
        write(Rit, on, on ? "U RIT 1" : "U RIT 0", [this, on] { m_rit = m_read.rit = m_reported.rit = on; });
}

void RigctldRig::setXit(int param)
{
    const bool on = param == PM_XITON;
    if ((param == PM_XITON || param == PM_XITOFF) && wants(Xit, on, m_xit))
        write(Xit, on, on ? "U XIT 1" : "U XIT 0", [this, on] { m_xit = m_read.xit = m_reported.xit = on; });
}

void RigctldRig::setMode(int param)
{
    const char* word = wordOfMode(param);
    // A parameter that is not exactly one known mode bit has no word and is ignored. PM_CW_U sends
    // "M CW -1".
    if (word && wants(Mode, param, m_mode))
        write(Mode, param, QByteArray("M ") + word + " -1", [this, param] { m_mode = m_read.mode = m_reported.mode = param; });
}

void RigctldRig::setSplit(int param)
{
    if (param != PM_SPLITON && param != PM_SPLITOFF)
        return;
    const bool on = param == PM_SPLITON;
    if (!wants(Split, on, m_split))
        return;
    // Split transmits on the other VFO. "RPRT 0" alone says little, as a rig may ignore a setting
    // (split while it transmits) without an error: the write counts when "s" shows it.
    const bool b = shown(VfoB, m_vfoB);
    // Names the transmitting VFO: with B selected, switching split on passes A, and switching it
    // off passes B itself.
    write(Split, on, "S " + QByteArray(on ? "1 " : "0 ") + vfoName(on ? !b : b),
          [this, on] { tookSplit(on); }, "s", QLatin1String(on ? "1" : "0"));
}

void RigctldRig::setVfo(int param)
{
    bool b = false;
    // -1 leaves split alone, as PM_VFOA and PM_VFOB choose a VFO and nothing more.
    int split = -1;
    switch (param) {
    case PM_VFOAA: split = 0; break;
    case PM_VFOAB: split = 1; break;
    case PM_VFOBA: b = true; split = 1; break;
    case PM_VFOBB: b = true; split = 0; break;
    case PM_VFOA: break;
    case PM_VFOB: b = true; break;
    default: return;
    }
    if (!online())
        return;
    // The VFO is queued ahead of split, whose transmitting VFO follows from the new choice.
    // PM_VFOBA selects B first and then sends split 1 with A.
    if (wants(VfoB, b, m_vfoB))
        write(VfoB, b, "V " + vfoName(b), [this, b] {
            m_vfoB = m_read.vfoB = b;
            m_reported.vfo = vfoBits(m_vfoB, m_split);
        });
    if (split >= 0 && wants(Split, split, m_split))
        write(Split, split, "S " + QByteArray::number(split) + ' ' + vfoName(split ? !b : b),
              [this, split] { tookSplit(split != 0); });
}

void RigctldRig::setTx(int param)
{
    const bool on = param == PM_TX;
    // Counts once "t" reads back the wanted state, not on "RPRT 0" alone.
    if ((param == PM_TX || param == PM_RX) && wants(Tx, on, m_tx))
        write(Tx, on, on ? "T 1" : "T 0", [this, on] { m_tx = m_read.tx = m_reported.tx = on; }, "t",
              QLatin1String(on ? "1" : "0"));
}

// ---- server

RigctldServer::RigctldServer(const RigctldSettings& settings) : m_rig1(this, 1), m_rig2(this, 2)
{
    m_rig1.setAddress(settings.rig1);
    m_rig2.setAddress(settings.rig2);
    // Starts connecting at once instead of after the first timer interval.
    poll();
    m_timer.start(pollMs, this);
}

RigctldServer::~RigctldServer()
{
    m_timer.stop();
    // Destroying a visible dialog hides it, and the filter would then emit visibleChange from a
    // server already being torn down.
    if (m_dialog)
        m_dialog->removeEventFilter(this);
}

void RigctldServer::poll()
{
    m_rig1.poll();
    m_rig2.poll();
}

void RigctldServer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        poll();
    else
        Server::timerEvent(event);
}

// Built on first use, so no widget exists until the settings are asked for. The dialog owns the
// fields and the buttons.
QDialog* RigctldServer::dialog()
{
    if (!m_dialog) {
        m_dialog = std::make_unique<QDialog>();
        m_dialog->setObjectName(QStringLiteral("RigctldSettings"));
        m_dialog->setWindowTitle(QCoreApplication::translate("RigctldServer", "Rig control daemons"));
        auto* form = new QFormLayout(m_dialog.get());
        m_edit1 = new QLineEdit(m_dialog.get());
        m_edit1->setObjectName(QStringLiteral("rig1"));
        m_edit2 = new QLineEdit(m_dialog.get());
        m_edit2->setObjectName(QStringLiteral("rig2"));
        form->addRow(QCoreApplication::translate("RigctldServer", "Rig 1 (host:port):"), m_edit1);
        form->addRow(QCoreApplication::translate("RigctldServer", "Rig 2 (host:port):"), m_edit2);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_dialog.get());
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            applyForm();
            m_dialog->hide();
        });
        connect(buttons, &QDialogButtonBox::rejected, m_dialog.get(), &QDialog::hide);
        m_dialog->installEventFilter(this);
    }
    return m_dialog.get();
}

void RigctldServer::applyForm()
{
    RigctldSettings s;
    s.rig1 = m_edit1->text().trimmed();
    s.rig2 = m_edit2->text().trimmed();
    s.save();
    // A rig whose address is unchanged keeps its connection. An empty field is accepted and leaves
    // that rig unconnected.
    m_rig1.setAddress(s.rig1);
    m_rig2.setAddress(s.rig2);
    poll();
}

bool RigctldServer::dialogVisible() { return m_dialog && m_dialog->isVisible(); }

void RigctldServer::setDialogVisible(bool visible)
{
    // Also covers hiding before a dialog was built, so m_dialog is not null in the hiding branch
    // below.
    if (visible == dialogVisible())
        return;
    if (visible) {
        QDialog* d = dialog();
        // Refilled from the addresses in use, which discards edits cancelled earlier.
        m_edit1->setText(m_rig1.address());
        m_edit2->setText(m_rig2.address());
        d->show();
    } else {
        m_dialog->hide();
    }
}

bool RigctldServer::eventFilter(QObject* watched, QEvent* event)
{
    // Watching the events catches the window's own close button as well as setDialogVisible() and
    // the form's buttons.
    if (m_dialog && watched == m_dialog.get() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        emit visibleChange();
    return Server::eventFilter(watched, event);
}

} // namespace vtr::omnirig
