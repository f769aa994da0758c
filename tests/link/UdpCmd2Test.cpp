#include "LinkPorts.h"
#include "ScriptedPeer.h"
#include "SimRadio.h"
#include "TestEnv.h"
#include "UdpCmd2.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <iterator>

using namespace linktest;
using vtr::sim::SimRadio;
using vtr::test::waitFor;

namespace {

constexpr quint8 R = SimRadio::kRunning;
constexpr quint8 B = SimRadio::kBootLoader;

quint32 le(const QByteArray& d, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d.at(at + i));
    return v;
}

// A request of the running radio: header with result word 1, then the payload.
QByteArray command(quint16 code, quint32 value)
{
    QByteArray d(22, '\0');
    d[0] = char(0x32);
    d[1] = char(0xFF);
    d[2] = char(code & 0xFF);
    d[3] = char(code >> 8);
    d[4] = 4;
    d[10] = 1;
    for (int i = 0; i < 4; ++i)
        d[18 + i] = char(value >> (8 * i));
    return d;
}

// A reply header for 'request' with the given result word, cut or padded to 'size' bytes.
QByteArray replyTo(const QByteArray& request, quint32 result, int size)
{
    QByteArray r = request.left(18);
    r.resize(18);
    r[4] = 0;
    r[5] = 0;
    for (int i = 0; i < 4; ++i)
        r[10 + i] = char(result >> (8 * i));
    r.resize(size);
    return r;
}

// Waits a while to show that nothing more arrives; bounded.
void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

class ChannelTest : public ::testing::Test
{
protected:
    void startRadio(quint16 port)
    {
        ASSERT_TRUE(radio.start(kRadioA, port));
        cmd.setBootDelay(20);
    }
    void openChannel(quint16 port)
    {
        startRadio(port);
        ASSERT_TRUE(cmd.open(port, kRadioA));
    }

    SimRadio radio;
    UdpCmd2 cmd;
};

TEST_F(ChannelTest, OpenTwiceKeepsTheFirstBinding)
{
    openChannel(kPortOpenTwice);
    EXPECT_TRUE(cmd.open(kPortOpenTwice, kRadioA));
    EXPECT_FALSE(cmd.open(kPortOpenTwice + 1, kRadioA));
    EXPECT_FALSE(cmd.open(kPortOpenTwice, kRadioB));
    EXPECT_EQ(cmd.port(), kPortOpenTwice);
    EXPECT_EQ(cmd.address(), kRadioA);

    QByteArray dg = command(0x05, 2);
    EXPECT_TRUE(cmd.send(dg, true, 100));

    cmd.close();
    EXPECT_FALSE(cmd.isBound());
    dg = command(0x05, 2);
    EXPECT_FALSE(cmd.send(dg, false, 40));
    EXPECT_FALSE(cmd.send(dg, true, 40));
    EXPECT_EQ(radio.count(R, 0x05), 1);
}

TEST_F(ChannelTest, FailedBindLeavesTheChannelClosedAndALaterOpenWorks)
{
    auto blocker = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(blocker->bind(QHostAddress::AnyIPv4, kPortBindFails, QAbstractSocket::DontShareAddress));
    EXPECT_FALSE(cmd.open(kPortBindFails, kRadioA));
    EXPECT_FALSE(cmd.isBound());
    QByteArray dg = command(0x05, 1);
    EXPECT_FALSE(cmd.send(dg, false, 40));

    blocker.reset();
    startRadio(kPortBindFails);
    ASSERT_TRUE(cmd.open(kPortBindFails, kRadioA));
    EXPECT_TRUE(cmd.send(dg, true, 100));
}

