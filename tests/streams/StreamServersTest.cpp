// The two stream servers: fan-out, transmit audio, registration, failures the device must not see.
#include "HeldPool.h"
#include "RpxTrxState.h"
#include "StreamServers.h"
#include "StreamTestUtil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <condition_variable>

using streamtest::Frame;
using streamtest::HeldPool;

// The tests call an audio and an IQ server the way a device does and check what reaches the rings
// of the registered client sets. The sets share the worker pool inside a HeldPool. While hold() is
// in force, queued conversions wait, so ring counts stay predictable until release() and drain()
// let them run. Where both ends have the same rate, frames go to the output ring without a worker.
// Where the rates differ, they wait in the input ring for a pool task. The last test works on the
// process-wide IqServer instance and has to put its values back.
TEST(AudioServer, WithoutSetsNothingIsActiveAndTheDeviceSendsSilence)
{
    AudioServer server;
    std::vector<Frame> frames(512, Frame{1.0, 1.0});
    EXPECT_FALSE(server.isRxAudioActive(0));
    EXPECT_FALSE(server.readTxAudio(0, frames.data(), 512));
    server.writeRxAudio(0, frames.data(), 512);
    server.requestTxAudio();
    server.advanceTxClock(0, 5.0f);
}

TEST(AudioServer, TwoSetsGetEveryBlockAndTheFirstFullTransmitBlockWins)
{
    HeldPool held;
    held.hold();
    AudioServer server;
    // The rate is set before the sets are added because a set takes over the server's rate on
    // registration.
    server.setSampleRate(48000);
    AudioClientSet a(&held.pool);
    AudioClientSet b(&held.pool);
    server.addClientSet(&a);
    server.addClientSet(&b);
    a.receiver(0)->start();
    // One running receiver is enough: b has not started its own yet.
    EXPECT_TRUE(server.isRxAudioActive(0));
    b.receiver(0)->start();
    const std::vector<Frame> block = streamtest::tone(512, 0.01);
    server.writeRxAudio(0, block.data(), 512);
    server.writeRxAudio(0, block.data(), 512);
    // The pool is held, yet 2 x 512 = 1024 frames have arrived, so no worker took part.
    EXPECT_EQ(a.receiver(0)->output().readAvailable(), 1024u);
    EXPECT_EQ(b.receiver(0)->output().readAvailable(), 1024u);

    // Transmit audio at equal rates goes straight to the output ring.
    a.transmitter(0)->start();
    b.transmitter(0)->start();
    a.transmitter(0)->push(block.data(), 100);
    b.transmitter(0)->push(block.data(), 512);
    std::vector<Frame> out(512);
    EXPECT_TRUE(server.readTxAudio(0, out.data(), 512));
    EXPECT_EQ(a.transmitter(0)->output().readAvailable(), 100u); // could not supply the block
    EXPECT_EQ(b.transmitter(0)->output().readAvailable(), 0u);
    EXPECT_EQ(out[7].re, block[7].re);
    // Now a holds 100 frames and b none. Neither can fill 512, so the read is refused and a's
    // frames are not handed out as a short block.
    EXPECT_FALSE(server.readTxAudio(0, out.data(), 512));
    EXPECT_FALSE(server.readTxAudio(0, nullptr, 512));
}

TEST(AudioServer, RegistrationAndTheRateANewSetTakes)
{
    HeldPool held;
    AudioServer server;
    server.setSampleRate(39062.5);
    AudioClientSet set(&held.pool);
    set.create(2);
    server.addClientSet(&set);
    // A second registration must not count twice: the single removal further down has to leave the
    // server without this set.
    server.addClientSet(&set);
    for (std::size_t i = 0; i < 2; ++i) {
        // The server's rate lands on the device side of each client, which is the input of a
        // receiver and the output of a transmitter.
        EXPECT_EQ(set.receiver(i)->inputRate(), 39062.5);
        EXPECT_EQ(set.transmitter(i)->outputRate(), 39062.5);
    }
    set.receiver(1)->start();
    EXPECT_TRUE(server.isRxAudioActive(1));
    AudioClientSet other(&held.pool);
    // Removing a set that was never added must leave the registered one in place.
    server.removeClientSet(&other);
    EXPECT_TRUE(server.isRxAudioActive(1));
    server.removeClientSet(&set);
    EXPECT_FALSE(server.isRxAudioActive(1));
    server.setReceiverCount(2);
    EXPECT_EQ(server.receiverCount(), 2);
}

