#include "SimRadio.h"
#include "SimStream.h"
#include "StreamPorts.h"
#include "TestEnv.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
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
    char d[26] = {};
    d[0] = char(0x32);
    d[1] = char(0xFF);
    qToLittleEndian<quint16>(0x08, d + 2);
    qToLittleEndian<quint16>(8, d + 4);
    qToLittleEndian<quint32>(receiver, d + 6);
    qToLittleEndian<quint32>(1, d + 10);
    qToLittleEndian<quint64>(quint64(hz * 10.0), d + 18);
    return QByteArray(d, sizeof d);
}

// A command of the program: code, address field, payload.
QByteArray command(quint16 code, const QByteArray& payload)
{
    char d[18] = {};
    d[0] = char(0x32);
    d[1] = char(0xFF);
    qToLittleEndian<quint16>(code, d + 2);
    qToLittleEndian<quint16>(quint16(payload.size()), d + 4);
    qToLittleEndian<quint32>(1, d + 10);
    return QByteArray(d, sizeof d) + payload;
}

// The start command: one receiver at 39062.5 Hz.
QByteArray startRequest()
{
    char p[50] = {};
    qToLittleEndian<quint16>(1, p + 54 - 18); // receivers
    qToLittleEndian<quint16>(0, p + 56 - 18); // rate index
    return command(0x01, QByteArray(p, sizeof p));
}

// The band-scope command: on or off, decimation, centre in tenths of a hertz.
QByteArray bandScopeRequest(bool on, int decimation, double centreHz)
{
    char p[12] = {};
    p[0] = char(on ? 1 : 0);
    p[1] = char(decimation);
    qToLittleEndian<quint64>(quint64(centreHz * 10.0), p + 4);
    return command(0x22, QByteArray(p, sizeof p));
}

