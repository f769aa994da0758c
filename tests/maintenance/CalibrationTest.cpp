/*
 * Follows calibration values between the program, a simulated radio and .cff key files. Values are
 * packed into a request, sent over a command channel and checked at fixed offsets in the
 * simulator's store, then read back and decoded. Other tests feed in blank, damaged or short
 * records, unanswered requests and keys outside their limits. The radio tests share a fixture
 * whose open() must run before the channel is used, and each passes a port constant of its own.
 */
#include "CalibrationFile.h"
#include "CalibrationRecord.h"
#include "Crc.h"
#include "ScriptedPrompts.h"
#include "SimRadio.h"
#include "TestEnv.h"
#include "UdpCmd2.h"
#include "UpdaterPorts.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QtEndian>

#include <gtest/gtest.h>

#include <set>

namespace cal = marlet2::calibration;
using namespace updatertest;
using vtr::sim::SimRadio;
using vtr::test::waitFor;

namespace {

constexpr quint8 R = SimRadio::kRunning;

// The radio keeps the 468 bytes after the header; datagram offset o is stored at o - 18.
float storedFloat(const QByteArray& stored, int offset)
{
    // There is no range check, so stored must reach at least to offset - 14. Offset 394, for
    // example, reads stored bytes 376 to 379.
    return qFromLittleEndian<float>(stored.constData() + offset - 18);
}

double storedDouble(const QByteArray& stored, int offset)
{
    return qFromLittleEndian<double>(stored.constData() + offset - 18);
}

quint32 storedWord(const QByteArray& stored, int offset)
{
    // Offset 18 is the first stored word, which holds the CRC of everything behind it.
    return qFromLittleEndian<quint32>(stored.constData() + offset - 18);
}

// Every stored byte outside the listed datagram ranges [from, to] is zero.
void expectZeroOutside(const QByteArray& stored, std::initializer_list<std::pair<int, int>> ranges)
{
    // Starts at 22 to leave out the CRC word at 18 to 21, and ends with the datagram: 18 + 468 =
    // 486.
    for (int o = 22; o < 486; ++o) {
        bool listed = false;
        for (const auto& [from, to] : ranges)
            listed = listed || (o >= from && o <= to);
        if (!listed) {
            // A failed assertion leaves only this helper; the calling test goes on with its next
            // line.
            ASSERT_EQ(stored[o - 18], 0) << "offset " << o;
        }
    }
}

// Gives each test a fresh simulator and an unopened channel, so stored records and logged requests
// do not carry over from one test to the next.
class CalibrationRadio : public ::testing::Test
{
protected:
    void open(quint16 port)
    {
        // The simulator has to listen before the channel opens towards it. A failure here returns
        // from open() only, not from the test body.
        ASSERT_TRUE(radio.start(kRadio, port));
        ASSERT_TRUE(cmd.open(port, kRadio));
    }
    SimRadio radio;
    // Declared after radio, so the channel is destroyed while the simulator still exists.
    UdpCmd2 cmd;
};

} // namespace

