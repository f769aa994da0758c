// The equalizer and processing profile stores and their INI files, in temporary folders.
#include "TxProfiles.h"

#include "ConfigDirectory.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include "TxProfileFields.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

// Sits outside the unnamed namespace, beside the global profile type, because GoogleTest's
// templates find it through the type of the argument. The numbers are compared exactly, which
// suits values that have to survive a file unchanged.
static bool operator==(const TxEqualizerProfile& a, const TxEqualizerProfile& b)
{
    return a.name == b.name && a.enable == b.enable && a.gain == b.gain && a.bandGains == b.bandGains
        && a.bandFreqs == b.bandFreqs && a.bandQualities == b.bandQualities;
}

// GoogleTest calls this, found in the same way, to show a profile in a failure message instead of
// its raw bytes.
static void PrintTo(const TxEqualizerProfile& p, std::ostream* os)
{
    *os << p.name.toStdString() << " enable " << p.enable << " gain " << p.gain;
    // The frequencies set the number of bands printed; value() yields 0 where one of the other
    // lists is shorter.
    for (int j = 0; j < p.bandFreqs.size(); ++j)
        *os << " [" << p.bandGains.value(j) << " dB " << p.bandFreqs[j] << " Hz Q " << p.bandQualities.value(j) << "]";
}

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
    // test. The file is closed, and so flushed, when it goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison of two results means little
    // unless one is known to hold data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test a folder named after it, with paths for the two store files and helpers that
// turn INI text into a loaded store.
class Stores : public ::testing::Test
{
protected:
    void SetUp() override { dir = vtr::test::freshDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())); }
    QString eqPath() const { return dir + QStringLiteral("/tx_equalizer_profiles.ini"); }
    QString procPath() const { return dir + QStringLiteral("/tx_proc_profiles.ini"); }
    // Each read from a file of its own: a settings object may answer from its cache for a file
    // rewritten within the same clock tick.
    QString casePath(const char* file)
    {
        // The counter goes up before it is used, so the cases of one test get the folders 1, 2, 3
        // and so on.
        const QString folder = dir + QStringLiteral("/%1").arg(++cases);
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + QLatin1String(file);
    }
    // Writes the text as it stands, escapes included, and returns the store after reading. The
    // tests look at its contents in memory, so the file is not needed any more.
    TxProcProfileStore readProc(const QByteArray& text)
    {
        const QString path = casePath("tx_proc_profiles.ini");
        writeText(path, text);
        TxProcProfileStore store(path);
        store.readTxProcProfiles();
        return store;
    }
    // The counterpart for equalizer files; the store it returns also holds the built-in Default.
    TxEqualizerProfileStore readEq(const QByteArray& text)
    {
        const QString path = casePath("tx_equalizer_profiles.ini");
        writeText(path, text);
        TxEqualizerProfileStore store(path);
        store.readTxEqualizerProfiles();
        return store;
    }
    QString dir;
    int cases = 0;
};

