// The sync server's byte stream of 41-byte datagrams, as the instance-sync client's socket
// receives it over a loopback connection, cut into segments chosen by the first input byte. The
// client's records go on to a sync control, wired to it as the control wires its own client, and
// come out as the receivers' change signals.
#include "Client.h"
#include "FuzzEnv.h"
#include "LoopbackPeer.h"
#include "SyncControl.h"
#include "SyncDatagram.h"
#include "SyncOptions.h"

#include <QCheckBox>

#include <cmath>

#include <QTcpSocket>

static vtr::fuzz::LoopbackPeer* g_peer = nullptr;
static Client* g_client = nullptr;
static SyncControl* g_control = nullptr;
static constexpr unsigned kReceivers = 4;
static qint64 g_records = 0;  // records delivered on this connection
static qint64 g_received = 0; // bytes sent to it

static QTcpSocket* socket()
{
    return g_client->findChild<QTcpSocket*>();
}

static bool connectClient()
{
    g_records = g_received = 0;
    g_client->connectToServer(QStringLiteral("127.0.0.1"), g_peer->port());
    return g_peer->accept(socket());
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    vtr::sync::registerSyncDatagram();
    g_control = new SyncControl;
    g_control->setReceivers(kReceivers);
    g_control->options()->chbFilter->setChecked(true);
    g_control->options()->chbRitEnable->setChecked(true);
    g_control->options()->receiverBoxes().at(2)->setChecked(false);
    auto receiverOk = [](uint receiver) {
        FUZZ_CHECK(receiver < kReceivers && receiver != 2); // synced receivers only
    };
    QObject::connect(g_control, &SyncControl::changedVFOA, g_control, [=](uint rx, double hz) {
        receiverOk(rx);
        FUZZ_CHECK(std::isfinite(hz));
    });
    QObject::connect(g_control, &SyncControl::changedVFOB, g_control, [=](uint rx, double hz) {
        receiverOk(rx);
        FUZZ_CHECK(std::isfinite(hz));
    });
    QObject::connect(g_control, &SyncControl::changedModulation, g_control, [=](uint rx, int modulation) {
        receiverOk(rx);
        FUZZ_CHECK(modulation >= 0);
    });
    QObject::connect(g_control, &SyncControl::changedFilter, g_control, [=](uint rx, int, int) { receiverOk(rx); });
    QObject::connect(g_control, &SyncControl::changedRitOffset, g_control, [=](uint rx, int) { receiverOk(rx); });
    g_peer = new vtr::fuzz::LoopbackPeer;
    g_client = new Client;
    auto check = [](const eSyncDatagram& d) {
        FUZZ_CHECK(d.header == vtr::sync::syncHeader);
        FUZZ_CHECK(d.kind == vtr::sync::StateKind || d.kind == vtr::sync::ResendRequestKind);
        ++g_records;
    };
    QObject::connect(g_client, &Client::stateChanged, g_client, [check](eSyncDatagram d) {
        check(d);
        FUZZ_CHECK(d.kind == vtr::sync::StateKind);
    }, Qt::DirectConnection);
    QObject::connect(g_client, &Client::resendState, g_client, [check](eSyncDatagram d) {
        check(d);
        FUZZ_CHECK(d.kind == vtr::sync::ResendRequestKind);
    }, Qt::DirectConnection);
    // The control's own wiring of a client.
    QObject::connect(g_client, SIGNAL(stateChanged(eSyncDatagram)), g_control, SLOT(stateChanged(eSyncDatagram)));
    QObject::connect(g_client, SIGNAL(resendState(eSyncDatagram)), g_control, SLOT(stateChanged(eSyncDatagram)));
    if (!connectClient())
        vtr::fuzz::fail("sync client did not connect");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // One connection for the run, as the program keeps it; a dropped one is opened again.
    if (!g_peer->connected(socket())) {
        g_client->disconnectFromServer();
        QCoreApplication::processEvents();
        if (!connectClient())
            vtr::fuzz::fail("sync client did not reconnect");
    }
    const std::size_t segment = std::size_t(data[0]) + 1;
    for (std::size_t at = 1; at < size; at += segment) {
        const QByteArray piece = vtr::fuzz::bytes(data + at, std::min(segment, size - at));
        g_received += piece.size();
        g_peer->send(piece, socket());
    }
    // Each record takes 41 bytes of the stream.
    FUZZ_CHECK(g_records * vtr::sync::datagramSize <= g_received);
    vtr::fuzz::settle();
    return 0;
}
