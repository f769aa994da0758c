// Voice recorder: files that sox reads, playback with its fade-in, refused headers, and open
// failures answered through the scripted prompts.
#include "ConfigDirectory.h"
#include "FullDisk.h"
#include "ScriptedPrompts.h"
#include "voiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

namespace {

// Drives a voiceRecorder through init, startRecord, startPlay, process and stop, and judges it by
// what it leaves behind: the bytes of its file, the blocks that process changes in place, and the
// stateRec and statePlay signals. Recordings are made from ramp blocks; files the recorder would
// not write itself come from handHeader and writeFile, put at the path fileName() gives. The tests
// share the voice folder under the configuration directory and the scripted prompts, so what one
// leaves there can meet the next. Tests that need the folder missing therefore remove it first.
QString voiceDir()
{
    return configDirectory() + QStringLiteral("/voice");
}

// Runs a tool; its standard output and error together.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    // With the channels merged, a tool's warnings and errors show up in the text that failed
    // checks print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    // A tool that crashed is reported as -1, so its exit code cannot pass for a success.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// The argument start is the index of the first sample in the whole signal, so blocks made with
// starts 0, 256, 512 join into one unbroken sine of amplitude 0.5. The 99.0 lies far outside that
// range: if process left the right part alone, comparing both parts would show it.
std::vector<COMPLEX> ramp(unsigned n, long start)
{
    std::vector<COMPLEX> v(n);
    for (unsigned i = 0; i < n; ++i)
        v[i] = {std::sin(0.01 * double(start + long(i))) * 0.5, 99.0}; // right part replaced by left
    return v;
}

// A 44-byte header by hand: the older 32-bit PCM description, or any rate.
QByteArray handHeader(quint16 format, quint32 rate, quint32 dataBytes)
{
    char h[44] = {};
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    qToLittleEndian<quint32>(36 + dataBytes, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(format, h + 20);
    qToLittleEndian<quint16>(2, h + 22);
    qToLittleEndian<quint32>(rate, h + 24);
    qToLittleEndian<quint32>(rate * 8, h + 28);
    // Block align and byte rate agree with two channels of 32 bits: 2 * 4 = 8 bytes a frame. The
    // frames the tests append are 16 bytes long, so playing them shows that the recorder does not
    // go by this field.
    qToLittleEndian<quint16>(8, h + 32);
    qToLittleEndian<quint16>(32, h + 34);
    std::memcpy(h + 36, "data", 4);
    // This is just the size the header claims; the caller appends the matching bytes.
    qToLittleEndian<quint32>(dataBytes, h + 40);
    return QByteArray(h, 44);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Makes the folder too, so a test can place its file before a recorder has made anything.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void.
    // The file is closed, and its bytes flushed, when f goes out of scope, before the caller
    // starts playback.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(VoiceRecorder, RecordingIsAFloatWaveThatSoxReadsAndThatPlaysBack)
{
    QDir(voiceDir()).removeRecursively();
    voiceRecorder rec(0);
    ASSERT_TRUE(rec.init()) << "the voice folder is made when missing";
    EXPECT_TRUE(QFileInfo(rec.fileName()).exists());
    EXPECT_TRUE(rec.fileName().endsWith(QStringLiteral("/voice/tranceiver0.wav")));

    ASSERT_TRUE(rec.startRecord(true));
    // A repeated start succeeds and must not begin the file anew: the size check below counts all
    // 1000 blocks.
    ASSERT_TRUE(rec.startRecord(true)) << "already recording";
    EXPECT_FALSE(rec.startPlay(true)) << "no playback while recording";
    std::vector<double> left;
    for (int b = 0; b < 1000; ++b) {
        auto v = ramp(256, long(b) * 256);
        rec.process(v.data(), 256);
        for (const auto& s : v) {
            ASSERT_EQ(s.im, s.re);
            // Kept after process has run, so left holds the samples the file should contain.
            left.push_back(s.re);
        }
    }
    // Recording is stopped before the file is read, because the sizes in the header must cover all
    // blocks.
    ASSERT_TRUE(rec.startRecord(false));
    EXPECT_FALSE(rec.active());

    // A frame is two 8-byte doubles, so 256000 frames make 4096000 bytes.
    const qint64 data = 1000LL * 256 * 16;
    QFile f(rec.fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), data + 44);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(data + 36));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(data));
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 3);  // IEEE float
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 32), 16); // block align
    // Byte rate is frames per second times frame size: 39062 * 16 = 624992.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 28), 39062u * 16);

    // sox warns about the short fmt chunk of a float file; the description must still match.
    int rc = 0;
    const QString info = runTool(QStringLiteral("soxi"), {rec.fileName()}, &rc);
    ASSERT_EQ(rc, 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Channels\\s*:\\s*2")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Sample Rate\\s*:\\s*39062")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("256000 samples"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("64-bit Floating Point PCM"))) << info.toStdString();
    // sox's own decoding of the samples equals what was recorded.
    QTemporaryDir tmp;
    const QString raw = tmp.filePath(QStringLiteral("out.f64"));
    // The f64 output is raw doubles without a header, so its size must equal the data part alone.
    runTool(QStringLiteral("sox"), {rec.fileName(), QStringLiteral("-t"), QStringLiteral("f64"), raw}, &rc);
    ASSERT_EQ(rc, 0);
    QFile rf(raw);
    ASSERT_TRUE(rf.open(QIODevice::ReadOnly));
    const QByteArray decoded = rf.readAll();
    ASSERT_EQ(decoded.size(), data);
    // First, inner and last frame: a shifted start, a slip midway or a lost end would each show.
    for (std::size_t k : {std::size_t(0), std::size_t(12345), left.size() - 1}) {
        double lr[2];
        // Frame k starts at byte k * 16, so frame 12345 starts at 197520.
        std::memcpy(lr, decoded.constData() + k * 16, 16);
        // sox carries samples as 32-bit integers inside.
        EXPECT_NEAR(lr[0], left[k], 1e-8);
        // One step of a 32-bit integer over -1 to 1 is about 4.7e-10, well inside this tolerance.
        EXPECT_NEAR(lr[1], left[k], 1e-8);
    }

    // Playback fades in with 1 - 0.99^(k+1) and ends with zeros after the last frame.
    QSignalSpy playSpy(&rec, &voiceRecorder::statePlay);
    ASSERT_TRUE(rec.startPlay(true));
    // Samples lie 0.01 rad apart, so one falls within 0.005 rad of a crest and misses 0.5 by less
    // than 1e-5.
    EXPECT_NEAR(rec.peak(), 0.5, 1e-3);
    ASSERT_EQ(playSpy.count(), 1);
    EXPECT_TRUE(playSpy.last().at(1).toBool());
    std::vector<COMPLEX> out(300);
    std::size_t k = 0;
    // The recorder ends playback by itself; the inner bound on k keeps the comparison within the
    // recorded frames when the last block runs past them.
    while (rec.active()) {
        rec.process(out.data(), 300);
        for (std::size_t i = 0; i < 300 && k < left.size(); ++i, ++k) {
            // The gain is 0.01 for the first frame, 0.0199 for the second and about 0.95 after
            // 300. It runs on across blocks, hence k and not i.
            const double gain = 1.0 - std::pow(0.99, double(k + 1));
            ASSERT_NEAR(out[i].re, left[k] * gain, 1e-9) << k;
        }
    }
    // Playback did not end before the last recorded frame was handed out.
    EXPECT_EQ(k, left.size());
    EXPECT_EQ(out.back().re, 0.0); // 256000 = 853 * 300 + 100: the last block's tail is silence
    EXPECT_FALSE(playSpy.last().at(1).toBool());
    // Playing again after the end starts again.
    EXPECT_TRUE(rec.startPlay(true));
    EXPECT_TRUE(rec.playing());
    rec.stop();
    EXPECT_FALSE(rec.playing());
}