TEST(ProfileDefaults, BuiltInValues)
{
    // The expected values are written out instead of taken from the code, so an accidental change
    // to a built-in value fails here.
    const TxEqualizerProfile eq = defaultTxEqualizerProfile();
    EXPECT_EQ(eq.name, QStringLiteral("Default"));
    EXPECT_FALSE(eq.enable);
    EXPECT_EQ(eq.gain, 0.0);
    EXPECT_EQ(eq.bandGains, QVector<double>(10, 0.0));
    EXPECT_EQ(eq.bandFreqs, (QVector<double>{60, 170, 300, 600, 1000, 2000, 4000, 6000, 8000, 10000}));
    EXPECT_EQ(eq.bandQualities, QVector<double>(10, 2.0));

    const TxProcProfile p = defaultTxProcProfile();
    // Holds the single values; the filter arrays and the equalizer bands are checked separately
    // below.
    const std::vector<std::pair<std::string, QVariant>> expected{
        {"name", "Default"}, {"dcBlockEnable", true}, {"dcBlockTau", 10}, {"noiseGateEnable", false},
        {"noiseGateRatio", 3.0}, {"noiseGateThreshold", -43}, {"noiseGateAttack", 10}, {"noiseGateRelease", 10},
        {"compressorEnable", true}, {"compressorRatio", 3.0}, {"compressorThreshold", -40}, {"compressorAttack", 10},
        {"compressorRelease", 10}, {"compressorType", 1}, {"compressorKnee", 10}, {"limiterEnable", false},
        {"limiterAttack", 10.0}, {"limiterRelease", 50}, {"limiterHangTime", 100}, {"limiterInputBoost", 0},
        {"limiterMaxAmplitude", 0}, {"eq.name", "Default"}, {"eq.enable", false}, {"eq.gain", 0.0},
        {"agcEnable", true}, {"agcAttack", 1.0}, {"agcRelease", 400}, {"agcHangTime", 400}, {"agcMaxAmplitude", 0},
        {"clipperEnable", false}, {"clipperThreshold", -6}, {"clipperType", 1}, {"clipperKnee", 6.0},
        {"clipperOutGain", 0.0}, {"rotatorEnable", false}, {"rotatorFreq", 340}, {"rotatorTaps", 7},
        {"reverbEnable", false}, {"reverbMix", 0.3}, {"reverbDelay", 0.5}, {"reverbEarlyMix", 0.5},
        {"reverbRoomSize", 0.5}, {"reverbDensity", 0.5}, {"reverbBand", 0.5}, {"reverbDamping", 0.5},
        {"reverbDecay", 0.5}, {"reverbGain", 1.0}, {"preProcEnable", false}, {"preProcAttack", 10},
        {"preProcRelease", 10}, {"preProcBoost", 20}, {"preProcMode", 1}};
    const auto actual = fields(p);
    // Looks each field up by name, so the order of this table is free. A name that fields() does
    // not know stops the test, since there would be no value to compare.
    for (const auto& [name, value] : expected) {
        const auto it = std::find_if(actual.begin(), actual.end(), [&](const auto& f) { return f.first == name; });
        ASSERT_NE(it, actual.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
    EXPECT_EQ(p.filterEnable, (std::array<bool, 5>{false, false, false, false, false}));
    EXPECT_EQ(p.filterType, (std::array<int, 5>{0, 3, 3, 4, 6}));
    EXPECT_EQ(p.filterFreq, (std::array<int, 5>{3500, 50, 60, 160, 3000}));
    EXPECT_EQ(p.filterQuality, (std::array<double, 5>{0.7, 15, 15, 9, 0.7}));
    EXPECT_EQ(p.filterGain, (std::array<double, 5>{3, 3, 3, -6, 6}));
    // The equalizer inside a processing profile starts out the same as the stand-alone Default.
    EXPECT_TRUE(p.equalizer == defaultTxEqualizerProfile());
}

// A processing profile with every stored field off its default, in the forms the file keeps
// (the equalizer part of a processing profile is kept in whole numbers, except its qualities).
TxProcProfile offDefault(const QString& name, int shift)
{
    // Starts from the built-in values and leaves the reverb fields alone, since the file does not
    // keep them. The shift makes profiles differ in a few fields, so mixed-up groups are noticed:
    // shift 2 gives a dcBlockTau of 22 and a rotatorFreq of 402. New values must stay inside the
    // limits applied on reading, or a round trip would change them.
    TxProcProfile p;
    p.name = name;
    p.dcBlockEnable = false, p.dcBlockTau = 20 + shift;
    p.noiseGateEnable = true, p.noiseGateRatio = 4.5, p.noiseGateThreshold = -50 + shift, p.noiseGateAttack = 20,
    p.noiseGateRelease = 30;
    p.compressorEnable = false, p.compressorRatio = 6.5, p.compressorThreshold = -30, p.compressorAttack = 5,
    p.compressorRelease = 40, p.compressorType = 0, p.compressorKnee = 25;
    p.limiterEnable = true, p.limiterAttack = 2.5, p.limiterRelease = 70, p.limiterHangTime = 150,
    p.limiterInputBoost = -3, p.limiterMaxAmplitude = -2;
    p.equalizer.name = name + QStringLiteral(" EQ");
    p.equalizer.enable = true, p.equalizer.gain = -4;
    // The gains run from -5 to 4 and the qualities from 0.7 to 1.6. With shift 1 the frequencies
    // are 101, 201 and so on up to 1001.
    for (int k = 0; k < kTxEqualizerBands; ++k) {
        p.equalizer.bandGains[k] = k - 5;
        p.equalizer.bandFreqs[k] = 100 * (k + 1) + shift;
        p.equalizer.bandQualities[k] = 0.7 + 0.1 * k;
    }
    p.agcEnable = false, p.agcAttack = 3.5, p.agcRelease = 300, p.agcHangTime = 250, p.agcMaxAmplitude = -5;
    p.clipperEnable = true, p.clipperThreshold = -12, p.clipperType = 0, p.clipperKnee = 4.5, p.clipperOutGain = -3;
    for (int j = 0; j < kTxFilters; ++j) {
        p.filterEnable[j] = true;
        // Gives the types 6 down to 2, inside the upper limit of 6 applied on reading.
        p.filterType[j] = 6 - j;
        p.filterFreq[j] = 1000 + j;
        p.filterQuality[j] = 1.5 + j;
        p.filterGain[j] = -2.5 + j;
    }
    p.rotatorEnable = true, p.rotatorFreq = 400 + shift, p.rotatorTaps = 12;
    p.preProcEnable = true, p.preProcAttack = 30, p.preProcRelease = 40, p.preProcBoost = -7, p.preProcMode = 2;
    return p;
}

TEST_F(Stores, ProcessingProfilesRoundTripThroughAFreshStore)
{
    TxProcProfileStore written(procPath());
    // Accents, a dash and Japanese text show that names do not depend on the system's character
    // set.
    const QVector<TxProcProfile> profiles{offDefault(QStringLiteral("Ütlés — Grüße"), 0),
                                          offDefault(QStringLiteral("日本語 DX"), 1),
                                          offDefault(QStringLiteral("Plain"), 2)};
    for (const TxProcProfile& p : profiles)
        ASSERT_TRUE(written.addTxProcProfile(p));
    ASSERT_TRUE(written.writeTxProcProfiles());

    // A second store on the same path shares no memory with the first, so what it holds must have
    // come through the file.
    TxProcProfileStore read(procPath());
    read.readTxProcProfiles();
    ASSERT_EQ(read.txProcProfileNames(), written.txProcProfileNames());
    for (int i = 0; i < profiles.size(); ++i) {
        TxProcProfile expected = profiles[i];
        // Reverb values are not in the file.
        const TxProcProfile d;
        expected.reverbEnable = d.reverbEnable;
        expectSameProfile(read.profiles()[i], expected);
    }
    // Names as UTF-8 byte arrays.
    QSettings raw(procPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("tx_profiles")).toInt(), 3);
    // The type tells how the name was stored: QSettings returns a byte array for an @ByteArray
    // entry and a string for plain text.
    EXPECT_EQ(raw.value(QStringLiteral("1/name")).type(), QVariant::ByteArray);
    EXPECT_EQ(raw.value(QStringLiteral("1/name")).toByteArray(), QStringLiteral("日本語 DX").toUtf8());
    EXPECT_EQ(raw.value(QStringLiteral("0/equalizer_name")).toByteArray(), QStringLiteral("Ütlés — Grüße EQ").toUtf8());
}

TEST_F(Stores, ProcessingFileKeepsTheEqualizerInWholeHertzAndDecibels)
{
    TxProcProfileStore store(procPath());
    TxProcProfile p;
    p.name = QStringLiteral("Cut");
    // Fractions are cut off toward zero, not rounded: -3.7 is kept as -3 and not -4, 2.9 as 2 and
    // not 3, and 1778.28 as 1778.
    p.equalizer.gain = -3.7;
    p.equalizer.bandGains[0] = 2.9;
    p.equalizer.bandFreqs[0] = 1778.28;
    p.equalizer.bandQualities[4] = 0.7;
    p.filterGain[0] = 2.5;
    // Above the limit of 15, unlike the 2.5 before it, which must come back with its fraction.
    p.filterGain[1] = 18.0;
    store.addTxProcProfile(p);
    ASSERT_TRUE(store.writeTxProcProfiles());
    QSettings raw(procPath(), QSettings::IniFormat);
    // Read as text, so a fraction left in the file would show.
    EXPECT_EQ(raw.value(QStringLiteral("0/equalizer_freq_band_0")).toString(), QStringLiteral("1778"));
    EXPECT_EQ(raw.value(QStringLiteral("0/equalizer_gain")).toString(), QStringLiteral("-3"));
    EXPECT_EQ(raw.value(QStringLiteral("0/equalizer_gain_band_0")).toString(), QStringLiteral("2"));

    TxProcProfileStore read(procPath());
    read.readTxProcProfiles();
    ASSERT_EQ(read.profiles().size(), 1);
    const TxProcProfile& r = read.profiles()[0];
    EXPECT_EQ(r.equalizer.bandFreqs[0], 1778);
    EXPECT_EQ(r.equalizer.gain, -3);
    EXPECT_EQ(r.equalizer.bandGains[0], 2);
    // Qualities keep their fraction even in this file; cutting 0.7 down would leave 0.
    EXPECT_EQ(r.equalizer.bandQualities[4], 0.7);
    EXPECT_EQ(r.filterGain[0], 2.5);
    // Reading alone would bring this down as well: filter_gain_1=18.0 in a hand-written file also
    // gives 15.
    EXPECT_EQ(r.filterGain[1], 15);
}

TEST_F(Stores, EqualizerProfilesRoundTripThroughAFreshStore)
{
    TxEqualizerProfileStore written(eqPath());
    // These fractions have to survive, because the equalizer file keeps full precision where the
    // processing file cuts it. The values also stay within the reading limits: the largest band
    // gain is -10.25 + 9 + 2 = 0.75 and the highest frequency is 55.5 + 9000 + 2 = 9057.5.
    for (int i = 0; i < 3; ++i) {
        TxEqualizerProfile p;
        p.name = QStringList{QStringLiteral("Ёлка"), QStringLiteral("Éclat ☺"), QStringLiteral("ASCII")}[i];
        p.enable = true;
        p.gain = -7.5 + i;
        for (int j = 0; j < kTxEqualizerBands; ++j) {
            p.bandGains[j] = -10.25 + j + i;
            p.bandFreqs[j] = 55.5 + 1000 * j + i;
            p.bandQualities[j] = 0.35 + j;
        }
        ASSERT_TRUE(written.addTxEqualizerProfile(p));
    }
    ASSERT_TRUE(written.writeTxEqualizerProfiles());

    TxEqualizerProfileStore read(eqPath());
    read.readTxEqualizerProfiles();
    ASSERT_EQ(read.txEqualizerProfileNames(), written.txEqualizerProfileNames());
    // Four, not three: the store begins with the built-in Default at index 0, and the added
    // profiles follow.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read.profiles()[i], written.profiles()[i]);
    QSettings raw(eqPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("profiles")).toInt(), 4);
    // Group 0 is Default, so group 1 is the first profile added and group 2 the second.
    EXPECT_EQ(raw.value(QStringLiteral("1/name")).type(), QVariant::ByteArray);
    EXPECT_EQ(QString::fromUtf8(raw.value(QStringLiteral("2/name")).toByteArray()), QStringLiteral("Éclat ☺"));
}

