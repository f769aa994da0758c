/*
 * Feeds Opus microphone packets through a scripted panel and checks the decoded blocks that reach
 * the listener and the headphone packets written back; the headphone ring and the audio endpoints
 * are also tested without a panel. Microphone packets drive everything: each complete one yields a
 * listener block and one 160-byte stereo headphone packet. The listener runs on another thread, so
 * PanelAudio collects blocks under a mutex. Tests open the panel, push reports, and wait for
 * readerPassed() before they look at the results.
 */
#include "AudioEndpoints.h"
#include "KvAudioServer.h"
#include "Velkor2.h"

#include "PanelFixture.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <opus.h>

#include <QStringList>

#include <atomic>
#include <cmath>
#include <complex>
#include <mutex>
#include <thread>
#include <vector>

using namespace velkor2test;
using kv::audio::AudioFrame;
using kv::audio::AudioSpan;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int rate = 48000;
constexpr int block = 480;

// Mono Opus packets of a 1 kHz tone from an independent encoder, constant bit rate.
std::vector<QByteArray> tonePackets(int count, int bitRate, int frame = block, double amplitude = 0.5)
{
    int error = 0;
    OpusEncoder* enc = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &error);
    // Constant bit rate fixes the packet size: 64000 bit/s over 480 samples (10 ms) gives 80
    // bytes, and 80000 bit/s gives 100.
    opus_encoder_ctl(enc, OPUS_SET_VBR(0));
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(bitRate));
    std::vector<QByteArray> packets;
    std::vector<float> pcm(static_cast<std::size_t>(frame));
    // The sample counter runs on across packets. A 120-sample frame holds 2.5 periods of the tone,
    // so restarting at 0 would put a phase jump at every packet edge.
    long n = 0;
    for (int p = 0; p < count; ++p) {
        for (float& s : pcm)
            s = float(amplitude * std::sin(2.0 * pi * 1000.0 * double(n++) / rate));
        unsigned char out[400];
        const int bytes = opus_encode_float(enc, pcm.data(), frame, out, sizeof(out));
        packets.emplace_back(reinterpret_cast<const char*>(out), bytes);
    }
    opus_encoder_destroy(enc);
    return packets;
}

// One block's 1 kHz component by a naive DFT (480 samples hold exactly ten periods).
std::complex<double> tone(const std::vector<float>& x)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += double(x[n]) * std::polar(1.0, -2.0 * pi * 1000.0 * double(n) / rate);
    // A sine of amplitude A correlates to A * N / 2, hence the factor 2 / N: amplitude 0.5 over
    // 480 samples sums to 120 in magnitude and scales back to 0.5.
    return sum * (2.0 / double(x.size())); // amplitude and phase
}

double energy(const std::vector<float>& x)
{
    double e = 0.0;
    for (float v : x)
        e += double(v) * double(v);
    return e;
}

// Signal-to-residual ratio in dB after removing the best-fitting 1 kHz sine.
double toneSnrDb(const std::vector<float>& x)
{
    const std::complex<double> a = tone(x);
    double residual = 0.0;
    double signal = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double fit = std::real(a * std::polar(1.0, 2.0 * pi * 1000.0 * double(n) / rate));
        signal += fit * fit;
        residual += (double(x[n]) - fit) * (double(x[n]) - fit);
    }
    // The floor avoids a division by zero on a perfect fit. An all-zero block has no signal, gives
    // minus infinity, and so fails any lower bound.
    return 10.0 * std::log10(signal / std::max(residual, 1e-20));
}

struct Block
{
    std::vector<float> left;
    std::vector<float> right;
};

// Fixture that keeps a copy of every block the microphone listener gets. The listener is set in
// the constructor, before a test opens the panel, so the first packet is caught too.
class PanelAudio : public PanelTest
{
protected:
    PanelAudio()
    {
        velkor->setMicrophoneListener([this](AudioSpan span) {
            Block b;
            for (qint64 i = 0; i < span.count; ++i) {
                b.left.push_back(span.frames[i].left);
                b.right.push_back(span.frames[i].right);
            }
            // The block is filled before the lock is taken, so the mutex covers only the append.
            std::lock_guard<std::mutex> lock(mutex);
            blocks.push_back(std::move(b));
        });
    }

