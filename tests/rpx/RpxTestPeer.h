#pragma once

#include "RpxControlItem.h"
#include "RpxManager.h"
#include "RpxServer.h"
#include "TestEnv.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include <ostream>

// Readable QString failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace rpxtest {

// A real WebSocket client in the test thread that keeps every text and binary message it gets.
class Peer
{
public:
    QWebSocket socket;
    QStringList texts;
    QList<QByteArray> frames;
    bool closed = false;
    int closeCode = -1;

    Peer()
    {
        socket.setMaxAllowedIncomingMessageSize(64u << 20);
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { texts << t; });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& b) { frames << b; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = int(socket.closeCode());
        });
    }

    // Opens and waits for the burst's last text ("app_focus:...") and then for the trx and tune
    // texts of the 'settle' transceivers that a new client's switch-off brings 50 ms later.
    bool open(quint16 port, const QString& origin = QString(), int timeoutMs = 5000, int settle = 1)
    {
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin.toUtf8());
        socket.open(request);
        if (!vtr::test::waitFor([this] { return hasText(QStringLiteral("app_focus:"), true) || closed; }, timeoutMs)
            || closed)
            return false;
        // Each transceiver's trx and tune texts come once in the burst and once after the switch-off.
        return vtr::test::waitFor([&] { return count("trx:") >= 2 * settle && count("tune:") >= 2 * settle; },
                                  timeoutMs);
    }

    int count(const char* prefix) const
    {
        int n = 0;
        for (const QString& t : texts)
            n += t.startsWith(QLatin1String(prefix)) ? 1 : 0;
        return n;
    }

    // The texts of the given keywords, in order.
    QStringList only(const QStringList& keywords) const
    {
        QStringList out;
        for (const QString& t : texts) {
            if (t.startsWith(QLatin1String("rx_smeter:0,0,")))
                continue;
            const QString keyword = t.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0);
            if (keywords.contains(keyword))
                out << t;
        }
        return out;
    }

    bool hasText(const QString& text, bool prefix = false) const
    {
        for (const QString& t : texts)
            if (prefix ? t.startsWith(text) : t == text)
                return true;
        return false;
    }

    // Waits until 'text' has arrived (counting from index 'from').
    bool waitText(const QString& text, int from = 0, int timeoutMs = 5000)
    {
        return vtr::test::waitFor([&] { return texts.indexOf(text, from) >= 0; }, timeoutMs);
    }

    // Sends a query whose answer is known and waits for it: everything the server sent in
    // answer to earlier frames has arrived by then.
    bool sync()
    {
        const int from = texts.size();
        socket.sendTextMessage(QStringLiteral("rx_smeter:0,0;"));
        return vtr::test::waitFor([&] {
            for (int i = from; i < texts.size(); ++i)
                if (texts[i].startsWith(QStringLiteral("rx_smeter:0,0,")))
                    return true;
            return false;
        });
    }

    // The texts after index 'from', without the answers of sync().
    QStringList textsSince(int from) const
    {
        QStringList out;
        for (int i = from; i < texts.size(); ++i)
            if (!texts[i].startsWith(QStringLiteral("rx_smeter:0,0,")))
                out << texts[i];
        return out;
    }
};

// The server side of 'peer' in the server thread.
inline bool withItem(Peer& peer, const std::function<void(Korvane::RpxControlItem&)>& f)
{
    bool found = false;
    const quint16 localPort = peer.socket.localPort();
    RpxManager::instance()->runInServerThread([&](Korvane::RpxServer& server) {
        for (Korvane::RpxControlItem* item : server.control().items()) {
            if (item->socket()->peerPort() == localPort) {
                f(*item);
                found = true;
            }
        }
    });
    return found;
}

// The keywords of the handshake and capability commands.
inline const QStringList& handshakeKeywords()
{
    static const QStringList keywords{"protocol", "device", "rx_smeter", "receive_only", "trx_count",
                                      "channels_count", "vfo_limits", "if_limits", "modulations_list", "start",
                                      "stop", "ready", "app_focus", "set_in_focus", "tx_power", "tx_swr"};
    return keywords;
}

inline quint32 word(const QByteArray& frame, int index)
{
    return qFromLittleEndian<quint32>(frame.constData() + 4 * index);
}

inline float value(const QByteArray& frame, int index)
{
    return qFromLittleEndian<float>(frame.constData() + 64 + 4 * index);
}

inline QByteArray header(quint32 receiver, quint32 rate, quint32 length, quint32 type)
{
    QByteArray frame(64, '\0');
    Korvane::RpxControlItem::writeHeader(frame.data(), receiver, rate, length, type);
    return frame;
}

// A client connected to 'port' that has taken in the burst for 'trxCount' transceivers.
inline std::unique_ptr<Peer> openPeer(quint16 port, int trxCount)
{
    auto peer = std::make_unique<Peer>();
    EXPECT_TRUE(peer->open(port, QString(), 20000, trxCount)); // generous: checked builds under load
    return peer;
}

// For a client on the windows' thread: the server waits for its answers as long as the test lasts,
// so that the windows' work on a busy machine never gets it closed as silent.
struct PatientServer
{
    PatientServer() { Korvane::RpxControlItem::setSilenceTimeout(longSilence); }
    ~PatientServer() { Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs); }
    PatientServer(const PatientServer&) = delete;
    PatientServer& operator=(const PatientServer&) = delete;

    static constexpr int longSilence = 30 * 60 * 1000;
};

// Lets the throttles tick twice and the state apply what they passed on.
inline void twoThrottlePeriods()
{
    vtr::test::waitFor([] { return false; }, 250);
}

// Sends 'frame' from a, waits until b has 'awaitAtB' new texts (on a loaded machine a tick may come
// late), lets two more throttle periods pass and returns what a and b got.
inline std::pair<QStringList, QStringList> exchange(Peer& a, Peer& b, const QString& frame, int awaitAtB = 0)
{
    // What the test changed itself has reached both clients first.
    EXPECT_TRUE(a.sync());
    EXPECT_TRUE(b.sync());
    const int fromA = a.texts.size();
    const int fromB = b.texts.size();
    a.socket.sendTextMessage(frame);
    vtr::test::waitFor([&] { return b.texts.size() - fromB >= awaitAtB; }, 5000);
    twoThrottlePeriods();
    EXPECT_TRUE(a.sync());
    EXPECT_TRUE(b.sync());
    return {a.textsSince(fromA), b.textsSince(fromB)};
}

} // namespace rpxtest
