#include "LinkPorts.h"
#include "Marlet2Searcher.h"
#include "ScriptedPeer.h"
#include "SdrSearcher.h"
#include "SimRadio.h"
#include "UdpCmd2.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace linktest;
using vtr::sim::SimRadio;

namespace {

vtr::sim::RadioIdentity serial(quint32 low, quint16 high)
{
    vtr::sim::RadioIdentity id;
    id.serialLow = low;
    id.serialHigh = high;
    return id;
}

QList<TransceiverMarlet2> byAddress(QList<TransceiverMarlet2> list)
{
    std::sort(list.begin(), list.end(), [](const TransceiverMarlet2& a, const TransceiverMarlet2& b) {
        return a.address.toIPv4Address() < b.address.toIPv4Address();
    });
    return list;
}

TEST(SdrSearcherTest, FindsTheSimulatedRadio)
{
    SimRadio radio;
    ASSERT_TRUE(radio.start(kRadioA, kPortDiscoverOne));
    radio.setIdentity(serial(123, 0x1A));

    SdrSearcher searcher;
    searcher.setTargets({kRadioA});
    const auto found = searcher.search(kPortDiscoverOne);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].flag);
    EXPECT_EQ(found[0].name, QStringLiteral("Marlet2DX"));
    EXPECT_EQ(found[0].serial, QStringLiteral("KVD06001a00123"));
    EXPECT_EQ(found[0].address, kRadioA);
    EXPECT_EQ(found[0].port, kPortDiscoverOne);

    // The request, sent from the port it is sent to; its checksum is 0xE6CC.
    const auto requests = radio.discoveryRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].data, QByteArray::fromHex("32ff001a" "000000000000000000000000000000000000" "cce6"));
    EXPECT_EQ(requests[0].senderPort, kPortDiscoverOne);
    EXPECT_EQ(SdrSearcher::requestPacket(), requests[0].data);
}

TEST(SdrSearcherTest, FindsTwoRadiosAndMergesRepliesWithOneSerial)
{
    SimRadio a, b;
    ASSERT_TRUE(a.start(kRadioA, kPortDiscoverTwo));
    ASSERT_TRUE(b.start(kRadioB, kPortDiscoverTwo));
    a.setIdentity(serial(501, 0));
    b.setIdentity(serial(502, 0));

    SdrSearcher searcher;
    searcher.setTargets({kRadioA, kRadioB});
    const auto found = byAddress(searcher.search(kPortDiscoverTwo));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].serial, QStringLiteral("501"));
    EXPECT_EQ(found[0].address, kRadioA);
    EXPECT_EQ(found[1].serial, QStringLiteral("502"));
    EXPECT_EQ(found[1].address, kRadioB);

    b.setIdentity(serial(501, 0));
    const auto merged = searcher.search(kPortDiscoverTwo);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].serial, QStringLiteral("501"));
}

TEST(SdrSearcherTest, MalformedAnswersAreIgnored)
{
    // A valid answer whose fields differ from its sender: 10.1.2.3, port 50001, status 1.
    const QByteArray valid = QByteArray::fromHex("32ff011a" "4d000000" "0000" "0a010203" "00000000" "51c3" "0100");
    ScriptedPeer peer;
    ASSERT_TRUE(peer.bind(kForeign, kPortDiscoverMalformed));
    peer.setScript([&](QUdpSocket& self, const QNetworkDatagram& req) {
        auto answer = [&](QByteArray d) {
            self.writeDatagram(d, req.senderAddress(), quint16(req.senderPort()));
        };
        QByteArray d = valid;
        answer(valid.left(21)); // too short
        d[0] = char(0x31);
        answer(d);
        d = valid;
        d[2] = char(0x00); // a request, not an answer
        answer(d);
        d = valid;
        d[3] = char(0x1B);
        answer(d);
        answer(QByteArray());
        answer(valid + QByteArray(10, '\7')); // longer is fine
    });

    SdrSearcher searcher;
    searcher.setTargets({kForeign, kNobody});
    const auto found = searcher.search(kPortDiscoverMalformed);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0].flag);
    EXPECT_EQ(found[0].serial, QStringLiteral("77"));
    EXPECT_EQ(found[0].address, QHostAddress(QStringLiteral("10.1.2.3")));
    EXPECT_EQ(found[0].port, 50001);
}