TEST(AudioServer, TheTransmitClockRequestsAudioWhileTheRingIsLow)
{
    HeldPool held;
    held.hold();
    AudioServer server;
    AudioClientSet set(&held.pool);
    server.addClientSet(&set);
    auto tx = set.transmitter(0);
    ASSERT_TRUE(tx->setSampleRate(24000));
    QSignalSpy spy(tx.get(), &AudioTransmitterClient::needSignal);
    server.advanceTxClock(0, 5.0f); // stopped: not even the clock moves
    EXPECT_EQ(tx->elapsed(), 0.0f);
    tx->start();
    // Each tick adds 5 and a request takes one period off, so the remainder carries over instead
    // of restarting at zero. After three ticks it is 3 x (5 - period). The expected value is built
    // in the same float steps as the clock's.
    const float period = tx->period();
    float expected = 0.0f;
    for (int i = 1; i <= 3; ++i) {
        server.advanceTxClock(0, 5.0f);
        expected += 5.0f;
        expected -= period;
        EXPECT_EQ(spy.count(), i);
        EXPECT_FLOAT_EQ(tx->elapsed(), expected);
    }
    // 4096 frames waiting: the clock runs on without asking.
    const std::vector<Frame> full(4096, Frame{0.0, 0.0});
    // The frames are written straight into the output ring, the one whose fill level decides
    // whether the clock asks.
    tx->setServerRate(24000);
    tx->output().write(full.data(), 4096);
    server.advanceTxClock(0, 5.0f);
    EXPECT_EQ(spy.count(), 3);
    // A set without transmitter 1 is skipped.
    server.advanceTxClock(1, 5.0f);
    // An explicit request ignores the fill level: the 4096 frames are still there and the count
    // goes from 3 to 4.
    server.requestTxAudio();
    EXPECT_EQ(spy.count(), 4);
}

TEST(StreamServers, ASetLackingTheClientIsSkipped)
{
    HeldPool held;
    held.hold();
    IqServer iq;
    iq.setReceiverCount(2);
    IqClientSet emptied(&held.pool);
    emptied.stopAll();
    IqClientSet live(&held.pool);
    live.setSampleRate(48000);
    live.client(0)->start();
    // The set without a client is registered first, so an exception or an early return on it would
    // keep the block from the live set behind it.
    iq.addClientSet(&emptied);
    iq.addClientSet(&live);
    const std::vector<Frame> block = streamtest::tone(256, 0.01);
    EXPECT_NO_THROW(iq.writeIq(0, block.data(), 256));
    // With the receiver count at 2, index 1 passes the server's own limit, and the missing client
    // has to be handled set by set.
    EXPECT_NO_THROW(iq.writeIq(1, block.data(), 256));
    EXPECT_EQ(live.client(0)->output().readAvailable(), 256u);

    AudioServer audio;
    audio.setSampleRate(48000);
    AudioClientSet none(&held.pool);
    // No receiver and no transmitter at all, so even index 0 is missing here.
    none.create(0);
    AudioClientSet one(&held.pool);
    audio.addClientSet(&none);
    audio.addClientSet(&one);
    one.receiver(0)->start();
    one.transmitter(0)->start();
    one.transmitter(0)->push(block.data(), 256);
    std::vector<Frame> out(256);
    EXPECT_NO_THROW(audio.writeRxAudio(0, block.data(), 256));
    EXPECT_TRUE(audio.isRxAudioActive(0));
    EXPECT_TRUE(audio.readTxAudio(0, out.data(), 256));
    EXPECT_FALSE(audio.isRxAudioActive(3));
    EXPECT_EQ(one.receiver(0)->output().readAvailable(), 256u);
    // The direct accessors keep their error.
    EXPECT_THROW(none.receiver(0), std::out_of_range);
}