TEST_F(CalibrationRadio, UserAndAdministratorRecordsRoundTrip)
{
    open(kPortCalibration);

    cal::UserCalibration user = cal::defaultUser();
    user.frequency = 0.5;
    user.power[3] = 100; // 40 m
    user.power[0] = 37.5;
    ASSERT_TRUE(cal::write(cmd, cal::Record::User, cal::writeRequest(user)));
    const QByteArray u = radio.userCalibration();
    // Asserted first because the stored... helpers read at fixed offsets without checking the
    // length.
    ASSERT_EQ(u.size(), 468);
    // The CRC covers the 464 bytes after its own word.
    EXPECT_EQ(storedWord(u, 18), referenceCrc32(u.mid(4)));
    // Band i is stored at 382 + 4 * i, so 40 m (index 3) is at 394. Bands up to 10 m are divided
    // by 5 (100 gives 20, 37.5 gives 7.5), 6 m by 2.5 (50 gives 20), and 2 m is stored unchanged.
    EXPECT_EQ(storedFloat(u, 394), 20.0f);  // 100 on 40 m
    EXPECT_EQ(storedFloat(u, 382), 7.5f);   // 37.5 on 160 m
    EXPECT_EQ(storedFloat(u, 422), 20.0f);  // 50 on 6 m
    EXPECT_EQ(storedFloat(u, 426), 10.0f);  // 10 on 2 m
    // The frequency is kept as a factor, 1 + value / 100: 0.5 becomes 1.005. In the user record
    // only the first of the two doubles carries it.
    EXPECT_DOUBLE_EQ(storedDouble(u, 262), 1.005);
    EXPECT_EQ(storedDouble(u, 270), 1.0);
    for (int o = 302; o < 382; o += 4)
        EXPECT_EQ(storedFloat(u, o), 1.0f) << o;
    // Ranges include both ends: two doubles, then twenty ones and ten bands, then 6 m and 2 m. The
    // bytes 278 to 301, which hold the curve in the administrator record, must be zero here.
    expectZeroOutside(u, {{262, 277}, {302, 421}, {422, 429}});

    const auto userBack = cal::read(cmd, cal::Record::User);
    ASSERT_TRUE(userBack);
    // What comes back is the whole datagram, 18 header bytes and the 468 of the record, so
    // datagram offsets apply to it directly.
    EXPECT_EQ(userBack->size(), 486);
    const auto shownUser = cal::readUser(*userBack);
    ASSERT_TRUE(shownUser);
    // Going to 1.005 and back loses a few bits, so this is not compared exactly. The powers below
    // are: 20, 7.5 and 10 fit a float without loss.
    EXPECT_NEAR(shownUser->frequency, 0.5, 1e-9);
    for (int band = 0; band < 12; ++band)
        EXPECT_EQ(shownUser->power[size_t(band)], user.power[size_t(band)]) << band;

    cal::AdminCalibration admin = cal::defaultAdmin();
    admin.frequency = -0.25;
    admin.of = {2.5, 5.0, 7.5, 3.3};
    // 7.0 and -5.5 lie outside the accepted range on purpose, to show on which side the range is
    // checked.
    admin.swr = {1.5, -2.0, 7.0, 0, 0, 0, -5.5};
    admin.powerMeter[11] = 9.5;
    ASSERT_TRUE(cal::write(cmd, cal::Record::Admin, cal::writeRequest(admin)));
    const QByteArray a = radio.adminCalibration();
    EXPECT_EQ(storedWord(a, 18), referenceCrc32(a.mid(4)));
    // Twelve doubles start at 22, so the last one, index 11, is at 110 and ends with byte 117.
    EXPECT_EQ(storedDouble(a, 22), 30.0);  // HF at -20 dB
    EXPECT_EQ(storedDouble(a, 110), -20.0); // LNA at +10 dB
    // Here both doubles carry the factor: 1 - 0.25 / 100 = 0.9975.
    EXPECT_DOUBLE_EQ(storedDouble(a, 262), 0.9975);
    EXPECT_DOUBLE_EQ(storedDouble(a, 270), 0.9975);
    const float curve[6] = {3.36846089f, -20.0729733f, 50.5044327f, -42.5118446f, 17.7545605f,
                            -2.73332405f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(storedFloat(a, 278 + 4 * i), curve[i]);
    // The meter factors start at 302, which puts index 11 at 302 + 44 = 346.
    EXPECT_EQ(storedFloat(a, 346), 9.5f);
    for (int o = 350; o < 382; o += 4)
        EXPECT_EQ(storedFloat(a, o), 1.0f) << o;
    // Administrator powers share the place of the user's but are stored without any scaling.
    EXPECT_EQ(storedFloat(a, 382 + 4 * 8), 0.45f); // 12 m
    EXPECT_EQ(storedFloat(a, 438), 7.0f);           // written as given
    // Each of the four values is scaled by 255 / 10 and rounded to a whole word: 2.5 * 25.5 =
    // 63.75 gives 64.
    EXPECT_EQ(storedWord(a, 470), 64u);             // 63.75 rounded
    EXPECT_EQ(storedWord(a, 474), 128u);            // 127.5 rounded away from zero
    EXPECT_EQ(storedWord(a, 478), 191u);            // 191.25
    EXPECT_EQ(storedWord(a, 482), 84u);             // 84.15
    // The third range ends with the seven swr floats at 430 to 457; the gap from 458 to 469 stays
    // zero.
    expectZeroOutside(a, {{22, 117}, {262, 457}, {470, 485}});

    const auto adminBack = cal::read(cmd, cal::Record::Admin);
    ASSERT_TRUE(adminBack);
    const auto shown = cal::readAdmin(*adminBack);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->preamp, admin.preamp);
    EXPECT_NEAR(shown->frequency, -0.25, 1e-9);
    // Rounding to a word costs precision: 64 comes back as 64 / 25.5 = 2.5098 instead of 2.5, and
    // 128 as 5.0196 instead of 5.
    EXPECT_NEAR(shown->of[0], 2.5098, 1e-4);
    EXPECT_NEAR(shown->of[1], 1280.0 / 255.0, 1e-12);
    EXPECT_EQ(shown->swr[0], 1.5);
    EXPECT_EQ(shown->swr[1], -2.0);
    // The range is enforced on reading: the write stored 7.0 as it was, the read turns it into 0.
    EXPECT_EQ(shown->swr[2], 0.0); // 7.0 is out of range
    EXPECT_EQ(shown->swr[6], 0.0);
    for (int i = 0; i < 12; ++i) {
        // The record holds floats, so the expected value takes the same trip: 0.4 does not come
        // back as the double 0.4.
        EXPECT_EQ(shown->power[size_t(i)], double(float(admin.power[size_t(i)])));
        EXPECT_EQ(shown->powerMeter[size_t(i)], double(float(admin.powerMeter[size_t(i)])));
    }

    // The two records are kept apart, and a request of the wrong size is not taken.
    EXPECT_NE(radio.userCalibration(), radio.adminCalibration());
    QByteArray shortRecord = cal::writeRequest(user).left(300);
    EXPECT_FALSE(cal::write(cmd, cal::Record::User, shortRecord));
    // The rejected request must leave the earlier record untouched, not partly overwritten.
    EXPECT_EQ(radio.userCalibration(), u);
}