TEST_F(ChannelTest, UnwaitedCommandGoesOutFiveTimesOnePeriodApartWhenUnanswered)
{
    openChannel(kPortUnwaited);
    radio.setSilent(R, 0x17);
    const QByteArray sent = command(0x17, 200);
    QByteArray dg = sent;

    EXPECT_TRUE(cmd.send(dg, false, 40));
    // Queued, not waited for: its resends, one period apart, are still to come.
    EXPECT_LT(radio.count(R, 0x17), 5);
    EXPECT_EQ(dg, sent);

    ASSERT_TRUE(waitFor([&] { return radio.count(R, 0x17) >= 5; }, 10000));
    settle(250);
    const auto got = radio.requests(R, 0x17);
    ASSERT_EQ(got.size(), 5);
    // One period apart. The times are when the radio's thread took each datagram, so a busy
    // machine can hold one back and hand over two together: no single gap is checked from below,
    // but five sends in a burst would span far less than the three periods asked here.
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].data, sent);
        if (i > 0) {
            EXPECT_LE(got[i].atMs - got[i - 1].atMs, 250) << "send " << i;
        }
    }
    EXPECT_GE(got[4].atMs - got[0].atMs, 3 * 40);
}

TEST_F(ChannelTest, CommandsAfterTheQueueEmptiedAreCheckedAndResentAgain)
{
    openChannel(kPortIdleResend);
    // Answered and swept: the channel has nothing left to check.
    QByteArray dg = command(0x05, 1);
    ASSERT_TRUE(cmd.send(dg, false, 1000));
    ASSERT_TRUE(waitFor([&] { return radio.count(R, 0x05) >= 1; }, 10000));
    settle(100);
    EXPECT_EQ(radio.count(R, 0x05), 1);

    // An unanswered one sent later still goes out five times.
    radio.setSilent(R, 0x17);
    dg = command(0x17, 7);
    ASSERT_TRUE(cmd.send(dg, false, 40));
    ASSERT_TRUE(waitFor([&] { return radio.count(R, 0x17) >= 5; }, 10000));
    settle(250);
    EXPECT_EQ(radio.count(R, 0x17), 5);
}

TEST_F(ChannelTest, WaitedCommandTimesOutAfterAboutOnePeriodAndLeavesTheQueue)
{
    openChannel(kPortWaitTimeout);
    radio.setSilent(R, 0x21);
    QByteArray dg = command(0x21, 1);

    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(cmd.send(dg, true, 60));
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(dg.isEmpty());

    settle(300); // nothing more goes out after the time-out
    EXPECT_GE(radio.count(R, 0x21), 1);
    EXPECT_LE(radio.count(R, 0x21), 2);
}

TEST_F(ChannelTest, WaitedCommandReturnsTheWholeReply)
{
    openChannel(kPortReply);
    QByteArray dg = command(0x08, 141000000);
    EXPECT_TRUE(cmd.send(dg, true, 50));
    ASSERT_EQ(dg.size(), 22);
    EXPECT_EQ(le(dg, 2, 2), 0x08u);
    EXPECT_EQ(le(dg, 10, 4), 1u);
    EXPECT_EQ(le(dg, 18, 4), 141000000u);

    // An answered unwaited command is not resent.
    QByteArray other = command(0x09, 7);
    EXPECT_TRUE(cmd.send(other, false, 30));
    settle(200);
    EXPECT_EQ(radio.count(R, 0x09), 1);
    EXPECT_EQ(radio.count(R, 0x08), 1);
}

TEST_F(ChannelTest, OneReplyCompletesTwoQueuedCommandsOfItsCodeWhileTheCallerWaits)
{
    openChannel(kPortSharedCode);
    radio.setSilent(R, 0x1D, 1); // the first request goes unanswered

    QByteArray inner = command(0x1D, 1);
    bool innerResult = false;
    // Runs inside the outer caller's wait: a second command with the same code.
    QTimer::singleShot(30, [&] { innerResult = cmd.send(inner, true, 300); });

    QByteArray outer = command(0x1D, 0);
    EXPECT_TRUE(cmd.send(outer, true, 300));
    EXPECT_TRUE(innerResult);
    // Both callers hold the one reply, which answered the second request.
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(le(outer, 18, 4), 1u);
    EXPECT_EQ(radio.count(R, 0x1D), 2); // the reply came before the outer command's first resend
}

