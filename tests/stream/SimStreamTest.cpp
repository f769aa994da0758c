#include "SimStream.h"
#include "StreamPorts.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

using vtr::sim::SimSignal;
using vtr::sim::SimStream;

namespace {

using namespace streamtest;

double s24(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return double(qint32(quint32(b[0]) << 8 | quint32(b[1]) << 16 | quint32(b[2]) << 24) >> 8)
        / 8388607.0;
}

// Receives 'count' receive-IQ datagrams of the simulated radio on a plain socket and returns their
// samples. 'prepare' sets the radio up before it streams.
std::vector<std::pair<double, double>> capture(const vtr::sim::SimSignalSetting& setting, quint16 port, int count,
    const std::function<void(SimStream&)>& prepare = {})
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(kListener.toIPv4Address());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);

    SimStream radio;
    EXPECT_TRUE(radio.start(kRadio, port));
    radio.setPeer(kListener, port);
    radio.setSensorPeriod(0);
    radio.setButtonPeriod(0);
    radio.setSignal(0, setting);
    if (prepare)
        prepare(radio);
    radio.setStreaming(true);

    std::vector<std::pair<double, double>> samples;
    char buffer[2048];
    for (int got = 0, polls = 0; got < count && polls < 300; ++polls) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n != SimStream::kIqDatagram || qFromLittleEndian<quint16>(buffer + 2) != 0xFFFE)
            continue;
        EXPECT_EQ(qFromLittleEndian<quint16>(buffer + 6), quint16(got));
        for (int i = 0; i < SimStream::kSamples; ++i)
            samples.emplace_back(s24(buffer + 10 + 6 * i), s24(buffer + 13 + 6 * i));
        ++got;
    }
    radio.stop();
    ::close(fd);
    return samples;
}

std::vector<std::pair<double, double>> capture(SimSignal signal, quint16 port, int count)
{
    return capture({signal, 2000.0, 0.1}, port, count);
}

// The program's receive-frequency command for a receiver: tenths of a hertz.
QByteArray tuneRequest(quint32 receiver, double hz)
{
    QByteArray d(26, '\0');
    d[0] = char(0x32);
    d[1] = char(0xFF);
    qToLittleEndian<quint16>(0x08, d.data() + 2);
    qToLittleEndian<quint16>(8, d.data() + 4);
    qToLittleEndian<quint32>(receiver, d.data() + 6);
    qToLittleEndian<quint32>(1, d.data() + 10);
    qToLittleEndian<quint64>(quint64(hz * 10.0), d.data() + 18);
    return d;
}

// The mean phase step per sample as a frequency, and the mean magnitude.
std::pair<double, double> toneOf(const std::vector<std::pair<double, double>>& samples, double rate)
{
    double step = 0.0, magnitude = 0.0;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        step += std::remainder(std::atan2(samples[k].second, samples[k].first)
                                   - std::atan2(samples[k - 1].second, samples[k - 1].first),
                               2 * M_PI);
        magnitude += std::hypot(samples[k].first, samples[k].second);
    }
    const double n = double(std::max<std::size_t>(1, samples.size() - 1));
    return {step / n * rate / (2 * M_PI), magnitude / n};
}

} // namespace

// The simulated radio's test signals, read back from its datagrams: a tone and FM keep their
// magnitude, the tone advances 2 pi f / rate per sample, AM swings between 0.2/1.8 and 1 of the
// amplitude, noise has the amplitude as its RMS.
TEST(SimStream, TestSignalsHaveTheirShape)
{
    constexpr int datagrams = 40; // 8000 samples, 0.2 s at 39062.5 Hz
    const auto tone = capture(SimSignal::Tone, kPortSignalTone, datagrams);
    ASSERT_EQ(tone.size(), std::size_t(datagrams * 200));
    for (std::size_t k = 1; k < tone.size(); ++k) {
        ASSERT_NEAR(std::hypot(tone[k].first, tone[k].second), 0.1, 1e-6);
        const double step = std::atan2(tone[k].second, tone[k].first)
            - std::atan2(tone[k - 1].second, tone[k - 1].first);
        ASSERT_NEAR(std::remainder(step, 2 * M_PI), 2 * M_PI * 2000.0 / 39062.5, 1e-4);
    }

    const auto fm = capture(SimSignal::Fm, kPortSignalFm, datagrams);
    double minStep = 1e9, maxStep = -1e9;
    for (std::size_t k = 1; k < fm.size(); ++k) {
        ASSERT_NEAR(std::hypot(fm[k].first, fm[k].second), 0.1, 1e-6);
        const double step = std::remainder(std::atan2(fm[k].second, fm[k].first)
            - std::atan2(fm[k - 1].second, fm[k - 1].first), 2 * M_PI);
        minStep = std::min(minStep, step);
        maxStep = std::max(maxStep, step);
    }
    // Instantaneous frequency swings 2000 +/- 3000 Hz.
    EXPECT_NEAR(minStep * 39062.5 / (2 * M_PI), -1000.0, 20.0);
    EXPECT_NEAR(maxStep * 39062.5 / (2 * M_PI), 5000.0, 20.0);

    const auto am = capture(SimSignal::Am, kPortSignalAm, datagrams);
    double lo = 1e9, hi = 0;
    for (const auto& s : am) {
        lo = std::min(lo, std::hypot(s.first, s.second));
        hi = std::max(hi, std::hypot(s.first, s.second));
    }
    EXPECT_NEAR(lo, 0.1 * 0.2 / 1.8, 1e-5);
    EXPECT_NEAR(hi, 0.1, 1e-5);

    const auto noise = capture(SimSignal::Noise, kPortSignalNoise, datagrams);
    double sum = 0;
    for (const auto& s : noise)
        sum += s.first * s.first + s.second * s.second;
    EXPECT_NEAR(std::sqrt(sum / (2.0 * double(noise.size()))), 0.1, 0.005);
}

