#include "RigctldServer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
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

int bitsOfMode(const QString& word)
{
    for (const ModeName& m : modeNames)
        if (word == QLatin1String(m.name))
            return m.bits;
    return PM_UNKNOWN;
}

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
    QSettings ini(file(), QSettings::IniFormat);
    s.rig1 = ini.value(QStringLiteral("rigctld/rig1"), s.rig1).toString();
    s.rig2 = ini.value(QStringLiteral("rigctld/rig2"), s.rig2).toString();
    return s;
}

void RigctldSettings::save() const
{
    QSettings ini(file(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("rigctld/rig1"), rig1);
    ini.setValue(QStringLiteral("rigctld/rig2"), rig2);
}

// ---- one rig

QString RigctldRig::Answer::value(int i) const
{
    if (i >= values.size())
        return {};
    const QString& line = values.at(i);
    const int colon = line.indexOf(QLatin1String(": "));
    return (colon < 0 ? line : line.mid(colon + 2)).trimmed();
}

RigctldRig::RigctldRig(RigctldServer* server, int number) : m_server(server), m_number(number) {}

RigctldRig::~RigctldRig() = default;

void RigctldRig::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    m_address = address;
    if (online()) {
        drop();
        m_server->rigStatusChanged(m_number);
    }
}

int RigctldRig::status() { return online() ? ST_ONLINE : ST_NOTCONFIGURED; }

int RigctldRig::vfo()
{
    if (m_vfoB)
        return m_split ? PM_VFOBA : PM_VFOBB;
    return m_split ? PM_VFOAB : PM_VFOAA;
}

void RigctldRig::drop()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_buffer.clear();
}