    // Returns a copy, so a test can go through the blocks without holding the lock.
    std::vector<Block> received()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks;
    }
    // Sends a packet in reports of the given payload sizes.
    void sendPacket(const QByteArray& packet, std::initializer_list<int> parts)
    {
        int at = 0;
        for (int part : parts) {
            panel->push(inReport(17, packet.mid(at, part)));
            at += part;
        }
        // Catches part sizes that do not add up to the packet. A fatal failure here leaves only
        // this helper, not the calling test.
        ASSERT_EQ(at, packet.size());
    }
    // One report carries at most 62 payload bytes, so an 80-byte packet goes as 62 and 18. Shorter
    // packets than 62 bytes need the other overload, as the second size would be negative.
    void sendPacket(const QByteArray& packet) { sendPacket(packet, {62, int(packet.size()) - 62}); }

    std::mutex mutex;
    std::vector<Block> blocks;
};

// The headphone packets: reports of id 16 joined back into 160-byte packets.
std::vector<QByteArray> headphonePackets(const QVector<QByteArray>& writes)
{
    std::vector<QByteArray> packets;
    QByteArray packet;
    for (const QByteArray& w : writes) {
        // In a 65-byte write, byte 1 is the report id, byte 2 the payload length, and the payload
        // starts at byte 3. Writes with other ids are skipped.
        if (w.size() != 65 || w[1] != 16)
            continue;
        packet += w.mid(3, quint8(w[2]));
        // One check per report is enough, since a report adds far less than 160 bytes. An
        // unfinished packet at the end is not returned, which shows up as a wrong count in the
        // tests.
        if (packet.size() >= 160) {
            packets.push_back(packet.left(160));
            packet.remove(0, 160);
        }
    }
    return packets;
}

// The decoder carries state from packet to packet, so one decoder must get the packets of a stream
// in order.
Block decodeStereo(OpusDecoder* dec, const QByteArray& packet)
{
    std::vector<float> pcm(2 * block);
    const int k = opus_decode_float(dec, reinterpret_cast<const unsigned char*>(packet.constData()),
                                    packet.size(), pcm.data(), block, 0);
    Block b;
    // The decoder returns samples per channel or a negative error code. An error becomes an empty
    // block, which the callers' size checks turn into a failure.
    for (int i = 0; i < std::max(k, 0); ++i) {
        b.left.push_back(pcm[std::size_t(2 * i)]);
        b.right.push_back(pcm[std::size_t(2 * i + 1)]);
    }
    return b;
}

// The caller's n advances with each frame, so successive blocks form one unbroken sine.
std::vector<AudioFrame> sineBlock(long& n, float leftAmp, float rightAmp)
{
    std::vector<AudioFrame> frames(block);
    for (AudioFrame& f : frames) {
        const float s = float(std::sin(2.0 * pi * 1000.0 * double(n++) / rate));
        f = {leftAmp * s, rightAmp * s};
    }
    return frames;
}

} // namespace

TEST_F(PanelAudio, MicrophonePacketsAreGatheredAndDecodedOnce)
{
    struct Case
    {
        int bitRate;
        int bytes;
        std::initializer_list<int> parts;
    };
    // Two ways of cutting a packet: a full report followed by the rest, and two equal reports that
    // are both only partly filled.
    for (const Case& c : {Case{64000, 80, {62, 18}}, Case{80000, 100, {50, 50}}}) {
        SCOPED_TRACE(c.bytes);
        // Both cases use the same fixture, so blocks of the first would otherwise be counted in
        // the second.
        blocks.clear();
        ASSERT_TRUE(velkor->open(path()));
        const auto packets = tonePackets(6, c.bitRate);
        for (const QByteArray& p : packets) {
            ASSERT_EQ(p.size(), c.bytes);
            sendPacket(p, c.parts);
        }
        ASSERT_TRUE(readerPassed(*panel));
        const auto got = received();
        ASSERT_EQ(got.size(), packets.size()); // once per packet, after its last piece
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].left.size(), std::size_t(block));
            // The packets are mono and the decoded samples are put into both channels, so exact
            // equality holds.
            EXPECT_EQ(got[i].left, got[i].right);
            if (i >= 2) { // past the codecs' start-up
                EXPECT_GT(std::abs(tone(got[i].left)), 0.3) << i;
            }
        }
        EXPECT_GT(toneSnrDb(got.back().left), 15.0);
        velkor->close();
    }
}