TEST_F(Stores, HandWrittenProcessingFile)
{
    // Pins the spelling of the keys, which mixes styles, as in noiseGate_enable and
    // limiter_hangTime beside dc_block_tau. The store's own round trip could not notice a key
    // renamed in both reading and writing. Group 0 sets filters 0 and 4 and bands 0 and 9, so what
    // lies between them has to come from defaults.
    const TxProcProfileStore store = readProc(R"ini([General]
tx_profiles=2

[0]
name=Voice
dc_block_enable=true
dc_block_tau=12
rotator_enable=true
rotator_taps=9
rotator_freq=250
preproc_enable=true
preproc_attack=11
preproc_release=13
preproc_boost=-4
preproc_mode=2
noiseGate_enable=true
noiseGate_ratio=2.5
noiseGate_threshold=-55
noiseGate_attack=7
noiseGate_release=8
compressor_enable=false
compressor_ratio=4.5
compressor_threshold=-33
compressor_attack=6
compressor_release=21
compressor_type=0
compressor_knee=17
limiter_enable=true
limiter_attack=1.5
limiter_release=60
limiter_hangTime=120
limiter_inputBoost=5
limiter_maxAmplitude=-6
agc_enable=false
agc_attack=2.5
agc_release=350
agc_hangTime=300
agc_maxAmplitude=-4
clipper_enable=true
clipper_threshold=-9
clipper_type=0
clipper_knee=5.5
clipper_out_gain=-2
filter_enable_0=true
filter_type_0=2
filter_freq_0=1200
filter_quality_0=1.25
filter_gain_0=-3.5
filter_enable_4=true
filter_type_4=5
filter_freq_4=150
filter_quality_4=0.9
filter_gain_4=4
equalizer_name=Bright
equalizer_enable=true
equalizer_gain=3
equalizer_gain_band_0=-6
equalizer_freq_band_0=80
equalizer_quality_band_0=1.5
equalizer_gain_band_9=5
equalizer_freq_band_9=9000
equalizer_quality_band_9=3.5

[1]
name=@ByteArray(R\xc3\xa4uspern)
)ini");
    // Both forms of a name are accepted: plain text, and a byte array whose \xc3\xa4 is the UTF-8
    // form of ä.
    ASSERT_EQ(store.txProcProfileNames(), (QStringList{"Voice", QStringLiteral("Räuspern")}));
    // Starts from the built-in values, which also cover what the group does not set: band 1, for
    // example, stays at 170 and the reverb fields stay as they are.
    TxProcProfile e;
    e.name = QStringLiteral("Voice");
    e.dcBlockEnable = true, e.dcBlockTau = 12, e.rotatorEnable = true, e.rotatorTaps = 9, e.rotatorFreq = 250;
    e.preProcEnable = true, e.preProcAttack = 11, e.preProcRelease = 13, e.preProcBoost = -4, e.preProcMode = 2;
    e.noiseGateEnable = true, e.noiseGateRatio = 2.5, e.noiseGateThreshold = -55, e.noiseGateAttack = 7, e.noiseGateRelease = 8;
    e.compressorEnable = false, e.compressorRatio = 4.5, e.compressorThreshold = -33, e.compressorAttack = 6,
    e.compressorRelease = 21, e.compressorType = 0, e.compressorKnee = 17;
    e.limiterEnable = true, e.limiterAttack = 1.5, e.limiterRelease = 60, e.limiterHangTime = 120,
    e.limiterInputBoost = 5, e.limiterMaxAmplitude = -6;
    e.agcEnable = false, e.agcAttack = 2.5, e.agcRelease = 350, e.agcHangTime = 300, e.agcMaxAmplitude = -4;
    e.clipperEnable = true, e.clipperThreshold = -9, e.clipperType = 0, e.clipperKnee = 5.5, e.clipperOutGain = -2;
    // Filters 2..4 are missing: the file's own defaults.
    e.filterEnable = {true, false, false, false, true};
    // The values used for absent keys are not the built-in ones: the filter at index 1 is type 3
    // at 50 in a new profile, but reads as type 1 at 3500 here.
    e.filterType = {2, 1, 1, 1, 5};
    e.filterFreq = {1200, 3500, 3500, 3500, 150};
    e.filterQuality = {1.25, 6.0, 6.0, 6.0, 0.9};
    e.filterGain = {-3.5, 0, 0, 0, 4};
    e.equalizer.name = QStringLiteral("Bright");
    e.equalizer.enable = true, e.equalizer.gain = 3;
    e.equalizer.bandGains[0] = -6, e.equalizer.bandFreqs[0] = 80, e.equalizer.bandQualities[0] = 1.5;
    e.equalizer.bandGains[9] = 5, e.equalizer.bandFreqs[9] = 9000, e.equalizer.bandQualities[9] = 3.5;
    expectSameProfile(store.profiles()[0], e);

    // A group with nothing but its name: every key's read default.
    TxProcProfile m;
    m.name = QStringLiteral("Räuspern");
    // Here too the value for an absent key differs from the built-in one: rotatorTaps is 18
    // instead of 7, rotatorFreq 200 instead of 340, preProcBoost 0 instead of 20. The fields not
    // set here read the same as in a new profile.
    m.dcBlockEnable = false, m.rotatorTaps = 18, m.rotatorFreq = 200, m.preProcBoost = 0, m.preProcMode = 0;
    m.filterType = {1, 1, 1, 1, 1};
    m.filterFreq = {3500, 3500, 3500, 3500, 3500};
    m.filterQuality = {6.0, 6.0, 6.0, 6.0, 6.0};
    m.filterGain = {0, 0, 0, 0, 0};
    expectSameProfile(store.profiles()[1], m);
}