// A recording that fills the disk ends by itself: the program hears it, and the file keeps a
// header that describes the whole frames that reached it.
TEST(VoiceRecorder, ARecordingThatFillsTheDiskEndsWithAReadableFile)
{
    // Emptied before the small file system is mounted over the folder, so no earlier recording
    // takes part.
    QDir(voiceDir()).removeRecursively();
    vtr::test::FullDisk disk(voiceDir(), 128);
    if (!disk.mounted())
        GTEST_SKIP() << "a small tmpfs needs root";
    voiceRecorder rec(2);
    ASSERT_TRUE(rec.init());
    QSignalSpy recSpy(&rec, &voiceRecorder::stateRec);
    ASSERT_TRUE(rec.startRecord(true));
    int blocks = 0;
    // The limit of 1000 blocks, about 4 MB, ends the loop even if the recorder does not notice the
    // full disk; the check after it then fails.
    for (; blocks < 1000 && rec.recording(); ++blocks) {
        auto v = ramp(256, long(blocks) * 256);
        rec.process(v.data(), 256);
    }
    EXPECT_FALSE(rec.recording());
    EXPECT_FALSE(rec.active());
    // The spy was set before the start, so a single signal, with false, means that a successful
    // startRecord(true) emits none and the forced end emits one.
    ASSERT_EQ(recSpy.count(), 1);
    EXPECT_FALSE(recSpy.first().at(1).toBool());

    QFile f(rec.fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const quint32 data = qFromLittleEndian<quint32>(bytes.constData() + 40);
    EXPECT_GT(data, 0u);
    EXPECT_EQ(data % 16, 0u);
    EXPECT_LE(qint64(data) + 44, bytes.size());
    // Together with the line above, this allows less than one frame of leftover bytes after the
    // described data. A file of 100 bytes would have to claim 48: 44 + 48 = 92 fits, and one more
    // frame would reach 108.
    EXPECT_GT(qint64(data) + 44 + 16, bytes.size());
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), data + 36);
    int rc = 0;
    const QString info = runTool(QStringLiteral("soxi"), {rec.fileName()}, &rc);
    ASSERT_EQ(rc, 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("%1 samples").arg(data / 16))) << info.toStdString();
    // Stopping a recording that has already ended must not signal a second time.
    rec.stop();
    EXPECT_EQ(recSpy.count(), 1);
    QCoreApplication::processEvents(); // the notice is told on the recorder's thread
    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(asked[0].text, "The voice recording cannot be written: disk full.\nFolder: " + voiceDir());
}

