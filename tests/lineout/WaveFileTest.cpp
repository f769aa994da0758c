/*
 * Tests WAV writing, line-out recording and MP3 conversion on real files in fresh folders. A sine
 * passes through the Recorder's callback into the wave output; with the MP3 box ticked, closing it
 * hands the file to a job on the global thread pool. Tests therefore feed a fixed number of
 * blocks, close, wait for the pool, and then look at the folder. Files are judged by their bytes
 * or by soxi, sox and ffprobe, names depend on a manual clock, and failing encoders are shell
 * scripts named ffmpeg.
 */
#include "LineOutChannelOptions.h"
#include "LineOutSupport.h"
#include "LineOutWaveFile.h"
#include "ManualClock.h"
#include "TestEnv.h"
#include "ToMP3.h"
#include "WaveFile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace lineout_test;

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so the size is
// checked before bytes are picked out.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts with the highest byte, at + 3: the bytes 36 00 00 00 (hex) give 54. The cast matters
// where char is signed, as a byte of 80 hex would otherwise set the upper bits. All four bytes
// must exist.
std::uint32_t le32(const QByteArray& bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// Seconds of audio in a file by soxi, -1 when soxi refuses it.
double soxSeconds(const QString& path)
{
    const QString out = run(QStringLiteral("soxi"), {QStringLiteral("-D"), path});
    return out.isEmpty() ? -1.0 : out.trimmed().toDouble();
}

// A WAV output over the page, fed 960-sample blocks of a sine until 'blocks' are given.
struct Recorder
{
    explicit Recorder(const QString& folder)
    {
        // Set before the output is opened, so recordings go to the test's own folder and not to
        // the page's default in the home directory.
        page.ui.lePath->setText(folder);
        wave.setCwCore(core);
    }
    SoundCallback reader()
    {
        return [this](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
            // Returning false leaves the block unused, so given never passes allowed and a test
            // knows exactly how much audio was recorded.
            if (given.load() >= allowed.load())
                return false;
            sine.fill(out);
            // Raised once the block is filled, so feed() can return before that block is in the
            // file. Tests have to poll or close before they judge the contents.
            given.fetch_add(1);
            return true;
        };
    }
    // Lets 'n' more blocks through and waits until the writer took them.
    bool feed(int n)
    {
        // The allowance adds up: feeding 6100 and then 1 lets 6101 blocks through in total.
        allowed.fetch_add(n);
        return vtr::test::waitFor([&] { return given.load() == allowed.load(); }, 20000);
    }

    LineOutChannelOptions page;
    std::shared_ptr<RecordingCore> core = std::make_shared<RecordingCore>();
    // Declared after the page and so destroyed before it, since it holds the page's address.
    LineOutWaveFile wave{&page};
    Sine sine;
    std::atomic<int> given{0};
    std::atomic<int> allowed{0};
};

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// An encoder stand-in named ffmpeg in a folder put first on PATH for the test.
struct StubEncoder
{
    explicit StubEncoder(const QString& script)
    {
        folder = vtr::test::freshDir(QStringLiteral("stub"));
        QFile f(folder + QLatin1String("/ffmpeg"));
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        oldPath = qgetenv("PATH");
        // Put in front of the old PATH and not in its place, because the scripts themselves need
        // tools such as sleep and touch.
        qputenv("PATH", folder.toLocal8Bit() + ":" + oldPath);
    }
    ~StubEncoder() { qputenv("PATH", oldPath); }
    QString folder;
    QByteArray oldPath;
};

// The minimum wait is static and shared by every conversion in the process. The destructor sets it
// to the fixed 30000 ms, which the last test counts on, and not to the value found before.
struct WaitFloor
{
    explicit WaitFloor(int ms) { ToMP3::setMinimumWaitMs(ms); }
    ~WaitFloor() { ToMP3::setMinimumWaitMs(30000); }
};

} // namespace