// One key of group 0 of a processing file (named "P") and the field it must give.
struct ProcCase
{
    // Text placed inside group 0; an empty string leaves the key out and so tests the value for an
    // absent key.
    const char* lines;
    // Picks the field to check and wraps it in a QVariant, so whole numbers, fractions and
    // switches fit in one table.
    std::function<QVariant(const TxProcProfile&)> field;
    QVariant expected;
};

TEST_F(Stores, MalformedProcessingValuesFollowTheReadRules)
{
    // Used by four cases that fail in different ways (too large, no number, not a number, too
    // small) and must all end at 3.0.
    const auto ratio = [](const TxProcProfile& p) { return QVariant(p.noiseGateRatio); };
    // Two rules meet here. Some fields are limited to the nearest bound: a threshold of -100
    // becomes -80, and 0 becomes -6. Others drop a value outside their range for a fixed one: a
    // ratio of 20 becomes 3.0. That fixed value need not be the built-in one: agc_attack=200 gives
    // 10.0 where a new profile has 1.0. Nor need it match the value for an absent key: filter
    // quality is 6.0 when absent but 0.7 when out of range. Text that is no number also differs
    // from an absent key: dc_block_tau=abc gives 1, while without the key it is 10.
    const ProcCase cases[] = {
        {"noiseGate_ratio=20", ratio, 3.0},
        {"noiseGate_ratio=abc", ratio, 3.0},
        {"noiseGate_ratio=nan", ratio, 3.0},
        {"noiseGate_ratio=0.5", ratio, 3.0},
        {"noiseGate_threshold=-100", [](const TxProcProfile& p) { return QVariant(p.noiseGateThreshold); }, -80},
        {"noiseGate_threshold=0", [](const TxProcProfile& p) { return QVariant(p.noiseGateThreshold); }, -6},
        {"filter_freq_0=5", [](const TxProcProfile& p) { return QVariant(p.filterFreq[0]); }, 20},
        {"filter_freq_2=90000", [](const TxProcProfile& p) { return QVariant(p.filterFreq[2]); }, 20000},
        {"", [](const TxProcProfile& p) { return QVariant(p.filterQuality[3]); }, 6.0},
        {"filter_quality_0=0.05", [](const TxProcProfile& p) { return QVariant(p.filterQuality[0]); }, 0.7},
        {"filter_quality_0=nan", [](const TxProcProfile& p) { return QVariant(p.filterQuality[0]); }, 0.7},
        {"filter_gain_1=18.0", [](const TxProcProfile& p) { return QVariant(p.filterGain[1]); }, 15.0},
        {"filter_gain_1=abc", [](const TxProcProfile& p) { return QVariant(p.filterGain[1]); }, 0.0},
        {"filter_gain_1=nan", [](const TxProcProfile& p) { return QVariant(p.filterGain[1]); }, 0.0},
        {"filter_gain_1=-inf", [](const TxProcProfile& p) { return QVariant(p.filterGain[1]); }, 0.0},
        {"filter_type_4=9", [](const TxProcProfile& p) { return QVariant(p.filterType[4]); }, 6},
        {"dc_block_tau=abc", [](const TxProcProfile& p) { return QVariant(p.dcBlockTau); }, 1},
        {"dc_block_tau=500", [](const TxProcProfile& p) { return QVariant(p.dcBlockTau); }, 100},
        {"rotator_freq=10", [](const TxProcProfile& p) { return QVariant(p.rotatorFreq); }, 50},
        {"preproc_mode=5", [](const TxProcProfile& p) { return QVariant(p.preProcMode); }, 2},
        {"compressor_type=-1", [](const TxProcProfile& p) { return QVariant(p.compressorType); }, 0},
        {"limiter_attack=0.05", [](const TxProcProfile& p) { return QVariant(p.limiterAttack); }, 10.0},
        {"limiter_maxAmplitude=30", [](const TxProcProfile& p) { return QVariant(p.limiterMaxAmplitude); }, 30},
        {"limiter_maxAmplitude=50", [](const TxProcProfile& p) { return QVariant(p.limiterMaxAmplitude); }, 40},
        {"agc_attack=200", [](const TxProcProfile& p) { return QVariant(p.agcAttack); }, 10.0},
        {"agc_maxAmplitude=9", [](const TxProcProfile& p) { return QVariant(p.agcMaxAmplitude); }, 3},
        {"clipper_threshold=8", [](const TxProcProfile& p) { return QVariant(p.clipperThreshold); }, 3},
        {"clipper_knee=20", [](const TxProcProfile& p) { return QVariant(p.clipperKnee); }, 3.0},
        {"clipper_out_gain=-50", [](const TxProcProfile& p) { return QVariant(p.clipperOutGain); }, -50.0},
        {"clipper_out_gain=2.5", [](const TxProcProfile& p) { return QVariant(p.clipperOutGain); }, 0.0},
        {"equalizer_gain=40", [](const TxProcProfile& p) { return QVariant(p.equalizer.gain); }, 15.0},
        {"equalizer_freq_band_2=5", [](const TxProcProfile& p) { return QVariant(p.equalizer.bandFreqs[2]); }, 20.0},
        {"equalizer_quality_band_3=0.05", [](const TxProcProfile& p) { return QVariant(p.equalizer.bandQualities[3]); }, 2.0},
        {"equalizer_quality_band_3=25", [](const TxProcProfile& p) { return QVariant(p.equalizer.bandQualities[3]); }, 2.0},
        {"", [](const TxProcProfile& p) { return QVariant(p.equalizer.bandFreqs[2]); }, 300.0},
        {"", [](const TxProcProfile& p) { return QVariant(p.reverbMix); }, 0.3},
        {"", [](const TxProcProfile& p) { return QVariant(p.compressorEnable); }, true},
    };
    for (const ProcCase& c : cases) {
        SCOPED_TRACE(c.lines);
        // Wraps the line in the smallest file that yields a profile: a count of 1 and a group 0
        // with a name. Without the name the group would be skipped.
        const TxProcProfileStore store = readProc(QByteArray("[General]\ntx_profiles=1\n[0]\nname=P\n") + c.lines + "\n");
        ASSERT_EQ(store.profiles().size(), 1);
        EXPECT_EQ(c.field(store.profiles()[0]), c.expected);
    }
}