TEST_F(PanelAudio, ShortPacketLeavesSilenceBehindIt)
{
    ASSERT_TRUE(velkor->open(path()));
    // Headphone audio passes through the same block after the listener: the tail is not silent
    // by chance.
    std::vector<AudioFrame> phones(4 * block, AudioFrame{0.3f, 0.3f});
    // Four blocks, one for each of the four microphone packets sent below.
    ASSERT_TRUE(velkor->writeHeadphones({4 * block, phones.data()}));
    for (const QByteArray& p : tonePackets(3, 64000))
        sendPacket(p);
    // At 256000 bit/s a 120-sample frame also fills 80 bytes, so its size does not tell it from a
    // 10 ms packet. Only the last of the twelve is sent, when the encoder is past its start-up.
    const auto shortPackets = tonePackets(12, 256000, 120); // 2.5 ms
    ASSERT_EQ(shortPackets.back().size(), 80);
    sendPacket(shortPackets.back());
    ASSERT_TRUE(readerPassed(*panel));
    const auto got = received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_GT(std::abs(tone(got[2].left)), 0.3); // the tail had sound before
    const Block& last = got[3];
    ASSERT_EQ(last.left.size(), std::size_t(block));
    // A 0.5 sine over 120 samples has an energy of about 120 / 8 = 15, so 0.1 only asks that there
    // is sound. The other 360 frames must be exactly zero.
    EXPECT_GT(energy(std::vector<float>(last.left.begin(), last.left.begin() + 120)), 0.1);
    EXPECT_EQ(std::vector<float>(last.left.begin() + 120, last.left.end()), std::vector<float>(360, 0.0f));
    EXPECT_EQ(last.left, last.right);
}

TEST_F(PanelAudio, OverlongPiecesAndCutPacketsAreDropped)
{
    const auto packets = tonePackets(8, 64000);
    ASSERT_TRUE(velkor->open(path()));
    sendPacket(packets[0]);
    sendPacket(packets[1]);

    // A length byte past the report's end: dropped whole; the next packet decodes.
    panel->push(inReport(17, packets[2].left(62), 63));
    sendPacket(packets[2]);
    ASSERT_TRUE(readerPassed(*panel));
    auto got = received();
    // Three blocks from four pushes: the refused piece neither produced a block nor stayed in
    // front of the bytes of packets[2].
    ASSERT_EQ(got.size(), 3u);
    EXPECT_GT(toneSnrDb(got[2].left), 15.0);

    // Half a packet held when the panel closes: the next open starts with a whole packet.
    panel->push(inReport(17, packets[3].left(62)));
    ASSERT_TRUE(readerPassed(*panel));
    velkor->close();
    ASSERT_TRUE(velkor->open(path()));
    sendPacket(packets[4]);
    sendPacket(packets[5]);
    ASSERT_TRUE(readerPassed(*panel));
    got = received();
    ASSERT_EQ(got.size(), 5u);
    // The bound is lower for the first packet after a gap, because Opus decoding leans on state
    // left by the packets before it and packets[3] was never completed.
    EXPECT_GT(toneSnrDb(got[3].left), 10.0);
    EXPECT_GT(toneSnrDb(got[4].left), 15.0);

    // Half a packet held when the panel restarts its streams: dropped too.
    panel->push(inReport(17, packets[6].left(62)));
    // A status of exactly 0x40 triggers the restart. packets[7] must then start a fresh packet
    // instead of being joined to the 62 bytes above.
    panel->push(inReport(15, u32(0x40)));
    sendPacket(packets[7]);
    ASSERT_TRUE(readerPassed(*panel));
    got = received();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_GT(toneSnrDb(got[5].left), 10.0);
}