TEST(VoiceRecorder, RefusesWrongRateShortFilesAndPlaysTheOlderPcmHeader)
{
    voiceRecorder rec(1);
    ASSERT_TRUE(rec.init());
    QSignalSpy playSpy(&rec, &voiceRecorder::statePlay);

    // Format and sizes are the same as in the file played at the end of this test; the rate is
    // what differs.
    writeFile(rec.fileName(), handHeader(1, 48000, 16) + QByteArray(16, '\0'));
    EXPECT_FALSE(rec.startPlay(true));
    EXPECT_FALSE(rec.playing());
    // Cut to 40 bytes, the header loses its data size field.
    writeFile(rec.fileName(), handHeader(1, 39062, 0).left(40));
    EXPECT_FALSE(rec.startPlay(true));
    // A refused start still emits statePlay with false, one signal for each of the two attempts.
    EXPECT_EQ(playSpy.count(), 2);
    for (const auto& call : playSpy)
        EXPECT_FALSE(call.at(1).toBool());

    // A header alone: the first block reads nothing, leaves the block and ends playback.
    writeFile(rec.fileName(), handHeader(1, 39062, 0));
    ASSERT_TRUE(rec.startPlay(true));
    // The value 7.0 marks the block, so samples left alone can be told from zeros written by the
    // recorder.
    std::vector<COMPLEX> block(10, COMPLEX{7.0, 7.0});
    rec.process(block.data(), 10);
    EXPECT_EQ(block[0].re, 7.0);
    EXPECT_FALSE(rec.active());
    EXPECT_FALSE(playSpy.last().at(1).toBool());

    // Files with the older 32-bit PCM description hold the same 16-byte frames: still played.
    const double frame[2] = {0.25, -0.25};
    writeFile(rec.fileName(), handHeader(1, 39062, 16) + QByteArray(reinterpret_cast<const char*>(frame), 16));
    ASSERT_TRUE(rec.startPlay(true));
    rec.process(block.data(), 10);
    // The first frame gets the gain 0.01, giving 0.0025 and -0.0025: playback keeps the channels
    // apart, unlike recording, which copies left to right.
    EXPECT_NEAR(block[0].re, 0.25 * 0.01, 1e-12);
    EXPECT_NEAR(block[0].im, -0.25 * 0.01, 1e-12);
    // A block that got at least one frame is filled up with zeros, whereas the block that got none
    // kept its 7.0.
    EXPECT_EQ(block[1].re, 0.0);
}

