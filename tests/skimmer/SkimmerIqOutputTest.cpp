// The skimmer item's IQ output over the fake sound provider: stream set-up, starts and stops, the
// failing card, the pump's blocks, the card's callback, and tones through the whole path measured
// with a naive DFT (and, once written as a WAV file, with sox).
#include "FakeSoundProvider.h"
#include "RenderArea.h"
#include "ScriptedPrompts.h"
#include "SkimmerControlItem.h"
#include "SkimmerIqOutput.h"
#include "SoundDeviceManagerAbstract.h"
#include "TestEnv.h"

#include "ui_SkimmerControlItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

using vtr::test::FakeSoundProvider;
using vtr::test::FakeSoundStream;

namespace {

using Complex = SkimmerIqOutput::Complex;
using Ring = SkimmerIqOutput::ReceiverBuffer;

// Hands out whatever provider a test has put in, and a null pointer when none was set.
// WithoutAProviderThereAreNoDevicesAndEnableIsGreyed relies on that empty default.
class Devices : public SoundDeviceManagerAbstract
{
public:
    void setProvider(std::shared_ptr<SoundDeviceProvider> p) override { m_provider = std::move(p); }
    std::shared_ptr<SoundDeviceProvider> provider() override { return m_provider; }

private:
    std::shared_ptr<SoundDeviceProvider> m_provider;
};

// Tests build this before their item, so the provider and the manager are destroyed after the item
// that holds a pointer to the manager. Both cards are in place before an item can ask for its
// device list, which is why the list has two entries in the tests.
struct Fixture
{
    Fixture()
    {
        provider->setDevices(SoundDeviceProvider::Playback,
                             {vtr::test::fakeDevice(QStringLiteral("fake:Card A"), 2),
                              vtr::test::fakeDevice(QStringLiteral("fake:Card B"), 8)});
        devices.setProvider(provider);
    }
    // Needs an item to exist first: the tests take the stream after building one, in one case
    // before the first start. The reference is kept across stops and restarts, so the counters of
    // one object cover them all.
    FakeSoundStream& stream() { return *provider->streams().at(0); }

    std::shared_ptr<FakeSoundProvider> provider = std::make_shared<FakeSoundProvider>();
    Devices devices;
};

// A complex tone of 'hz' at 'rate', amplitude 0.5, continuing from sample 'start'.
void tone(std::vector<Complex>& block, double hz, double rate, std::uint64_t start)
{
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The phase comes from the absolute sample index, so a second block of 1024 made with
        // start 1024 joins the first without a jump. A jump at each block edge would spread energy
        // over the spectrum and spoil the 60 dB checks.
        const double phase = 2.0 * M_PI * hz * double(start + i) / rate;
        block[i] = Complex{0.5 * std::cos(phase), 0.5 * std::sin(phase)};
    }
}

// Power in dB of the windowed (4-term Blackman-Harris) naive DFT of 'x' at every bin.
std::vector<double> spectrumDb(const std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * double(i) / double(n);
        // This window's side lobes lie about 92 dB down, so leakage from a strong tone stays well
        // under the 60 dB the tests ask for. The price is a main lobe reaching about 4 bins to
        // each side of the peak.
        const double win = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        w[i] = x[i] * win;
    }
    // One turn of the unit circle in n steps, worked out once, so the n * n loop below needs no
    // sine or cosine.
    std::vector<std::complex<double>> twiddle(n);
    for (std::size_t i = 0; i < n; ++i)
        twiddle[i] = std::polar(1.0, -2.0 * M_PI * double(i) / double(n));
    std::vector<double> db(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        std::size_t index = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += w[i] * twiddle[index];
            // Keeps index equal to i * k modulo n. Both index and k are below n, so the sum is
            // below 2n and one subtraction is enough: with n = 8 and k = 3 it runs 0, 3, 6, 1, 4,
            // 7, 2, 5.
            index += k;
            if (index >= n)
                index -= n;
        }
        // The tiny addend keeps the logarithm finite: a bin of exactly zero gives -3000 dB instead
        // of minus infinity.
        db[k] = 10.0 * std::log10(std::norm(sum) + 1e-300);
    }
    return db;
}

