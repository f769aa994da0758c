// Stream clients and their sets: rate rules, feeding, conversion, the numbering of a set.
#include "HeldPool.h"
#include "StreamClients.h"
#include "StreamServers.h"
#include "StreamTestUtil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using streamtest::Frame;
using streamtest::HeldPool;

namespace {

// Receives a client's signal in the test's thread.
class Relay : public QObject
{
    Q_OBJECT
signals:
    // Carries a client's signal on to a QSignalSpy; the argument is the index of the client that
    // emitted it.
    void seen(int rx);
};

// The queued connection posts each emission to the thread that called this function, so a spy on
// the relay records there even when the client emits on the pool's worker. Delivery needs that
// thread's event loop, which QSignalSpy::wait() runs. The caller must keep the returned relay
// alive, because destroying it ends the connection.
template <class Client, class Signal>
std::unique_ptr<Relay> relayOf(Client& client, Signal signal)
{
    auto relay = std::make_unique<Relay>();
    QObject::connect(&client, signal, relay.get(), &Relay::seen, Qt::QueuedConnection);
    return relay;
}

// A client of its own, shared as the sets share them.
template <class Client>
std::shared_ptr<Client> makeClient(WorkerPool& pool, quint64 index = 0)
{
    // The client gets a plain pointer to the pool, so each test declares its HeldPool before its
    // clients and the pool is destroyed after them.
    return std::make_shared<Client>(index, &pool);
}

} // namespace

// Mode is 0 for equal rates, 1 when the output rate is the lower one and 2 when it is the higher
// one, for all three kinds of client. The pass band must lie symmetrically about zero.
TEST(StreamClients, ModesAndBandEdgesFollowTheRates)
{
    HeldPool held;
    struct Row
    {
        const char* kind;
        double in, out;
        int mode;
        double edge;
    };
    // When the rate goes down, the edge is a share of the input rate that keeps the band within
    // the output's. For rx it is 0.495 x 24000 / 39062.5 = 0.304128, for tx 0.5 x 39062.5 / 48000
    // = 0.406901, and for iq 0.5 x 192000 / 312500 = 0.3072.
    const Row rows[] = {
        {"rx", 39062.5, 48000, 2, 0.5},       {"rx", 39062.5, 24000, 1, 0.304128},
        {"rx", 48000, 48000, 0, 0.495},       {"tx", 48000, 39062.5, 1, 0.406901},
        {"tx", 8000, 39062.5, 2, 0.091914},   {"tx", 39062.5, 39062.5, 0, 0.5},
        {"iq", 39062.5, 48000, 2, 0.372993},  {"iq", 312500, 192000, 1, 0.3072},
        {"iq", 39062.5, 384000, 2, 0.050333}, {"iq", 192000, 192000, 0, 0.5},
    };
    for (const Row& row : rows) {
        std::shared_ptr<StreamClientCore> client;
        if (std::string(row.kind) == "rx") {
            client = makeClient<AudioReceiverClient>(held.pool);
            ASSERT_TRUE(client->setInputRate(row.in));
            ASSERT_TRUE(client->setOutputRate(row.out));
        } else if (std::string(row.kind) == "tx") {
            client = makeClient<AudioTransmitterClient>(held.pool);
            // Transmit audio runs from the program towards the radio, so the sample rate is this
            // client's input and the server rate its output.
            ASSERT_TRUE(client->setSampleRate(row.in));
            ASSERT_TRUE(client->setServerRate(row.out));
        } else {
            client = makeClient<IQReceiverChannelClient>(held.pool);
            ASSERT_TRUE(client->setInputRate(row.in));
            ASSERT_TRUE(client->setOutputRate(row.out));
        }
        EXPECT_EQ(client->mode(), row.mode) << row.kind << " " << row.in << " " << row.out;
        EXPECT_NEAR(client->filter().high(), row.edge, 1e-6) << row.kind << " " << row.in << " " << row.out;
        EXPECT_NEAR(client->filter().low(), -row.edge, 1e-6) << row.kind << " " << row.in << " " << row.out;
        // The filter length depends on the kind of client and not on the rates: 800 taps for iq,
        // 500 for both audio kinds.
        EXPECT_EQ(client->filter().taps(), std::string(row.kind) == "iq" ? 800 : 500);
    }
}