TEST(WaveFile, HeaderSamplesAndSaturation)
{
    const QString path = vtr::test::freshDir(QStringLiteral("samples")) + QLatin1String("/s.wav");
    Wave::WaveFile wave;
    ASSERT_TRUE(wave.open(path));
    EXPECT_FALSE(wave.open(path + QLatin1String("x"))) << "one file at a time";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Samples are scaled by 0.7 on the way: 1.0 becomes 599999 hex, which is 0.7 of the 24-bit
    // range. So 2.0 becomes 1.4 and is held at 7fffff. The bytes are stored lowest first.
    const std::vector<float> samples{1.0f, -1.0f, 0.5f, 2.0f, -2.0f, nan};
    ASSERT_TRUE(wave.write(samples.data(), samples.size()));
    QByteArray open = readAll(path);
    wave.close();
    const QByteArray bytes = readAll(path);
    // A 44-byte header and six samples of three bytes.
    ASSERT_EQ(bytes.size(), 44 + 18);

    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 62 - 8 is 54, or the data plus 36.
    EXPECT_EQ(le32(bytes, 4), 18u + 36u);
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    // Two 16-bit fields: format 1, which is PCM, and two channels.
    EXPECT_EQ(bytes.mid(20, 4), QByteArray::fromHex("01000200"));
    EXPECT_EQ(le32(bytes, 24), 48000u);
    EXPECT_EQ(le32(bytes, 28), 48000u * 6u);
    // 6 bytes per frame, from two channels of three bytes, and 24 bits per sample.
    EXPECT_EQ(bytes.mid(32, 4), QByteArray::fromHex("06001800"));
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 18u);
    // 1.0, -1.0 and 0.5 as given; +-2.0 saturate at the 24-bit ends; NaN gives 0.
    EXPECT_EQ(bytes.mid(44).toHex(), QByteArray("9999596666a6cccc2cffff7f000080000000"));
    EXPECT_FALSE(wave.isOpen());
    EXPECT_FALSE(wave.open(path)) << "an existing file is never replaced";
}

// Records just past the one-minute setting and checks where the recording splits, what the two
// files are called and what the sox tools make of them.
TEST(LineOutWaveFile, NamesRotationAndSox)
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel2"));
    // The clock stands still, so the names are known in advance and the second file falls in the
    // same second as the first, which forces the suffix _1.
    vtr::test::ManualClock clock(1000, QDateTime(QDate(2024, 2, 1), QTime(13, 5, 7)));
    vtr::test::ScopedClock installed(&clock);
    const QString folder = vtr::test::freshDir(QStringLiteral("rotate"));
    Recorder rec(folder);
    // One minute, yet the file ends at 61 s: a block of 960 samples is 480 frames or 0.01 s, so
    // 6100 blocks make 61 s.
    rec.page.ui.sbTime->setValue(1);
    rec.page.ui.chbConvertToMp3->setChecked(false);
    ASSERT_TRUE(rec.wave.open(rec.reader()));
    EXPECT_FALSE(rec.wave.open(rec.reader()));
    EXPECT_EQ(rec.core->takeEvents(), QStringList({"disable", "enable"})) << "a fresh start of the core's keying";

    // 61 s of audio finish the first file; the next block starts the next one.
    ASSERT_TRUE(rec.feed(6100));
    const QString first = folder + QLatin1String("/Vantrel2_line_out__01.02.2024__13.05.07.wav");
    const QString second = folder + QLatin1String("/Vantrel2_line_out__01.02.2024__13.05.07_1.wav");
    // Polls because feed() does not wait for the disk. The second file must still be missing, as
    // it is created only when its first block arrives.
    EXPECT_TRUE(vtr::test::waitFor([&] { return QFile::exists(first) && !QFile::exists(second); }, 10000));
    ASSERT_TRUE(rec.feed(1));
    EXPECT_TRUE(rec.wave.close());
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_FALSE(rec.wave.close());
    EXPECT_EQ(rec.core->processed.load(), 6101) << "every block passes the CW core";

    EXPECT_EQ(filesIn(folder).size(), 2);
    // Durations are exact because whole blocks are counted: no block is lost or written twice at
    // the split.
    EXPECT_DOUBLE_EQ(soxSeconds(first), 61.0);
    EXPECT_DOUBLE_EQ(soxSeconds(second), 0.01);
    const QString info = run(QStringLiteral("soxi"), {first});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Channels\\s*:\\s*2")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Sample Rate\\s*:\\s*48000"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Precision\\s*:\\s*24-bit"))));

    // sox prints its statistics on standard error, hence the third argument. remix 1 takes the
    // first channel alone.
    QString stat;
    run(QStringLiteral("sox"), {first, QStringLiteral("-n"), QStringLiteral("remix"), QStringLiteral("1"),
        QStringLiteral("stat")}, &stat);
    const QRegularExpression peak(QStringLiteral("Maximum amplitude:\\s*([0-9.]+)"));
    const QRegularExpression freq(QStringLiteral("Rough\\s+frequency:\\s*([0-9]+)"));
    ASSERT_TRUE(peak.match(stat).hasMatch()) << stat.toStdString();
    // A full-scale sine peaks at 0.7 because of the scaling on writing. The frequency is only a
    // rough estimate by sox, so it gets a wider margin.
    EXPECT_NEAR(peak.match(stat).captured(1).toDouble(), 0.7, 0.001);
    EXPECT_NEAR(freq.match(stat).captured(1).toDouble(), 1000.0, 20.0);
}