// Bin of 'hz' (negative frequencies in the upper half).
std::size_t binOf(double hz, double rate, std::size_t n)
{
    const long long k = std::llround(hz / rate * double(n));
    // The remainder keeps the sign of k in C++, hence the added n and the second remainder. For
    // -62000 Hz at 192000 Hz and n = 4096, k is -1323 and the bin 2773; 3000 Hz at 96000 Hz and n
    // = 8192 gives 256 directly.
    return std::size_t((k % (long long)n + (long long)n) % (long long)n);
}

// Plays a tone through the item: the pump on its thread takes what the test writes into the
// receiver ring, the test runs the card's blocks. Returns the I/Q frames the card got, after
// 'skip' frames of start-up.
std::vector<std::complex<double>> playTone(double inputRate, int rateIndex, double hz, std::size_t frames,
                                           std::size_t skip, std::vector<float>* recorded = nullptr)
{
    Fixture f;
    SkimmerControlItem item(0, &f.devices);
    Ring ring(1 << 15);
    item.setReceiverBuffer(&ring);
    item.setInputRate(inputRate);
    item.ui->cbPaSampleRate->setCurrentIndex(rateIndex);
    // Ring, input rate and card rate are set before this, so the one start already uses them and
    // no restart falls into the recording.
    item.ui->chbEnable->setChecked(true);
    EXPECT_TRUE(item.outputRunning());
    FakeSoundStream& stream = f.stream();

    std::vector<Complex> block(1024);
    std::uint64_t written = 0;
    std::size_t played = 0;
    // The guard ends the loop if the output never delivers. Too few frames then come back, and the
    // callers' check of the returned size fails.
    for (int guard = 0; played < skip + frames && guard < 100000; ++guard) {
        tone(block, hz, inputRate, written);
        ring.write(block.data(), int(block.size()));
        written += block.size();
        // The pump leaves a remainder below kMinInput in the ring, so waiting for an empty ring
        // could wait for ever. Waiting at all before the next write keeps the ring from filling
        // up, as the test writes much faster than real time.
        EXPECT_TRUE(vtr::test::waitFor([&] { return ring.readable() < SkimmerIqOutput::kMinInput; }, 5000));
        // A block is run only when all its 1024 frames are there, since the callback gives nothing
        // for a partly covered block. From 39062.5 to 96000 Hz, 1024 samples become about 2517
        // frames: two blocks, with the rest left for the next round.
        while (item.iqOutput().outputAvailable() >= 1024) {
            EXPECT_TRUE(stream.runBlock());
            played += 1024;
        }
    }
    // The output is switched off while the ring still exists: the ring is declared after the item
    // and so is destroyed before it.
    item.ui->chbEnable->setChecked(false);
    // A dropped block would leave a gap in the tone, and the spectrum would then show the gap
    // rather than the quality of the resampler and filter.
    EXPECT_EQ(item.iqOutput().blocksDropped(), 0u);
    const std::vector<float> out = stream.recorded();
    if (recorded)
        *recorded = out;
    std::vector<std::complex<double>> iq;
    for (std::size_t i = skip; i < skip + frames && 2 * i + 1 < out.size(); ++i)
        iq.emplace_back(out[2 * i], out[2 * i + 1]);
    return iq;
}

