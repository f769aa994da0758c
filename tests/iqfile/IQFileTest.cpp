/*
 * Exercises IQFile, a recorder that takes 24-bit I/Q payloads and writes them as a WAV file in one
 * of three layouts. The main test records a computed tone in each layout and reads it back twice:
 * with the small parsers here, and with the external programs soxi and sox, which must be
 * installed. Further tests cover saturation, a second open during a recording, a missing folder
 * and a write that fails partway. Payloads go in through feed, which retries while the writer is
 * full, so the order is open, feed, stop, and only then reading the file.
 */
#include "IQFile.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>

using kv::file::IQFile;
using Format = IQFile::Format;

namespace {

constexpr int kFrames = 200;
constexpr int kPayload = kFrames * 6;

// Stores the lowest byte first and drops the top eight bits, so v must lie within -8388608 to
// 8388607. The value -2 becomes FE FF FF.
void put24(char* p, qint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
}

qint32 get24(const char* p)
{
    // Read as unsigned, because a negative char would spread its sign over the higher bits. The
    // three bytes fill the top of a 32-bit word, and shifting back down by 8 copies the sign: FE
    // FF FF becomes FFFFFE00 and then -2.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return qint32(quint32(b[0]) << 8 | quint32(b[1]) << 16 | quint32(b[2]) << 24) >> 8;
}

// 'datagrams' payloads of a complex tone at an eighth of the sample rate, so the samples reach the
// amplitude exactly and the RMS over whole periods is amplitude / sqrt(2).
QByteArray tone(int datagrams, qint32 amplitude)
{
    QByteArray bytes(datagrams * kPayload, '\0');
    for (int n = 0; n < datagrams * kFrames; ++n) {
        // Taking n % 8 keeps the phase within one turn, so rounding error doesn't grow with n.
        // With amplitude 41943, frame 0 has I = 41943 and frame 1 has I = Q = 29658. The 200
        // frames of a payload hold 25 whole periods, so payloads join without a jump.
        const double phase = 2.0 * M_PI * double(n % 8) / 8.0;
        put24(bytes.data() + 6 * n, qint32(std::lround(amplitude * std::cos(phase))));
        put24(bytes.data() + 6 * n + 3, qint32(std::lround(amplitude * std::sin(phase))));
    }
    return bytes;
}

// Hands the payloads over a datagram at a time, waiting while the writer's ring is full.
bool feed(IQFile& file, const QByteArray& bytes)
{
    // The size of bytes must be a multiple of kPayload, since each step hands over a full payload.
    for (int at = 0; at < bytes.size(); at += kPayload) {
        int tries = 0;
        while (!file.append(bytes.constData() + at, kPayload)) {
            // The count restarts for each payload and allows about two seconds of waiting. Once
            // recording has ended append keeps refusing, so waiting on would be pointless.
            if (++tries > 2000 || !file.isRecording())
                return false;
            QThread::msleep(1);
        }
    }
    return true;
}

// Our own reader of the file's chunk list: tag -> (offset of the body, size).
std::map<QByteArray, std::pair<int, quint32>> chunks(const QByteArray& file)
{
    std::map<QByteArray, std::pair<int, quint32>> out;
    // Skips RIFF, the size field and WAVE. RIFF pads chunks of odd size with one byte; no padding
    // is stepped over here, which fits the even sizes in these files.
    int at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray tag = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        out[tag] = {at + 8, size};
        at += 8 + int(size);
    }
    return out;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    // sox prints its stat report on the error channel, so the channels are merged to catch it. A
    // program that can't start or takes over 20 seconds yields an empty string, which fails the
    // comparisons.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromLocal8Bit(p.readAll());
}

double statValue(const QString& stat, const QString& name)
{
    // Spaces inside a name match literally, so callers must keep sox's own padding, as in the RMS
    // label. A missing line gives NaN, and EXPECT_NEAR fails on NaN, so absent output can't pass.
    const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral(":\\s+(\\S+)"));
    const auto m = re.match(stat);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

std::array<quint16, 8> timeAt(const QByteArray& file, int at)
{
    std::array<quint16, 8> t{};
    for (int i = 0; i < 8; ++i)
        t[std::size_t(i)] = qFromLittleEndian<quint16>(file.constData() + at + 2 * i);
    return t;
}

