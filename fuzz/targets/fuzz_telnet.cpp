// Bytes a telnet server sends (option negotiation, subnegotiations, commands and text), as the
// telnet engine's socket receives them over a loopback connection. The input is cut into
// segments at the bytes chosen by its first byte, so commands also arrive split.
#include "FuzzEnv.h"
#include "LoopbackPeer.h"
#include "Telnet.h"

#include <QTcpSocket>

static vtr::fuzz::LoopbackPeer* g_peer = nullptr;
static Telnet* g_telnet = nullptr;
static qint64 g_text = 0;     // text delivered on this connection
static qint64 g_received = 0; // bytes sent to it

static bool connectEngine()
{
    g_text = g_received = 0;
    g_telnet->connectToHost(QStringLiteral("127.0.0.1"), g_peer->port());
    return g_peer->accept(g_telnet->tcpSocket());
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_peer = new vtr::fuzz::LoopbackPeer;
    g_telnet = new Telnet;
    QObject::connect(g_telnet, &Telnet::message, g_telnet, [](const QString& text) { g_text += text.size(); });
    if (!connectEngine())
        vtr::fuzz::fail("telnet engine did not connect");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The connection lasts while the engine keeps it, as a real session does (a new one per
    // input would cost more than the parsing); a dropped one is opened again.
    if (!g_peer->connected(g_telnet->tcpSocket())) {
        g_telnet->close();
        QCoreApplication::processEvents();
        if (!connectEngine())
            vtr::fuzz::fail("telnet engine did not reconnect");
    }
    // Segments of 1 to 16 bytes split commands and subnegotiations; longer ones arrive as a
    // server's lines do.
    const std::size_t segment = data[0] < 128 ? std::size_t(data[0] % 16) + 1 : std::size_t(data[0]) * 4;
    for (std::size_t at = 1; at < size; at += segment) {
        if (!g_peer->connected(g_telnet->tcpSocket()))
            break; // the engine gave up on the connection (held input over its limit)
        const QByteArray piece = vtr::fuzz::bytes(data + at, std::min(segment, size - at));
        g_received += piece.size();
        g_peer->send(piece, g_telnet->tcpSocket());
    }
    // Text is never more than what was received (an escaped 0xFF counts once).
    FUZZ_CHECK(g_text <= g_received);
    vtr::fuzz::settle();
    return 0;
}