// A search started while another runs (a second click on "Discover" during the first search's
// wait) finds nothing and leaves the running search and its socket alone.
TEST(SdrSearcherTest, SearchStartedDuringASearchLeavesTheFirstIntact)
{
    SimRadio radio;
    ASSERT_TRUE(radio.start(kRadioA, kPortDiscoverNested));
    radio.setIdentity(serial(321, 0));

    SdrSearcher searcher;
    searcher.setTargets({kRadioA});
    QList<TransceiverMarlet2> inner{TransceiverMarlet2{}};
    bool innerRan = false;
    QTimer::singleShot(50, [&] {
        inner = searcher.search(kPortDiscoverNested);
        innerRan = true;
    });
    const auto outer = searcher.search(kPortDiscoverNested);
    ASSERT_TRUE(innerRan);
    EXPECT_TRUE(inner.isEmpty());
    ASSERT_EQ(outer.size(), 1);
    EXPECT_EQ(outer[0].serial, QStringLiteral("321"));
    EXPECT_EQ(radio.discoveryRequests().size(), 1);

    // Afterwards searching works as before.
    EXPECT_EQ(searcher.search(kPortDiscoverNested).size(), 1);
}

// While the command channel holds the port, the search goes out from and to the port below, so
// the channel's replies keep reaching the channel and a waited command is answered meanwhile.
TEST(SdrSearcherTest, SearchStepsBelowThePortAnOpenChannelHolds)
{
    constexpr quint16 kHeld = kPortDiscoverBusy;
    constexpr quint16 kBelow = kPortDiscoverBusy - 1;
    SimRadio radio, below;
    ASSERT_TRUE(radio.start(kRadioA, kHeld));
    ASSERT_TRUE(below.start(kRadioB, kBelow));
    radio.setIdentity(serial(601, 0));
    below.setIdentity(serial(602, 0));

    UdpCmd2 cmd;
    ASSERT_TRUE(cmd.open(kHeld, kRadioA));
    SdrSearcher searcher;
    searcher.setTargets({kRadioA, kRadioB});

    // A waited command (the device-information query) in the middle of the search's wait. Its
    // own wait may outlast the search's 250 ms; the search's socket stays bound until then.
    bool asked = false, answered = false;
    QTimer::singleShot(20, [&] {
        asked = true;
        QByteArray query = QByteArray::fromHex("32ff1a00000000000000010000000000" "0000");
        answered = cmd.send(query, true, 300) && query.size() == 50;
    });
    const auto found = searcher.search(kHeld);

    ASSERT_TRUE(asked);
    EXPECT_TRUE(answered) << "radio heard " << radio.count(SimRadio::kRunning, 0x1A) << " requests";
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].serial, QStringLiteral("602"));
    EXPECT_EQ(found[0].port, kBelow);
    EXPECT_TRUE(radio.discoveryRequests().isEmpty());
    ASSERT_EQ(below.discoveryRequests().size(), 1);
    EXPECT_EQ(below.discoveryRequests()[0].senderPort, kBelow);

    // Once the channel has let the port go the search uses it again.
    cmd.close();
    const auto again = searcher.search(kHeld);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].serial, QStringLiteral("601"));
}

TEST(SdrSearcherTest, SerialText)
{
    struct Case
    {
        quint32 low;
        quint16 high;
        const char* text;
    };
    const Case cases[] = {
        {123, 0, "123"},
        {0, 0, "0"},
        {123, 0x1A, "KVD06001a00123"},
        {5, 0x2, "KVD06000200005"},
        {99999, 0xFFFF, "KVD06ffff99999"},
        {4000000000u, 0x1, "KVD04000100000"}, // ten digits reach into the model prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdrSearcher::serialText(c.low, c.high), QString::fromLatin1(c.text))
            << c.low << " " << c.high;
}

TEST(SdrSearcherTest, OneSearcherPerProcess)
{
    Marlet2Searcher* first = Marlet2Searcher::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Marlet2Searcher::instance(), first);
    ASSERT_NE(first->searcher(), nullptr);
    EXPECT_EQ(first->searcher()->parent(), first);
    // An owner that deletes it gets a new one next time, never a dangling pointer.
    delete first;
    Marlet2Searcher* second = Marlet2Searcher::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Marlet2Searcher::instance(), second);
}

} // namespace
