// The transmitter window's saved state: the main group's keys and rules, the microphone groups,
// the analyser's group, and the switch between microphones; also the tab texts and the AGC slot.
#include "Transmitter.h"

#include "Manager.h"
#include "TestEnv.h"
#include "TransmitterKeys.h"
#include "TxProfileFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSlider>
#include <QDial>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets its own window, built for transceiver 0 on its own manager. The tests set
// controls and profile maps in that window directly, send them through QSettings files in INI
// format, and look at what comes back in this window or a second one.
class Settings : public ::testing::Test
{
protected:
    Settings() : window(std::make_unique<Transmitter>(&manager, 0u)) {}
    Ui_Transmitter& ui() { return window->ui; }

    // Gives the path only; QSettings creates the file once something is written. A test that needs
    // several files passes a different name for each, so that values from an earlier step cannot
    // show up in a later one.
    QString file(const char* name) { return vtr::test::freshDir(QLatin1String(name)) + QLatin1String("/settings.ini"); }

    // Writes 'keys' (relative to TransmitterGui) into a fresh file and reads it into the window.
    void readFrom(const QVariantMap& keys, const char* name = "read")
    {
        // The writing QSettings lives in an inner scope: its destructor stores pending changes, so
        // the file is complete before the second object opens it. With empty 'keys' nothing is
        // set, and the window reads from a file that holds no groups at all.
        const QString path = file(name);
        {
            QSettings s(path, QSettings::IniFormat);
            for (auto it = keys.begin(); it != keys.end(); ++it)
                s.setValue(QLatin1String("Receiver0/TransmitterGui/") + it.key(), it.value());
        }
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("Receiver0");
        // The reader expects the caller to have entered the receiver's group and adds
        // "TransmitterGui" itself. The check that follows shows that it leaves the group stack as
        // it found it, which a caller that goes on reading from the same object depends on.
        window->readSettings(&s);
        EXPECT_EQ(s.group(), QStringLiteral("Receiver0"));
    }

    // Moves every control off its Table 1 default.
    void moveEverything()
    {
        ui().chbDcBlockEnable->setChecked(false);
        ui().sbDcBlockTau->setValue(77);
        ui().chbPreProcEnable->setChecked(true);
        ui().sbPreProcAttack->setValue(33);
        ui().sbPreProcRelease->setValue(34);
        ui().sbPreProcBoost->setValue(-7);
        ui().cbPreProcType->setCurrentIndex(2);
        ui().chbNoiseGateEnable->setChecked(true);
        ui().sbNoiseGateRatio->setValue(7.5);
        ui().sbNoiseGateThreshold->setValue(-22);
        ui().sbNoiseGateAttack->setValue(44);
        ui().sbNoiseGateRelease->setValue(45);
        ui().chbCompressorEnable->setChecked(true);
        ui().sbCompressorRatio->setValue(9.5);
        ui().sbCompressorThreshold->setValue(-33);
        ui().sbCompressorAttack->setValue(55);
        ui().sbCompressorRelease->setValue(56);
        ui().cbCompressorType->setCurrentIndex(1);
        ui().sbCompressorKnee->setValue(27);
        ui().chbAgcEnable->setChecked(false);
        ui().sbAgcAttack->setValue(2.5);
        ui().sbAgcRelease->setValue(600);
        ui().sbAgcHangTime->setValue(700);
        ui().sbAgcMaxAmplitude->setValue(-4);
        ui().chbLimiterEnable->setChecked(true);
        ui().sbLimiterAttack->setValue(3.5);
        ui().sbLimiterRelease->setValue(800);
        ui().sbLimiterHangTime->setValue(900);
        ui().sbLimiterInputBoost->setValue(12);
        ui().sbLimiterMaxAmplitude->setValue(-9);
        ui().chbClipperEnable->setChecked(true);
        ui().sbClipperThreshold->setValue(-17);
        QCheckBox* en[] = {ui().chbEnableFilter_1, ui().chbEnableFilter_2, ui().chbEnableFilter_3, ui().chbEnableFilter_4,
                           ui().chbEnableFilter_5};
        QComboBox* ty[] = {ui().cbFilterType_1, ui().cbFilterType_2, ui().cbFilterType_3, ui().cbFilterType_4,
                           ui().cbFilterType_5};
        QSpinBox* fr[] = {ui().sbFilterFreq_1, ui().sbFilterFreq_2, ui().sbFilterFreq_3, ui().sbFilterFreq_4,
                          ui().sbFilterFreq_5};
        QDoubleSpinBox* q[] = {ui().sbFilterQuality_1, ui().sbFilterQuality_2, ui().sbFilterQuality_3,
                               ui().sbFilterQuality_4, ui().sbFilterQuality_5};
        QDoubleSpinBox* g[] = {ui().sbFilterGain_1, ui().sbFilterGain_2, ui().sbFilterGain_3, ui().sbFilterGain_4,
                               ui().sbFilterGain_5};
        // Each band gets its own values, so that a key wired to the wrong band shows up. Band 3 (f
        // = 2), for example, gets type index 3, 1200 Hz, quality 3.5 and gain -4.5.
        for (int f = 0; f < 5; ++f) {
            en[f]->setChecked(true);
            ty[f]->setCurrentIndex(f + 1);
            fr[f]->setValue(1000 + 100 * f);
            q[f]->setValue(1.5 + f);
            g[f]->setValue(-2.5 - f);
        }
        ui().chbEqEnable->setChecked(true);
        ui().slParametricEqGain->setValue(-4);
        QSlider* bg[] = {ui().slParametricEqBand_1, ui().slParametricEqBand_2, ui().slParametricEqBand_3,
                         ui().slParametricEqBand_4, ui().slParametricEqBand_5, ui().slParametricEqBand_6,
                         ui().slParametricEqBand_7, ui().slParametricEqBand_8, ui().slParametricEqBand_9,
                         ui().slParametricEqBand_10};
        // The gains run from -4 to 5. For b = 4 the formula would give 0, which is the default and
        // would prove nothing, so that band gets 9 instead.
        for (int b = 0; b < 10; ++b)
            bg[b]->setValue(b - 4 == 0 ? 9 : b - 4);
        // These are dial positions, not Hz or quality values: 2600 against the default position
        // 2491, and 1234 against 200.
        ui().slParametricEqFreq_3->setValue(2600);
        ui().slParametricEqQuality_4->setValue(1234);
        ui().chbRotatorEnable->setChecked(true);
        ui().sbRotatorFreq->setValue(500);
        ui().sbRotatorTaps->setValue(9);
        ui().dsbReverbEnable->setChecked(true);
        ui().dsbReverbMix->setValue(0.7);
        ui().dsbReverbGain->setValue(0.4);
        ui().chbSavePfofileForEachMic->setChecked(false);
    }