// Returns an empty string when the program does not start, takes over 60 s or exits with an error,
// so the callers' comparisons fail instead of hanging. Standard error is appended because sox
// prints its stat report there.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The header numbers are copied from memory as they are, which matches the format's little-endian
// order on a little-endian host. The function returns void because ASSERT_TRUE leaves it with a
// plain return.
void writeFloatWav(const QString& path, const std::vector<float>& samples, quint32 rate, quint16 channels)
{
    QByteArray data(reinterpret_cast<const char*>(samples.data()), int(samples.size() * sizeof(float)));
    QByteArray header;
    auto u32 = [&](quint32 v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    header.append("RIFF");
    // Everything after this field: 4 for "WAVE", 26 for the format chunk (8 + 18), 12 for the fact
    // chunk (8 + 4), 8 for the data chunk's head, then the samples. The leading "RIFF" and the
    // field itself are not counted.
    u32(quint32(4 + 26 + 12 + 8 + data.size()));
    header.append("WAVEfmt ");
    u32(18);
    u16(3); // IEEE float
    u16(channels);
    u32(rate);
    u32(rate * channels * 4);
    u16(quint16(channels * 4));
    u16(32);
    // Size of the format extension, here none. These two bytes bring the chunk's body from 16 to
    // the 18 announced above.
    u16(0);
    header.append("fact");
    u32(4);
    // Counted in frames, not in single floats: the interleaved samples are divided by the channel
    // count.
    u32(quint32(samples.size() / channels));
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header + data);
}

} // namespace

// With a card faster than the input, the expected edge is input rate over card rate, held to 0.5:
// 39062.5 / 96000 is about 0.4069. With a slower card it is half of card rate over input rate:
// 192000 / 312500 / 2 = 0.3072.
TEST(SkimmerIqOutput, TheSampleRateEntryGivesTheStreamTheResamplerAndTheFilterEdges)
{
    struct Case
    {
        double input;
        int index;
        std::uint64_t rate;
        bool decimating;
        double edge; // as the filter holds it (at most 0.5)
    };
    const Case cases[] = {
        {44100.0, 1, 96000, false, 44100.0 / 96000.0},        // 0.459375
        {44100.0, 0, 48000, false, 0.5},                      // 0.91875, the filter's limit
        {39062.5, 1, 96000, false, 39062.5 / 96000.0},
        {312500.0, 2, 192000, true, 192000.0 / 312500.0 / 2.0}, // decimating: +-r/2
        {96000.0, 0, 48000, true, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " -> index " << c.index);
        Fixture f;
        SkimmerControlItem item(0, &f.devices);
        EXPECT_EQ(item.inputRate(), 44100.0);
        ASSERT_EQ(item.ui->cbPaOut->count(), 2);
        EXPECT_EQ(item.ui->cbPaOut->itemText(1), QStringLiteral("fake:Card B"));
        item.setInputRate(c.input);
        // The second card is chosen on purpose: the first could be opened by default, without the
        // selection having reached the stream.
        item.ui->cbPaOut->setCurrentIndex(1);
        item.ui->cbPaSampleRate->setCurrentIndex(c.index);
        item.ui->chbEnable->setChecked(true);
        ASSERT_TRUE(item.outputRunning());
        FakeSoundStream& stream = f.stream();
        EXPECT_EQ(stream.outputFormat().sampleRate, c.rate);
        EXPECT_EQ(stream.outputFormat().channels, 2u);
        EXPECT_EQ(stream.outputFormat().bufferSamples, 1024u);
        ASSERT_TRUE(stream.outputDevice());
        EXPECT_EQ(stream.outputDevice()->name(), QStringLiteral("fake:Card B"));
        EXPECT_EQ(item.iqOutput().outputRate(), double(c.rate));
        EXPECT_EQ(item.iqOutput().decimating(), c.decimating);
        EXPECT_DOUBLE_EQ(item.iqOutput().filter().low(), -c.edge);
        EXPECT_DOUBLE_EQ(item.iqOutput().filter().high(), c.edge);
        EXPECT_EQ(item.iqOutput().filter().taps(), 800);
        EXPECT_EQ(item.iqOutput().resampler().inputRate(), c.input);
        EXPECT_EQ(item.iqOutput().resampler().outputRate(), double(c.rate));
        EXPECT_FALSE(item.ui->cbPaOut->isEnabled());
        EXPECT_FALSE(item.ui->cbPaSampleRate->isEnabled());
    }
}