// The rings follow the rates: the input holds an eighth of a second (at least 4096 frames, two of
// the peer's 4096-frame blocks for transmit audio), the output a quarter of a second (at least two
// of the connection's blocks and one conversion; transmit audio: the 4096 frames the clock refills
// to and one conversion), each rounded up to a power of two.
TEST(StreamClients, RingsFollowTheRates)
{
    HeldPool held;
    struct Row
    {
        const char* kind;
        double in, out;
        unsigned input, output;
    };
    const Row rows[] = {
        // 4883 -> 8192; 12000 -> 16384
        {"iq", 39062.5, 48000, 8192, 16384},
        // 39063 -> 65536; 48000 -> 65536
        {"iq", 312500, 192000, 65536, 65536},
        // 96000 -> 131072
        {"iq", 39062.5, 384000, 8192, 131072},
        {"rx", 39062.5, 48000, 8192, 16384},
        // two 4096-frame blocks and a conversion (124 frames) beat 2000: 16384
        {"rx", 39062.5, 8000, 8192, 16384},
        // 4096 + 418 -> 8192 out; two peer blocks (8192) beat 6000 in
        {"tx", 48000, 39062.5, 8192, 8192},
        {"tx", 8000, 39062.5, 8192, 8192},
    };
    for (const Row& row : rows) {
        std::shared_ptr<StreamClientCore> client;
        if (std::string(row.kind) == "tx") {
            client = makeClient<AudioTransmitterClient>(held.pool);
            ASSERT_TRUE(client->setSampleRate(row.in));
            ASSERT_TRUE(client->setServerRate(row.out));
        } else {
            if (std::string(row.kind) == "rx")
                client = makeClient<AudioReceiverClient>(held.pool);
            else
                client = makeClient<IQReceiverChannelClient>(held.pool);
            ASSERT_TRUE(client->setInputRate(row.in));
            ASSERT_TRUE(client->setOutputRate(row.out));
        }
        // Capacities are read only after both rates are set, because the output ring must also
        // hold one conversion, whose size depends on the ratio of the two.
        EXPECT_EQ(client->input().capacity(), row.input) << row.kind << " " << row.in << " " << row.out;
        EXPECT_EQ(client->output().capacity(), row.output) << row.kind << " " << row.in << " " << row.out;
    }
}

// The block size is picked per rate and does not scale with it: 44100 takes 512 frames although
// 24000 takes 1024. The period is always block / rate, for example 1024 / 24000 = 0.0426667 s and
// 512 / 8000 = 0.064 s. A fresh client starts out at 48000.
TEST(StreamClients, TransmitBlockAndPeriodFollowThePeerRate)
{
    HeldPool held;
    auto client = makeClient<AudioTransmitterClient>(held.pool);
    EXPECT_EQ(client->blockSize(), 2048);
    EXPECT_NEAR(client->period(), 2048.0 / 48000.0, 1e-7);
    struct Row
    {
        double rate;
        int block;
        double period;
    };
    // The last row goes back to 48000, so a block size that stuck at an earlier value would show.
    for (const Row& row : {Row{24000, 1024, 0.0426667}, Row{44100, 512, 0.0116100}, Row{8000, 512, 0.064},
                           Row{48000, 2048, 0.0426667}}) {
        ASSERT_TRUE(client->setSampleRate(row.rate));
        EXPECT_EQ(client->blockSize(), row.block) << row.rate;
        // The expected periods are rounded to seven decimals, hence a wider tolerance than for the
        // computed one above.
        EXPECT_NEAR(client->period(), row.period, 5e-7) << row.rate;
    }
}

TEST(StreamClients, RatesThatCannotWorkAreRefusedAndTheOldSetUpKept)
{
    HeldPool held;
    auto rx = makeClient<AudioReceiverClient>(held.pool);
    auto tx = makeClient<AudioTransmitterClient>(held.pool);
    auto iq = makeClient<IQReceiverChannelClient>(held.pool);
    // Moves rx and iq away from equal rates first, so that the checks after the loop can tell a
    // kept set-up from one that was reset.
    ASSERT_TRUE(rx->setInputRate(39062.5));
    ASSERT_TRUE(iq->setInputRate(39062.5));
    // 0.001 is positive and finite and still has to be refused, so a check for sign and finiteness
    // alone is not enough.
    for (double bad : {0.0, -48000.0, double(NAN), double(INFINITY), 0.001}) {
        EXPECT_FALSE(rx->setOutputRate(bad)) << bad;
        EXPECT_FALSE(rx->setInputRate(bad)) << bad;
        EXPECT_FALSE(tx->setSampleRate(bad)) << bad;
        EXPECT_FALSE(tx->setServerRate(bad)) << bad;
        EXPECT_FALSE(iq->setOutputRate(bad)) << bad;
    }
    // A refused setter must leave no half-made change: rates, mode, block size and filter are all
    // those from before the loop.
    EXPECT_EQ(rx->inputRate(), 39062.5);
    EXPECT_EQ(rx->outputRate(), 48000.0);
    EXPECT_EQ(rx->mode(), 2);
    EXPECT_EQ(tx->blockSize(), 2048);
    EXPECT_EQ(iq->outputRate(), 48000.0);
    EXPECT_NEAR(iq->filter().high(), 0.372993, 1e-6);
}