TEST(IqServer, ReceiversAboveTheCountAndRegistration)
{
    HeldPool held;
    held.hold();
    IqServer server;
    EXPECT_FALSE(server.hasClients());
    IqClientSet set(&held.pool);
    set.setSampleRate(48000);
    set.create(2);
    set.client(1)->start();
    server.addClientSet(&set);
    server.addClientSet(&set);
    EXPECT_TRUE(server.hasClients());
    const std::vector<Frame> block = streamtest::tone(128, 0.01);
    server.writeIq(1, block.data(), 128);
    // Client 1 runs, but the server's receiver count has not been raised yet, so the block for
    // index 1 is dropped before it reaches any set.
    EXPECT_EQ(set.client(1)->output().readAvailable(), 0u);
    server.setReceiverCount(2);
    server.writeIq(1, block.data(), 128);
    EXPECT_EQ(set.client(1)->output().readAvailable(), 128u);
    IqClientSet other(&held.pool);
    server.removeClientSet(&other);
    EXPECT_TRUE(server.hasClients());
    server.removeClientSet(&set);
    EXPECT_FALSE(server.hasClients());
    server.writeIq(1, block.data(), 128);
    // Still the 128 frames from before: a removed set gets nothing more, though its client keeps
    // running.
    EXPECT_EQ(set.client(1)->output().readAvailable(), 128u);

    server.setTxSource(2);
    server.setTxRequest(true);
    EXPECT_EQ(server.txSource(), 2);
    EXPECT_TRUE(server.txRequest());
}

TEST(StreamServers, AFullQueueThrowsNothingAndTheFramesConvertOnceItFrees)
{
    HeldPool held(2);
    held.hold();
    // Fill the queue of two behind the blocking task.
    ASSERT_TRUE(held.pool.tryPost([] {}));
    ASSERT_TRUE(held.pool.tryPost([] {}));
    // The refused third post proves that the queue is full before the server is tried.
    ASSERT_FALSE(held.pool.tryPost([] {}));

    IqServer server;
    IqClientSet set(&held.pool);
    // Different rates on the two sides force a conversion, and with it a pool task for the frames.
    set.setSampleRate(39062.5);
    set.setClientRate(48000);
    auto client = set.client(0);
    client->start();
    server.addClientSet(&set);
    const std::vector<Frame> block = streamtest::tone(512, 0.01);
    EXPECT_NO_THROW(server.writeIq(0, block.data(), 512));
    EXPECT_NO_THROW(server.writeIq(0, block.data(), 512));
    // Each write tried to post one task and was refused. The frames are not lost: 2 x 512 = 1024
    // wait in the input ring.
    EXPECT_EQ(client->refusedTasks(), 2u);
    EXPECT_EQ(client->input().readAvailable(), 1024u);

    QSignalSpy spy(client.get(), &IQReceiverChannelClient::readyRead);
    held.release();
    ASSERT_TRUE(held.drain());
    EXPECT_EQ(spy.count(), 0); // nothing was queued for the client
    // This write finds a free slot, and its one task converts the backlog too, 3 x 512 = 1536
    // frames.
    server.writeIq(0, block.data(), 512);
    ASSERT_TRUE(held.drain());
    EXPECT_GE(spy.count(), 1);
    EXPECT_LE(client->input().readAvailable(), 100u);
    // 1536 x 48000 / 39062.5 is about 1887 frames. The wide tolerance leaves room for input that
    // has not been converted yet.
    EXPECT_NEAR(double(client->output().readAvailable()), 1536.0 * 48000.0 / 39062.5, 400.0);
    server.removeClientSet(&set);
}

TEST(StreamServers, BurstsQueueOneTaskPerClient)
{
    HeldPool held(4);
    held.hold();
    IqServer server;
    IqClientSet set(&held.pool);
    set.setSampleRate(39062.5);
    set.client(0)->start();
    server.addClientSet(&set);
    const std::vector<Frame> block = streamtest::tone(128, 0.01);
    // A task per write would overflow the queue of four at the fifth block. A client with a task
    // already waiting must not post another.
    for (int i = 0; i < 50; ++i)
        server.writeIq(0, block.data(), 128);
    EXPECT_EQ(set.client(0)->refusedTasks(), 0u);
    // One task queued for the client: three slots of four remain.
    EXPECT_TRUE(held.pool.tryPost([] {}));
    EXPECT_TRUE(held.pool.tryPost([] {}));
    EXPECT_TRUE(held.pool.tryPost([] {}));
    EXPECT_FALSE(held.pool.tryPost([] {}));
    server.removeClientSet(&set);
}