    // The manager is declared before the window, so it is constructed first and destroyed last;
    // the window keeps a valid manager for its whole life.
    Manager manager;
    std::unique_ptr<Transmitter> window;
};

} // namespace

// Reading is not a no-op when the group is missing: each checked control must fall back to its
// default, even though it was moved before. Microphone profiles and the chosen processing profile
// are the exceptions and stay as they were.
TEST_F(Settings, AFileWithoutTheGroupGivesEveryDefault)
{
    moveEverything();
    // An entry placed before the read, to show that reading a file without microphone groups does
    // not empty the map.
    window->micProfiles.insert(1, window->currentProcProfile());
    const int procIndex = ui().cbProcProfile->currentIndex();
    readFrom({});
    EXPECT_TRUE(ui().chbDcBlockEnable->isChecked());
    EXPECT_EQ(ui().sbDcBlockTau->value(), 10);
    EXPECT_FALSE(ui().chbPreProcEnable->isChecked());
    EXPECT_EQ(ui().sbPreProcBoost->value(), 20);
    EXPECT_EQ(ui().cbPreProcType->currentIndex(), 1);
    EXPECT_EQ(ui().sbNoiseGateThreshold->value(), -50);
    EXPECT_DOUBLE_EQ(ui().sbCompressorRatio->value(), 3.0);
    EXPECT_EQ(ui().cbCompressorType->currentIndex(), 0);
    EXPECT_EQ(ui().sbCompressorKnee->value(), 15);
    EXPECT_TRUE(ui().chbAgcEnable->isChecked());
    EXPECT_DOUBLE_EQ(ui().sbAgcAttack->value(), 1.0);
    EXPECT_EQ(ui().sbAgcRelease->value(), 400);
    EXPECT_EQ(ui().sbLimiterHangTime->value(), 100);
    EXPECT_FALSE(ui().chbClipperEnable->isChecked());
    EXPECT_EQ(ui().sbClipperThreshold->value(), -10);
    EXPECT_FALSE(ui().chbEnableFilter_1->isChecked());
    EXPECT_EQ(ui().cbFilterType_5->currentIndex(), 6);
    EXPECT_EQ(ui().sbFilterFreq_5->value(), 2000);
    EXPECT_DOUBLE_EQ(ui().sbFilterQuality_4->value(), 5.0);
    EXPECT_DOUBLE_EQ(ui().sbFilterGain_4->value(), -6.0);
    EXPECT_EQ(ui().slParametricEqGain->value(), 0);
    EXPECT_EQ(ui().slParametricEqBand_5->value(), 0);
    EXPECT_EQ(ui().slParametricEqFreq_3->value(), 2491);
    EXPECT_EQ(ui().slParametricEqQuality_4->value(), 200);
    EXPECT_FALSE(ui().chbRotatorEnable->isChecked());
    EXPECT_EQ(ui().sbRotatorFreq->value(), 200);
    EXPECT_EQ(ui().sbRotatorTaps->value(), 18);
    EXPECT_DOUBLE_EQ(ui().dsbReverbMix->value(), 0.3);
    EXPECT_DOUBLE_EQ(ui().dsbReverbGain->value(), 1.0);
    EXPECT_TRUE(ui().chbSavePfofileForEachMic->isChecked());
    EXPECT_TRUE(window->lastProfileDir().isEmpty());
    EXPECT_EQ(window->micProfiles.keys(), QList<int>{1});
    EXPECT_EQ(ui().cbProcProfile->currentIndex(), procIndex);
}