TEST(StreamClients, AFreshClientDropsAndAStartedOneConverts)
{
    HeldPool held;
    auto client = makeClient<AudioReceiverClient>(held.pool);
    client->setInputRate(39062.5);
    const std::vector<Frame> block = streamtest::tone(1000, 0.01);
    // Before start() a push is dropped outright; nothing waits in the input ring to be converted
    // later.
    client->push(block.data(), 1000);
    EXPECT_EQ(client->input().readAvailable(), 0u);
    EXPECT_EQ(client->output().readAvailable(), 0u);

    // The conversion runs on the pool's worker, so the spy watches a relay living in this thread
    // instead of the client itself.
    auto relay = relayOf(*client, &AudioReceiverClient::readyRead);
    QSignalSpy spy(relay.get(), &Relay::seen);
    client->start();
    client->push(block.data(), 1000);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.first().first().toInt(), 0);
    // 1000 frames in blocks of 600 and 400: ceil(n x 768 / 625) each, at most.
    EXPECT_EQ(client->input().readAvailable(), 0u);
    // 1000 x 1.2288 = 1228.8 frames. Rounding up per block gives at most 738 + 492 = 1230, which
    // the tolerance of 2 covers.
    EXPECT_NEAR(double(client->output().readAvailable()), 1000.0 * 48000.0 / 39062.5, 2.0);
}

TEST(StreamClients, AHundredFramesGiveReadyReadWithoutConversion)
{
    HeldPool held;
    // With the worker held, a conversion that push() posts cannot run, so the direct run() below
    // is the only one and the signal count is exact.
    held.hold();
    auto client = makeClient<AudioReceiverClient>(held.pool, 3);
    client->setInputRate(39062.5);
    client->start();
    QSignalSpy spy(client.get(), &AudioReceiverClient::readyRead);
    const std::vector<Frame> block = streamtest::tone(100, 0.01);
    client->push(block.data(), 100);
    client->run(); // on this thread, while the pool is held
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toInt(), 3);
    // The signal comes although the frames stay where they are: 100 are too few to convert, so the
    // input keeps them and the output stays empty.
    EXPECT_EQ(client->input().readAvailable(), 100u);
    EXPECT_EQ(client->output().readAvailable(), 0u);
}

TEST(StreamClients, EqualRatesWriteStraightToTheOutputAndSignalAt600)
{
    HeldPool held;
    held.hold();
    auto rx = makeClient<AudioReceiverClient>(held.pool);
    // The output rate of a fresh receiver is 48000, so this makes the rates equal and the input
    // ring is bypassed.
    rx->setInputRate(48000);
    rx->start();
    QSignalSpy rxSpy(rx.get(), &AudioReceiverClient::readyRead);
    const std::vector<Frame> block = streamtest::tone(599, 0.01);
    rx->push(block.data(), 599);
    // The count is read right after push() while the worker is held, so at equal rates the signal
    // has to come from the pushing thread.
    EXPECT_EQ(rxSpy.count(), 0);
    rx->push(block.data(), 1);
    EXPECT_EQ(rxSpy.count(), 1);
    EXPECT_EQ(rx->output().readAvailable(), 600u);
    EXPECT_EQ(rx->input().readAvailable(), 0u);

    // IQ: the signal comes once 600 wait, even when the block just pushed did not fit.
    auto iq = makeClient<IQReceiverChannelClient>(held.pool);
    iq->setInputRate(48000);
    iq->start();
    QSignalSpy iqSpy(iq.get(), &IQReceiverChannelClient::readyRead);
    const unsigned capacity = iq->output().capacity();
    // Leaves 10 frames free, for instance 16374 used in a ring of 16384, so the next block of 100
    // cannot fit.
    const std::vector<Frame> big(capacity - 10, Frame{0.5, 0.5});
    iq->push(big.data(), int(big.size()));
    EXPECT_EQ(iqSpy.count(), 1);
    iq->push(block.data(), 100); // does not fit
    EXPECT_EQ(iqSpy.count(), 2);
    // A block that does not fit is dropped whole; not even the 10 frames with room are written.
    EXPECT_EQ(iq->output().readAvailable(), capacity - 10u);
}