TEST_F(Stores, ProcessingFileStructure)
{
    struct Case
    {
        const char* name;
        // A null text means that no file is written at all, which is not the same as an empty
        // file.
        QByteArray text;
        QStringList names;
    };
    // The count is an upper bound on group numbers, not a promise that the groups exist: with a
    // count of 3, groups 0 and 2 alone give A and C. Without a usable count nothing is read.
    // Groups are taken in numeric order, so 2 comes before 10, although as text "10" sorts first,
    // and "[01]" does not count as group 1. Of two groups with the same name the lower number is
    // kept.
    const Case cases[] = {
        {"no file", QByteArray(), {}},
        {"count 0", "[General]\ntx_profiles=0\n[0]\nname=A\n", {}},
        {"count missing", "[0]\nname=A\n", {}},
        {"count not a number", "[General]\ntx_profiles=abc\n[0]\nname=A\n", {}},
        {"count negative", "[General]\ntx_profiles=-2\n[0]\nname=A\n", {}},
        {"same name twice: the lower group wins", "[General]\ntx_profiles=3\n[0]\nname=A\ndc_block_tau=11\n[1]\nname=B\n[2]\nname=A\ndc_block_tau=22\n", {"A", "B"}},
        {"empty name skipped, next read", "[General]\ntx_profiles=3\n[0]\nname=A\n[1]\nname=\ndc_block_tau=5\n[2]\nname=C\n", {"A", "C"}},
        {"missing name skipped", "[General]\ntx_profiles=2\n[0]\ndc_block_tau=5\n[1]\nname=B\n", {"B"}},
        {"only groups below the count", "[General]\ntx_profiles=1\n[0]\nname=A\n[1]\nname=B\n", {"A"}},
        {"a gap in the groups", "[General]\ntx_profiles=3\n[0]\nname=A\n[2]\nname=C\n", {"A", "C"}},
        {"groups in number order", "[General]\ntx_profiles=12\n[10]\nname=K\n[2]\nname=C\n[01]\nname=X\n", {"C", "K"}},
        {"a count of 10^9", "[General]\ntx_profiles=1000000000\n[0]\nname=A\n[1]\nname=B\n", {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Times each case because of the count of 10^9: trying every possible group number would
        // take far longer than the limit below.
        QElapsedTimer clock;
        clock.start();
        // Points at a file in a new folder where nothing has been written, so the first case reads
        // from a path that does not exist.
        TxProcProfileStore store(casePath("absent.ini"));
        if (c.text.isNull())
            store.readTxProcProfiles();
        else
            store = readProc(c.text);
        EXPECT_LT(clock.elapsed(), 10000); // a huge count is not walked group by group
        EXPECT_EQ(store.txProcProfileNames(), c.names);
        // Picks out the case with the repeated name; 11 comes from group 0, while 22 would mean
        // that group 2 had replaced it.
        if (c.text.contains("dc_block_tau=11")) {
            EXPECT_EQ(store.profiles()[0].dcBlockTau, 11);
        }
    }
}

TEST_F(Stores, EqualizerFileRules)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        QStringList names;
        // Looks at the last profile read; nullptr for cases where the names say enough.
        std::function<void(const TxEqualizerProfile&)> check;
    };
    // Differs from the processing file in that Default always comes first and is not taken from
    // the file. A group called Default is passed over, and so is one without a name, because its
    // name reads as Default; its gain of 5 goes nowhere.
    const Case cases[] = {
        {"no groups, no count", "", {"Default"}, nullptr},
        {"count 0", "[General]\nprofiles=0\n[0]\nname=A\n", {"Default"}, nullptr},
        {"count not a number", "[General]\nprofiles=abc\n[0]\nname=A\n", {"Default"}, nullptr},
        {"a stored Default is never taken", "[General]\nprofiles=2\n[0]\nname=Default\nenable=true\ngain=9\n[1]\nname=B\n", {"Default", "B"}, nullptr},
        {"a group without a name reads as Default", "[General]\nprofiles=2\n[0]\ngain=5\n[1]\nname=B\n", {"Default", "B"}, nullptr},
        {"a count of 10^9", "[General]\nprofiles=1000000000\n[0]\nname=A\n[3]\nname=D\n", {"Default", "A", "D"}, nullptr},
        {"limits and defaults",
         "[General]\nprofiles=1\n[0]\nname=L\nenable=true\ngain=25\ngain_band_0=-30\ngain_band_1=abc\ngain_band_2=nan\n"
         "freq_band_0=5\nfreq_band_1=30000\nfreq_band_2=abc\nquality_band_0=0.001\nquality_band_1=40\nquality_band_2=nan\n",
         {"Default", "L"},
         [](const TxEqualizerProfile& p) {
             EXPECT_TRUE(p.enable);
             // The limit is 20 here, where the processing file stops equalizer gains at 15.
             EXPECT_EQ(p.gain, 20);
             // -30 is raised to the lower limit of -20; text, nan and an absent key each give 0.
             EXPECT_EQ(p.bandGains.mid(0, 4), (QVector<double>{-20, 0, 0, 0}));
             // Text counts as 0 and is then raised to the lower limit, so band 2 gets 20 and not
             // its usual 300. Band 3 has no key and keeps 600.
             EXPECT_EQ(p.bandFreqs.mid(0, 4), (QVector<double>{20, 20000, 20, 600}));
             // Out-of-range qualities move to the nearest limit, 0.01 or 30, and nan ends at 0.01;
             // the processing file falls back to 2.0 for such values. Band 3 has no key and keeps
             // 2.
             EXPECT_EQ(p.bandQualities.mid(0, 4), (QVector<double>{0.01, 30, 0.01, 2}));
             EXPECT_EQ(p.bandFreqs[9], 10000);
         }},
        {"same name twice", "[General]\nprofiles=2\n[0]\nname=A\ngain=1\n[1]\nname=A\ngain=2\n", {"Default", "A"},
         [](const TxEqualizerProfile& p) { EXPECT_EQ(p.gain, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TxEqualizerProfileStore store = readEq(c.text);
        EXPECT_EQ(store.txEqualizerProfileNames(), c.names);
        // Checked in each case, including the one whose file has a Default group with a gain of 9.
        EXPECT_EQ(store.profiles()[0], defaultTxEqualizerProfile()) << "the built-in Default keeps its values";
        if (c.check)
            c.check(store.profiles().last());
    }
}

TEST_F(Stores, WithoutFilesTheEqualizerStoreHoldsOnlyDefault)
{
    TxEqualizerProfileStore eq(eqPath());
    eq.readTxEqualizerProfiles();
    // Fatal, since the counts and keys checked further down assume exactly this one profile.
    ASSERT_EQ(eq.txEqualizerProfileNames(), QStringList{"Default"});
    TxProcProfileStore proc(procPath());
    proc.readTxProcProfiles();
    EXPECT_TRUE(proc.profiles().isEmpty());

    // Default is written to the file like other profiles, although reading passes over it.
    ASSERT_TRUE(eq.writeTxEqualizerProfiles());
    ASSERT_TRUE(proc.writeTxProcProfiles());
    QSettings raw(eqPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("profiles")).toInt(), 1);
    EXPECT_EQ(raw.childGroups(), QStringList{"0"});
    raw.beginGroup(QStringLiteral("0"));
    EXPECT_EQ(raw.value(QStringLiteral("name")).toByteArray(), QByteArray("Default"));
    EXPECT_FALSE(raw.value(QStringLiteral("enable")).toBool());
    EXPECT_EQ(raw.value(QStringLiteral("gain")).toDouble(), 0.0);
    // Spelled out again instead of taken from the store, so the file is checked against fixed
    // numbers.
    const double freqs[10] = {60, 170, 300, 600, 1000, 2000, 4000, 6000, 8000, 10000};
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(raw.value(QStringLiteral("gain_band_%1").arg(j)).toDouble(), 0.0);
        EXPECT_EQ(raw.value(QStringLiteral("freq_band_%1").arg(j)).toDouble(), freqs[j]);
        EXPECT_EQ(raw.value(QStringLiteral("quality_band_%1").arg(j)).toDouble(), 2.0);
    }
    // allKeys() lists relative to the open group, so the group must be closed for the count key to
    // be included.
    raw.endGroup();
    // One count, then name, enable and gain, then three keys for each of ten bands: 34 in all. A
    // stray key would raise the number.
    EXPECT_EQ(raw.allKeys().size(), 1 + 3 + 30) << qPrintable(raw.allKeys().join(' '));
    QSettings procRaw(procPath(), QSettings::IniFormat);
    // An empty store still writes its count, so the file says 0 instead of having no count.
    EXPECT_EQ(procRaw.value(QStringLiteral("tx_profiles")).toInt(), 0);
    EXPECT_TRUE(procRaw.childGroups().isEmpty());
}

TEST_F(Stores, RewritingDropsGroupsOfRemovedProfilesAndLeftOvers)
{
    TxProcProfileStore store(procPath());
    store.addTxProcProfile(offDefault(QStringLiteral("A"), 0));
    store.addTxProcProfile(offDefault(QStringLiteral("B"), 1));
    store.addTxProcProfile(offDefault(QStringLiteral("C"), 2));
    ASSERT_TRUE(store.writeTxProcProfiles());
    // Plants a leftover lock file: the next write has to succeed in spite of it, and the folder
    // listing below expects it to be gone.
    writeText(procPath() + QStringLiteral(".lock"), "stale");
    EXPECT_TRUE(store.removeTxProcProfile(QStringLiteral("A")));
    // The second call finds no such profile and must say so.
    EXPECT_FALSE(store.removeTxProcProfile(QStringLiteral("A")));
    // The same name with another shift: rotatorFreq becomes 405 instead of 401, which shows below
    // that the replacement reached the file.
    TxProcProfile b = offDefault(QStringLiteral("B"), 5);
    EXPECT_TRUE(store.replaceTxProcProfile(b));
    EXPECT_FALSE(store.replaceTxProcProfile(offDefault(QStringLiteral("Z"), 0)));
    // C moved from index 2 to 1 when A was removed.
    EXPECT_EQ(store.indexOfTxProcProfile(QStringLiteral("C")), 1);
    EXPECT_EQ(store.indexOfTxProcProfile(QStringLiteral("c")), -1) << "names compare exactly";
    ASSERT_TRUE(store.writeTxProcProfiles());

    QSettings raw(procPath(), QSettings::IniFormat);
    // Three groups were in the file before. The two profiles left are numbered anew from 0, and
    // the old group 2 must not stay behind.
    EXPECT_EQ(raw.childGroups(), (QStringList{"0", "1"}));
    // Hidden files are listed too, so a leftover whose name starts with a dot would be found.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"tx_proc_profiles.ini"});
    TxProcProfileStore read(procPath());
    read.readTxProcProfiles();
    ASSERT_EQ(read.txProcProfileNames(), (QStringList{"B", "C"}));
    EXPECT_EQ(read.profiles()[0].rotatorFreq, 405);
}

// Captures warnings while it lives.
class Warnings
{
public:
    // Clears the lines first, because they are static and would otherwise still hold those of an
    // earlier capture.
    Warnings() : m_previous(qInstallMessageHandler(&handle)) { s_lines.clear(); }
    // Puts the earlier handler back, so messages after the capture go where they went before.
    ~Warnings() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other types are dropped while the capture lasts; nothing is passed on to the
        // previous handler.
        if (type == QtWarningMsg)
            s_lines << text;
    }
    // Static because Qt takes a plain function pointer, which cannot carry an object. Two captures
    // alive at once would therefore share one list.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Files may grow to 'bytes' at most while it lives (the tests run as root, so permissions
// cannot make a write fail).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write fails with an error instead, and that is what the test needs.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Lowers only the soft limit; the hard one stays, so the destructor can raise the soft
        // limit again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first and the signal second, so there is no moment when the low
        // limit applies while the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

TEST_F(Stores, AFailedWriteKeepsTheOldFileAndLogs)
{
    TxProcProfileStore proc(procPath());
    TxEqualizerProfileStore eq(eqPath());
    // Default alone gives the equalizer store something to write, but the processing store starts
    // empty and needs this profile.
    proc.addTxProcProfile(offDefault(QStringLiteral("Kept"), 0));
    ASSERT_TRUE(proc.writeTxProcProfiles());
    ASSERT_TRUE(eq.writeTxEqualizerProfiles());
    const QByteArray procBefore = readBytes(procPath());
    const QByteArray eqBefore = readBytes(eqPath());
    // Shows that the old file was really read, since readBytes() returns nothing on failure, and
    // that it is well above the 256 bytes allowed below.
    ASSERT_GT(procBefore.size(), 1000);

    // Changes both stores, so a write that got through would alter the files and the comparisons
    // below could not pass by accident.
    for (int i = 0; i < 4; ++i) {
        proc.addTxProcProfile(offDefault(QStringLiteral("New %1").arg(i), i));
        TxEqualizerProfile p;
        p.name = QStringLiteral("New %1").arg(i);
        eq.addTxEqualizerProfile(p);
    }
    Warnings warnings;
    // Both start as true, so the checks below pass only if the writes really returned false.
    bool procWritten = true, eqWritten = true;
    {
        // The limit applies to every file the process writes, perhaps even the test's own output.
        // The inner block therefore holds just the two writes, and the checks wait until the limit
        // is lifted.
        FileSizeLimit limit(256);
        procWritten = proc.writeTxProcProfiles();
        eqWritten = eq.writeTxEqualizerProfiles();
    }
    EXPECT_FALSE(procWritten);
    EXPECT_FALSE(eqWritten);
    // The old content must be intact byte for byte: a failed write may neither shorten the file
    // nor empty it.
    EXPECT_EQ(readBytes(procPath()), procBefore);
    EXPECT_EQ(readBytes(eqPath()), eqBefore);
    // One warning that names the file for each failed write, not one for each key that could not
    // be stored.
    EXPECT_EQ(warnings.lines().filter(QStringLiteral("tx_proc_profiles.ini")).size(), 1) << qPrintable(warnings.lines().join('\n'));
    EXPECT_EQ(warnings.lines().filter(QStringLiteral("tx_equalizer_profiles.ini")).size(), 1);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"tx_equalizer_profiles.ini", "tx_proc_profiles.ini"}))
        << "no temporary file left";

    // Without the limit the same stores write.
    EXPECT_TRUE(proc.writeTxProcProfiles());
    TxProcProfileStore read(procPath());
    read.readTxProcProfiles();
    // Kept plus the four new ones: the failed write lost nothing in memory, so writing again is
    // enough to recover.
    EXPECT_EQ(read.profiles().size(), 5);
}