// The same stored value is read under two sets of rules. The main group drops a value that is out
// of range or not a number of the right kind and uses the control's default. A microphone group
// mostly pulls it to the nearest limit: a threshold of -90 becomes -50 in the main group but -80
// in the profile.
TEST_F(Settings, ReadRulesOfBothGroupKinds)
{
    // One key with its stored value, and the result expected in each place. Both getters return
    // double, so that integer and fractional settings can share one table.
    struct Row
    {
        const char* key;
        QVariant stored;
        // What the main group's control shows, and what a microphone profile holds.
        std::function<double()> control;
        double main;
        std::function<double(const TxProcProfile&)> field;
        double mic;
    };
    // Text that does not parse counts as 0 in a microphone group before the limits apply: "abc"
    // leaves a boost of 0, while "7.0" is no integer, becomes 0 and is raised to a tau of 1.
    // RotatorTaps keeps 99 there, although the main control refuses it. For EqualizerBand4Quality
    // the main group takes 45 as a dial position, while the profile ends up with a quality of 2.
    const std::vector<Row> rows{
        {"NoiseGateThreshold", -90, [&] { return ui().sbNoiseGateThreshold->value(); }, -50,
         [](const TxProcProfile& p) { return p.noiseGateThreshold; }, -80},
        {"Filter2Quality", 25, [&] { return ui().sbFilterQuality_2->value(); }, 15,
         [](const TxProcProfile& p) { return p.filterQuality[1]; }, 15},
        {"Filter2Freq", 20000, [&] { return ui().sbFilterFreq_2->value(); }, 50,
         [](const TxProcProfile& p) { return p.filterFreq[1]; }, 18000},
        {"CompressorType", 5, [&] { return ui().cbCompressorType->currentIndex(); }, 0,
         [](const TxProcProfile& p) { return p.compressorType; }, 1},
        {"EqualizerBand1Freq", 5, [&] { return ui().slParametricEqFreq_1->value(); }, 1778,
         [](const TxProcProfile& p) { return p.equalizer.bandFreqs[0]; }, 20},
        {"EqualizerBand4Quality", 45, [&] { return ui().slParametricEqQuality_4->value(); }, 45,
         [](const TxProcProfile& p) { return p.equalizer.bandQualities[3]; }, 2},
        {"EqualizerGain", "2.5", [&] { return ui().slParametricEqGain->value(); }, 0,
         [](const TxProcProfile& p) { return p.equalizer.gain; }, 0},
        {"PreProcBoost", "abc", [&] { return ui().sbPreProcBoost->value(); }, 20,
         [](const TxProcProfile& p) { return p.preProcBoost; }, 0},
        {"RotatorTaps", 99, [&] { return ui().sbRotatorTaps->value(); }, 18,
         [](const TxProcProfile& p) { return p.rotatorTaps; }, 99},
        {"AgcAttack", "nan", [&] { return ui().sbAgcAttack->value(); }, 1,
         [](const TxProcProfile& p) { return p.agcAttack; }, 0.1},
        {"DcBlockTau", "7.0", [&] { return ui().sbDcBlockTau->value(); }, 10,
         [](const TxProcProfile& p) { return p.dcBlockTau; }, 1},
        {"NoiseGateRatio", 0.5, [&] { return ui().sbNoiseGateRatio->value(); }, 3,
         [](const TxProcProfile& p) { return p.noiseGateRatio; }, 3},
        {"ReverbDecay", "x", [&] { return ui().dsbReverbDecay->value(); }, 0.5,
         [](const TxProcProfile& p) { return p.reverbDecay; }, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Without this the profile left by the previous row would satisfy the check for entry 1,
        // even if this row's group were ignored.
        window->micProfiles.clear();
        // Writes the value twice into one file, once as the main key and once under MicProfile1.
        // The numbered name gives each row its own file; the temporary byte array lives until the
        // whole call has returned, so the pointer passed to it stays valid.
        readFrom({{row.key, row.stored}, {QStringLiteral("MicProfile1/") + row.key, row.stored}},
                 QByteArray("rules" + QByteArray::number(n++)).constData());
        EXPECT_DOUBLE_EQ(row.control(), row.main) << row.key;
        // Stops here if the entry is missing, because operator[] on the next line would quietly
        // insert a default profile and compare that.
        ASSERT_TRUE(window->micProfiles.contains(1)) << row.key;
        EXPECT_DOUBLE_EQ(row.field(window->micProfiles[1]), row.mic) << row.key;
    }
    // Missing keys: the main group's dial position of 310 Hz, the microphone's 300 Hz.
    window->micProfiles.clear();
    // Moves the dial off its default first, so that 2491 can only come from the read that follows.
    ui().slParametricEqFreq_3->setValue(3000);
    // A single key is enough to make a microphone profile; the rest of it is filled with the
    // defaults of the microphone table, which differ from those of the main group.
    readFrom({{"MicProfile0/DcBlockTau", 12}}, "missing");
    EXPECT_EQ(ui().slParametricEqFreq_3->value(), 2491);
    EXPECT_EQ(window->micProfiles[0].equalizer.bandFreqs[2], 300.0);
    EXPECT_EQ(window->micProfiles[0].name, QStringLiteral("Default"));
    EXPECT_TRUE(window->micProfiles[0].equalizer.name.isEmpty());
    // Band 1 has no quality key (the keys cover bands 2 to 9), so its quality stays 0 after a
    // read.
    EXPECT_EQ(window->micProfiles[0].equalizer.bandQualities[0], 0.0);
    EXPECT_EQ(window->micProfiles[0].compressorThreshold, -40);
}

// Shows which group names yield a microphone profile and under which number. The distinct tau
// values tell from which group an entry was filled.
TEST_F(Settings, MicrophoneGroupNames)
{
    window->micProfiles.clear();
    readFrom({{"MicProfile0/DcBlockTau", 20},
              {"MicProfile2/DcBlockTau", 22},
              {"MicProfile3/DcBlockTau", 23},
              {"MicProfile/DcBlockTau", 24},
              {"MicProfileX/DcBlockTau", 25},
              {"OldMicProfile1/DcBlockTau", 21},
              {"micprofile2/DcBlockTau", 26},
              {"lastProfileDir", QStringLiteral("/tmp/prófiles").toUtf8()}});
    // Number 3 is refused, and names without a number make no entry. They do not land on
    // microphone 0 either, since that one keeps 20 and not 24 or 25.
    EXPECT_EQ(window->micProfiles.keys(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(window->micProfiles[0].dcBlockTau, 20);
    // The number counts even when the group name has something in front of it: OldMicProfile1
    // supplies microphone 1.
    EXPECT_EQ(window->micProfiles[1].dcBlockTau, 21);
    // The match is case sensitive: 22 comes from MicProfile2, and the 26 stored under the
    // lower-case name must not replace it.
    EXPECT_EQ(window->micProfiles[2].dcBlockTau, 22);
    // The directory is stored as UTF-8 bytes, and the accented letter shows that it is decoded as
    // such.
    EXPECT_EQ(window->lastProfileDir(), QStringLiteral("/tmp/prófiles"));

    window->micProfiles.clear();
    readFrom({{"MicProfile-1/DcBlockTau", 31}}, "minus");
    // The minus sign is not read as part of the number, so the group "MicProfile-1" fills
    // microphone 1 and no negative index appears.
    EXPECT_EQ(window->micProfiles.keys(), QList<int>{1});
}

// Writes from one window and reads into another with its own manager, so that the values compared
// can only have travelled through the file.
TEST_F(Settings, RoundTripOfEveryKeyAndMicrophoneGroups)
{
    moveEverything();
    TxProcProfile mic0 = window->currentProcProfile();
    // The clipper type and knee have keys in the microphone groups but not in the main group.
    // Values off the defaults show that they survive there.
    mic0.clipperType = 1;
    mic0.clipperKnee = 2.5;
    TxProcProfile mic4 = mic0;
    mic4.dcBlockTau = 44;
    // Microphone 4 is outside the numbers the reader accepts. It is written all the same, as the
    // checks at the end of the test show, but does not come back.
    window->micProfiles = {{0, mic0}, {4, mic4}};
    const QString path = file("roundtrip");
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("Receiver0");
        window->writeSettings(&s);
        EXPECT_EQ(s.group(), QStringLiteral("Receiver0"));
    }
    const TxProcProfile written = window->currentProcProfile();

    Manager other;
    Transmitter fresh(&other, 0);
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup("Receiver0");
    fresh.readSettings(&s);
    TxProcProfile read = fresh.currentProcProfile();
    // The clipper's hidden controls have no key.
    read.clipperType = written.clipperType;
    read.clipperKnee = written.clipperKnee;
    read.clipperOutGain = written.clipperOutGain;
    expectSameProfile(read, written);
    EXPECT_FALSE(fresh.ui.chbSavePfofileForEachMic->isChecked());
    EXPECT_EQ(fresh.micProfiles.keys(), QList<int>{0});
    TxProcProfile want = mic0;
    // The profile name and the equalizer's name are not among the stored keys, so a profile read
    // back is called "Default" and has an unnamed equalizer. The qualities of the first and last
    // band have no keys either and come back as 0.
    want.name = "Default";
    want.equalizer.name.clear();
    want.equalizer.bandQualities[0] = want.equalizer.bandQualities[9] = 0;
    want.clipperOutGain = fresh.ui.sbClipperOutGain->value();
    expectSameProfile(fresh.micProfiles[0], want);
    EXPECT_TRUE(s.childGroups().contains("TransmitterGui"));
    s.beginGroup("TransmitterGui");
    EXPECT_TRUE(s.childGroups().contains("MicProfile4"));
    EXPECT_TRUE(s.childGroups().contains("TxAnalyzer"));
}

namespace {

// A value of the control's range other than 'fallback'.
void moveOff(QWidget* control, double fallback)
{
    // Handles each kind of control in the key table. A check box gets the opposite of its default,
    // where a fallback of 0 means unchecked.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(fallback == 0.0);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Takes the next entry, or the first one when the default is the last: with three entries,
        // 1 becomes 2 and 2 becomes 0.
        combo->setCurrentIndex(int(fallback) + 1 < combo->count() ? int(fallback) + 1 : 0);
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
        // One step up, or down to the minimum if the step would pass the maximum. Without that the
        // box would clamp the value, possibly back to the default itself.
        spin->setValue(fallback + spin->singleStep() <= spin->maximum() ? fallback + spin->singleStep() : spin->minimum());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(int(fallback) < spin->maximum() ? int(fallback) + 1 : spin->minimum());
    } else {
        // Sliders and dials share the base class QAbstractSlider, so one branch serves both. A
        // control of another kind fails the assertion, which ends only this helper and not the
        // test that called it.
        auto* slider = qobject_cast<QAbstractSlider*>(control);
        ASSERT_NE(slider, nullptr) << control->objectName().toStdString();
        slider->setValue(int(fallback) < slider->maximum() ? int(fallback) + 1 : slider->minimum());
    }
}

} // namespace

// Every row of the key table reaches the group and comes back from it: each control is moved off
// its default, the group written, and read into a second window.
TEST_F(Settings, EveryRowOfTheKeyTableIsWrittenAndReadBack)
{
    const QVector<txform::SavedControl> rows = txform::savedControls(ui());
    // The group's 104 keys but "lastProfileDir" and "CurrentTxProfile".
    ASSERT_EQ(rows.size(), 102);
    QStringList keys;
    for (const txform::SavedControl& row : rows) {
        keys << row.key;
        moveOff(row.control, row.fallback);
    }
    // removeDuplicates returns how many entries it removed, so 0 means that the keys are unique.
    // With a repeated key, one control would overwrite the other's value in the group.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    // The values are collected in a second pass, after all controls were moved. If moving one
    // control changes another, the list still holds what the window will really write.
    QVector<QVariant> moved;
    for (const txform::SavedControl& row : rows)
        moved << txform::controlValue(row.control);
    const QString path = file("every-row");
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("Receiver0");
        window->writeSettings(&s);
    }
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("Receiver0/TransmitterGui");
        for (int i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(s.contains(rows[i].key)) << rows[i].key.toStdString();
            // Compared as text, because the INI format stores plain strings and a value read back
            // need not have the type it was written with.
            EXPECT_EQ(s.value(rows[i].key).toString(), moved[i].toString()) << rows[i].key.toStdString();
        }
    }

    Manager other;
    Transmitter fresh(&other, 0);
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup("Receiver0");
    fresh.readSettings(&s);
    const QVector<txform::SavedControl> read = txform::savedControls(fresh.ui);
    ASSERT_EQ(read.size(), rows.size());
    // Compares row by row, which works because both windows list their controls in the same table
    // order.
    for (int i = 0; i < read.size(); ++i)
        EXPECT_EQ(txform::controlValue(read[i].control), moved[i]) << read[i].key.toStdString();
}