// Counts starts and stops on one stream: repeated calls must add nothing, and a new input rate
// must add one stop and one start only while the output runs.
TEST(SkimmerIqOutput, StartsAndStopsOnceAndARateChangeRestartsARunningOutput)
{
    Fixture f;
    SkimmerControlItem item(0, &f.devices);
    FakeSoundStream& stream = f.stream();
    item.startDevice();
    item.startDevice();
    EXPECT_EQ(stream.starts.load(), 1);
    stream.outLevel = -30.0f;
    item.onTimer();
    // The meter stands 20 dB above the level the stream reports: -30 shows as -10.
    ASSERT_TRUE(vtr::test::waitFor([&] { return std::abs(item.levelMeter()->level() + 10.0) < 1e-9; }, 10000));
    item.stopDevice();
    item.stopDevice();
    EXPECT_EQ(stream.stops.load(), 1);
    ASSERT_TRUE(vtr::test::waitFor([&] { return item.levelMeter()->level() == -60.0; }, 10000));

    item.setInputRate(39062.5); // stopped: nothing starts
    EXPECT_EQ(stream.starts.load(), 1);
    item.ui->chbEnable->setChecked(true);
    EXPECT_EQ(item.iqOutput().resampler().inputRate(), 39062.5);
    // Enabling was the second start; the new rate stops that run and starts a third. 39062.5 lay
    // below the card's rate and 78125 lies above it, so the restart also has to turn the resampler
    // to decimating.
    item.setInputRate(78125.0);
    EXPECT_EQ(stream.starts.load(), 3);
    EXPECT_EQ(stream.stops.load(), 2);
    EXPECT_TRUE(item.outputRunning());
    EXPECT_TRUE(item.ui->chbEnable->isChecked());
    EXPECT_EQ(item.iqOutput().resampler().inputRate(), 78125.0);
    EXPECT_TRUE(item.iqOutput().decimating());
}

// The scripted prompts record the box instead of showing it, so the test does not wait for a
// click. After the failure the item must be back in its stopped state: no pump, the card choice
// enabled again and the meter at rest.
TEST(SkimmerIqOutput, ACardThatCannotBeOpenedShowsOneBoxAndUnticksEnable)
{
    Fixture f;
    f.provider->failStartOf(0);
    SkimmerControlItem item(0, &f.devices);
    auto& prompts = vtr::test::scriptedPrompts();
    item.ui->chbEnable->setChecked(true);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked().front().kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(prompts.asked().front().title, QCoreApplication::applicationName());
    EXPECT_EQ(prompts.asked().front().text, QStringLiteral("Failed to pen sound card for CW Skimmer!"));
    EXPECT_FALSE(item.ui->chbEnable->isChecked());
    EXPECT_FALSE(item.outputRunning());
    EXPECT_FALSE(item.iqOutput().pumping());
    EXPECT_TRUE(item.ui->cbPaOut->isEnabled());
    EXPECT_EQ(item.levelMeter()->level(), -60.0);
}

TEST(SkimmerIqOutput, WithoutAProviderThereAreNoDevicesAndEnableIsGreyed)
{
    Devices none;
    SkimmerControlItem item(0, &none);
    EXPECT_EQ(item.ui->cbPaOut->count(), 0);
    EXPECT_FALSE(item.ui->chbEnable->isEnabled());
    // Qt lets code tick a disabled check box, so greying it out does not keep the output off by
    // itself. The item has to take the tick back, and does so without a prompt, unlike for a card
    // that fails to open.
    item.ui->chbEnable->setChecked(true); // a stored "SoundCardEnable" does the same
    EXPECT_FALSE(item.ui->chbEnable->isChecked());
    EXPECT_FALSE(item.outputRunning());
    EXPECT_TRUE(vtr::test::scriptedPrompts().asked().empty());
}

