/*
 * Runs the loaded plug-in with real Opus audio in both directions and checks the sound, the level
 * signals and the meters. Microphone packets from a separate encoder enter as panel reports and
 * come out of the audio server's read. Blocks written to the server leave as report-16 writes,
 * which a separate decoder turns back into samples. A microphone packet also drives the headphone
 * side, so a test writes its server block before it plays the packet. The last tests cover
 * deleting the page under load and what the page shows when open and after disabling.
 */
#include "PluginHarness.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <opus.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

using namespace velkor2test;
using kv::audio::AudioFrame;
using kv::audio::AudioSpan;
using vtr::test::waitFor;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int rate = 48000;
// 480 samples at 48 kHz last 10 ms and hold exactly ten periods of 1 kHz, so the sums over one
// block contain no partial period.
constexpr int block = 480;

// 80-byte mono packets (64 kbit/s, constant rate) of a 1 kHz tone from an independent encoder.
std::vector<QByteArray> micPackets(int count, double amplitude)
{
    int error = 0;
    OpusEncoder* enc = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &error);
    // With variable rate off, 64000 bit/s over 10 ms gives 640 bits, so packets come out at 80
    // bytes.
    opus_encoder_ctl(enc, OPUS_SET_VBR(0));
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(64000));
    std::vector<QByteArray> packets;
    std::vector<float> pcm(block);
    // The sample count runs on across packets, so the sine has no phase jump at block borders.
    long n = 0;
    for (int p = 0; p < count; ++p) {
        for (float& s : pcm)
            s = float(amplitude * std::sin(2.0 * pi * 1000.0 * double(n++) / rate));
        unsigned char out[200];
        const int bytes = opus_encode_float(enc, pcm.data(), block, out, sizeof(out));
        packets.emplace_back(reinterpret_cast<const char*>(out), bytes);
    }
    opus_encoder_destroy(enc);
    return packets;
}

// One packet as the panel sends it: 62 bytes, then the rest.
QVector<QByteArray> micReports(const QByteArray& packet)
{
    // An 80-byte packet becomes payloads of 62 and 18 bytes, and inReport puts those sizes in the
    // length bytes.
    return {inReport(17, packet.left(62)), inReport(17, packet.mid(62))};
}

// The 1 kHz component (amplitude and phase) by a naive DFT over a 480-sample block.
std::complex<double> tone(const std::vector<float>& x)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += double(x[n]) * std::polar(1.0, -2.0 * pi * 1000.0 * double(n) / rate);
    // A sine of amplitude A sums to A * N / 2, so 0.5 over 480 samples gives 120, and the factor 2
    // / 480 brings back 0.5.
    return sum * (2.0 / double(x.size()));
}

double meanSquare(const std::vector<float>& x)
{
    double e = 0.0;
    for (float v : x)
        e += double(v) * double(v);
    return e / double(x.size());
}

// Residual after the best-fitting 1 kHz sine, in dB below the sine.
double toneSnrDb(const std::vector<float>& x)
{
    // The complex result carries the phase too, so a codec delay only turns the fitted sine and
    // does not count as noise.
    const std::complex<double> a = tone(x);
    double residual = 0.0, signal = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double fit = std::real(a * std::polar(1.0, 2.0 * pi * 1000.0 * double(n) / rate));
        signal += fit * fit;
        residual += (double(x[n]) - fit) * (double(x[n]) - fit);
    }
    // The floor keeps the division finite when the fit leaves no residual.
    return 10.0 * std::log10(signal / std::max(residual, 1e-20));
}

// Advances the caller's n, so successive blocks join into one unbroken tone; both channels carry
// the same samples.
std::vector<AudioFrame> toneBlock(long& n, double amplitude)
{
    std::vector<AudioFrame> b(block);
    for (AudioFrame& f : b) {
        const float s = float(amplitude * std::sin(2.0 * pi * 1000.0 * double(n++) / rate));
        f = {s, s};
    }
    return b;
}

// The headphone stream as the panel receives it: report-16 payloads joined, cut into 160-byte
// packets and decoded by an independent stereo decoder; the left channel of each block.
std::vector<std::vector<float>> decodeHeadphones(const QVector<QByteArray>& writes)
{
    // Packets may be split anywhere across reports, so the payloads are joined first. In a
    // recorded write, byte 1 is the id, byte 2 the payload length, and the payload starts at byte
    // 3.
    QByteArray stream;
    for (const QByteArray& w : writes)
        if (w.size() == 65 && quint8(w[1]) == 16)
            stream += w.mid(3, quint8(w[2]));
    int error = 0;
    OpusDecoder* dec = opus_decoder_create(rate, 2, &error);
    std::vector<std::vector<float>> blocks;
    std::vector<float> pcm(2 * block);
    // The decoder carries state from packet to packet, so packets must be decoded in order. A tail
    // shorter than 160 bytes is dropped.
    for (int at = 0; at + 160 <= stream.size(); at += 160) {
        const int k = opus_decode_float(dec, reinterpret_cast<const unsigned char*>(stream.constData() + at),
                                        160, pcm.data(), block, 0);
        // A failed decode returns a negative count, the copy loop then does nothing, and the block
        // stays silent.
        std::vector<float> left(block, 0.0f);
        for (int i = 0; i < k; ++i)
            left[std::size_t(i)] = pcm[std::size_t(2 * i)];
        blocks.push_back(left);
    }
    opus_decoder_destroy(dec);
    return blocks;
}

} // namespace

