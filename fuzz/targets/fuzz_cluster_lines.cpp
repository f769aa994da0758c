// Text a DX-cluster node sends (prompts, spot lines, anything else), handed to the cluster
// connection as its telnet engine delivers it: in pieces cut at the points chosen by the first
// input byte. Spot lines land in the spot list.
#include "ClusterConnect.h"
#include "FuzzEnv.h"
#include "Spot.h"
#include "SpotServer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    SpotServer::instance().setMaximumSpots(1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    SpotServer::instance().clear();
    ClusterConnect connection;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const int piece = data[0] % 64 + 1;
    for (int at = 0; at < text.size(); at += piece)
        connection.onMessage(text.mid(at, piece));
    for (const Spot& spot : SpotServer::instance().spots()) {
        FUZZ_CHECK(spot.frequency > 0);
        FUZZ_CHECK(!spot.callsign.trimmed().isEmpty());
    }
    vtr::fuzz::settle();
    return 0;
}