TEST(LineOutWaveFile, EmptyTitleNameAndACopyTakenWhileRecording)
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel2"));
    vtr::test::ManualClock clock(1000, QDateTime(QDate(2024, 2, 1), QTime(13, 5, 7)));
    vtr::test::ScopedClock installed(&clock);
    const QString folder = vtr::test::freshDir(QStringLiteral("copy"));
    Recorder rec(folder);
    rec.page.ui.chbConvertToMp3->setChecked(false);
    ASSERT_TRUE(rec.wave.open(rec.reader()));
    ASSERT_TRUE(rec.feed(150)); // 1.5 s
    const QString path = folder + QLatin1String("/Vantrel2_line_out__01.02.2024__13.05.07.wav");
    ASSERT_TRUE(QFile::exists(path));
    const QString copy = folder + QLatin1String("/copy.wav");
    ASSERT_TRUE(QFile::copy(path, copy));
    // 1.5 s are fed, but the sizes in the header may date from the 1 s mark, so the copy may be up
    // to half a second short. Closing then writes the exact length.
    EXPECT_GE(soxSeconds(copy), 1.0) << "the sizes are brought up to date every second";
    rec.wave.close();
    EXPECT_DOUBLE_EQ(soxSeconds(path), 1.5);

    // A title of the operator's, same second: the name is not taken, so no suffix.
    rec.page.ui.leTitle->setText(QStringLiteral("contest"));
    ASSERT_TRUE(rec.wave.open(rec.reader()));
    // One block is needed, because the file is created by its first block and not by open().
    ASSERT_TRUE(rec.feed(1));
    rec.wave.close();
    EXPECT_TRUE(QFile::exists(folder + QLatin1String("/contest_line_out__01.02.2024__13.05.07.wav")));
}

TEST(ToMP3, RealEncoderReplacesTheWav)
{
    if (ToMP3::encoderPath().isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString folder = vtr::test::freshDir(QStringLiteral("mp3"));
    Recorder rec(folder);
    // The box is ticked by default only where the page finds an encoder, which the skip above has
    // made sure of.
    ASSERT_TRUE(rec.page.ui.chbConvertToMp3->isChecked());
    ASSERT_TRUE(rec.wave.open(rec.reader()));
    ASSERT_TRUE(rec.feed(200)); // 2 s
    // The name is taken before closing, since the conversion removes the WAV.
    const QStringList wavs = filesIn(folder);
    ASSERT_EQ(wavs.size(), 1);
    rec.wave.close();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    const QStringList after = filesIn(folder);
    ASSERT_EQ(after.size(), 1) << after.join(' ').toStdString();
    EXPECT_TRUE(after.first().endsWith(QLatin1String(".mp3")));
    // Both endings are four characters long, so cutting them leaves the common name.
    EXPECT_EQ(after.first().chopped(4), wavs.first().chopped(4));
    const QString duration = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
        QStringLiteral("-show_entries"), QStringLiteral("format=duration"), QStringLiteral("-of"),
        QStringLiteral("csv=p=0"), folder + QLatin1Char('/') + after.first()});
    // MP3 stores whole frames and adds padding, so the length is not exact to the sample.
    EXPECT_NEAR(duration.trimmed().toDouble(), 2.0, 0.1);
}