bool RigctldRig::connectDaemon(QDeadlineTimer deadline)
{
    const int colon = m_address.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? m_address.mid(colon + 1).toUInt(&portOk) : 0;
    if (!portOk || port == 0 || port > 65535)
        return false;

    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(m_address.left(colon), quint16(port));
    if (!socket->waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    m_socket = std::move(socket);

    // What the rig is and what it accepts.
    Answer a;
    if (!exchange("\\dump_caps", a, deadline))
        return false;
    m_model.clear();
    for (const QString& line : qAsConst(a.values))
        if (line.startsWith(QLatin1String("Model name:"))) {
            m_model = line.mid(11).trimmed();
            break;
        }
    m_writable = PM_FREQ;
    if (!exchange("M ?", a, deadline))
        return false;
    if (a.ok)
        for (const QString& word : a.value().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (const char* written = wordOfMode(bitsOfMode(word)); written && word == QLatin1String(written))
                m_writable |= bitsOfMode(word);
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
        if (!exchange(p.probe, a, deadline))
            return false;
        if (a.ok)
            m_writable |= p.bits;
    }
    return true;
}

bool RigctldRig::exchange(const QByteArray& command, Answer& answer, QDeadlineTimer deadline)
{
    answer = Answer();
    if (!m_socket)
        return false;
    m_socket->write("+" + command + "\n");
    bool answered = false;
    while (!answered) {
        const int nl = m_buffer.indexOf('\n');
        if (nl < 0) {
            const qint64 left = deadline.remainingTime();
            if (left == 0 || m_socket->state() != QAbstractSocket::ConnectedState
                || !m_socket->waitForReadyRead(int(left < 0 ? RigctldServer::timeoutMs : left))) {
                drop();
                return false;
            }
            m_buffer += m_socket->readAll();
            continue;
        }
        const QString line = QString::fromUtf8(m_buffer.left(nl)).trimmed();
        m_buffer.remove(0, nl + 1);
        if (line.startsWith(QLatin1String("RPRT "))) {
            answer.ok = line.mid(5).trimmed() == QLatin1String("0");
            answered = true;
        } else {
            answer.values << line;
        }
    }
    // The first line echoes the command.
    if (!answer.values.isEmpty())
        answer.values.removeFirst();
    return true;
}

bool RigctldRig::write(const QByteArray& command)
{
    Answer a;
    if (!exchange(command, a, QDeadlineTimer(RigctldServer::timeoutMs))) {
        m_server->rigStatusChanged(m_number);
        return false;
    }
    return a.ok;
}

bool RigctldRig::confirmed(const QByteArray& command, const char* query, const QString& expected)
{
    if (!write(command))
        return false;
    Answer a;
    if (!exchange(query, a, QDeadlineTimer(RigctldServer::timeoutMs))) {
        m_server->rigStatusChanged(m_number);
        return false;
    }
    return a.ok && a.value() == expected;
}

int RigctldRig::refresh(QDeadlineTimer deadline)
{
    if (!online()) {
        if (!connectDaemon(deadline)) {
            drop();
            return 0;
        }
        m_server->rigStatusChanged(m_number);
        emit m_server->rigTypeChange(m_number);
        // Report everything once the rig is there.
        m_freq = -1;
        m_mode = 0;
        m_ritOffset = -1;
    }
    const int freq0 = m_freq, mode0 = m_mode, vfo0 = vfo(), ritOffset0 = m_ritOffset;
    const bool fresh = freq0 < 0;
    const bool split0 = m_split, rit0 = m_rit, xit0 = m_xit, tx0 = m_tx;

    Answer a;
    const auto ask = [&](const char* command) {
        if (!exchange(command, a, deadline)) {
            m_server->rigStatusChanged(m_number);
            return false;
        }
        return true;
    };
    if (!ask("f"))
        return 0;
    if (a.ok)
        m_freq = hertz(a.value());
    if (!ask("m"))
        return 0;
    if (a.ok && bitsOfMode(a.value()) != PM_UNKNOWN)
        m_mode = bitsOfMode(a.value());
    if (!ask("v"))
        return 0;
    if (a.ok)
        m_vfoB = a.value() == QLatin1String("VFOB") || a.value() == QLatin1String("Sub");
    if (!ask("s"))
        return 0;
    if (a.ok)
        m_split = a.value() == QLatin1String("1");
    if (!ask("u RIT"))
        return 0;
    if (a.ok)
        m_rit = a.value() == QLatin1String("1");
    if (!ask("u XIT"))
        return 0;
    if (a.ok)
        m_xit = a.value() == QLatin1String("1");
    if (!ask("j"))
        return 0;
    if (a.ok)
        m_ritOffset = a.value().toInt();
    if (!ask("t"))
        return 0;
    if (a.ok)
        m_tx = a.value().toInt() != 0;

    int mask = 0;
    if (m_freq != freq0)
        mask |= PM_FREQ;
    if (m_mode != mode0 && m_mode != PM_UNKNOWN)
        mask |= m_mode;
    if (fresh || vfo() != vfo0)
        mask |= vfo();
    if (fresh || m_split != split0)
        mask |= split();
    if (fresh || m_rit != rit0)
        mask |= rit();
    if (fresh || m_xit != xit0)
        mask |= xit();
    if (m_ritOffset != ritOffset0)
        mask |= PM_RITOFFSET;
    if (fresh || m_tx != tx0)
        mask |= tx();
    return mask;
}

// Writes update the stored state only when the daemon took them, so the next refresh raises no
// echo of our own change.
void RigctldRig::setFreq(int hz)
{
    if (online() && write("F " + QByteArray::number(hz)))
        m_freq = hz;
}

void RigctldRig::setRit(int param)
{
    const bool on = param == PM_RITON;
    if ((param == PM_RITON || param == PM_RITOFF) && online() && write(on ? "U RIT 1" : "U RIT 0"))
        m_rit = on;
}

void RigctldRig::setXit(int param)
{
    const bool on = param == PM_XITON;
    if ((param == PM_XITON || param == PM_XITOFF) && online() && write(on ? "U XIT 1" : "U XIT 0"))
        m_xit = on;
}

void RigctldRig::setMode(int param)
{
    const char* word = wordOfMode(param);
    if (word && online() && write(QByteArray("M ") + word + " -1"))
        m_mode = param;
}

void RigctldRig::setSplit(int param)
{
    if (!online() || (param != PM_SPLITON && param != PM_SPLITOFF))
        return;
    const bool on = param == PM_SPLITON;
    // Split transmits on the other VFO.
    if (confirmed("S " + QByteArray(on ? "1 " : "0 ") + vfoName(on ? !m_vfoB : m_vfoB), "s",
                  QLatin1String(on ? "1" : "0")))
        m_split = on;
}

void RigctldRig::setVfo(int param)
{
    bool b = false;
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
    if (!online() || !write("V " + vfoName(b)))
        return;
    m_vfoB = b;
    if (split >= 0 && online() && write("S " + QByteArray::number(split) + ' ' + vfoName(split ? !b : b)))
        m_split = split != 0;
}

void RigctldRig::setTx(int param)
{
    const bool on = param == PM_TX;
    if ((param == PM_TX || param == PM_RX) && online()
        && confirmed(on ? "T 1" : "T 0", "t", QLatin1String(on ? "1" : "0")))
        m_tx = on;
}

// ---- server

RigctldServer::RigctldServer(const RigctldSettings& settings) : m_rig1(this, 1), m_rig2(this, 2)
{
    m_rig1.setAddress(settings.rig1);
    m_rig2.setAddress(settings.rig2);
    poll();
    m_timer.start(pollMs, this);
}

RigctldServer::~RigctldServer()
{
    m_timer.stop();
    if (m_dialog)
        m_dialog->removeEventFilter(this);
}

void RigctldServer::poll()
{
    // Both rigs share one time-out: a silent daemon holds the caller up once per poll at most.
    const QDeadlineTimer deadline(timeoutMs);
    for (RigctldRig* rig : {&m_rig1, &m_rig2}) {
        if (deadline.hasExpired())
            break;
        const int n = rig == &m_rig1 ? 1 : 2;
        if (const int mask = rig->refresh(deadline))
            emit paramsChange(n, mask);
    }
}

void RigctldServer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        poll();
    else
        Server::timerEvent(event);
}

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
    m_rig1.setAddress(s.rig1);
    m_rig2.setAddress(s.rig2);
    poll();
}

bool RigctldServer::dialogVisible() { return m_dialog && m_dialog->isVisible(); }

void RigctldServer::setDialogVisible(bool visible)
{
    if (visible == dialogVisible())
        return;
    if (visible) {
        QDialog* d = dialog();
        m_edit1->setText(m_rig1.address());
        m_edit2->setText(m_rig2.address());
        d->show();
    } else {
        m_dialog->hide();
    }
}

bool RigctldServer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_dialog && watched == m_dialog.get() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        emit visibleChange();
    return Server::eventFilter(watched, event);
}

} // namespace vtr::omnirig