// Told in a notice, which holds nothing up: the folder and the reason.
TEST(VoiceRecorder, OpenFailuresAreToldThroughThePromptService)
{
    auto& prompts = vtr::test::scriptedPrompts();
    voiceRecorder rec(3);
    // A folder where the file should be: it can be opened neither for reading nor for writing.
    QDir().mkpath(rec.fileName());
    // The file name is known before init, which is what lets the test block the path first.
    EXPECT_FALSE(rec.init());
    EXPECT_FALSE(rec.active());
    QSignalSpy recSpy(&rec, &voiceRecorder::stateRec);
    EXPECT_FALSE(rec.startRecord(true));
    ASSERT_EQ(recSpy.count(), 1);
    EXPECT_FALSE(recSpy.last().at(1).toBool());
    QSignalSpy playSpy(&rec, &voiceRecorder::statePlay);
    EXPECT_FALSE(rec.startPlay(true));
    EXPECT_EQ(playSpy.count(), 1);

    const auto asked = prompts.asked();
    // Three calls fail, yet two notices are expected, both about writing: one of the failures is
    // told by its result and signal alone.
    ASSERT_EQ(asked.size(), 2u);
    // The reason is taken from strerror so that the comparison follows the system's own wording.
    const QString told = "The voice recording cannot be written: " + QString::fromLocal8Bit(std::strerror(EISDIR))
                         + ".\nFolder: " + voiceDir();
    for (const auto& notice : asked) {
        EXPECT_EQ(notice.dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
        EXPECT_EQ(notice.kind, vtr::PromptService::Kind::Warning);
        EXPECT_EQ(notice.text, told);
    }
    // Frees the path, so that a regular file can be made there again.
    QDir(rec.fileName()).removeRecursively();
}

TEST(VoiceRecorder, PlaybackFeedsOnlyFiniteSamplesWithinFullScale)
{
    voiceRecorder rec(0);
    ASSERT_TRUE(rec.init());
    const double inf = std::numeric_limits<double>::infinity();
    // Read in pairs, these are four frames: (NaN, -inf), (inf, 1e300), (-7.5, 0.5) and (-0.25,
    // 1.0).
    const double samples[] = {std::nan(""), -inf, inf, 1e300, -7.5, 0.5, -0.25, 1.0};
    const unsigned frames = unsigned(std::size(samples)) / 2;
    writeFile(rec.fileName(), handHeader(3, 39062, frames * 16)
                                  + QByteArray(reinterpret_cast<const char*>(samples), sizeof samples));
    ASSERT_TRUE(rec.startPlay(true));
    // The peak stays at full scale although the file holds infinities, 1e300 and -7.5.
    EXPECT_EQ(rec.peak(), 1.0);

    std::vector<COMPLEX> block(frames);
    rec.process(block.data(), frames);
    double g = 0.0;
    for (unsigned i = 0; i < frames; ++i) {
        // Gives 0.01, 0.0199, 0.029701 and so on, the same values as 1 - 0.99^(k+1). It advances
        // on silenced frames too: frame 0 comes out as zeros, and frame 1 already has the gain
        // 0.0199.
        g = 0.01 + 0.99 * g; // the fade-in
        const double re = samples[2 * i], im = samples[2 * i + 1];
        // Infinities become silence and not full scale, so the finite test comes before the clamp.
        // Limiting comes before the gain: in frame 2, -7.5 turns into -1 and then -0.029701.
        const auto expected = [g](double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) * g : 0.0; };
        EXPECT_DOUBLE_EQ(block[i].re, expected(re)) << i;
        EXPECT_DOUBLE_EQ(block[i].im, expected(im)) << i;
    }
}