TEST(ToMP3, AnMp3AlreadyThereIsNeverOverwrittenNorWaitedFor)
{
    if (ToMP3::encoderPath().isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    // Twice the 10 s allowed below: a job that sat out its wait could not pass.
    WaitFloor floor(20000);
    const QString folder = vtr::test::freshDir(QStringLiteral("mp3there"));
    Recorder rec(folder);
    ASSERT_TRUE(rec.wave.open(rec.reader()));
    ASSERT_TRUE(rec.feed(50));
    const QString wav = folder + QLatin1Char('/') + filesIn(folder).first();
    const QString mp3 = wav.chopped(4) + QLatin1String(".mp3");
    {
        QFile other(mp3);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    QElapsedTimer elapsed;
    // Started before close(), because that call sets the conversion going.
    elapsed.start();
    rec.wave.close();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    EXPECT_LT(elapsed.elapsed(), 10000) << "the overwrite question is answered at once";
    EXPECT_TRUE(QFile::exists(wav));
    EXPECT_EQ(readAll(mp3), QByteArray("someone else's"));
}

// Tries an error exit, a partial MP3, a hang and a success without a file. The result must be the
// same each time: the recording stays and nothing lies beside it.
TEST(ToMP3, FailingEncodersKeepTheWavAndLeaveNoMp3)
{
    // Keeps the hanging encoder from holding up the test: it is given up after half a second
    // instead of 30.
    WaitFloor floor(500);
    // The second script takes its fifth argument as the MP3 path, so it depends on the order in
    // which ToMP3 passes its arguments. In the third, exec puts sleep in place of the shell, so
    // ending the process ends the sleep itself.
    const QStringList scripts{
        QStringLiteral("exit 1"),
        QStringLiteral("echo partial > \"$5\"; exit 1"),
        QStringLiteral("exec sleep 30"),
        QStringLiteral("exit 0"), // no MP3 made
    };
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        StubEncoder stub(script);
        // Makes sure the script is the encoder in use; an installed ffmpeg would succeed and prove
        // nothing.
        ASSERT_EQ(ToMP3::encoderPath(), stub.folder + QLatin1String("/ffmpeg"));
        const QString folder = vtr::test::freshDir(QStringLiteral("stubbed"));
        const QString wav = folder + QLatin1String("/r.wav");
        Wave::WaveFile file;
        ASSERT_TRUE(file.open(wav));
        std::vector<float> block(960, 0.1f);
        file.write(block.data(), block.size());
        file.close();
        QElapsedTimer elapsed;
        elapsed.start();
        ToMP3 job(wav);
        // The job is on the stack, so no thread pool may delete it. Calling run() directly also
        // means its work is finished on return.
        job.setAutoDelete(false);
        job.run();
        EXPECT_LT(elapsed.elapsed(), 10000);
        EXPECT_TRUE(QFile::exists(wav));
        EXPECT_EQ(filesIn(folder), QStringList({"r.wav"}));
    }
}

TEST(ToMP3, UntickedBoxRunsNoEncoderAndLongRecordingsWaitLonger)
{
    // $0 is the script's own path, so a run leaves ffmpeg.ran beside it. That shows even an
    // encoder call which changed nothing in the recording folder.
    StubEncoder stub(QStringLiteral("touch \"$0.ran\"; exit 0"));
    const QString folder = vtr::test::freshDir(QStringLiteral("unticked"));
    Recorder rec(folder);
    rec.page.ui.chbConvertToMp3->setChecked(false);
    ASSERT_TRUE(rec.wave.open(rec.reader()));
    ASSERT_TRUE(rec.feed(10));
    rec.wave.close();
    // Without this wait a conversion started by mistake might not have left its trace yet.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    EXPECT_FALSE(QFile::exists(stub.folder + QLatin1String("/ffmpeg.ran")));
    EXPECT_EQ(filesIn(folder).size(), 1);

    // 30 s, or a tenth of the recording: 59 minutes may take 354 s.
    EXPECT_EQ(ToMP3::waitMsFor(44 + 288000LL * 60), 30000);
    // 288000 bytes are one second of audio after the 44-byte header. 59 minutes are 3540 s, a
    // tenth of which is 354 s; for one minute a tenth is 6 s, so the 30 s minimum applies.
    EXPECT_EQ(ToMP3::waitMsFor(44 + 288000LL * 59 * 60), 354000);
}
