// Transmit profile files: export and import through scripted file dialogs, the read rules, and
// what happens when a file cannot be written or read.
#include "Transmitter.h"

#include "ConfigDirectory.h"
#include "Manager.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"
#include "TxProfileFields.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

using vtr::test::scriptedPrompts;

// Gives each test its own manager and window, and puts the process-wide equalizer store back
// afterwards. Scripted answers have to be queued before the slot that asks for them is called,
// which exportTo and importFrom take care of.
class ProfileFile : public ::testing::Test
{
protected:
    ProfileFile()
        : savedEqualizers(txEqualizerProfiles().profiles()), window(std::make_unique<Transmitter>(&manager, 0u))
    {
    }
    ~ProfileFile() override
    {
        // The window goes first, so it is no longer there when the store changes under it; the
        // manager, a member declared before it, is destroyed later still.
        window.reset();
        txEqualizerProfiles().profiles() = savedEqualizers;
    }
    // Looks the window up on each call, because a test may replace it.
    Ui_Transmitter& ui() { return window->ui; }

    void exportTo(const QString& path)
    {
        scriptedPrompts().answerSaveFile(path);
        window->onWriteProfileToFile();
    }
    void importFrom(const QString& path)
    {
        scriptedPrompts().answerOpenFile(path);
        window->onReadProfileFromFile();
    }
    // Writes 'keys' into the file's group.
    static QString fileWith(const QString& dir, const QVariantMap& keys, const char* group = "Vantrel2TransmitterProcessingSettings")
    {
        // The file name is fixed and QSettings keeps keys already in a file, so each call needs a
        // fresh folder to hold only the given keys.
        const QString path = dir + "/p.txp";
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup(group);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            s.setValue(it.key(), it.value());
        // The settings object is destroyed on return, which writes the file out before the caller
        // reads it.
        return path;
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, the same as an empty file, so a
        // comparison needs a size check beside it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are built in this order: the store is copied before a window can touch it, and the
    // manager exists before the window that is given its address.
    QVector<TxEqualizerProfile> savedEqualizers;
    Manager manager;
    std::unique_ptr<Transmitter> window;
};

// Makes writes past a given file size fail for as long as the object lives. The limit holds for
// the whole process, test output files included, so the scope should be kept small.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default this signal ends the process; ignored, it lets the write return an error
        // instead. It is set before the limit is lowered so that no write can fall between the
        // two.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered, since an ordinary process could not raise the hard one
        // again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse: the limit is lifted while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

} // namespace

TEST_F(ProfileFile, RoundTripMovesOnlyTheEqualizerBoxToItemZero)
{
    TxEqualizerProfile bright;
    bright.name = "Bright66";
    bright.bandGains[9] = 12;
    ASSERT_TRUE(txEqualizerProfiles().addTxEqualizerProfile(bright));
    // The profile boxes are filled when a window is built, so a new one is needed to offer
    // "Bright66". The new window is built before the old one is destroyed, so for a moment both
    // share the manager.
    window = std::make_unique<Transmitter>(&manager, 0u);
    ui().cbEqProfile->setCurrentIndex(Transmitter::indexOfItemText(ui().cbEqProfile, "Bright66"));
    // bandGains counts from 0 and the sliders from 1, so bandGains[9] shows on band 10.
    ASSERT_EQ(ui().slParametricEqBand_10->value(), 12);
    ui().slParametricEqBand_3->setValue(-7);
    ui().sbDcBlockTau->setValue(41);
    ui().chbRotatorEnable->setChecked(true);
    ui().sbAgcAttack->setValue(1.5);
    ui().cbCompressorType->setCurrentIndex(1);
    TxProcProfile before = window->currentProcProfile();

    const QString dir = vtr::test::freshDir("txp-roundtrip");
    exportTo(dir + "/mine.txp");
    ASSERT_TRUE(QFile::exists(dir + "/mine.txp"));
    EXPECT_EQ(window->lastProfileDir(), dir);

    // Moved away from the exported 41 and -7, so that the comparison below can only succeed if the
    // import brings them back.
    ui().sbDcBlockTau->setValue(3);
    ui().slParametricEqBand_3->setValue(5);
    importFrom(dir + "/mine.txp");
    EXPECT_EQ(ui().cbEqProfile->currentIndex(), 0);
    EXPECT_EQ(manager.txEqualizerProfile(), 0);
    TxProcProfile after = window->currentProcProfile();
    // The equalizer name follows the box, which now stands on item 0, so it is levelled before the
    // other fields are compared.
    before.equalizer.name = after.equalizer.name;
    expectSameProfile(after, before);
    // One save and one open dialog; a warning would have made it three.
    EXPECT_TRUE(scriptedPrompts().asked().size() == 2u);

    // What the file holds: the group, the misspelt key, no equalizer profile index.
    QSettings s(dir + "/mine.txp", QSettings::IniFormat);
    s.beginGroup("Vantrel2TransmitterProcessingSettings");
    EXPECT_EQ(s.value("NoiseGateThreashold").toInt(), ui().sbNoiseGateThreshold->value());
    EXPECT_FALSE(s.contains("EqualizerProile"));
    EXPECT_FALSE(s.contains("ClipperKnee"));
    EXPECT_FALSE(s.contains("ReverbDecay"));
    EXPECT_EQ(s.allKeys().size(), 90); // 35 + 25 filter keys + 30 equalizer keys
}