TEST_F(PanelAudio, HeadphoneAudioFromTheServerGoesOutWithEachMicrophonePacket)
{
    kv::vtr2::KvAudioServer server;
    // The path under test: server.write() calls the destination, whose callback puts the frames
    // into the headphone ring, from where they leave as microphone packets arrive.
    auto dst = std::make_shared<kv::velkor2::AudioDst>(
        [this](AudioSpan span) { return velkor->writeHeadphones(span); });
    server.addDestination(dst);
    openQuietly();

    // All twelve blocks are queued before the first microphone packet, so every answer finds a
    // full block waiting. Their 5760 frames fit in the ring, which takes 9600.
    constexpr int count = 12;
    long n = 0;
    for (int i = 0; i < count; ++i) {
        auto frames = sineBlock(n, 0.5f, 0.25f);
        ASSERT_TRUE(server.write({block, frames.data()}));
    }
    EXPECT_NEAR(dst->level(), 10.0 * std::log10(0.125), 0.01); // a 0.5 sine: mean square 1/8

    for (const QByteArray& p : tonePackets(count, 64000))
        sendPacket(p);
    ASSERT_TRUE(readerPassed(*panel));

    const QVector<QByteArray> writes = panel->writes();
    ASSERT_EQ(writes.size(), 3 * count);
    for (int i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i][1], 16) << i;
        // A 160-byte packet is split into 62 + 62 + 36, so every third report is the short one.
        EXPECT_EQ(int(quint8(writes[i][2])), (i % 3 == 2) ? 36 : 62) << i;
    }
    const auto packets = headphonePackets(writes);
    ASSERT_EQ(packets.size(), std::size_t(count));

    int error = 0;
    OpusDecoder* dec = opus_decoder_create(rate, 2, &error);
    ASSERT_NE(dec, nullptr);
    for (int i = 0; i < count; ++i) {
        // The first packets are decoded as well, though not judged, since later ones depend on the
        // decoder state they leave.
        const Block b = decodeStereo(dec, packets[std::size_t(i)]);
        ASSERT_EQ(b.left.size(), std::size_t(block));
        if (i < 3)
            continue; // the codec's start-up
        // Different amplitudes left and right would expose swapped or mixed channels.
        EXPECT_NEAR(std::abs(tone(b.left)), 0.5, 0.1) << i;
        EXPECT_NEAR(std::abs(tone(b.right)), 0.25, 0.05) << i;
        EXPECT_GT(toneSnrDb(b.left), 20.0) << i;
    }
    opus_decoder_destroy(dec);
    server.removeDestination(dst);
}

TEST_F(PanelAudio, WithoutHeadphoneAudioEveryPacketIsAnsweredWithSilence)
{
    openQuietly();
    for (const QByteArray& p : tonePackets(5, 64000))
        sendPacket(p);
    ASSERT_TRUE(readerPassed(*panel));
    const auto packets = headphonePackets(panel->writes());
    ASSERT_EQ(packets.size(), 5u);
    int error = 0;
    OpusDecoder* dec = opus_decoder_create(rate, 2, &error);
    for (const QByteArray& p : packets) {
        const Block b = decodeStereo(dec, p);
        ASSERT_EQ(b.left.size(), std::size_t(block));
        // Spread over 960 samples, 1e-6 is a mean square near 1e-9, about -90 dB.
        EXPECT_LT(energy(b.left) + energy(b.right), 1e-6);
    }
    opus_decoder_destroy(dec);
}

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so the lines go to a
// variable at namespace scope. It has no lock; the test using it writes from its own thread only.
QStringList debugLines;
void captureDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines.append(text);
}

} // namespace

TEST_F(PanelAudio, HeadphoneRingTakesWholeBlocksOnly)
{
    std::vector<AudioFrame> frames(9600, AudioFrame{0.25f, 0.25f});
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    // The ring holds 9600 frames. After 9000 there is room for 600: 601 are refused as a whole,
    // 600 fill it, and then even 1 is refused. The reset makes room for all 9600 again.
    const bool filled = velkor->writeHeadphones({9000, frames.data()});
    const bool tooBig = velkor->writeHeadphones({601, frames.data()});
    const bool fits = velkor->writeHeadphones({600, frames.data()}); // the failure took nothing
    const bool full = velkor->writeHeadphones({1, frames.data()});
    velkor->resetHeadphones();
    const bool emptied = velkor->writeHeadphones({9600, frames.data()});
    // The old handler returns before the first check, so no failing check can leave captureDebug
    // installed.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(filled);
    EXPECT_FALSE(tooBig);
    EXPECT_TRUE(fits);
    EXPECT_FALSE(full);
    EXPECT_TRUE(emptied);
    // The text is compared character by character, double spaces included, so a change to the
    // message has to be repeated here.
    EXPECT_EQ(debugLines, (QStringList{"Failed to write  601  samples to Velkor2, avaliable 600",
                                       "Failed to write  1  samples to Velkor2, avaliable 0"}));
}