TEST(ChannelPeerTest, RepliesFromForeignSendersAndShortDatagramsAreIgnored)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.bind(kRadioA, kPortForeign));
    QUdpSocket foreign;
    ASSERT_TRUE(foreign.bind(kForeign, 0));

    bool proper = false;
    peer.setScript([&](QUdpSocket& self, const QNetworkDatagram& req) {
        const QByteArray full = replyTo(req.data(), 1, 18);
        if (proper) {
            self.writeDatagram(full, req.senderAddress(), quint16(req.senderPort()));
            return;
        }
        // The right code from another address, then a cut-off answer from the radio's address.
        foreign.writeDatagram(full, req.senderAddress(), quint16(req.senderPort()));
        self.writeDatagram(full.left(17), req.senderAddress(), quint16(req.senderPort()));
    });

    UdpCmd2 cmd;
    ASSERT_TRUE(cmd.open(kPortForeign, kRadioA));
    QByteArray dg = command(0x05, 1);
    EXPECT_FALSE(cmd.send(dg, true, 80));

    proper = true;
    dg = command(0x05, 1);
    EXPECT_TRUE(cmd.send(dg, true, 80));
    EXPECT_EQ(dg.size(), 18);
}

TEST(ChannelPeerTest, ShortRepliesAreNotReadPastTheirEnd)
{
    // Every answer is the bare 18-byte header with result word 0.
    ScriptedPeer peer;
    ASSERT_TRUE(peer.bind(kRadioA, kPortShort));
    peer.setScript([](QUdpSocket& self, const QNetworkDatagram& req) {
        self.writeDatagram(replyTo(req.data(), 0, 18), req.senderAddress(), quint16(req.senderPort()));
    });

    UdpCmd2 cmd;
    ASSERT_TRUE(cmd.open(kPortShort, kRadioA));
    char info[32];
    EXPECT_FALSE(cmd.readInfo(info));   // the block is missing
    EXPECT_TRUE(cmd.readInfo(nullptr)); // an answer is all that is asked
    EXPECT_EQ(cmd.bootQuery(), -1);     // the word at 18 is missing
    EXPECT_TRUE(cmd.bootCheck());       // result word 0 is there
}

TEST_F(ChannelTest, ReadInfoOnAClosedChannelOpensQueriesAndClosesAgain)
{
    startRadio(kPortReadInfo);
    ASSERT_TRUE(cmd.open(kPortReadInfo, kRadioA));
    cmd.close();
    ASSERT_FALSE(cmd.isBound());

    vtr::sim::RadioIdentity id;
    id.firmwareMajor = 0x0203;
    id.firmwareMinor = 0x0405;
    id.serialFirst = 0x0A0B0000;
    id.serialSecond = 123;
    id.clockFlags = 0x0947;
    id.pcbRevision = 6;
    radio.setIdentity(id);

    char info[32];
    std::fill(std::begin(info), std::end(info), char(0x55));
    ASSERT_TRUE(cmd.readInfo(info));
    EXPECT_FALSE(cmd.isBound());
    const QByteArray block(info, 32);
    EXPECT_EQ(le(block, 4, 2), 0x0203u);
    EXPECT_EQ(le(block, 6, 2), 0x0405u);
    EXPECT_EQ(block.mid(8, 4), QByteArray::fromHex("0a0b0000"));
    EXPECT_EQ(le(block, 20, 4), 123u);
    EXPECT_EQ(le(block, 24, 4), 0x0947u);
    EXPECT_EQ(le(block, 28, 4), 6u);

    const auto req = radio.requests(R, 0x1A);
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req[0].data, QByteArray::fromHex("32ff1a00000000000000010000000000" "0000"));
    EXPECT_EQ(req[0].senderPort, kPortReadInfo);

    // The same on an open channel leaves it open.
    ASSERT_TRUE(cmd.open(kPortReadInfo, kRadioA));
    EXPECT_TRUE(cmd.readInfo(nullptr));
    EXPECT_TRUE(cmd.isBound());
}