TEST_F(ProfileFile, ReadRules)
{
    const QString dir = vtr::test::freshDir("txp-rules");
    // One good value beside several bad ones: the mode equals the item count, one past the last
    // index, and "2.5" is no whole number.
    importFrom(fileWith(dir, {{"AgcAttack", 1.5},
                              {"PreProcMode", ui().cbPreProcType->count()},
                              {"EqualizerBand1Freq", 1000},
                              {"CompressorRatio", "many"},
                              {"DcBlockTau", "2.5"},
                              {"ClipperEnable", "false"},
                              {"Filter3Gain", 19.5}}));
    EXPECT_DOUBLE_EQ(ui().sbAgcAttack->value(), 1.5);
    EXPECT_EQ(ui().cbPreProcType->currentIndex(), 1);
    // Dials hold 1000 log10 of the frequency: 1778 stands for 60 Hz (1778.15), so the file's 1000
    // was not taken over.
    EXPECT_EQ(ui().slParametricEqFreq_1->value(), 1778);
    EXPECT_DOUBLE_EQ(ui().sbCompressorRatio->value(), 3.0);
    // The default, not 2: text that is no whole number is refused as a whole rather than cut.
    EXPECT_EQ(ui().sbDcBlockTau->value(), 10);
    EXPECT_FALSE(ui().chbClipperEnable->isChecked());
    EXPECT_DOUBLE_EQ(ui().sbFilterGain_3->value(), 19.5);

    importFrom(fileWith(vtr::test::freshDir("txp-rules2"), {{"AgcAttack", 1000}}));
    // The box stood at 1.5 from the first import. Ending at 1.0 shows that a value out of range
    // gives the default, neither the old value nor the nearest limit.
    EXPECT_DOUBLE_EQ(ui().sbAgcAttack->value(), 1.0);

    // A readable file without the group: every control takes the table's default.
    ui().sbRotatorTaps->setValue(3);
    importFrom(fileWith(vtr::test::freshDir("txp-other"), {{"Something", 1}}, "OtherGroup"));
    EXPECT_EQ(ui().sbRotatorTaps->value(), 18);
    EXPECT_EQ(ui().sbPreProcBoost->value(), 0);
    EXPECT_TRUE(ui().chbClipperEnable->isChecked());
    EXPECT_EQ(ui().sbNoiseGateThreshold->value(), -50);
    EXPECT_EQ(ui().cbFilterType_4->currentIndex(), 4);
}

TEST_F(ProfileFile, DialogsFoldersAndCancelling)
{
    // The first dialog starts in the configuration folder, parented to the main window.
    scriptedPrompts().answerSaveFile(QString());
    window->onWriteProfileToFile();
    auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::SaveFile);
    EXPECT_EQ(asked[0].title, QStringLiteral("Save TX Profile"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("Profile (*.txp)"));
    EXPECT_EQ(asked[0].dir, configDirectory());
    EXPECT_EQ(asked[0].parent, manager.mainWindow());
    EXPECT_TRUE(window->lastProfileDir().isEmpty());

    // Cancelled import: nothing changes, not even the folder.
    ui().sbDcBlockTau->setValue(42);
    // Forgets the save dialog above, so that the count below covers the import alone.
    scriptedPrompts().clear();
    scriptedPrompts().answerOpenFile(QString());
    window->onReadProfileFromFile();
    asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::OpenFile);
    EXPECT_EQ(asked[0].title, QStringLiteral("Open TX Profile"));
    EXPECT_EQ(ui().sbDcBlockTau->value(), 42);
    EXPECT_TRUE(window->lastProfileDir().isEmpty());

    // A second export proposes the first one's folder.
    const QString dir = vtr::test::freshDir("txp-folders");
    scriptedPrompts().clear();
    exportTo(dir + "/a.txp");
    exportTo(dir + "/b.txp");
    asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].dir, dir);
}

TEST_F(ProfileFile, FilesThatCannotBeWrittenOrReadWarnAndChangeNothing)
{
    const QString dir = vtr::test::freshDir("txp-fail");
    // Expects the file dialog first and the warning second, then clears the record so that the
    // next case counts from zero. Unlike the file dialogs, the warning belongs to the transmitter
    // window.
    auto expectWarning = [&](const char* what) {
        const auto asked = scriptedPrompts().asked();
        ASSERT_EQ(asked.size(), 2u) << what;
        EXPECT_EQ(asked[1].kind, vtr::PromptService::Kind::Warning) << what;
        EXPECT_EQ(asked[1].parent, window.get()) << what;
        EXPECT_EQ(asked[1].title, QCoreApplication::applicationName()) << what;
        scriptedPrompts().clear();
    };

    // Into a folder that does not exist (it is not created).
    exportTo(dir + "/missing/x.txp");
    expectWarning("missing folder");
    EXPECT_FALSE(QDir(dir + "/missing").exists());

    // Under a file size limit the old file stays as it was, and nothing is left beside it.
    exportTo(dir + "/kept.txp");
    scriptedPrompts().clear();
    const QByteArray old = bytes(dir + "/kept.txp");
    // Well above the 512 bytes allowed below, so the second export must hit the limit.
    ASSERT_GT(old.size(), 1000);
    // The value has to change, or a write that went through would leave the same bytes and pass
    // unnoticed.
    ui().sbDcBlockTau->setValue(ui().sbDcBlockTau->value() == 50 ? 51 : 50);
    {
        // Lives only for this export; the checks after the block run with the old limit.
        FileSizeLimit limit(512);
        exportTo(dir + "/kept.txp");
    }
    expectWarning("size limit");
    EXPECT_EQ(bytes(dir + "/kept.txp"), old);
    // A leftover temporary file would show up in this list.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"kept.txp"});

    // Missing files and folders cannot be imported: nothing changes.
    const TxProcProfile before = window->currentProcProfile();
    importFrom(dir + "/nothing.txp");
    expectWarning("missing file");
    // A folder exists but cannot be read as a file, a different case from the missing path above.
    importFrom(dir);
    expectWarning("folder");
    expectSameProfile(window->currentProcProfile(), before);
}