// A new radio holds the factory records: each under its matching CRC word, byte for byte what the
// program writes for its defaults. The executable gives them too, and zeros with --blank-calibration.
TEST_F(CalibrationRadio, NewRadioHoldsValidFactoryRecords)
{
    open(kPortFactory);
    const auto user = cal::read(cmd, cal::Record::User);
    const auto admin = cal::read(cmd, cal::Record::Admin);
    ASSERT_TRUE(user && admin);
    EXPECT_TRUE(cal::crcMatches(*user));
    EXPECT_TRUE(cal::crcMatches(*admin));
    EXPECT_EQ(storedWord(radio.userCalibration(), 18), referenceCrc32(radio.userCalibration().mid(4)));
    // Compared from byte 18 on, so the datagram header is left out and the CRC word is included.
    EXPECT_EQ(user->mid(18), cal::writeRequest(cal::defaultUser()).mid(18));
    EXPECT_EQ(admin->mid(18), cal::writeRequest(cal::defaultAdmin()).mid(18));
    cmd.close();

    for (const bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "--blank-calibration" : "factory");
        QProcess tool;
        QStringList arguments{QStringLiteral("--address"), kRadio.toString(), QStringLiteral("--port"),
                              QString::number(kPortFactoryTool)};
        if (blank)
            arguments << QStringLiteral("--blank-calibration");
        tool.start(QStringLiteral(VTR_SIMRADIO_PATH), arguments);
        ASSERT_TRUE(tool.waitForStarted(10000));
        // Also ends when the process dies, so a tool that cannot start fails at the next check,
        // with its error output, instead of using up the ten seconds.
        ASSERT_TRUE(waitFor([&] { return tool.canReadLine() || tool.state() != QProcess::Running; }, 10000));
        ASSERT_TRUE(tool.readAllStandardOutput().contains("listening on")) << tool.readAllStandardError().toStdString();
        UdpCmd2 toolCmd;
        ASSERT_TRUE(toolCmd.open(kPortFactoryTool, kRadio));
        for (const cal::Record record : {cal::Record::User, cal::Record::Admin}) {
            const auto read = cal::read(toolCmd, record);
            ASSERT_TRUE(read);
            // Zeros do not count as a valid record, because the CRC of a zeroed body is not zero.
            EXPECT_EQ(cal::crcMatches(*read), !blank);
            if (blank) {
                EXPECT_EQ(read->mid(18), QByteArray(468, '\0'));
            }
        }
        toolCmd.close();
        tool.terminate();
        // Both rounds use the same port, so the first process must be gone before the second one
        // starts.
        EXPECT_TRUE(tool.waitForFinished(10000));
    }
}