// 1500 samples go as 1024 + 476. 2100 go as 1024 + 1024, and the last 52 stay in the ring for a
// later pass. 150 is too few to touch, while exactly 200 is taken.
TEST(SkimmerIqOutput, ThePumpTakesBlocksOfUpTo1024AndNothingBelow200)
{
    struct Case
    {
        int held;
        std::uint64_t blocks;
        int left;
    };
    for (const Case& c : {Case{1500, 2, 0}, Case{2100, 2, 52}, Case{150, 0, 150}, Case{200, 1, 0}}) {
        SCOPED_TRACE(c.held);
        SkimmerIqOutput out;
        Ring ring(4096);
        out.setReceiverBuffer(&ring);
        ASSERT_TRUE(out.prepare(48000.0));
        std::vector<Complex> samples(std::size_t(c.held), Complex{0.1, -0.1});
        ring.write(samples.data(), c.held);
        // Called directly, with no pump thread running, so the counts below belong to exactly one
        // pass.
        out.pumpPass();
        EXPECT_EQ(out.blocksTaken(), c.blocks);
        EXPECT_EQ(ring.readable(), c.left);
        EXPECT_EQ(out.blocksDropped(), 0u);
        EXPECT_EQ(out.outputAvailable() > 0, c.blocks > 0);
    }
}

TEST(SkimmerIqOutput, TheCallbackTakesAllItsFramesOrNone)
{
    SkimmerIqOutput out;
    // Equal input and card rates make the numbers exact: 1000 samples in give 1000 frames out.
    out.setInputRate(48000.0);
    Ring ring(4096);
    out.setReceiverBuffer(&ring);
    ASSERT_TRUE(out.prepare(48000.0));
    std::vector<Complex> samples(1000, Complex{0.25, -0.125});
    ring.write(samples.data(), 1000);
    out.pumpPass();
    ASSERT_EQ(out.outputAvailable(), 1000u);

    std::vector<float> in;
    // 7.0 is a marker outside the signal's range. 1024 frames are asked for with 1000 held, and
    // finding every 7.0 still there shows that a refused call writes nothing.
    std::vector<float> block(2048, 7.0f);
    EXPECT_FALSE(out.fillOutput(in, block, 0, 2));
    EXPECT_EQ(block, std::vector<float>(2048, 7.0f));
    EXPECT_EQ(out.outputAvailable(), 1000u);
    std::vector<float> empty;
    EXPECT_FALSE(out.fillOutput(in, empty, 0, 2));

    std::vector<float> small(2 * 1000, 7.0f);
    EXPECT_TRUE(out.fillOutput(in, small, 0, 2));
    EXPECT_EQ(out.outputAvailable(), 0u);
    // After the filter's delay the constant comes out, I then Q.
    EXPECT_GT(std::abs(small[2 * 999]), 0.05f);
    EXPECT_NEAR(small[2 * 999] / small[2 * 999 + 1], -2.0f, 1e-3f);
}

TEST(SkimmerIqOutput, AToneThreeKilohertzAboveCentreLeavesAt96kHzWithItsImagesFarDown)
{
    std::vector<float> recorded;
    const std::size_t n = 8192;
    // Stepping up from 39062.5 Hz can leave images at 3000 plus or minus that rate, 42062.5 and
    // -36062.5 Hz. Both lie within the card's 48 kHz to either side, so the check of every bin
    // below would find them.
    const auto iq = playTone(39062.5, 1, 3000.0, n, 8192, &recorded);
    ASSERT_EQ(iq.size(), n);
    const std::vector<double> db = spectrumDb(iq);
    const std::size_t peak = std::size_t(std::max_element(db.begin(), db.end()) - db.begin());
    EXPECT_EQ(peak, binOf(3000.0, 96000.0, n));
    for (std::size_t k = 0; k < n; ++k) {
        // Distance around the circle of bins, since the last bin is next to bin 0: from peak 256
        // to bin 8190 it is 258, not 7934. Bins up to 8 away belong to the window's main lobe and
        // are left out.
        const std::size_t distance = std::min((k + n - peak) % n, (peak + n - k) % n);
        if (distance > 8) {
            ASSERT_LT(db[k], db[peak] - 60.0) << "bin " << k;
        }
    }

    // As a float WAV file, sox sees the same: two channels at 96 kHz, the tone at 3 kHz.
    const QString path = vtr::test::freshDir(QStringLiteral("skimmer-wav")) + QStringLiteral("/iq.wav");
    writeFloatWav(path, recorded, 96000, 2);
    EXPECT_EQ(run(QStringLiteral("soxi"), {QStringLiteral("-c"), path}).trimmed(), QStringLiteral("2"));
    EXPECT_EQ(run(QStringLiteral("soxi"), {QStringLiteral("-r"), path}).trimmed(), QStringLiteral("96000"));
    EXPECT_EQ(run(QStringLiteral("soxi"), {QStringLiteral("-b"), path}).trimmed(), QStringLiteral("32"));
    EXPECT_EQ(run(QStringLiteral("soxi"), {QStringLiteral("-e"), path}).trimmed(),
              QStringLiteral("Floating Point PCM"));
    const QString stat = run(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("remix"),
                                                     QStringLiteral("1"), QStringLiteral("stat")});
    const QRegularExpressionMatch rough = QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+(\\d+)")).match(stat);
    ASSERT_TRUE(rough.hasMatch()) << stat.toStdString();
    EXPECT_NEAR(rough.captured(1).toDouble(), 3000.0, 100.0);
}