TEST(ProcessWideStores, LoadedOnceFromTheConfigurationFolder)
{
    // The files must be in place before the first call of either accessor, because the shared
    // stores read them once and then last as long as the process. An earlier use of them in the
    // same run would make this test fail.
    QDir().mkpath(configDirectory());
    writeText(configDirectory() + QStringLiteral("/tx_equalizer_profiles.ini"),
              "[General]\nprofiles=1\n[0]\nname=Shared\ngain=4\n");
    writeText(configDirectory() + QStringLiteral("/tx_proc_profiles.ini"), "[General]\ntx_profiles=1\n[0]\nname=Everyday\n");
    TxEqualizerProfileStore& eq = txEqualizerProfiles();
    TxProcProfileStore& proc = txProcProfiles();
    // The count in the file is 1, but the built-in Default is added in front.
    EXPECT_EQ(eq.txEqualizerProfileNames(), (QStringList{"Default", "Shared"}));
    EXPECT_EQ(proc.txProcProfileNames(), QStringList{"Everyday"});
    EXPECT_EQ(eq.filePath(), configDirectory() + QStringLiteral("/tx_equalizer_profiles.ini"));

    TxProcProfile added;
    added.name = QStringLiteral("Added");
    // Changes the shared store in memory without writing it, so the file still knows nothing of
    // this profile.
    EXPECT_TRUE(txProcProfiles().addTxProcProfile(added));
    // With the file gone, a second read would lose both names; finding them below proves that the
    // later calls do not read again.
    QFile::remove(configDirectory() + QStringLiteral("/tx_proc_profiles.ini"));
    EXPECT_EQ(&txProcProfiles(), &proc);
    EXPECT_EQ(txProcProfiles().txProcProfileNames(), (QStringList{"Everyday", "Added"})) << "read once";
    EXPECT_EQ(&txEqualizerProfiles(), &eq);
    // Index 1 is Shared, whose name is already in the store, so adding it again is refused.
    EXPECT_FALSE(txEqualizerProfiles().addTxEqualizerProfile(eq.profiles()[1]));
}

} // namespace