// A plain UDP socket of the program's side on address:port.
struct Socket
{
    Socket(const QHostAddress& address, quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(address.toIPv4Address());
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~Socket() { ::close(fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    void send(const QByteArray& d, const QHostAddress& address, quint16 port) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(address.toIPv4Address());
        ::sendto(fd, d.constData(), std::size_t(d.size()), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    // The next datagram within 'ms', or an empty array.
    QByteArray receive(int ms = 10000) const
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return {};
        char buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }
    // The next datagram of this stream type within 'ms' (others are skipped), or an empty array.
    QByteArray receiveOfType(quint16 type, int ms = 10000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const QByteArray d = receive(ms);
            if (d.size() >= 10 && qFromLittleEndian<quint16>(d.constData() + 2) == type)
                return d;
        }
        return {};
    }
    int fd = -1;
    bool bound = false;
};

quint16 typeOf(const QByteArray& d)
{
    return d.size() >= 10 ? qFromLittleEndian<quint16>(d.constData() + 2) : 0;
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
        const auto samples = capture({SimSignal::Carrier, 7075000.0, 0.1}, ports[c], 10, [&k, &ports, c](SimStream& radio) {
            radio.setRate(k.rate);
            const auto follow = vtr::sim::followCommands(radio);
            for (const auto& [receiver, hz] : k.tunes)
                follow(tuneRequest(receiver, hz), kListener, quint16(ports[c] - 1));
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

// The stream goes to the address the start command came from, to its port + 1 (the program's stream
// port), and follows a later start from elsewhere.
TEST(SimStream, StreamsWhereTheStartCommandCameFrom)
{
    vtr::sim::SimRadio radio;
    SimStream stream;
    ASSERT_TRUE(radio.start(kRadio, kPortStartSourceRadio));
    ASSERT_TRUE(stream.start(kRadio, kPortStartSourceRadio + 1));
    stream.setSensorPeriod(0);
    stream.setButtonPeriod(0);
    radio.setCommandObserver(vtr::sim::followCommands(stream));

    Socket firstCommands(kListener, kPortStartSourceFirst), firstStream(kListener, kPortStartSourceFirst + 1);
    Socket secondCommands(kForeign, kPortStartSourceSecond), secondStream(kForeign, kPortStartSourceSecond + 1);
    ASSERT_TRUE(firstCommands.bound && firstStream.bound && secondCommands.bound && secondStream.bound);

    firstCommands.send(startRequest(), kRadio, kPortStartSourceRadio);
    ASSERT_FALSE(firstCommands.receive().isEmpty()) << "the start command's answer";
    EXPECT_EQ(typeOf(firstStream.receive()), 0xFFFE);

    secondCommands.send(startRequest(), kRadio, kPortStartSourceRadio);
    ASSERT_FALSE(secondCommands.receive().isEmpty());
    EXPECT_EQ(typeOf(secondStream.receive()), 0xFFFE);
    radio.setCommandObserver(nullptr);
}

// While the band scope is on the radio sends whole frames (packets 0 to 15) once a period, holding
// the carrier on the air at its place in the span: span 80 MHz / 2^decimation around the centre,
// mirrored above the first 80 MHz; a carrier outside the span is not there. Off, no more frames.
TEST(SimStream, BandScopeFramesWhileTheBandScopeIsOn)
{
    vtr::sim::SimRadio radio;
    SimStream stream;
    ASSERT_TRUE(radio.start(kRadio, kPortBandScopeRadio));
    ASSERT_TRUE(stream.start(kRadio, kPortBandScopeRadio + 1));
    constexpr int kPeriodMs = 40;
    stream.setBandScopePeriod(kPeriodMs);
    stream.setSensorPeriod(0);
    stream.setButtonPeriod(0);
    radio.setCommandObserver(vtr::sim::followCommands(stream));
    Socket commands(kListener, kPortBandScopeProgram), data(kListener, kPortBandScopeProgram + 1);
    ASSERT_TRUE(commands.bound && data.bound);
    auto send = [&](const QByteArray& request) {
        commands.send(request, kRadio, kPortBandScopeRadio);
        return !commands.receive().isEmpty();
    };
    ASSERT_TRUE(send(startRequest()));

    // Skips what was sent before now: drains the socket, then reads up to a marker sent behind it.
    auto settle = [&] {
        while (!data.receive(0).isEmpty()) {
        }
        stream.sendRaw(command(0x7777, {}));
        for (QByteArray d = data.receive(); typeOf(d) != 0x7777; d = data.receive())
            ASSERT_FALSE(d.isEmpty()) << "the marker";
    };
    // One whole frame as 4096 complex samples.
    auto frame = [&] {
        std::vector<std::complex<double>> samples;
        for (int expected = 0; expected < 16;) {
            const QByteArray d = data.receiveOfType(0xFFFC);
            if (d.isEmpty())
                return std::vector<std::complex<double>>{};
            const quint16 index = qFromLittleEndian<quint16>(d.constData() + 6);
            if (index != expected) { // a frame already under way: wait for the next one
                expected = 0;
                samples.clear();
                continue;
            }
            EXPECT_EQ(d.size(), 10 + 1024);
            EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 4), 1024);
            for (int n = 0; n < 256; ++n)
                samples.emplace_back(qFromLittleEndian<qint16>(d.constData() + 10 + 4 * n) / 32767.0,
                                     qFromLittleEndian<qint16>(d.constData() + 12 + 4 * n) / 32767.0);
            ++expected;
        }
        return samples;
    };
    // The strongest bin of the frame's spectrum, as a signed bin (negative below the centre), and
    // its power over the median bin's.
    auto peak = [](const std::vector<std::complex<double>>& x) {
        const int n = int(x.size());
        std::vector<std::complex<double>> turn(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            turn[std::size_t(k)] = std::polar(1.0, -2.0 * M_PI * k / n);
        std::vector<double> power(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            std::complex<double> sum;
            for (int t = 0; t < n; ++t)
                sum += x[std::size_t(t)] * turn[std::size_t((std::int64_t(k) * t) % n)];
            power[std::size_t(k)] = std::norm(sum);
        }
        const int best = int(std::max_element(power.begin(), power.end()) - power.begin());
        std::vector<double> sorted = power;
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
        return std::make_pair(best < n / 2 ? best : best - n, power[std::size_t(best)] / sorted[std::size_t(n / 2)]);
    };

    struct Case
    {
        const char* name;
        double carrier, centre;
        int decimation;
        double offset; // of the carrier in the frame, Hz; NAN: not there
    } cases[] = {
        {"the whole first span", 7075000.0, 40e6, 0, 7075000.0 - 40e6},
        {"16 times narrower", 7075000.0, 7e6, 4, 75000.0},
        {"above 80 MHz, mirrored", 145e6, 120e6, 0, -25e6},
        {"outside the span", 7075000.0, 30e6, 4, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stream.setSignal(0, {SimSignal::Carrier, c.carrier, 0.03, 0.0});
        ASSERT_TRUE(send(bandScopeRequest(true, c.decimation, c.centre)));
        const SimStream::BandScope told{true, c.centre, c.decimation};
        ASSERT_TRUE(vtr::test::waitFor([&] { return stream.bandScope() == told; }, 10000));
        settle();
        const auto samples = frame();
        ASSERT_EQ(samples.size(), 4096u);
        const auto [bin, overMedian] = peak(samples);
        if (std::isnan(c.offset)) {
            EXPECT_LT(overMedian, 1e3) << "bin " << bin;
        } else {
            EXPECT_GT(overMedian, 1e4);
            EXPECT_NEAR(bin, c.offset / (80e6 / std::ldexp(1.0, c.decimation)) * 4096, 1.0);
        }
    }

    // A steady period: never more frames than periods (one spare for a frame that catches up).
    settle();
    ASSERT_EQ(frame().size(), 4096u);
    const auto from = std::chrono::steady_clock::now();
    int frames = 0;
    for (; frames < 10; ++frames)
        ASSERT_EQ(frame().size(), 4096u);
    const double periods = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count()
        / kPeriodMs;
    EXPECT_LE(frames, int(periods) + 2);

    // Off: after the frame under way (if any), nothing more while the sensor datagrams go on.
    ASSERT_TRUE(send(bandScopeRequest(false, 0, 40e6)));
    ASSERT_TRUE(vtr::test::waitFor([&] { return !stream.bandScope().on; }, 10000));
    settle();
    stream.setSensorPeriod(kPeriodMs);
    for (int sensors = 0; sensors < 5;) {
        const QByteArray d = data.receive();
        ASSERT_FALSE(d.isEmpty());
        ASSERT_NE(typeOf(d), 0xFFFC);
        sensors += typeOf(d) == 0x1F00 ? 1 : 0;
    }
    radio.setCommandObserver(nullptr);
}
