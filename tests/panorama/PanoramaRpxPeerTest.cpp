// The panorama and a WebSocket client of the RPX server on loopback: the client's "dds" moves the
// centre; a change made on the panorama reaches the client as "dds", "if" and "vfo" texts.
#include "PanoramaFixture.h"

#include "RpxTestPeer.h"

#include <gtest/gtest.h>

TEST_F(PanoramaTest, RpxClientTunesThePanoramaAndHearsItsChanges)
{
    const rpxtest::PatientServer patient;
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    state->setDdsFreq(0, 7000000.0);
    pan->setSampleRate(48000.0);
    pan->setCenterFreq(7000000.0, false);
    pan->updateFreq();
    server->onEnable(true, 0);
    ASSERT_TRUE(server->isServerRunning());
    {
        auto client = rpxtest::openPeer(server->serverPort(), int(state->trxCount()));

        client->socket.sendTextMessage(QStringLiteral("dds:0,7100000;"));
        EXPECT_TRUE(vtr::test::waitFor([&] { return pan->ddsPos == -71000000; }, 5000));

        const int from = client->texts.size();
        pan->setCenterFreq(7050000.0, false);
        pan->setFilterAFreq(1500.0, false);
        pan->updateFreq();
        EXPECT_TRUE(client->waitText(QStringLiteral("dds:0,7050000;"), from));
        EXPECT_TRUE(vtr::test::waitFor(
            [&] {
                return client->only({"if"}).contains(QStringLiteral("if:0,0,1500;")) &&
                       client->only({"vfo"}).contains(QStringLiteral("vfo:0,0,7051500;"));
            },
            5000))
            << client->textsSince(from).join(' ').toStdString();
        // Its own echo moves nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(pan->ddsPos, -70500000);
        EXPECT_EQ(pan->vfoA.pos, 15000);
    }
    server->onEnable(false, 0);
}

// A client's filter beyond the mode's limits: where its edges, each limited, still leave a
// passband, the panorama shows that and passes it on to the radio and the window while the state
// keeps what the client sent, and the client hears it once. Where they leave none (the other
// sideband, both edges past a limit, no width), the set is refused: the panorama, the radio and
// the window keep their filter, and the state and the client get it back.
TEST_F(PanoramaTest, AClientsFilterBeyondTheModesLimitsIsLimitedOrRefused)
{
    const rpxtest::PatientServer patient;
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    pan->setSampleRate(48000.0);
    // The receiver window's answer to the panorama's filter (as its changedBandFilter slot does).
    QObject window;
    QList<QPair<double, double>> toRadio;
    QObject::connect(pan.get(), &Panorama::changedBandFilterA, &window, [&](double low, double high) {
        toRadio << qMakePair(low, high);
        if (!qFuzzyCompare(low, pan->vfoA.filterLow * 0.1) || !qFuzzyCompare(high, pan->vfoA.filterHigh * 0.1))
            pan->setBandFilterAFreq(low, high, false);
    });
    server->onEnable(true, 0);
    ASSERT_TRUE(server->isServerRunning());
    auto client = rpxtest::openPeer(server->serverPort(), int(state->trxCount()));

    const struct
    {
        const char* mode;
        double limitLow, limitHigh; // the mode's filter limits, Hz
        bool symmetric;
        double low, high;           // the mode's own filter
        const char* sent;           // the client's filter
        const char* shown;          // the panorama's edges afterwards, Hz
    } rows[] = {
        {"lsb", -10000, 0, false, -2700, -100, "0,-12000,-100", "-10000,-100"},
        {"lsb, the other sideband", -10000, 0, false, -2700, -100, "0,100,2900", nullptr},
        {"usb", 0, 10000, false, 100, 2700, "0,-100,3000", "0,3000"},
        {"usb, the other sideband", 0, 10000, false, 100, 2700, "0,-3000,-100", nullptr},
        {"usb, no width left", 0, 10000, false, 100, 2700, "0,-3000,0", nullptr},
        {"digl, the other sideband", -15000, 0, false, -3000, -200, "0,200,3000", nullptr},
        {"digu, the other sideband", 0, 15000, false, 200, 3000, "0,-3000,-200", nullptr},
        {"cw", -10000, 10000, true, -250, 250, "0,-20000,20000", "-10000,10000"},
        {"cw, both edges past the limit", -10000, 10000, true, -250, 250, "0,12000,15000", nullptr},
        {"am", -18000, 18000, true, -4000, 4000, "0,300,4500", "300,4500"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        pan->setSimmetricVaribleFilterA(row.symmetric);
        pan->setFilterALimits(row.limitLow, row.limitHigh);
        pan->setBandFilterAFreq(row.low, row.high, false);
        pan->updateFreq();
        // The mode's own filter reaches the client 10 ms after the state took it.
        rpxtest::twoThrottlePeriods();
        ASSERT_TRUE(client->sync());
        toRadio.clear();
        const int from = client->texts.size();
        client->socket.sendTextMessage(QStringLiteral("rx_filter_band:%1;").arg(QLatin1String(row.sent)));
        const QString own = QStringLiteral("rx_filter_band:0,%1,%2;").arg(row.low).arg(row.high);
        const QString back = row.shown ? QStringLiteral("rx_filter_band:%1;").arg(QLatin1String(row.sent)) : own;
        ASSERT_TRUE(client->waitText(back, from));
        // The panorama's ticks publish what it shows; then everything said has arrived.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            pan->updateFreq();
        }
        rpxtest::twoThrottlePeriods();
        ASSERT_TRUE(client->sync());
        QStringList filters;
        for (const QString& text : client->textsSince(from))
            if (text.startsWith(QLatin1String("rx_filter_band:")))
                filters << text;
        if (row.shown)
            EXPECT_EQ(filters, QStringList{back});
        else
            EXPECT_EQ(filters.filter(back).size(), filters.size()) << filters.join(' ').toStdString();
        int low = 0;
        int high = 0;
        ASSERT_TRUE(state->rxFilter(0, low, high));
        EXPECT_EQ(QStringLiteral("rx_filter_band:0,%1,%2;").arg(low).arg(high), back);
        const QString shown = QStringLiteral("%1,%2").arg(pan->vfoA.filterLow / 10).arg(pan->vfoA.filterHigh / 10);
        EXPECT_EQ(shown, row.shown ? QLatin1String(row.shown) : QStringLiteral("%1,%2").arg(row.low).arg(row.high));
        EXPECT_EQ(toRadio.isEmpty(), !row.shown);
        for (const auto& [l, h] : toRadio)
            EXPECT_LT(l, h) << "to the radio";
    }
    client.reset();
    server->onEnable(false, 0);
}