TEST(Velkor2Endpoints, SourceAndDestinationEdges)
{
    kv::velkor2::AudioSrc src;
    std::vector<AudioFrame> in(300);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = {float(i), -float(i)};
    ASSERT_TRUE(src.ring().write(in.data(), in.size()));
    // Filled with 9 so that the zeros found below must have been written by the failed read().
    std::vector<AudioFrame> out(480, AudioFrame{9.0f, 9.0f});
    EXPECT_FALSE(src.read({480, out.data()}));
    for (const AudioFrame& f : out)
        ASSERT_TRUE(f.left == 0.0f && f.right == 0.0f);
    out.assign(300, AudioFrame{});
    EXPECT_TRUE(src.read({300, out.data()})); // the 300 stayed
    EXPECT_EQ(out.back().left, 299.0f);
    EXPECT_EQ(out.back().right, -299.0f);

    kv::velkor2::AudioDst silent;
    std::vector<AudioFrame> ones(64, AudioFrame{1.0f, 0.0f});
    EXPECT_TRUE(silent.write({64, ones.data()})); // no callback: taken, level untouched
    EXPECT_EQ(silent.level(), -90.0f);

    int calls = 0;
    // The callback refuses only its second call, which is the empty write below. That shows an
    // empty span still reaches the callback and its answer is passed on.
    kv::velkor2::AudioDst dst([&](AudioSpan) { return ++calls != 2; });
    EXPECT_TRUE(dst.write({64, ones.data()}));
    EXPECT_EQ(dst.level(), 0.0f);
    EXPECT_FALSE(dst.write({0, nullptr})); // the callback's answer; no level from nothing
    EXPECT_EQ(dst.level(), 0.0f);
    std::vector<AudioFrame> half(64, AudioFrame{0.5f, 1.0f});
    EXPECT_TRUE(dst.write({64, half.data()}));
    // Only the left channel counts: 0.5 gives about -6.02 dB, while the right channel's 1.0 would
    // have given 0.
    EXPECT_NEAR(dst.level(), 20.0 * std::log10(0.5), 1e-5);
    EXPECT_EQ(calls, 3);
}

TEST(Velkor2Endpoints, RemovedEndpointsAreNeverReachedAgain)
{
    kv::vtr2::KvAudioServer server;
    std::atomic<int> dstCalls{0};
    auto dst = std::make_shared<kv::velkor2::AudioDst>([&](AudioSpan) {
        dstCalls.fetch_add(1);
        return true;
    });
    auto src = std::make_shared<kv::velkor2::AudioSrc>();
    std::vector<AudioFrame> full(4096, AudioFrame{0.1f, 0.1f});
    ASSERT_TRUE(src->ring().write(full.data(), full.size()));
    server.addDestination(dst);
    server.addSource(src);

    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::atomic<long> reads{0};
    std::thread writer([&] {
        std::vector<AudioFrame> b(16);
        while (!stop.load()) {
            server.write({16, b.data()});
            writes.fetch_add(1);
        }
    });
    std::thread reader([&] {
        std::vector<AudioFrame> b(16);
        while (!stop.load()) {
            server.read({16, b.data()});
            reads.fetch_add(1);
        }
    });
    // Waits until both threads have finished the given number of further rounds, so a check after
    // it covers calls that began after the step before it.
    auto advance = [&](long by) {
        const long w = writes.load() + by;
        const long r = reads.load() + by;
        return vtr::test::waitFor([&] { return writes.load() >= w && reads.load() >= r; }, 5000);
    };

    ASSERT_TRUE(advance(50));
    EXPECT_GT(dstCalls.load(), 0);
    EXPECT_LT(src->ring().fill(), 4096u);

    server.removeDestination(dst);
    server.removeSource(src);
    // Read once the removals have returned; from here on any further callback would raise the
    // count.
    const int callsAtRemoval = dstCalls.load();
    src->ring().reset();
    // With the source removed, these 64 frames act as a marker: a single read by the server would
    // lower the fill.
    ASSERT_TRUE(src->ring().write(full.data(), 64));
    ASSERT_TRUE(advance(200));
    EXPECT_EQ(dstCalls.load(), callsAtRemoval);
    EXPECT_EQ(src->ring().fill(), 64u);

    // The page can now let go of both while the threads go on.
    dst.reset();
    src.reset();
    ASSERT_TRUE(advance(50));
    // Both threads use the server and the counters by reference, so they are joined before these
    // locals go away.
    stop = true;
    writer.join();
    reader.join();
}