// Two windows, numbered 0 and 1, write into the same file under their own receiver groups. Both
// store the main keys, but the analyser's group appears only under the first.
TEST_F(Settings, TheAnalyzerGroupIsWrittenForTransceiverZeroOnly)
{
    Manager other;
    Transmitter second(&other, 1);
    const QString path = file("analyzer");
    {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("Receiver0");
        window->writeSettings(&s);
        // Without leaving the first group, the next beginGroup would nest and the second window's
        // keys would end up under Receiver0/Receiver1.
        s.endGroup();
        s.beginGroup("Receiver1");
        second.writeSettings(&s);
    }
    QSettings s(path, QSettings::IniFormat);
    EXPECT_TRUE(s.contains("Receiver0/TransmitterGui/TxAnalyzer/Freq"));
    EXPECT_TRUE(s.contains("Receiver1/TransmitterGui/DcBlockTau"));
    EXPECT_FALSE(s.contains("Receiver1/TransmitterGui/TxAnalyzer/Freq"));
}

// Has Python's configparser read the file, so that the text on disk is checked and not just what
// QSettings makes of its own output.
TEST_F(Settings, TheWrittenGroupAsAnotherReaderSeesIt)
{
    moveEverything();
    // The added entry exists only in the combo box and has no profile behind it. With signals
    // blocked, choosing it does not set off the window's reaction to a new profile, and the
    // controls keep the values set above.
    ui().cbProcProfile->blockSignals(true);
    ui().cbProcProfile->addItem(QStringLiteral("Läufer"));
    ui().cbProcProfile->setCurrentIndex(ui().cbProcProfile->count() - 1);
    ui().cbProcProfile->blockSignals(false);
    const QString path = file("configparser");
    {
        QSettings s(path, QSettings::IniFormat);
        // Written at the top level on purpose: QSettings turns the first group into the INI
        // section, so the keys sit in [TransmitterGui]. Inside Receiver0 they would carry a
        // "TransmitterGui\" prefix instead.
        window->writeSettings(&s);
    }
    QProcess python;
    // The raw parser leaves percent signs alone, and optionxform = str keeps the case of the keys,
    // which configparser would otherwise turn to lower case.
    python.start("/usr/bin/python3", {"-c", R"(
import configparser, json, sys
c = configparser.RawConfigParser()
c.optionxform = str
c.read(sys.argv[1], encoding='utf-8')
print(json.dumps(dict(c['TransmitterGui'])))
)", path});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject keys = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    // The numbers follow from moveEverything: Filter5Freq is 1000 + 100 * 4 = 1400, Filter2Quality
    // 1.5 + 1 = 2.5, Filter4Gain -2.5 - 3 = -5.5. The two byte arrays show the @ByteArray form, in
    // which the profile name appears as escaped UTF-8 bytes.
    const std::vector<std::pair<const char*, QString>> expected{
        {"DcBlockEnable", "false"}, {"DcBlockTau", "77"}, {"PreProcEnable", "true"}, {"PreProcBoost", "-7"},
        {"PreProcMode", "2"}, {"NoiseGateRatio", "7.5"}, {"NoiseGateThreshold", "-22"}, {"CompressorType", "1"},
        {"AgcEnable", "false"}, {"AgcAttack", "2.5"}, {"LimiterMaxAmplitude", "-9"}, {"ClipperThreshold", "-17"},
        {"Filter1Enable", "true"}, {"Filter3Type", "3"}, {"Filter5Freq", "1400"}, {"Filter2Quality", "2.5"},
        {"Filter4Gain", "-5.5"}, {"EqualizerProile", QString::number(ui().cbEqProfile->currentIndex())},
        {"EqualizerEnable", "true"}, {"EqualizerGain", "-4"}, {"EqualizerBand1Gain", "-4"}, {"EqualizerBand5Gain", "9"},
        {"EqualizerBand3Freq", "2600"}, {"EqualizerBand4Quality", "1234"}, {"RotatorEnable", "true"},
        {"RotatorFreq", "500"}, {"RotatorTaps", "9"}, {"ReverbEnable", "true"}, {"ReverbEchoVolume", "0.7"},
        {"ReverbOutGain", "0.4"}, {"SaveProfileForEachMic", "false"}, {"lastProfileDir", "@ByteArray()"},
        {"CurrentTxProfile", QStringLiteral("@ByteArray(L\\xc3\\xa4ufer)")}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(keys.value(QLatin1String(key)).toString(), value) << key;
    // Every filter and equalizer key against its control.
    auto text = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    QCheckBox* en[] = {ui().chbEnableFilter_1, ui().chbEnableFilter_2, ui().chbEnableFilter_3, ui().chbEnableFilter_4,
                       ui().chbEnableFilter_5};
    QComboBox* ty[] = {ui().cbFilterType_1, ui().cbFilterType_2, ui().cbFilterType_3, ui().cbFilterType_4,
                       ui().cbFilterType_5};
    QSpinBox* fr[] = {ui().sbFilterFreq_1, ui().sbFilterFreq_2, ui().sbFilterFreq_3, ui().sbFilterFreq_4,
                      ui().sbFilterFreq_5};
    QDoubleSpinBox* q[] = {ui().sbFilterQuality_1, ui().sbFilterQuality_2, ui().sbFilterQuality_3,
                           ui().sbFilterQuality_4, ui().sbFilterQuality_5};
    QDoubleSpinBox* g[] = {ui().sbFilterGain_1, ui().sbFilterGain_2, ui().sbFilterGain_3, ui().sbFilterGain_4,
                           ui().sbFilterGain_5};
    for (int f = 0; f < 5; ++f) {
        const QString n = QString::number(f + 1);
        EXPECT_EQ(keys.value("Filter" + n + "Enable").toString(), en[f]->isChecked() ? "true" : "false");
        EXPECT_EQ(keys.value("Filter" + n + "Type").toString(), QString::number(ty[f]->currentIndex()));
        EXPECT_EQ(keys.value("Filter" + n + "Freq").toString(), QString::number(fr[f]->value()));
        EXPECT_EQ(keys.value("Filter" + n + "Quality").toString(), text(q[f]->value()));
        EXPECT_EQ(keys.value("Filter" + n + "Gain").toString(), text(g[f]->value()));
    }
    QSlider* bg[] = {ui().slParametricEqBand_1, ui().slParametricEqBand_2, ui().slParametricEqBand_3,
                     ui().slParametricEqBand_4, ui().slParametricEqBand_5, ui().slParametricEqBand_6,
                     ui().slParametricEqBand_7, ui().slParametricEqBand_8, ui().slParametricEqBand_9,
                     ui().slParametricEqBand_10};
    QDial* bf[] = {ui().slParametricEqFreq_1, ui().slParametricEqFreq_2, ui().slParametricEqFreq_3,
                   ui().slParametricEqFreq_4, ui().slParametricEqFreq_5, ui().slParametricEqFreq_6,
                   ui().slParametricEqFreq_7, ui().slParametricEqFreq_8, ui().slParametricEqFreq_9,
                   ui().slParametricEqFreq_10};
    // Bands 1 and 10 have no quality key, so this array starts at band 2 and is indexed with b - 1
    // below.
    QDial* bq[] = {ui().slParametricEqQuality_2, ui().slParametricEqQuality_3, ui().slParametricEqQuality_4,
                   ui().slParametricEqQuality_5, ui().slParametricEqQuality_6, ui().slParametricEqQuality_7,
                   ui().slParametricEqQuality_8, ui().slParametricEqQuality_9};
    for (int b = 0; b < 10; ++b) {
        const QString n = QString::number(b + 1);
        EXPECT_EQ(keys.value("EqualizerBand" + n + "Gain").toString(), QString::number(bg[b]->value()));
        EXPECT_EQ(keys.value("EqualizerBand" + n + "Freq").toString(), QString::number(bf[b]->value()));
        if (b >= 1 && b <= 8) {
            EXPECT_EQ(keys.value("EqualizerBand" + n + "Quality").toString(), QString::number(bq[b - 1]->value()));
        }
    }
    // 104 keys of the main group (plus the analyser's keys, which sit in their own group).
    int own = 0;
    // In the INI file a nested group becomes part of the key name, separated by a backslash. Names
    // containing one therefore belong to a subgroup and are not counted.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        own += it.key().contains('\\') ? 0 : 1;
    // The 102 rows of the key table plus lastProfileDir and CurrentTxProfile.
    EXPECT_EQ(own, 104);
    EXPECT_FALSE(keys.contains("EqualizerBand1Quality"));
    EXPECT_FALSE(keys.contains("ClipperKnee"));
}

// A profile named in the file is selected and applied after the group's own keys, so its values
// win. If that profile is already selected, nothing is applied and the keys from the file stand.
TEST_F(Settings, CurrentProfileFromTheFile)
{
    TxProcProfile quiet = window->currentProcProfile();
    quiet.name = "Quiet66";
    txProcProfiles().addTxProcProfile(quiet);
    TxProcProfile loud = quiet;
    loud.name = "Loud66";
    loud.dcBlockTau = 88;
    ASSERT_TRUE(txProcProfiles().addTxProcProfile(loud));
    // A new window is built so that its list of profiles includes the two just added.
    window = std::make_unique<Transmitter>(&manager, 0u);
    // Loud66 must not be selected yet, or the read below would find nothing to change and the test
    // would miss the case it is for.
    ASSERT_NE(ui().cbProcProfile->currentText(), QStringLiteral("Loud66"));
    readFrom({{"DcBlockTau", 12}, {"CurrentTxProfile", QByteArray("Loud66")}});
    EXPECT_EQ(ui().cbProcProfile->currentText(), QStringLiteral("Loud66"));
    EXPECT_EQ(ui().sbDcBlockTau->value(), 88); // applied over the value just read
    // Naming the current one changes nothing.
    readFrom({{"DcBlockTau", 13}, {"CurrentTxProfile", QByteArray("Loud66")}}, "again");
    // The selection is unchanged, so the profile's 88 is not applied again and the 13 from the
    // file remains.
    EXPECT_EQ(ui().sbDcBlockTau->value(), 13);
    // The profile list is reached through a global function and does not belong to the fixture, so
    // the two profiles have to be taken out again.
    txProcProfiles().removeTxProcProfile("Loud66");
    txProcProfiles().removeTxProcProfile("Quiet66");
}

// Walks through the switch step by step; the order matters, because each call depends on the
// current index and the profiles left by the one before. The index starts at -1, meaning that no
// microphone has been set yet.
TEST_F(Settings, MicrophoneSwitching)
{
    TxProcProfile p0 = window->currentProcProfile();
    p0.dcBlockTau = 61;
    ui().chbSavePfofileForEachMic->setChecked(true);

    window->setCurrentMic(1); // before initDone
    EXPECT_EQ(window->currentMic, -1);
    // Set by hand here. Until it is true, setCurrentMic ignores its argument and leaves the index
    // at -1.
    window->initDone = true;
    window->setCurrentMic(-2);
    EXPECT_EQ(window->currentMic, -1);
    const int tau = ui().sbDcBlockTau->value();
    window->setCurrentMic(1); // first effective call: no entry made, nothing changes
    EXPECT_EQ(window->currentMic, 1);
    EXPECT_TRUE(window->micProfiles.isEmpty());
    EXPECT_EQ(ui().sbDcBlockTau->value(), tau);

    window->micProfiles.insert(0, p0);
    window->setCurrentMic(0); // applied
    EXPECT_EQ(window->currentMic, 0);
    EXPECT_EQ(ui().sbDcBlockTau->value(), 61);
    window->setCurrentMic(0); // same: nothing
    // Microphone 2 has no profile, so the present controls are copied into a new entry. They still
    // hold the 61 applied for microphone 0.
    window->setCurrentMic(2); // copy of the present controls
    EXPECT_EQ(window->currentMic, 2);
    ASSERT_TRUE(window->micProfiles.contains(2));
    EXPECT_EQ(window->micProfiles[2].dcBlockTau, 61);
    EXPECT_EQ(ui().sbDcBlockTau->value(), 61);

    // With separate profiles switched off, a change of microphone is ignored altogether, and even
    // the index stays at 2.
    ui().chbSavePfofileForEachMic->setChecked(false);
    window->setCurrentMic(0);
    EXPECT_EQ(window->currentMic, 2);
    ui().chbSavePfofileForEachMic->setChecked(true);
    // The index is still 2, so this call counts as no change. The map keeps its two entries, 0 and
    // 2; microphone 1 never got one.
    window->setCurrentMic(2); // compared with the index kept
    EXPECT_EQ(window->micProfiles.size(), 2);
    window->setCurrentMic(0);
    EXPECT_EQ(window->currentMic, 0);

    // A fresh window with a stored profile for microphone 0 applies it from currentMic -1.
    Transmitter fresh(&manager, 0);
    fresh.initDone = true;
    fresh.ui.chbSavePfofileForEachMic->setChecked(true);
    p0.dcBlockTau = 62;
    fresh.micProfiles.insert(0, p0);
    // The first effective call does apply a profile if one is stored. Only the copying of the
    // present controls is left out when the index comes from -1, as the call for microphone 1
    // showed above.
    fresh.setCurrentMic(0);
    EXPECT_EQ(fresh.ui.sbDcBlockTau->value(), 62);
}

TEST_F(Settings, TabTextsFilterBoxWidthsAndAgc)
{
    // All five type boxes take their minimum width from the first frequency box, at one and a half
    // times its width and rounded down: 81 gives 121, and 100 gives 150 further below.
    ui().sbFilterFreq_1->resize(81, ui().sbFilterFreq_1->height());
    const QString title = ui().tabWidget->tabText(0);
    window->updateTabText();
    for (QComboBox* c : {ui().cbFilterType_1, ui().cbFilterType_2, ui().cbFilterType_3, ui().cbFilterType_4,
                         ui().cbFilterType_5})
        EXPECT_EQ(c->minimumWidth(), 121);
    EXPECT_EQ(ui().tabWidget->tabText(0), title);
    EXPECT_EQ(ui().cbFilterType_1->itemText(0), QStringLiteral("Lowpass"));
    ui().sbFilterFreq_1->resize(100, ui().sbFilterFreq_1->height());
    // The width is worked out again on this call too, so it follows the box's new size.
    window->on4K(true);
    EXPECT_EQ(ui().cbFilterType_3->minimumWidth(), 150);

    // The second call passes the same state again and must not emit the signal, hence a count of
    // 1. The manager's own flag has to follow the change as well.
    QSignalSpy agc(window.get(), &Transmitter::agcEnableChanged);
    const bool now = ui().chbAgcEnable->isChecked();
    window->setAgcEnable(!now);
    window->setAgcEnable(!now);
    EXPECT_EQ(agc.count(), 1);
    EXPECT_EQ(manager.txAgcEnable(), !now);
}

namespace {

// The keys "<stem><1..count><what>" of one family, in index order.
QStringList family(const char* stem, int from, int to, const char* what)
{
    // Both ends are included, so 2 to 9 gives eight keys; a 'from' above 'to' gives an empty list.
    QStringList keys;
    for (int i = from; i <= to; ++i)
        keys << QLatin1String(stem) + QString::number(i) + QLatin1String(what);
    return keys;
}

QStringList filterAndEqualizerKeys()
{
    QStringList keys;
    // Grouped by setting and not by filter: all five Enable keys come first, then the five Type
    // keys and so on, 25 in all.
    for (const char* what : {"Enable", "Type", "Freq", "Quality", "Gain"})
        keys << family("Filter", 1, 5, what);
    return keys;
}

QStringList equalizerBandKeys()
{
    // 10 gains, 10 frequencies and 8 qualities, 28 keys. The first and last band are left out of
    // the qualities.
    return family("EqualizerBand", 1, 10, "Gain") + family("EqualizerBand", 1, 10, "Freq")
           + family("EqualizerBand", 2, 9, "Quality");
}

} // namespace

// The settings read applies the main group's keys in this order: the compressor before the
// rotator and reverb, the AGC, limiter and clipper after them, the equalizer profile before the
// equalizer's own keys.
TEST_F(Settings, TheSettingsReadOrder)
{
    // The key names are part of the file format, so "EqualizerProile" has to stay spelled as it is
    // for stored settings to be found again.
    QStringList expected{"DcBlockEnable",   "DcBlockTau",         "PreProcEnable",     "PreProcAttack",
                         "PreProcRelease",  "PreProcBoost",       "PreProcMode",       "NoiseGateEnable",
                         "NoiseGateRatio",  "NoiseGateThreshold", "NoiseGateAttack",   "NoiseGateRelease",
                         "CompressorEnable", "CompressorRatio",   "CompressorThreshold", "CompressorAttack",
                         "CompressorRelease", "CompressorType",   "CompressorKnee",    "RotatorEnable",
                         "RotatorFreq",     "RotatorTaps",        "ReverbEnable",      "ReverbEchoVolume",
                         "ReverbDelay",     "ReverbEarlyMix",     "ReverbRoomSize",    "ReverbDensity",
                         "ReverbBandwidth", "ReverbDamping",      "ReverbDecay",       "ReverbOutGain",
                         "AgcEnable",       "AgcAttack",          "AgcRelease",        "AgcHangTime",
                         "AgcMaxAmplitude", "LimiterEnable",      "LimiterAttack",     "LimiterRelease",
                         "LimiterHangTime", "LimiterInputBoost",  "LimiterMaxAmplitude", "ClipperEnable",
                         "ClipperThreshold"};
    expected << filterAndEqualizerKeys() << "EqualizerProile"
             << "EqualizerEnable"
             << "EqualizerGain" << equalizerBandKeys() << "SaveProfileForEachMic";
    QStringList order;
    for (const txform::SavedControl& row : txform::settingsReadOrder(ui()))
        order << row.key;
    // Joined with line breaks, so that a failure is reported as a line-by-line difference and the
    // misplaced key is easy to spot.
    EXPECT_EQ(order.join('\n').toStdString(), expected.join('\n').toStdString());
}

// A microphone group holds the keys of its table, each once, in this order of reading.
TEST_F(Settings, TheMicrophoneGroupKeysAndTheirOrder)
{
    // Unlike the main group, this one has ClipperType, ClipperKnee and ClipperOutGain, but neither
    // EqualizerProile nor SaveProfileForEachMic. That makes 103 keys against the main table's 102.
    QStringList expected{"DcBlockEnable",      "DcBlockTau",        "PreProcEnable",      "PreProcAttack",
                         "PreProcRelease",     "PreProcBoost",      "PreProcMode",        "NoiseGateEnable",
                         "NoiseGateRatio",     "NoiseGateThreshold", "NoiseGateAttack",   "NoiseGateRelease",
                         "CompressorEnable",   "CompressorRatio",   "CompressorThreshold", "CompressorAttack",
                         "CompressorRelease",  "CompressorType",    "CompressorKnee",     "AgcEnable",
                         "AgcAttack",          "AgcRelease",        "AgcHangTime",        "AgcMaxAmplitude",
                         "LimiterEnable",      "LimiterAttack",     "LimiterRelease",     "LimiterHangTime",
                         "LimiterInputBoost",  "LimiterMaxAmplitude", "ClipperEnable",    "ClipperType",
                         "ClipperKnee",        "ClipperThreshold",  "ClipperOutGain"};
    expected << filterAndEqualizerKeys() << "RotatorEnable"
             << "RotatorFreq"
             << "RotatorTaps"
             << "ReverbEnable"
             << "ReverbEchoVolume"
             << "ReverbDelay"
             << "ReverbEarlyMix"
             << "ReverbRoomSize"
             << "ReverbDensity"
             << "ReverbBandwidth"
             << "ReverbDamping"
             << "ReverbDecay"
             << "ReverbOutGain"
             << "EqualizerEnable"
             << "EqualizerGain" << equalizerBandKeys();
    QStringList order;
    for (const txform::MicProfileKey& row : txform::micProfileKeys(ui()))
        order << row.key;
    EXPECT_EQ(order.join('\n').toStdString(), expected.join('\n').toStdString());

    window->micProfiles = {{1, window->currentProcProfile()}};
    const QString path = file("mic-keys");
    {
        QSettings s(path, QSettings::IniFormat);
        window->writeSettings(&s);
    }
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup("TransmitterGui/MicProfile1");
    QStringList stored = s.allKeys();
    // allKeys does not report the order of writing, so both lists are sorted and only their
    // contents compared. The order of reading was checked above, before 'expected' is sorted here.
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored.join('\n').toStdString(), expected.join('\n').toStdString());
}