TEST_F(CalibrationRadio, BadRecordsAndMissingRepliesAreReported)
{
    radio.blankCalibration();
    open(kPortNoReply);
    // A wiped radio holds zeros: the read succeeds, the CRC does not match.
    const auto fresh = cal::read(cmd, cal::Record::Admin);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(cal::crcMatches(*fresh));
    // Decoding checks the CRC too, so a zeroed record gives no values rather than a set of zeros.
    EXPECT_FALSE(cal::readAdmin(*fresh));

    QByteArray good = cal::writeRequest(cal::defaultUser());
    EXPECT_TRUE(cal::readUser(good));
    QByteArray flipped = good;
    // One flipped bit in a part that is zero for a user record; only the CRC can reveal it.
    flipped[300] = char(flipped[300] ^ 0x10);
    EXPECT_FALSE(cal::readUser(flipped));
    // One byte less than the full 486.
    EXPECT_FALSE(cal::readUser(good.left(485))); // short: never read past the end

    // With both commands unanswered, read and write have to give up and report failure rather than
    // hand back old data.
    radio.setSilent(R, 0x10);
    radio.setSilent(R, 0x0D);
    EXPECT_FALSE(cal::read(cmd, cal::Record::User));
    EXPECT_FALSE(cal::write(cmd, cal::Record::Admin, cal::writeRequest(cal::defaultAdmin())));
    const auto reads = radio.requests(R, 0x10);
    ASSERT_FALSE(reads.isEmpty());
    // A read request is the bare header, with 1 in the word at offset 10.
    EXPECT_EQ(reads.first().data.size(), 18);
    EXPECT_EQ(le32(reads.first().data, 10), 1u);
}

TEST_F(CalibrationRadio, AdcModeWord)
{
    open(kPortAdcMode);
    // The two flags make 0x9 and the pair written below makes 0x6. They share no bit, so the last
    // read cannot pass on a value left from here.
    radio.setAdcMode(cal::AdcDither | cal::AdcBypass);
    EXPECT_EQ(cal::readAdcMode(cmd), std::optional<quint32>(0x9));

    EXPECT_TRUE(cal::writeAdcMode(cmd, cal::AdcRandom | cal::AdcPga));
    // Polled, so the test does not depend on the simulator having stored the word when the write
    // returns.
    ASSERT_TRUE(waitFor([&] { return radio.adcMode() == 0x6; }, 10000));
    const QByteArray sent = radio.requests(R, 0x1F).last().data;
    // 18 header bytes and one 4-byte word; byte 4 holds that payload length.
    EXPECT_EQ(sent.size(), 22);
    EXPECT_EQ(sent[4], 4);
    EXPECT_EQ(cal::readAdcMode(cmd), std::optional<quint32>(0x6));

    cmd.close();
    // On a closed channel the read gives no value and the write reports false.
    EXPECT_FALSE(cal::readAdcMode(cmd));
    EXPECT_FALSE(cal::writeAdcMode(cmd, 1));
}

