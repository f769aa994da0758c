/*
 * Checks the CW core from its outer interface. One test holds the key, renders two seconds block
 * by block, writes them as a WAV file and lets the external programs soxi and sox measure length,
 * pitch and level, so both must be installed. The other sends a parameter record through a call by
 * name and reads back the settings that the sidetone took from it.
 */
#include "CwCoreManager.h"
#include "CwCoreProcessor.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Writes interleaved stereo floats as a 16-bit PCM WAV file at 48 kHz.
bool writeWav(const QString& path, const std::vector<float>& samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Two bytes per sample; samples already counts both channels.
    const quint32 dataBytes = quint32(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk: 16 bytes long, PCM, 2 channels, 48000 frames a second, bytes per second, 4
    // bytes per frame, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(2) << quint32(48000) << quint32(48000 * 4) << quint16(4)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    // Clamped before scaling so that the result fits into qint16; 0.3 becomes 9830.
    for (float v : samples)
        out << qint16(std::lround(std::max(-1.0f, std::min(1.0f, v)) * 32767.0f));
    return out.status() == QDataStream::Ok;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    // The stat effect of sox prints its figures to stderr, which readAll() would otherwise miss.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that can't start or takes over 30 seconds gives an empty string, on which the
    // callers' checks fail.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

// Two seconds of held straight key in the sound-card format, measured by sox.
TEST(CwCoreProcessor, HeldToneInAWavFile)
{
    std::shared_ptr<CwCoreAbstract> core = CwCoreManager().createCore();
    ASSERT_TRUE(core->isEnabled());
    core->key(true);
    // 96000 stereo pairs are 2 s at 48 kHz, rendered in 200 blocks of 960 floats, 10 ms each.
    std::vector<float> samples(2 * 96000, 0.0f);
    for (std::size_t i = 0; i < samples.size(); i += 960)
        ASSERT_TRUE(core->process({960, samples.data() + i}));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(writeWav(wav, samples));

    EXPECT_EQ(run("soxi", {"-D", wav}).trimmed(), "2.000000");
    const QString stat = run("sox", {wav, "-n", "remix", "1", "stat"});
    const QRegularExpressionMatch freq = QRegularExpression(R"(Rough\s+frequency:\s+(\d+))").match(stat);
    ASSERT_TRUE(freq.hasMatch()) << stat.toStdString();
    EXPECT_NEAR(freq.captured(1).toInt(), 700, 10);
    const QRegularExpressionMatch peak = QRegularExpression(R"(Maximum amplitude:\s+([0-9.]+))").match(stat);
    ASSERT_TRUE(peak.hasMatch());
    EXPECT_NEAR(peak.captured(1).toDouble(), 0.3, 0.01);
}

// The record's fields reach the parameters they name; the slots are callable by name.
TEST(CwCoreProcessor, TakesTheCwRecord)
{
    SDR::registerCwParamMetaType();
    CwCoreProcessor core;
    SDR::CwParam para;
    para.speed = 100; // clamped to 60
    para.pitch = 900;
    // Three different weights, so that swapped fields would be noticed.
    para.dot = 120;
    para.dash = 450;
    para.pause = 80;
    para.ramp = 5;
    para.iambic = false;
    para.revPaddle = true;
    para.typeB = true;
    // Returns false when no invokable method has this name and parameter type.
    ASSERT_TRUE(QMetaObject::invokeMethod(&core, "setCwParam", Q_ARG(SDR::CwParam, para)));
    const kv::cw_sidetone::settings s = core.sidetone().current();
    EXPECT_EQ(s.engine.speed, 60u);
    EXPECT_EQ(s.engine.pitch, 900.0f);
    EXPECT_EQ(s.engine.dotWeight, 120u);
    EXPECT_EQ(s.engine.dashWeight, 450u);
    EXPECT_EQ(s.engine.pauseWeight, 80u);
    EXPECT_EQ(s.engine.rampMs, 5.0f);
    EXPECT_FALSE(s.engine.iambic);
    EXPECT_TRUE(s.engine.reversePaddle);
    EXPECT_TRUE(s.typeB);

    // Sending an equal record again must not build the tables anew.
    const std::uint64_t rebuilds = core.sidetone().rebuilds();
    core.setCwParam(para);
    EXPECT_EQ(core.sidetone().rebuilds(), rebuilds);
}