TEST(Velkor2PluginAudio, MicrophoneToneIsReadBackFromTheAudioServer)
{
    Plugin p;
    p.load();
    ASSERT_TRUE(p.enable());
    const std::vector<QByteArray> packets = micPackets(30, 0.5);
    ASSERT_EQ(packets.front().size(), 80);
    std::vector<AudioFrame> frames(block);
    std::vector<std::vector<float>> blocks;
    for (const QByteArray& packet : packets) {
        const QVector<QByteArray> reports = micReports(packet);
        // play returns once the reader has handled both reports, so the decoded block is ready for
        // the read that follows. Reading one block per packet keeps the two sides in step.
        ASSERT_TRUE(p.play({reports[0], reports[1]}));
        ASSERT_TRUE(p.server().read(AudioSpan{block, frames.data()}));
        std::vector<float> left(block);
        for (int i = 0; i < block; ++i) {
            left[std::size_t(i)] = frames[std::size_t(i)].left;
            ASSERT_EQ(frames[std::size_t(i)].left, frames[std::size_t(i)].right);
        }
        blocks.push_back(left);
    }
    // The first ten blocks are left out because the codec needs time to settle after its start.
    // The amplitude check ignores phase, so the codec's delay does not matter.
    for (std::size_t b = 10; b < blocks.size(); ++b) {
        EXPECT_NEAR(std::abs(tone(blocks[b])), 0.5, 0.1) << b;
        EXPECT_GT(toneSnrDb(blocks[b]), 20.0) << b;
    }
    // Nothing more than the panel brought.
    EXPECT_FALSE(p.server().read(AudioSpan{block, frames.data()}));
}

TEST(Velkor2PluginAudio, ServerToneReachesTheHeadphonesAndAudioOutputSilencesIt)
{
    Plugin p;
    p.load();
    // The headphone path depends on this box, so it is set explicitly before the first block is
    // written.
    p.widget<QCheckBox>("chbSoundOut")->setChecked(true);
    ASSERT_TRUE(p.enable());
    const std::vector<QByteArray> silence = micPackets(1, 0.0);
    const QVector<QByteArray> mic = micReports(silence.front());
    long n = 0;
    // One block to the server, one microphone packet that takes it to the panel.
    auto step = [&] {
        // The order matters: the block must be waiting at the server when the microphone packet
        // arrives, as that packet triggers the headphone write.
        std::vector<AudioFrame> b = toneBlock(n, 0.5);
        EXPECT_TRUE(p.server().write(AudioSpan{block, b.data()}));
        return p.play({mic[0], mic[1]});
    };
    constexpr int onBlocks = 30;
    constexpr int offBlocks = 60;
    for (int i = 0; i < onBlocks; ++i)
        ASSERT_TRUE(step());
    p.widget<QCheckBox>("chbSoundOut")->setChecked(false);
    for (int i = 0; i < offBlocks; ++i)
        ASSERT_TRUE(step());

    const std::vector<std::vector<float>> blocks = decodeHeadphones(p.panel->writes());
    // Each step must yield one packet, also with the box off: 30 + 60 = 90 blocks. The box
    // silences the stream but does not stop it.
    ASSERT_EQ(int(blocks.size()), onBlocks + offBlocks);
    // Block 29 is the last one made with the box on and serves as the reference for the silence
    // check.
    const double onLevel = meanSquare(blocks[onBlocks - 1]);
    for (int b = 15; b < onBlocks; ++b) {
        EXPECT_NEAR(std::abs(tone(blocks[std::size_t(b)])), 0.5, 0.1) << b;
        EXPECT_GT(toneSnrDb(blocks[std::size_t(b)]), 15.0) << b;
    }
    // Half a second (50 blocks) after the box went off: at least 80 dB down.
    for (int b = onBlocks + 50; b < onBlocks + offBlocks; ++b)
        EXPECT_LT(10.0 * std::log10(std::max(meanSquare(blocks[std::size_t(b)]), 1e-30) / onLevel), -80.0) << b;
}