TEST_F(ChannelTest, BootLoaderSequence)
{
    openChannel(kPortBootSequence);
    EXPECT_FALSE(cmd.bootCheck()); // the running radio ignores boot-loader commands

    ASSERT_TRUE(cmd.bootEnter());
    EXPECT_TRUE(radio.inBootLoader());
    EXPECT_EQ(cmd.bootQuery(), 0x0102);
    ASSERT_TRUE(cmd.bootPrepare());

    QByteArray block(1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    ASSERT_TRUE(cmd.bootWriteFlash(block, 0x400));
    EXPECT_EQ(radio.flash()[0x400], block);

    for (int size : {1023, 1025, 0}) {
        QByteArray wrong(size, '\1');
        EXPECT_FALSE(cmd.bootWriteFlash(wrong, 0)) << size;
    }
    EXPECT_EQ(radio.count(B, 2), 1);

    EXPECT_TRUE(cmd.bootReset());
    EXPECT_FALSE(radio.inBootLoader());

    // What went over the wire.
    const auto enter = radio.requests(R, 0x1C);
    ASSERT_EQ(enter.size(), 1);
    EXPECT_EQ(enter[0].data, QByteArray::fromHex("32ff1c00000000000000010000000000" "0000"));
    const auto prepare = radio.requests(B, 1);
    ASSERT_EQ(prepare.size(), 1);
    EXPECT_EQ(prepare[0].data, QByteArray::fromHex("31ff0100000000000000000000000400" "0000"));
    const QByteArray write = radio.requests(B, 2).value(0).data;
    ASSERT_EQ(write.size(), 1218);
    EXPECT_EQ(write.left(18), QByteArray::fromHex("31ff0200000400040000000000000000" "0000"));
    EXPECT_EQ(write.mid(18, 1024), block);
    EXPECT_EQ(write.mid(1042), QByteArray(176, '\0'));
    const auto reset = radio.requests(B, 6);
    ASSERT_GE(reset.size(), 1);
    EXPECT_EQ(reset[0].data, QByteArray::fromHex("31ff0600000000000000000000000000" "0000")
                                 + QByteArray(1200, '\0'));
}

TEST_F(ChannelTest, BootLoaderFailures)
{
    openChannel(kPortBootFailures);
    QByteArray block(1024, '\x5A');
    struct Case
    {
        const char* what;
        bool bootLoader;
        std::function<void(SimRadio&)> script;
        std::function<bool(UdpCmd2&)> succeeds;
    };
    const Case cases[] = {
        {"radio stays out of its boot loader", false,
         [](SimRadio& r) { r.setEntersBootLoader(false); }, [](UdpCmd2& c) { return c.bootEnter(); }},
        {"check answered with an error", true, [](SimRadio& r) { r.setResultWord(B, 5, 2); },
         [](UdpCmd2& c) { return c.bootCheck(); }},
        {"prepare unanswered", true, [](SimRadio& r) { r.setSilent(B, 1); },
         [](UdpCmd2& c) { return c.bootPrepare(); }},
        {"write answered with an error", true, [](SimRadio& r) { r.setResultWord(B, 2, 1); },
         [&](UdpCmd2& c) { return c.bootWriteFlash(block, 0); }},
        {"query answered with an error", true, [](SimRadio& r) { r.setResultWord(B, 4, 3); },
         [](UdpCmd2& c) { return c.bootQuery() != -1; }},
        {"query unanswered", true, [](SimRadio& r) { r.setSilent(B, 4); },
         [](UdpCmd2& c) { return c.bootQuery() != -1; }},
        {"radio silent after the reset", true, [](SimRadio& r) { r.setSilent(R, 0x1A); },
         [](UdpCmd2& c) { return c.bootReset(); }},
    };
    for (const Case& c : cases) {
        radio.clearScripts();
        radio.setInBootLoader(c.bootLoader);
        c.script(radio);
        EXPECT_FALSE(c.succeeds(cmd)) << c.what;
    }

    // A flash write waits four periods and is never resent.
    radio.clearScripts();
    radio.clearReceived();
    radio.setInBootLoader(true);
    radio.setSilent(B, 2);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(cmd.bootWriteFlash(block, 0));
    EXPECT_GE(t.elapsed(), 800);
    EXPECT_EQ(radio.count(B, 2), 1);
}

TEST(ChannelOpenTest, ThreadThatCannotStartFailsTheOpenAtOnce)
{
    SimRadio radio;
    ASSERT_TRUE(radio.start(kRadioA, kPortOpenFails));
    UdpCmd2 cmd;
    cmd.setStackSize(1); // below the system's least stack: the thread is never created
    cmd.setOpenTimeout(60000);

    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(cmd.open(kPortOpenFails, kRadioA));
    EXPECT_LT(t.elapsed(), 20000); // at once, not after the open time-out
    EXPECT_FALSE(cmd.isBound());
    EXPECT_FALSE(UdpCmd2::holdsPort(kPortOpenFails));

    cmd.setStackSize(0);
    ASSERT_TRUE(cmd.open(kPortOpenFails, kRadioA));
    EXPECT_TRUE(UdpCmd2::holdsPort(kPortOpenFails));
    QByteArray dg = command(0x05, 1);
    EXPECT_TRUE(cmd.send(dg, true, 300));
    cmd.close();
    EXPECT_FALSE(UdpCmd2::holdsPort(kPortOpenFails));
}

// An open that stops waiting before the thread has bound leaves neither a bound channel nor a
// held port behind, whichever side wins the hand-over.
TEST(ChannelOpenTest, OpenThatStopsWaitingLeavesNothingBound)
{
    SimRadio radio;
    ASSERT_TRUE(radio.start(kRadioA, kPortOpenAbandoned));
    UdpCmd2 cmd;
    int abandoned = 0;
    for (int i = 0; i < 20; ++i) {
        cmd.setOpenTimeout(0);
        const bool opened = cmd.open(kPortOpenAbandoned, kRadioA);
        EXPECT_EQ(opened, cmd.isBound());
        abandoned += opened ? 0 : 1;
        cmd.close();
        ASSERT_TRUE(cmd.wait(10000));
        EXPECT_FALSE(cmd.isBound());
        EXPECT_FALSE(UdpCmd2::holdsPort(kPortOpenAbandoned));
    }
    EXPECT_GT(abandoned, 0);

    cmd.setOpenTimeout(5000);
    ASSERT_TRUE(cmd.open(kPortOpenAbandoned, kRadioA));
    QByteArray dg = command(0x05, 1);
    EXPECT_TRUE(cmd.send(dg, true, 300));
}

TEST_F(ChannelTest, OperationsOnAClosedChannel)
{
    startRadio(kPortNotBound);
    ASSERT_TRUE(cmd.open(kPortNotBound, kRadioA));
    cmd.close();
    radio.setInBootLoader(true);

    QByteArray block(1024, '\0');
    EXPECT_FALSE(cmd.bootEnter());
    EXPECT_FALSE(cmd.bootPrepare());
    EXPECT_FALSE(cmd.bootWriteFlash(block, 0));
    EXPECT_FALSE(cmd.bootReset());
    EXPECT_TRUE(radio.received().isEmpty());

    // These open the channel for themselves.
    EXPECT_TRUE(cmd.bootCheck());
    EXPECT_EQ(cmd.bootQuery(), 0x0102);
    EXPECT_FALSE(cmd.isBound());
}

} // namespace