namespace {

// The option page's spin box limits.
void pageLimits(cal::AdminCalibration& low, cal::AdminCalibration& high)
{
    low.power.fill(0.0);
    high.power.fill(0.9);
    // Index 11 is 2 m, whose upper limit is higher than that of the other bands, here and for the
    // meter.
    high.power[11] = 1.0;
    low.powerMeter.fill(0.1);
    high.powerMeter.fill(2.0);
    high.powerMeter[11] = 10.0;
    low.of.fill(2.5);
    high.of.fill(7.5);
    low.preamp.fill(-60);
    high.preamp.fill(60);
    low.swr.fill(-5);
    high.swr.fill(5);
    low.frequency = -1;
    high.frequency = 1;
}

QStringList keysInFile(const QString& path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList keys;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Section headers and empty lines have no equals sign and are skipped; "Power2M=1" gives
        // "Power2M".
        if (line.contains(QLatin1Char('=')))
            keys << line.section(QLatin1Char('='), 0, 0);
    }
    return keys;
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // Opened without the text flag, so the bytes reach the disk unchanged, a zero byte included.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

TEST(CalibrationFile, WrittenInOrderAndReadBack)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("cff"));
    const QString path = dir + QStringLiteral("/Marlet2_123.cff");
    cal::AdminCalibration values = cal::defaultAdmin();
    // Nine decimals, compared exactly below, show that the text form loses no digits.
    values.frequency = 0.123456789;
    values.of[2] = 6.25;
    values.swr[4] = -3.5;
    ASSERT_TRUE(cal::writeFile(path, values));

    const QStringList expected = {
        "Power160M", "Power80M", "Power60M", "Power40M", "Power30M", "Power20M", "Power17M",
        "Power15M", "Power12M", "Power10M", "Power6M", "Power2M", "PowerMeter160M",
        "PowerMeter80M", "PowerMeter60M", "PowerMeter40M", "PowerMeter30M", "PowerMeter20M",
        "PowerMeter17M", "PowerMeter15M", "PowerMeter12M", "PowerMeter10M", "PowerMeter6M",
        "PowerMeter2M", "OF0", "OF1", "OF2", "OF3", "HfPreampM20", "HfPreampM10", "HfPreampM0",
        "HfPreampP10", "VhfPreampM20", "VhfPreampM10", "VhfPreampM0", "VhfPreampP10",
        "LnaPreampM20", "LnaPreampM10", "LnaPreampM0", "LnaPreampP10", "Swr160M", "Swr40M",
        "Swr20M", "Swr17M", "Swr12M", "Swr6M", "Swr2M", "Frequency"};
    // QSettings sorts keys alphabetically in the file; the set is what matters to a reader.
    QStringList written = keysInFile(path);
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()),
              QSet<QString>(expected.begin(), expected.end()));
    // A set hides duplicates; the count makes sure that each of the 48 keys is written once.
    EXPECT_EQ(written.size(), expected.size());

    cal::AdminCalibration low, high;
    pageLimits(low, high);
    // All values lie within the limits, so none is replaced by a default and the comparisons can
    // be exact.
    const cal::AdminCalibration back = cal::readFile(path, low, high);
    EXPECT_EQ(back.power, values.power);
    EXPECT_EQ(back.powerMeter, values.powerMeter);
    EXPECT_EQ(back.of, values.of);
    EXPECT_EQ(back.preamp, values.preamp);
    EXPECT_EQ(back.swr, values.swr);
    EXPECT_EQ(back.frequency, values.frequency);
}

TEST(CalibrationFile, BadKeysTakeTheirDefaults)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("cff-bad"));
    cal::AdminCalibration low, high;
    pageLimits(low, high);

    const QString path = dir + QStringLiteral("/bad.cff");
    // Each key is a case of its own: 1.5, 9 and -61 lie beyond a limit, "abc" is no number, while
    // 7.5, -60 and 1 sit exactly on a limit and are accepted. The value nan needs care, since it
    // compares as neither below the low limit nor above the high one.
    writeText(path, "[root]\nFrequency=1.5\nPower160M=0.7\nPowerMeter2M=abc\nOF0=9\nOF1=7.5\n"
                    "HfPreampM20=-61\nVhfPreampP10=-60\nSwr6M=nan\nSwr2M=4.5\nPower2M=1\n");
    const cal::AdminCalibration v = cal::readFile(path, low, high);
    EXPECT_EQ(v.frequency, 0.0);
    EXPECT_EQ(v.power[0], 0.7);
    EXPECT_EQ(v.power[8], 0.4); // Power12M missing: 0.4, though the page's default is 0.45
    EXPECT_EQ(v.power[11], 1.0);
    EXPECT_EQ(v.powerMeter[11], 1.0);
    EXPECT_EQ(v.of[0], 2.5);
    EXPECT_EQ(v.of[1], 7.5);
    EXPECT_EQ(v.preamp[0], 30.0);
    EXPECT_EQ(v.preamp[7], -60.0);
    EXPECT_EQ(v.swr[5], 0.0);
    EXPECT_EQ(v.swr[6], 4.5);

    // A foreign file and a missing one give the reading defaults.
    const QString foreign = dir + QStringLiteral("/foreign.cff");
    // The literal is split because the E would otherwise be read as a further hex digit. The
    // explicit length keeps the zero byte from ending the data; 20 bytes stop just before the
    // equals sign.
    writeText(foreign, QByteArray("\x7f" "ELF\x01\x02\x00 garbage [x] =\n", 20));
    for (const QString& p : {foreign, dir + QStringLiteral("/none.cff")}) {
        const cal::AdminCalibration d = cal::readFile(p, low, high);
        EXPECT_EQ(d.power, cal::fileDefaults().power);
        EXPECT_EQ(d.of, cal::defaultAdmin().of);
        EXPECT_EQ(d.preamp, cal::defaultAdmin().preamp);
        EXPECT_EQ(d.frequency, 0.0);
    }
}

