// What an RPX client sends over its WebSocket: text frames of commands (the handshake words and
// every command the server registers) and binary frames (transmit audio), handed to the client's
// control item as its socket's message signals hand them. The first input byte chooses a text
// (even) or a binary (odd) frame; the rest is the frame. One control item for the run, as a client
// connection lasts. The spot list exists before the server starts, made by the main window on the
// GUI thread; spot commands only add to it.
//
// The CW path is on: the shared state has its CW sender, open, and both transceivers are ready
// for CW (mode cw, receiver and transmitter enabled) when each input starts. A frame of CW entries
// that leaves the sender as it found it (every text refused, dropped or joined to the running one)
// leaves the transceivers as they were; a text the idle sender takes has a transceiver
// transmitting. The sender ticks only when the target steps it: after each input it is stopped and
// stepped until idle, so every input meets the same CW path.
#include "CwStateMachine.h"
#include "FuzzEnv.h"
#include "RpxControlItem.h"
#include "RpxTrxState.h"
#include "SpotServer.h"

#include <QMetaObject>
#include <QWebSocket>

#include <cmath>

using namespace Korvane;

namespace {

constexpr uint kTrxCount = 2;

RpxTrxState* g_state = nullptr;
RpxControlItem* g_item = nullptr;

CwStateMachine& sender()
{
    return *g_state->cwSender();
}

// What a refused CW entry must leave as it was.
struct TrxState
{
    QStringList perTrx;
    int transmitting = -1;
    int senderTrx = -1;
    QStringList pending;

    static TrxState of(const RpxTrxState& s)
    {
        TrxState t;
        for (uint trx = 0; trx < s.trxCount(); ++trx)
            t.perTrx << QStringLiteral("%1 trx=%2 tune=%3 rx=%4 tx=%5 mode=%6")
                            .arg(trx)
                            .arg(s.trx(trx))
                            .arg(s.tune(trx))
                            .arg(s.rxEnable(trx))
                            .arg(s.txEnable(trx))
                            .arg(s.modulation(trx));
        t.transmitting = s.transmittingTrx();
        t.senderTrx = s.cwSender()->currentTrx();
        for (const PendingCwText& p : s.pendingCwTexts())
            t.pending << QString::number(p.trx) + QLatin1Char(':') + p.text;
        return t;
    }

    bool operator==(const TrxState& o) const
    {
        return perTrx == o.perTrx && transmitting == o.transmitting && senderTrx == o.senderTrx
               && pending == o.pending;
    }
};

// True when every entry of the frame is a CW one (its first colon part starts with "cw_"), as the
// parser cuts a frame into entries.
bool onlyCwEntries(const QString& frame)
{
    const QStringList entries = frame.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return false;
    for (const QString& entry : entries)
        if (!entry.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0).startsWith(QLatin1String("cw_")))
            return false;
    return true;
}

// Both transceivers ready for CW, nothing transmitting, the sender open and idle, no text
// pending. Run after each input, so that what the input made is freed within it.
void prepareCwPath()
{
    g_state->setTrxCount(kTrxCount);
    g_state->setReceiveOnly(false);
    g_state->start();
    g_state->setCwMakrosStop();
    for (int tick = 0; tick < 16 && sender().currentTrx() >= 0; ++tick)
        sender().tick();
    FUZZ_CHECK(sender().currentTrx() < 0);
    vtr::fuzz::settle(); // the sender's end switches its transceiver off
    for (uint trx = 0; trx < kTrxCount; ++trx) {
        g_state->setTrx(trx, false);
        g_state->setTune(trx, false);
        g_state->setModulation(trx, QStringLiteral("cw"));
        g_state->setTxEnable(trx, true);
        g_state->setRxEnable(trx, true);
        g_state->takePendingCwText(trx);
    }
    vtr::fuzz::settle();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    SpotServer::instance();
    // The sender registers with the program's tick timer, which is never started here.
    g_state = new RpxTrxState(true);
    g_state->setSampleRate(312500.0);
    g_item = new RpxControlItem(g_state, new QWebSocket);
    prepareCwPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray frame = vtr::fuzz::bytes(data + 1, size - 1);
    if (data[0] & 1) {
        g_item->onBinaryReceived(frame);
    } else {
        const QString text = QString::fromUtf8(frame);
        const TrxState before = TrxState::of(*g_state);
        FUZZ_CHECK(QMetaObject::invokeMethod(g_item, "onTextReceived", Qt::DirectConnection,
                                             Q_ARG(QString, text)));
        if (onlyCwEntries(text)) {
            const TrxState after = TrxState::of(*g_state);
            if (after.senderTrx == before.senderTrx)
                FUZZ_CHECK(after == before);
            else
                FUZZ_CHECK(before.senderTrx < 0 && after.transmitting >= 0);
        }
    }
    FUZZ_CHECK(g_state->trxCount() <= RpxTrxState::maxTrxCount);
    for (uint trx = 0; trx <= g_state->trxCount(); ++trx)
        FUZZ_CHECK(!std::isnan(g_state->vfo(trx, 0)));
    vtr::fuzz::settle();
    prepareCwPath();
    return 0;
}