TEST(StreamClients, AnIqRateChangeEmptiesBothRings)
{
    HeldPool held;
    // The held worker keeps conversions from draining the input, so only the rate change can empty
    // it.
    held.hold();
    auto iq = makeClient<IQReceiverChannelClient>(held.pool);
    iq->setInputRate(312500);
    iq->setOutputRate(192000);
    iq->start();
    const std::vector<Frame> block = streamtest::tone(500, 0.01);
    iq->push(block.data(), 500);
    // No conversion can fill the output here, so the test writes to it directly to give both rings
    // something to lose.
    iq->output().write(block.data(), 200);
    ASSERT_EQ(iq->input().readAvailable(), 500u);
    iq->setInputRate(312500); // the same rate still rebuilds
    EXPECT_EQ(iq->input().readAvailable(), 0u);
    EXPECT_EQ(iq->output().readAvailable(), 0u);
    // Both rings are filled again, since the first rebuild emptied them and the output rate has to
    // be checked on its own.
    iq->push(block.data(), 500);
    iq->output().write(block.data(), 200);
    iq->setOutputRate(96000);
    EXPECT_EQ(iq->input().readAvailable(), 0u);
    EXPECT_EQ(iq->output().readAvailable(), 0u);
}

TEST(AudioClientSet, CreateNumbersByPositionAndSetsRates)
{
    HeldPool held;
    AudioClientSet set(&held.pool);
    // The rate is set before any create(), so the new clients must take it from the set: as input
    // rate for a receiver, as output rate for a transmitter.
    set.setSampleRate(39062.5);
    set.create(2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.receiver(i)->index(), i);
        EXPECT_EQ(set.transmitter(i)->index(), i);
        EXPECT_EQ(set.receiver(i)->inputRate(), 39062.5);
        EXPECT_EQ(set.transmitter(i)->outputRate(), 39062.5);
    }
    // Asking for fewer clients shrinks the set, and an index past the new end throws instead of
    // returning null.
    set.create(1);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.receiver(0)->index(), 0u);
    EXPECT_THROW(set.transmitter(1), std::out_of_range);

    // An emptied set numbers its new clients from 0 again.
    set.create(0);
    EXPECT_EQ(set.size(), 0u);
    set.create(2);
    EXPECT_EQ(set.receiver(0)->index(), 0u);
    EXPECT_EQ(set.receiver(1)->index(), 1u);
    EXPECT_EQ(set.transmitter(1)->index(), 1u);
    try {
        set.receiver(5);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        // The exact text matters here, and the wording of a standard container's own exception
        // differs between libraries.
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
}

TEST(AudioClientSet, ClientRateChangesOnlyWhenItDiffers)
{
    HeldPool held;
    AudioClientSet set(&held.pool);
    // A set made without NoStreamClients already holds one receiver and one transmitter. Changing
    // the receiver behind the set's back shows that setClientRate() compares with the rate the set
    // remembers, not with those of its clients.
    set.receiver(0)->setOutputRate(24000);
    set.setClientRate(48000); // the set's own rate already: nothing
    EXPECT_EQ(set.receiver(0)->outputRate(), 24000.0);
    set.setClientRate(8000);
    EXPECT_EQ(set.receiver(0)->outputRate(), 8000.0);
    // The program's rate is the receiver's output but the transmitter's input, and the
    // transmitter's block size follows it.
    EXPECT_EQ(set.transmitter(0)->inputRate(), 8000.0);
    EXPECT_EQ(set.transmitter(0)->blockSize(), 512);

    auto rx = set.receiver(0);
    rx->start();
    set.stopAll();
    EXPECT_FALSE(rx->isRunning());
    EXPECT_EQ(set.size(), 1u); // the audio set keeps its clients
}