TEST(StreamServers, ASetDestroyedWithATaskQueuedLeavesTheTaskNothingToDo)
{
    HeldPool held;
    held.hold();
    IqServer server;
    {
        IqClientSet set(&held.pool);
        set.setSampleRate(39062.5);
        set.client(0)->start();
        server.addClientSet(&set);
        const std::vector<Frame> block = streamtest::tone(512, 0.01);
        server.writeIq(0, block.data(), 512);
        // The set leaves the server before it is destroyed, because the server was given its
        // address.
        server.removeClientSet(&set);
        set.stopAll();
    } // the clients are gone, their task is still queued
    // Only now does the queued task run, after its client is gone. It must end without touching
    // the client, and drain() shows that the worker got through it.
    held.release();
    EXPECT_TRUE(held.drain());
}

TEST(StreamServers, AFullTransmitOutputRingFreesTheWorker)
{
    HeldPool held;
    AudioServer server;
    server.setSampleRate(39062.5);
    AudioClientSet set(&held.pool);
    set.setClientRate(8000);
    server.addClientSet(&set);
    auto tx = set.transmitter(0);
    tx->start();
    // 4000 frames at 8000 become about 19500 at 39062.5: more than the output ring holds.
    const std::vector<Frame> block = streamtest::tone(500, 0.01);
    for (int i = 0; i < 8; ++i)
        tx->push(block.data(), 500);
    // A worker that waited for room in the output ring would never finish, and drain() could not
    // succeed.
    ASSERT_TRUE(held.drain()); // the worker is free again
    ASSERT_TRUE(held.drain());
    const unsigned waiting = tx->input().readAvailable();
    // More than a small remainder is left, so the conversion stopped for lack of room and not for
    // lack of input.
    EXPECT_GT(waiting, 100u);
    const unsigned capacity = tx->output().capacity();
    EXPECT_GT(tx->output().readAvailable(), capacity - 600u);

    // The device takes audio: the conversion goes on.
    std::vector<Frame> out(capacity / 2);
    // Reading half the ring makes room and has to set the conversion going again, without another
    // push().
    ASSERT_TRUE(server.readTxAudio(0, out.data(), int(out.size())));
    ASSERT_TRUE(held.drain());
    EXPECT_LT(tx->input().readAvailable(), waiting);

    // stop() does not wait for room.
    tx->stop();
    EXPECT_FALSE(tx->isRunning());
}

TEST(RpxTrxStateStreams, SwitchingOffClearsTheTransmitSourceAndRequestFirst)
{
    Korvane::RpxTrxState state(false);
    IqServer* iq = IqServer::instance();
    state.setTxEnable(0, true);
    ASSERT_TRUE(state.setTrx(0, true));
    iq->setTxSource(2);
    iq->setTxRequest(true);
    // Both start values differ from what the slot should see, so a signal that never comes fails
    // the test too.
    int seenSource = -1;
    bool seenRequest = true;
    // With no receiver object the connection is direct: the lambda runs inside setTrx() and
    // records the values at the moment of the signal. Clearing them after the signal would be
    // caught here.
    QObject::connect(&state, &Korvane::RpxTrxState::trxChanged, [&](uint, bool on) {
        if (!on) {
            seenSource = iq->txSource();
            seenRequest = iq->txRequest();
        }
    });
    ASSERT_TRUE(state.setTrx(0, false));
    EXPECT_EQ(seenSource, 0);
    EXPECT_FALSE(seenRequest);
    EXPECT_EQ(iq->txSource(), 0);
    EXPECT_FALSE(iq->txRequest());
    // Refused switch-offs leave the values alone.
    iq->setTxSource(1);
    // Transmission is already off, so the call is refused and must not clear the source as a
    // successful switch-off does.
    EXPECT_FALSE(state.setTrx(0, false));
    EXPECT_EQ(iq->txSource(), 1);
    // The instance outlives this test, so the source goes back to 0 for whatever runs next.
    iq->setTxSource(0);
}