// A carrier on the air is heard at its offset from where the program last tuned the receiver
// (the receive-frequency command, as the command observer passes it on), and not at all outside
// the stream's band. Receiver 1's tuning does not move receiver 0.
TEST(SimStream, CarrierSitsAtItsOffsetFromTheTunedCentre)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<quint32, double>> tunes; // receiver, Hz, in order
        double rate;
        double offset; // Hz; NAN: not heard
    } cases[] = {
        {"1 kHz above the centre", {{0, 7074000.0}}, 39062.5, 1000.0},
        {"the centre moved past it", {{0, 7074000.0}, {0, 7076500.0}}, 39062.5, -1500.0},
        {"receiver 1 tuned, receiver 0 not", {{1, 7074000.0}}, 39062.5, NAN},
        {"75 kHz away at 39062.5 Hz", {{0, 7000000.0}}, 39062.5, NAN},
        {"75 kHz away at 312500 Hz", {{0, 7000000.0}}, 312500.0, 75000.0},
    };
    const quint16 ports[] = {kPortCarrierNear, kPortCarrierMoved, kPortCarrierOtherRx, kPortCarrierOutside,
                             kPortCarrierWide};
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE(k.name);
        const auto samples = capture({SimSignal::Carrier, 7075000.0, 0.1}, ports[c], 10, [&k](SimStream& radio) {
            radio.setRate(k.rate);
            const auto follow = vtr::sim::followCommands(radio);
            for (const auto& [receiver, hz] : k.tunes)
                follow(tuneRequest(receiver, hz));
        });
        ASSERT_EQ(samples.size(), std::size_t(10 * SimStream::kSamples));
        const auto [hz, magnitude] = toneOf(samples, k.rate);
        if (std::isnan(k.offset)) {
            EXPECT_EQ(magnitude, 0.0);
        } else {
            EXPECT_NEAR(magnitude, 0.1, 1e-6);
            EXPECT_NEAR(hz, k.offset, 0.5);
        }
    }
}

// The noise floor comes under any signal, with its RMS per component.
TEST(SimStream, NoiseFloorUnderAnUnheardCarrier)
{
    const auto samples = capture({SimSignal::Carrier, 7075000.0, 0.1, 0.01}, kPortCarrierNoise, 40);
    double sum = 0;
    for (const auto& s : samples)
        sum += s.first * s.first + s.second * s.second;
    EXPECT_NEAR(std::sqrt(sum / (2.0 * double(samples.size()))), 0.01, 0.0005);
}

// Setters restart the schedule while the stream thread may already have read the time: the thread
// must neither send a flood for the negative interval nor keep the radio locked.
TEST(SimStream, ScheduleRestartsRacingTheStreamThreadStayBounded)
{
    SimStream radio;
    ASSERT_TRUE(radio.start(kRadio, kPortScheduleRestarts));
    radio.setPeer(kListener, kPortScheduleRestarts); // nobody listens: the datagrams are dropped
    radio.setSensorPeriod(0);
    radio.setButtonPeriod(0);
    radio.setStreaming(true);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300); ++k)
        radio.setRate(k % 2 ? 39062.5 : 78125.0);
    radio.setStreaming(false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(double(radio.stats().rxSent), 78125.0 / SimStream::kSamples * seconds + 100.0);
    radio.stop();
}