TEST(SkimmerIqOutput, Decimating312500To192000KeepsAToneInBandAndRemovesOneAboveTheNewEdge)
{
    const std::size_t n = 4096;
    const auto inBand = playTone(312500.0, 2, 60000.0, n, 8192);
    ASSERT_EQ(inBand.size(), n);
    const std::vector<double> db = spectrumDb(inBand);
    const std::size_t peak = std::size_t(std::max_element(db.begin(), db.end()) - db.begin());
    EXPECT_EQ(peak, binOf(60000.0, 192000.0, n));

    // 130 kHz is beyond the card's 96 kHz edge: folded it would show at -62 kHz.
    const auto above = playTone(312500.0, 2, 130000.0, n, 8192);
    ASSERT_EQ(above.size(), n);
    const std::vector<double> folded = spectrumDb(above);
    // The largest bin anywhere is compared with the peak of the in-band run, as the removed tone
    // has no peak of its own to refer to. Both runs use the same amplitude, length and window, so
    // their levels compare directly.
    const double worst = *std::max_element(folded.begin(), folded.end());
    EXPECT_LT(worst, db[peak] - 60.0) << "at bin " << (std::max_element(folded.begin(), folded.end()) - folded.begin());
}

TEST(SkimmerIqOutput, TheStopJoinsThePumpAndANewRingIsReadFromTheNextStart)
{
    Fixture f;
    SkimmerControlItem item(0, &f.devices);
    auto first = std::make_unique<Ring>(4096);
    Ring second(4096);
    std::vector<Complex> samples(600, Complex{0.1, 0.1});
    item.setReceiverBuffer(first.get());
    item.ui->chbEnable->setChecked(true);
    ASSERT_TRUE(item.iqOutput().pumping());
    first->write(samples.data(), 600);
    ASSERT_TRUE(vtr::test::waitFor([&] { return first->readable() == 0; }, 5000));

    // The pump is ended before the pointer changes: the old ring can go at once.
    item.setReceiverBuffer(&second);
    EXPECT_FALSE(item.iqOutput().pumping());
    first.reset();
    EXPECT_TRUE(item.outputRunning());
    // The output still runs but no pump does, so the new ring must keep all 600 samples until the
    // next start.
    second.write(samples.data(), 600);
    EXPECT_EQ(second.readable(), 600);

    item.stopDevice();
    EXPECT_FALSE(item.iqOutput().pumping());
    item.startDevice(); // empties the ring it starts from
    ASSERT_TRUE(item.iqOutput().pumping());
    second.write(samples.data(), 600);
    ASSERT_TRUE(vtr::test::waitFor([&] { return second.readable() == 0; }, 5000));
    // Ends the pump before 'second' goes out of scope, which happens before the item is destroyed.
    item.stopDevice();
    EXPECT_FALSE(item.iqOutput().pumping());
}
