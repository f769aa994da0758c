#include "SimStream.h"
#include "StreamPorts.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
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
// samples.
std::vector<std::pair<double, double>> capture(SimSignal signal, quint16 port, int count)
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
    radio.setSignal(0, {signal, 2000.0, 0.1});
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