// Year, month, day, hour, minute, second, millisecond (without the day of the week), for ordering.
std::array<quint16, 7> ordered(const std::array<quint16, 8>& t)
{
    // Arrays compare element by element from the front, so the fields must run from largest unit
    // to smallest. The weekday at index 2 wraps round each week and would make a later date
    // compare as earlier.
    return {t[0], t[1], t[3], t[4], t[5], t[6], t[7]};
}

// Collects warnings from any thread.
class Warnings
{
public:
    // Replaces the process-wide Qt message handler for the object's lifetime and puts the former
    // one back at the end. The list is static and shared, so it is emptied here to drop texts from
    // an earlier instance.
    Warnings() : m_previous(qInstallMessageHandler(&handle)) { s_texts.clear(); }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    QStringList texts() const
    {
        // Returns a copy made under the lock, as another thread may still be adding texts.
        std::lock_guard<std::mutex> guard(s_mutex);
        return s_texts;
    }

private:
    // Qt takes a plain function pointer, so this has to be static, and with it the list and the
    // mutex. Other message types are dropped and not passed on to the former handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> guard(s_mutex);
        s_texts << text;
    }
    QtMessageHandler m_previous;
    static inline std::mutex s_mutex;
    static inline QStringList s_texts;
};

struct LayoutCase
{
    Format format;
    qint32 amplitude; // 24-bit
    // The gain the layout is expected to apply to each sample; 1.0 means the bytes stay as sent.
    double factor;
    // RIFF header, 16-byte fmt chunk and data header make 44. An extra chunk adds its body and an
    // 8-byte header: 44 + 72 = 116 for a 64-byte body, 44 + 172 = 216 for 164 bytes.
    int dataOffset;
    const char* name;
};

class IQFileLayout : public testing::TestWithParam<LayoutCase>
{
};

} // namespace

// A known tone recorded in each layout: sizes, the chunk list, what soxi and sox stat read, and the
// extra chunk read back by our own reader.
TEST_P(IQFileLayout, KnownToneIsReadBackBySoxAndByOurReader)
{
    const LayoutCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("iq.wav"));
    constexpr int datagrams = 100;
    const QByteArray sent = tone(datagrams, c.amplitude);

    IQFile writer;
    writer.setFormat(c.format);
    writer.setCenterFrequency(14074000.0);
    writer.setGain(-6.5);
    // Taken before open, so the start time stored in the file can't be earlier than this.
    const auto before = IQFile::now();
    ASSERT_TRUE(writer.open(path));
    EXPECT_TRUE(writer.isRecording());
    ASSERT_TRUE(feed(writer, sent));
    QThread::msleep(10);
    writer.stop();
    EXPECT_FALSE(writer.isRecording());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    const int dataSize = datagrams * kPayload;
    ASSERT_EQ(file.size(), c.dataOffset + dataSize);
    EXPECT_EQ(file.left(4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, hence 8 less than the file.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), quint32(file.size() - 8));
    EXPECT_EQ(file.mid(8, 4), "WAVE");

    const auto list = chunks(file);
    ASSERT_TRUE(list.count("fmt "));
    ASSERT_TRUE(list.count("data"));
    EXPECT_EQ(list.at("data").first, c.dataOffset);
    EXPECT_EQ(list.at("data").second, quint32(dataSize));

    // What an outside tool reads.
    EXPECT_EQ(run("soxi", {"-r", path}).trimmed(), "39062");
    EXPECT_EQ(run("soxi", {"-c", path}).trimmed(), "2");
    EXPECT_EQ(run("soxi", {"-b", path}).trimmed(), "24");
    EXPECT_EQ(run("soxi", {"-s", path}).trimmed(), QString::number(datagrams * kFrames));
    const QString stat = run("sox", {path, "-n", "stat"});
    // sox scales to 2^23 = 8388608 as 1.0, so amplitude 4194304 with factor 1 reads as 0.5.
    const double peak = c.amplitude * c.factor / 8388608.0;
    EXPECT_NEAR(statValue(stat, "Maximum amplitude"), peak, 2e-6) << stat.toStdString();
    EXPECT_NEAR(statValue(stat, "Minimum amplitude"), -peak, 2e-6) << stat.toStdString();
    EXPECT_NEAR(statValue(stat, "RMS     amplitude"), peak / std::sqrt(2.0), 1e-4 * peak)
        << stat.toStdString();

    const QByteArray frames = file.mid(c.dataOffset);
    switch (c.format) {
    case Format::Vantrel2: {
        ASSERT_TRUE(list.count("vtr "));
        const int body = list.at("vtr ").first;
        ASSERT_EQ(body, 44);
        EXPECT_EQ(list.at("vtr ").second, 64u);
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + body), 1u);
        double centre = 0, rate = 0, gain = 0;
        // Offsets count from the start of the file. The doubles begin at 84, which isn't a
        // multiple of 8, so they are copied out and not read through a cast pointer.
        std::memcpy(&centre, file.constData() + 84, 8);
        std::memcpy(&rate, file.constData() + 92, 8);
        std::memcpy(&gain, file.constData() + 100, 8);
        EXPECT_EQ(centre, 14074000.0);
        // The fmt chunk holds whole hertz, which is why soxi reports 39062 while this field keeps
        // the half.
        EXPECT_EQ(rate, 39062.5);
        EXPECT_EQ(gain, -6.5);
        EXPECT_EQ(frames, sent) << "the frames unchanged";
        EXPECT_GE(ordered(timeAt(file, 48)), ordered(before));
        // Equality is allowed, since a short recording may begin and end within the same
        // millisecond.
        EXPECT_GE(ordered(timeAt(file, 64)), ordered(timeAt(file, 48)));
        break;
    }
    case Format::Wave:
        EXPECT_EQ(list.size(), 2u);
        for (int k = 0; k < frames.size(); k += 3)
            ASSERT_EQ(get24(frames.constData() + k), get24(sent.constData() + k) * 100) << k;
        break;
    case Format::Hdsdr: {
        ASSERT_TRUE(list.count("auxi"));
        EXPECT_EQ(list.at("auxi").first, 44);
        EXPECT_EQ(list.at("auxi").second, 164u);
        EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 76), 14074000u);
        // The rest of the 164-byte body, bytes 80 to 207, must be zero.
        EXPECT_EQ(file.mid(80, 128), QByteArray(128, '\0'));
        const auto start = timeAt(file, 44);
        EXPECT_EQ(start[0], quint16(QDate::currentDate().year()));
        EXPECT_GE(ordered(start), ordered(before));
        EXPECT_GE(ordered(timeAt(file, 60)), ordered(start));
        break;
    }
    }
}