TEST_F(CalibrationRadio, SaveAndLoadThroughTheFileDialogs)
{
    using vtr::test::scriptedPrompts;
    using Dialog = vtr::test::ScriptedPrompts::Dialog;
    const QString dir = vtr::test::freshDir(QStringLiteral("cff-dialogs"));
    open(kPortSaveFile);
    cmd.close(); // the information read opens and closes the channel itself

    cal::AdminCalibration values = cal::defaultAdmin();
    values.of[3] = 4.0;
    // The detour through "sub/.." must be resolved: the returned folder equals dir, and chosen.cff
    // is later opened there.
    scriptedPrompts().answerSaveFile(dir + QStringLiteral("/sub/../chosen.cff"));
    const auto folder = cal::saveToFile(cmd, QStringLiteral("/start"), values);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, dir);
    EXPECT_FALSE(cmd.isBound());
    auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialog, Dialog::SaveFile);
    EXPECT_EQ(asked[0].parent, nullptr);
    EXPECT_EQ(asked[0].title, "Save File");
    // The proposed name joins the start folder with the serial number 123 read from the radio.
    EXPECT_EQ(asked[0].dir, "/start/Marlet2_123.cff");
    EXPECT_EQ(asked[0].filter, "Calibrations (*.cff)");

    // Without the information the name has no serial; a cancelled dialog writes nothing.
    radio.setSilent(R, 0x1A);
    scriptedPrompts().clear();
    scriptedPrompts().answerSaveFile(QString());
    EXPECT_FALSE(cal::saveToFile(cmd, dir, values));
    EXPECT_EQ(scriptedPrompts().asked().at(0).dir, dir + "/Marlet2_.cff");

    cal::AdminCalibration low, high;
    low.power.fill(0);
    high.power.fill(1);
    low.powerMeter.fill(0);
    high.powerMeter.fill(10);
    low.of.fill(2.5);
    high.of.fill(7.5);
    low.preamp.fill(-60);
    high.preamp.fill(60);
    low.swr.fill(-5);
    high.swr.fill(5);
    low.frequency = -1;
    high.frequency = 1;
    // Also drops the dialogs recorded so far, so that asked() holds just the three that follow.
    scriptedPrompts().clear();
    // Answers are used up in the order they are queued, one for each loadFromFile call below.
    scriptedPrompts().answerOpenFile(dir + QStringLiteral("/chosen.cff"));
    scriptedPrompts().answerOpenFile(dir + QStringLiteral("/missing.cff"));
    scriptedPrompts().answerOpenFile(QString());
    const auto loaded = cal::loadFromFile(dir, low, high);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->of, values.of);
    // A missing file yields no value here, whereas readFile would return its defaults.
    EXPECT_FALSE(cal::loadFromFile(dir, low, high));
    EXPECT_FALSE(cal::loadFromFile(dir, low, high));
    asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].dialog, Dialog::OpenFile);
    EXPECT_EQ(asked[0].title, "Open File");
    EXPECT_EQ(asked[0].dir, dir);
    EXPECT_EQ(asked[0].filter, "Calibrations (*.cff)");
    EXPECT_EQ(asked[0].parent, nullptr);
}

TEST(CalibrationFile, ProposedName)
{
    EXPECT_EQ(cal::proposedFileName("/home/op", 4711u), "/home/op/Marlet2_4711.cff");
    // Without a serial number the underscore stays and nothing follows it.
    EXPECT_EQ(cal::proposedFileName("/home/op", std::nullopt), "/home/op/Marlet2_.cff");
}

TEST(CalibrationDefaults, PagesDefaults)
{
    const auto user = cal::defaultUser();
    EXPECT_EQ(user.power,
              (std::array<double, 12>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 50, 10}));
    EXPECT_EQ(user.frequency, 0.0);
    const auto admin = cal::defaultAdmin();
    // Index 8, 12 m, is 0.45 here but 0.4 when a file lacks the key; the two sets of defaults must
    // stay apart.
    EXPECT_EQ(admin.power, (std::array<double, 12>{0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.45,
                                                   0.4, 0.4, 0.65}));
    EXPECT_EQ(admin.preamp,
              (std::array<double, 12>{30, 20, 10, 0, 40, 30, 20, 10, -20, -20, -20, -20}));
    EXPECT_EQ(admin.of, (std::array<double, 4>{2.5, 2.5, 2.5, 2.5}));
    EXPECT_EQ(admin.powerMeter[5], 1.0);
    EXPECT_EQ(admin.swr[3], 0.0);
}
