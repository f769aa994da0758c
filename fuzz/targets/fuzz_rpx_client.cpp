// What an RPX client sends over its WebSocket: text frames of commands (the handshake words and
// every command the server registers) and binary frames (transmit audio), handed to the client's
// control item as its socket's message signals hand them. The first input byte chooses a text
// (even) or a binary (odd) frame; the rest is the frame. One control item for the run, as a client
// connection lasts. The spot list exists before the server starts, made by the main window on the
// GUI thread; spot commands only add to it.
#include "FuzzEnv.h"
#include "RpxControlItem.h"
#include "RpxTrxState.h"
#include "SpotServer.h"

#include <QMetaObject>
#include <QWebSocket>

#include <cmath>

using namespace Korvane;

namespace {

RpxTrxState* g_state = nullptr;
RpxControlItem* g_item = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    SpotServer::instance();
    g_state = new RpxTrxState(false);
    g_state->setTrxCount(2);
    g_state->setSampleRate(312500.0);
    g_item = new RpxControlItem(g_state, new QWebSocket);
    vtr::fuzz::settle();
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
        FUZZ_CHECK(QMetaObject::invokeMethod(g_item, "onTextReceived", Qt::DirectConnection,
                                             Q_ARG(QString, text)));
    }
    FUZZ_CHECK(g_state->trxCount() <= RpxTrxState::maxTrxCount);
    for (uint trx = 0; trx <= g_state->trxCount(); ++trx)
        FUZZ_CHECK(!std::isnan(g_state->vfo(trx, 0)));
    vtr::fuzz::settle();
    return 0;
}