// The lambda supplies the test name suffix, which gtest requires to be unique and alphanumeric.
// The factors 100 and 10^1.5, about 31.62, are gains of 40 and 30 dB.
INSTANTIATE_TEST_SUITE_P(Formats, IQFileLayout,
    testing::Values(LayoutCase{Format::Vantrel2, 4194304, 1.0, 116, "Own"},
        // Peaks at 0.5 % and 2 % of full scale, below the 1 % and 3.16 % that the gains allow.
        LayoutCase{Format::Wave, 41943, 100.0, 44, "Wave"},
        LayoutCase{Format::Hdsdr, 167772, std::pow(10.0, 1.5), 216, "Hdsdr"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// An overload keeps its sign at the largest magnitude; values within range scale exactly.
TEST(IQFile, OverloadSaturatesWithItsSign)
{
    struct Case
    {
        double factor;
        qint32 in;
        qint32 out;
    };
    // For values in range the expected result is cut towards zero in steps of 1/256 and then
    // rounded down, so the signs differ by one: 1000 gives 31622, while -1000 gives -31623.
    const double f2 = std::pow(10.0, 1.5);
    // 83886 x 100 = 8388600 still fits, while 83887 x 100 = 8388700 doesn't and is held at
    // 8388607. The lower limit is -8388607, so even an input of -8388608 ends there and the range
    // stays symmetric.
    const Case cases[] = {
        {100.0, 83886, 8388600},
        {100.0, -83886, -8388600},
        {100.0, 83887, 8388607},
        {100.0, 100000, 8388607},
        {100.0, -100000, -8388607},
        {100.0, 8388607, 8388607},
        {100.0, -8388608, -8388607},
        {f2, 300000, 8388607},
        {f2, -300000, -8388607},
        {f2, 1000, qint32(std::floor(std::trunc(1000.0 * 256.0 * f2) / 256.0))},
        {f2, -1000, qint32(std::floor(std::trunc(-1000.0 * 256.0 * f2) / 256.0))},
    };
    for (const Case& c : cases) {
        char frame[3];
        put24(frame, c.in);
        IQFile::scaleFrames(frame, 3, c.factor);
        EXPECT_EQ(get24(frame), c.out) << c.in << " x " << c.factor;
    }

    // Through a file: sox sees the overloads at +/- full scale, never the sign lost.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("over.wav"));
    QByteArray payload(kPayload, '\0');
    for (int n = 0; n < kFrames; ++n) {
        // Both channels overflow after the factor of 100: the left to 200 million either way, the
        // right to 9 million.
        put24(payload.data() + 6 * n, n % 2 ? 2000000 : -2000000);
        put24(payload.data() + 6 * n + 3, 90000);
    }
    IQFile writer;
    writer.setFormat(Format::Wave);
    ASSERT_TRUE(writer.open(path));
    ASSERT_TRUE(feed(writer, payload));
    QThread::msleep(10);
    writer.stop();
    const QString stat = run("sox", {path, "-n", "stat"});
    EXPECT_NEAR(statValue(stat, "Maximum amplitude"), 8388607.0 / 8388608.0, 1e-6) << stat.toStdString();
    EXPECT_NEAR(statValue(stat, "Minimum amplitude"), -8388607.0 / 8388608.0, 1e-6) << stat.toStdString();
    // sox averages the samples of both channels together. The left cancels out and the right
    // contributes full scale, so the mean is half of it; a sample with its sign flipped would
    // shift that.
    EXPECT_NEAR(statValue(stat, "Mean    amplitude"), 8388607.0 / 8388608.0 / 2.0, 1e-6)
        << "left channel alternates, right one is always a positive overload";
}

TEST(IQFile, OpenWhileRecordingIsRefusedAndTheRecordingGoesOn)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.wav"));
    const QString second = dir.filePath(QStringLiteral("b.wav"));
    IQFile writer;
    writer.setFormat(Format::Wave);
    EXPECT_FALSE(writer.append(tone(1, 1000).constData(), kPayload)) << "not recording yet";
    ASSERT_TRUE(writer.open(first));
    {
        // The block ends this capture before the second one below starts with an empty list.
        Warnings warnings;
        EXPECT_FALSE(writer.open(second));
        ASSERT_EQ(warnings.texts().size(), 1);
        EXPECT_TRUE(warnings.texts()[0].contains("already opened!"));
    }
    EXPECT_TRUE(writer.isRecording());
    EXPECT_FALSE(QFile::exists(second));
    ASSERT_TRUE(feed(writer, tone(3, 1000)));
    QThread::msleep(10);
    writer.stop();
    // 44 + 3600 = 3644 bytes show that the refused open neither truncated nor closed the first
    // file.
    EXPECT_EQ(QFile(first).size(), 44 + 3 * kPayload);

    // A folder that does not exist: warned and refused, the writer stays idle.
    Warnings warnings;
    EXPECT_FALSE(writer.open(dir.filePath(QStringLiteral("missing/c.wav"))));
    EXPECT_FALSE(writer.isRecording());
    ASSERT_EQ(warnings.texts().size(), 1);
    EXPECT_TRUE(warnings.texts()[0].contains("Failed to open file for writing!"));
}

// A write that fails (here: past the process's file-size limit) is reported and ends the recording;
// the header still describes what was written.
TEST(IQFile, WriteErrorEndsTheRecordingAndIsLogged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limited.wav"));
    // Writing past the limit raises SIGXFSZ, whose default action kills the process. Ignored, it
    // lets the write fail with an error the writer can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Just the soft limit is lowered, so the process may raise it again afterwards. The full
    // recording would need 120116 bytes, so the error is bound to come partway.
    limited.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    Warnings warnings;
    IQFile writer;
    writer.setFormat(Format::Vantrel2);
    ASSERT_TRUE(writer.open(path));
    // The result isn't checked, because it depends on whether the last payload is accepted before
    // the failure is noticed.
    feed(writer, tone(100, 1000));
    // The failure may surface after append has returned, so the flag is polled for about two
    // seconds. This has to happen before stop, which clears the flag as well.
    const bool ended = [&] {
        for (int i = 0; i < 2000 && writer.isRecording(); ++i)
            QThread::msleep(1);
        return !writer.isRecording();
    }();
    writer.stop();
    // Limit and signal handling are restored before the checks, since a failed ASSERT leaves the
    // test at once and later tests share the process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(ended) << "the recording flag is cleared by the failed write";
    EXPECT_TRUE(warnings.texts().filter("Failed to write IQ data").size() == 1)
        << warnings.texts().join('|').toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    ASSERT_GE(file.size(), 116);
    EXPECT_LE(file.size(), 50000);
    // Bytes 112 to 115 hold the data chunk's size. It must equal what reached the disk, not what
    // was fed in.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 112), quint32(file.size() - 116));
}
