// Answers to the discovery request, as they reach the searcher's socket over loopback before it
// collects them. The input is a run of datagrams, each led by its length byte.
#include "FuzzEnv.h"
#include "SdrSearcher.h"
#include "TransceiverMarlet2.h"

#include <QMetaObject>
#include <QSet>
#include <QUdpSocket>

#include <fuzzer/FuzzedDataProvider.h>

static SdrSearcher* g_searcher = nullptr;
static QUdpSocket* g_radio = nullptr;
static QUdpSocket* g_socket = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_searcher = new SdrSearcher;
    g_socket = g_searcher->findChild<QUdpSocket*>();
    g_radio = new QUdpSocket;
    const QHostAddress loopback(QStringLiteral("127.0.0.1"));
    if (!g_socket || !g_socket->bind(loopback, 0) || !g_radio->bind(loopback, 0))
        vtr::fuzz::fail("cannot bind the discovery sockets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    int sent = 0;
    while (in.remaining_bytes() > 0 && sent < 16) {
        const std::vector<char> d = in.ConsumeBytes<char>(in.ConsumeIntegral<std::uint8_t>());
        g_radio->writeDatagram(d.data(), qint64(d.size()), g_socket->localAddress(), g_socket->localPort());
        ++sent;
    }
    // Loopback UDP is queued at the receiver within the send.
    QList<TransceiverMarlet2> found;
    if (!QMetaObject::invokeMethod(g_searcher, "receiveBroadcastPacket", Qt::DirectConnection,
                                   Q_RETURN_ARG(QList<TransceiverMarlet2>, found)))
        vtr::fuzz::fail("receiveBroadcastPacket not invokable");
    FUZZ_CHECK(found.size() <= sent);
    FUZZ_CHECK(!g_socket->hasPendingDatagrams());
    QSet<QString> serials;
    for (const TransceiverMarlet2& t : found) {
        FUZZ_CHECK(t.name == QLatin1String("Marlet2DX"));
        FUZZ_CHECK(!t.serial.isEmpty());
        serials.insert(t.serial);
    }
    FUZZ_CHECK(serials.size() == found.size());
    vtr::fuzz::settle();
    return 0;
}