// Level signals are limited in rate, whatever the packet rate. The test checks a burst first and
// then a paced stream, in which it also checks the values.
TEST(Velkor2PluginAudio, LevelsComeAtMostEvery30Milliseconds)
{
    Plugin p;
    p.load();
    ASSERT_TRUE(p.enable());
    QSignalSpy mic(p.page(), SIGNAL(micLevel(double)));
    QSignalSpy phone(p.page(), SIGNAL(phoneLevel(double)));
    const std::vector<QByteArray> packets = micPackets(60, 0.5);
    long n = 0;

    // Forty packets in a burst: at most one pair of levels.
    for (int i = 0; i < 40; ++i) {
        if (i < 15) { // what the panel's headphone ring holds
            std::vector<AudioFrame> b = toneBlock(n, 0.5);
            p.server().write(AudioSpan{block, b.data()});
        }
        const QVector<QByteArray> r = micReports(packets[std::size_t(i)]);
        p.panel->push(r[0]);
        p.panel->push(r[1]);
    }
    const auto burstStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(readerPassed(*p.panel));
    const auto burst = std::chrono::steady_clock::now() - burstStart;
    // On a slow machine the burst can last longer than one 30 ms period and rightly give more
    // levels, so the limit is checked only when handling was quick.
    if (burst < std::chrono::milliseconds(25)) {
        EXPECT_LE(mic.size(), 1);
    }
    mic.clear();
    phone.clear();

    // Then one packet every 10 ms for 300 ms or more.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 40; i < 60; ++i) {
        const QVector<QByteArray> r = micReports(packets[std::size_t(i)]);
        ASSERT_TRUE(p.play({r[0], r[1]}));
        // Deadlines count from the common start, so delays do not add up: packet 40 ends at 15 ms
        // and packet 59 at 300 ms.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(15 * (i - 39)));
    }
    const auto spanMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start).count();
    // A span of 300 ms allows 300 / 30 + 1 = 11 levels; the extra one is for a level right at the
    // start. Using the measured span keeps the limit valid on a slow machine.
    EXPECT_LE(mic.size(), spanMs / 30 + 1);
    EXPECT_GE(mic.size(), 3);
    EXPECT_EQ(phone.size(), mic.size());
    ASSERT_FALSE(mic.isEmpty());
    // A 0.5 tone peaks at about -6 dBFS; the headphone level is the last block's power.
    EXPECT_NEAR(mic.last().at(0).toDouble(), 20.0 * std::log10(0.5), 1.5);
    // The mean square of a 0.5 sine is 0.5 * 0.5 / 2 = 0.125, about -9 dB, while the microphone
    // value is a peak at about -6 dB.
    EXPECT_NEAR(phone.first().at(0).toDouble(), 10.0 * std::log10(0.125), 0.2);
}

