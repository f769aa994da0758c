// Text a skimmer program sends (prompts, spot lines, tuning lines, anything else), handed to the
// skimmer link as its telnet engine delivers it: in pieces cut at the points chosen by the first
// input byte, starting in the login state chosen by the second. Spot lines land in the spot list.
#include "FuzzEnv.h"
#include "Spot.h"
#include "SpotServer.h"
#include "TelnetClient.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    SpotServer::instance().setMaximumSpots(1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    SpotServer::instance().clear();
    TelnetClient client;
    client.setCallsign(QStringLiteral("N0CALL"));
    client.setLoginState(TelnetClient::LoginState(data[1] % 4));
    QObject::connect(&client, &TelnetClient::freq, [](double hz) { FUZZ_CHECK(std::isfinite(hz) && hz > 0.0); });
    QObject::connect(&client, &TelnetClient::message, [](const QString& line) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')) && line.size() <= TelnetLineReader::maxLineLength);
    });
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), int(size - 2));
    const int piece = data[0] % 64 + 1;
    for (int at = 0; at < text.size(); at += piece)
        client.onMessage(text.mid(at, piece));
    FUZZ_CHECK(client.loginState() >= TelnetClient::LoginState::NotLoggedIn
               && client.loginState() <= TelnetClient::LoginState::Operating);
    for (const Spot& spot : SpotServer::instance().spots()) {
        FUZZ_CHECK(spot.frequency > 0);
        FUZZ_CHECK(!spot.callsign.trimmed().isEmpty());
    }
    vtr::fuzz::settle();
    return 0;
}