// A connection's sets start empty and build a transceiver's clients at its start, with the set's
// rates; the stream servers pass empty slots by.
TEST(StreamClientSets, ClientsAreBuiltPerTransceiverWhenOpened)
{
    HeldPool held;
    IqServer iqServer;
    AudioServer audioServer;
    audioServer.setSampleRate(39062.5);
    // The tag makes a set without clients, unlike the constructor that takes only the pool.
    IqClientSet iq(NoStreamClients{}, &held.pool);
    AudioClientSet audio(NoStreamClients{}, &held.pool);
    iq.setSampleRate(312500);
    iq.setClientRate(48000);
    audio.setClientRate(24000);
    iqServer.setReceiverCount(2);
    iqServer.addClientSet(&iq);
    // The audio set is never given a sample rate itself; the 39062.5 checked below reaches its
    // clients through the server.
    audioServer.addClientSet(&audio);
    EXPECT_EQ(iq.size(), 0u);
    EXPECT_EQ(audio.size(), 0u);

    // Opening slot 1 of an empty set grows it to two slots and leaves slot 0 empty. A second open
    // of a filled slot returns false.
    EXPECT_TRUE(iq.open(1));
    EXPECT_FALSE(iq.open(1));
    EXPECT_TRUE(audio.open(1));
    ASSERT_EQ(iq.size(), 2u);
    ASSERT_EQ(audio.size(), 2u);
    // An empty slot within the set gives null, whereas an index past the end throws.
    EXPECT_EQ(iq.client(0), nullptr);
    EXPECT_EQ(audio.receiver(0), nullptr);
    EXPECT_EQ(audio.transmitter(0), nullptr);
    EXPECT_EQ(iq.client(1)->index(), 1u);
    EXPECT_EQ(iq.client(1)->inputRate(), 312500.0);
    EXPECT_EQ(iq.client(1)->outputRate(), 48000.0);
    EXPECT_EQ(audio.receiver(1)->inputRate(), 39062.5);
    EXPECT_EQ(audio.receiver(1)->outputRate(), 24000.0);
    EXPECT_EQ(audio.transmitter(1)->inputRate(), 24000.0);
    EXPECT_EQ(audio.transmitter(1)->outputRate(), 39062.5);

    // Walks over an empty slot do nothing and raise nothing.
    const std::vector<Frame> block = streamtest::tone(200, 0.01);
    iqServer.writeIq(0, block.data(), 200);
    audioServer.writeRxAudio(0, block.data(), 200);
    EXPECT_FALSE(audioServer.isRxAudioActive(0));
    std::vector<Frame> out(200);
    EXPECT_FALSE(audioServer.readTxAudio(0, out.data(), 200));
    audioServer.advanceTxClock(0, 5.0f);
    audioServer.requestTxAudio();

    // Rates reach the clients that exist; a closed slot is empty again and its client stopped.
    iq.setClientRate(96000);
    EXPECT_EQ(iq.client(1)->outputRate(), 96000.0);
    // This shared pointer keeps the client alive after close(), so its stopped state can still be
    // checked.
    auto kept = iq.client(1);
    kept->start();
    iq.close(1);
    EXPECT_EQ(iq.client(1), nullptr);
    EXPECT_FALSE(kept->isRunning());
    audio.close(1);
    EXPECT_EQ(audio.receiver(1), nullptr);
    iq.open(0);
    // Truncating removes the slots themselves, while close() only empties one and leaves the size
    // alone.
    iq.truncate(0);
    EXPECT_EQ(iq.size(), 0u);
    // The sets are declared after the servers and are destroyed first, so they are taken off the
    // servers before that.
    iqServer.removeClientSet(&iq);
    audioServer.removeClientSet(&audio);
}

TEST(IqClientSet, CreateStopAllAndClientRate)
{
    HeldPool held;
    // Holding the worker leaves the 300 frames unconverted, so an empty input after
    // setClientRate() proves the rebuild.
    held.hold();
    IqClientSet set(&held.pool);
    set.setSampleRate(312500);
    set.create(2);
    EXPECT_EQ(set.client(1)->index(), 1u);
    EXPECT_EQ(set.client(1)->inputRate(), 312500.0);
    set.client(0)->start();
    const std::vector<Frame> block = streamtest::tone(300, 0.01);
    set.client(0)->push(block.data(), 300);
    // Unlike the audio set, which ignores a rate it already has, this set passes it on, and the
    // waiting frames are lost.
    set.setClientRate(48000); // unchanged, still rebuilt
    EXPECT_EQ(set.client(0)->input().readAvailable(), 0u);

    auto kept = set.client(0);
    // Also unlike the audio set, stopAll() drops the clients here, so slot 0 no longer exists and
    // asking for it throws.
    set.stopAll();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(kept->isRunning());
    EXPECT_THROW(set.client(0), std::out_of_range);
}

#include "StreamClientsTest.moc"