TEST(Velkor2PluginAudio, PageDeletedWhileTheServerIsWrittenAndReadIsNeverReachedAgain)
{
    auto p = std::make_unique<Plugin>();
    p->load();
    ASSERT_TRUE(p->enable());
    // The server is reached through its static instance(), not through the plug-in object, so the
    // threads may go on using this reference after the plug-in is deleted.
    kv::vtr2::KvAudioServer& server = p->server();
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0}, reads{0};
    std::thread writer([&] {
        std::vector<AudioFrame> b(block, AudioFrame{0.25f, 0.25f});
        while (!stop) {
            server.write(AudioSpan{block, b.data()});
            ++writes;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread reader([&] {
        std::vector<AudioFrame> b(block);
        while (!stop) {
            server.read(AudioSpan{block, b.data()});
            ++reads;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const std::vector<QByteArray> packets = micPackets(20, 0.5);
    for (const QByteArray& packet : packets)
        for (const QByteArray& r : micReports(packet))
            p->panel->push(r);
    // EXPECT rather than ASSERT while the threads run: an early return would destroy joinable
    // threads, and that ends the process.
    EXPECT_TRUE(waitFor([&] { return writes > 20 && reads > 20; }, 10000));

    // A copy of the pointer keeps the script alive after the fixture is gone, so its closed state
    // can still be checked.
    std::shared_ptr<HidScript> panel = p->panel;
    p.reset(); // plug-in object, host widget with the page, manager
    const int writesThen = writes, readsThen = reads;
    // Twenty further calls on each side show that both threads kept running into and past the
    // deletion.
    EXPECT_TRUE(waitFor([&] { return writes > writesThen + 20 && reads > readsThen + 20; }, 10000));
    stop = true;
    writer.join();
    reader.join();
    EXPECT_FALSE(panel->isOpen());
    // The page's source is gone: the server reads silence, and says so.
    std::vector<AudioFrame> b(block, AudioFrame{1.0f, 1.0f});
    // The frames start at 1.0, so a zero afterwards proves that the read filled them with silence.
    EXPECT_TRUE(server.read(AudioSpan{block, b.data()}));
    EXPECT_EQ(b.front().left, 0.0f);
}

TEST(Velkor2PluginLook, OpenPageShowsCaptionsEnabledIconsAndLitMeters)
{
    QTemporaryDir dir;
    QSettings ini(dir.filePath("options.ini"), QSettings::IniFormat);
    ini.setValue("Velkor2_0/Velkor2/Button0", 1);   // Band Up
    ini.setValue("Velkor2_0/Velkor2/Button1", 2);   // Band Down
    ini.setValue("Velkor2_0/Velkor2/Button16", 25); // MOX
    ini.setValue("Velkor2_0/Velkor2/Dial0", 1);     // Volume
    Plugin p;
    p.load();
    // The page has to exist before settings are read, and load creates it by handing over the
    // manager.
    p.plugin->readSettings(&ini);
    p.host->resize(1000, 700);
    p.host->show();
    ASSERT_TRUE(p.enable());

    // 0.3 s of a 0.5 tone both ways.
    const std::vector<QByteArray> packets = micPackets(30, 0.5);
    long n = 0;
    for (const QByteArray& packet : packets) {
        std::vector<AudioFrame> b = toneBlock(n, 0.5);
        p.server().write(AudioSpan{block, b.data()});
        const QVector<QByteArray> r = micReports(packet);
        ASSERT_TRUE(p.play({r[0], r[1]}));
        QTest::qWait(10);
    }
    // Runs the event loop, so queued levels are delivered and the bars reach their final place
    // before the grab.
    QTest::qWait(400); // the meters' glide

    const QImage shot = p.host->grab().toImage();
    // Setting VELKOR2_GRAB to a file name keeps the picture for viewing; no check depends on it.
    if (qEnvironmentVariableIsSet("VELKOR2_GRAB"))
        shot.save(qEnvironmentVariable("VELKOR2_GRAB"));
    EXPECT_EQ(p.widget<QPushButton>("pbFunc1")->text(), "BU");
    EXPECT_EQ(p.widget<QPushButton>("pbFunc17")->text(), "MOX");
    EXPECT_EQ(p.widget<QPushButton>("pbDial1")->text(), "Vol");
    const QImage enabledMic = QPixmap(":/Velkor2/mic_enable.png").toImage();
    EXPECT_EQ(p.widget<QLabel>("lbMic")->pixmap(Qt::ReturnByValue).toImage(), enabledMic);

    // A bar is lit up to its level (-6 dB: 90 % of the width, -9 dB: 85 %) and black beyond.
    for (const char* name : {"micMeter", "phoneMeter"}) {
        QWidget* meter = p.page()->findChild<QWidget*>(name);
        ASSERT_NE(meter, nullptr);
        ASSERT_TRUE(meter->isVisible());
        // The picture is of the whole host widget, so the meter's corner is mapped to host
        // coordinates.
        const QRect r(meter->mapTo(p.host.get(), QPoint(0, 0)), meter->size());
        const int y = r.center().y();
        // Half the width lies below both expected levels and 97 % lies above both, so small level
        // errors do not matter.
        const QColor lit = shot.pixelColor(r.left() + r.width() / 2, y);
        const QColor beyond = shot.pixelColor(r.left() + r.width() * 97 / 100, y);
        EXPECT_NE(lit, QColor(Qt::black)) << name;
        EXPECT_EQ(beyond, QColor(Qt::black)) << name;
        EXPECT_GT(meter->property("level").toDouble(), -12.0) << name;
    }
}

TEST(Velkor2PluginAudio, DisablingLeavesTheMetersAtTheBottomAndTheIconsOff)
{
    Plugin p;
    p.load();
    ASSERT_TRUE(p.enable());
    const std::vector<QByteArray> packets = micPackets(3, 0.5);
    // Levels are sent (queued to this thread) and not yet shown when "Enable" goes off.
    for (const QByteArray& packet : packets) {
        const QVector<QByteArray> r = micReports(packet);
        ASSERT_TRUE(p.play({r[0], r[1]}));
        // Sleeping runs no event loop, so the levels stay queued on this thread. At 35 ms each
        // packet falls outside the 30 ms limit of the one before.
        std::this_thread::sleep_for(std::chrono::milliseconds(35));
    }
    p.widget<QCheckBox>("chbEnable")->setChecked(false);
    // Now the queued levels arrive, after the box went off. They must not lift the bars again, and
    // 500 ms leaves time for the bars to glide down.
    QTest::qWait(500);
    for (const char* name : {"micMeter", "phoneMeter"})
        EXPECT_EQ(p.page()->findChild<QWidget*>(name)->property("level").toDouble(), -60.0) << name;
    EXPECT_EQ(p.widget<QLabel>("lbMic")->pixmap(Qt::ReturnByValue).toImage(),
              QPixmap(":/Velkor2/mic_disable.png").toImage());
}
