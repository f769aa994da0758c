/*
 * Runs the updater against a simulated radio on a loopback port and compares what the radio
 * received with an image the tests build themselves. The fixture writes the firmware file, starts
 * the radio and makes an updater; retryUpgrade() then starts the run, whose state and progress
 * signals are collected in vectors. Silences, prompt answers and cipher hooks are set up before
 * that call, and runUntilFinal() usually follows it before the radio, the channel or the prompts
 * are looked at. The last two tests use the dialog or an idle updater without a radio.
 */
#include "Crc.h"
#include "DefaultAddress.h"
#include "FirmwareCipher.h"
#include "FirmwareUpdateGui.h"
#include "FirmwareUpdater.h"
#include "ScriptedPrompts.h"
#include "SimRadio.h"
#include "TestEnv.h"
#include "UdpCmd2.h"
#include "UpdaterPorts.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace updatertest;
using vtr::sim::SimRadio;
using vtr::test::scriptedPrompts;
using vtr::test::waitFor;

namespace {

constexpr quint8 R = SimRadio::kRunning;
constexpr quint8 B = SimRadio::kBootLoader;
// Less than the 0x70000 bytes of the image, so padding is part of what gets written: blocks 293 to
// 446 are zeros before enciphering, and block 447 ends with the CRC.
constexpr int kImageBytes = 300000;

// A stand-in cipher of the tests only: every byte XORed with a key stream of the block index.
class XorCipher : public FirmwareCipher
{
public:
    // The key depends on the block index, so a block enciphered under a neighbour's index shows up
    // as a mismatch: byte 0 is XORed with 5 in block 0 and with 42 in block 1. The sum is cut to
    // eight bits. Static, so that expectFlashHolds() can compute the same bytes without calling
    // the hook.
    static QByteArray apply(const QByteArray& block, int index)
    {
        QByteArray out = block;
        for (int i = 0; i < out.size(); ++i)
            out[i] = char(out[i] ^ quint8(index * 37 + i * 11 + 5));
        return out;
    }
    QByteArray encipher(const QByteArray& block, int index) override
    {
        if (onBlock)
            onBlock(index);
        return apply(block, index);
    }
    // Runs at the start of encipher(), before the enciphered block exists and can be sent; a test
    // uses it to act at a chosen block. Empty by default, which encipher() checks.
    std::function<void(int)> onBlock;
};

QByteArray testFirmware(int size)
{
    QByteArray d(size, '\0');
    quint32 x = 12345;
    for (char& c : d) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return d;
}

// The image as the boot loader must receive it, built from the file by the test itself.
QByteArray expectedImage(const QByteArray& file)
{
    // The file may be at most 0x70000 bytes, or the padding count turns negative. For 300000 bytes
    // it is 158752.
    QByteArray image = file + QByteArray(0x70000 - file.size(), '\0');
    const quint32 crc = referenceCrc32(image.constData(), 0x6FFFC);
    for (int i = 0; i < 4; ++i)
        image[0x6FFFC + i] = char(crc >> (8 * i));
    return image;
}

class UpdaterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        folder = vtr::test::freshDir(QStringLiteral("updater"));
        file = testFirmware(kImageBytes);
        writeImage(file);
        cmd.setBootDelay(20);
    }

    void writeImage(const QByteArray& bytes)
    {
        QFile f(folder + QStringLiteral("/mcu.mcu"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    void startRadio(quint16 port, quint16 major = 3, quint16 minor = 7)
    {
        ASSERT_TRUE(radio.start(kRadio, port));
        auto id = radio.identity();
        id.firmwareMajor = major;
        id.firmwareMinor = minor;
        radio.setIdentity(id);
        makeUpdater(port);
    }

    // Replaces any earlier updater, whose destructor waits for a run still going. The lambdas have
    // context as receiver, so Qt calls them on the thread context lives in, even for signals
    // emitted from another thread, and the vectors need no lock.
    void makeUpdater(quint16 port)
    {
        updater = std::make_unique<FirmwareUpdater>(&cmd);
        updater->setPort(port);
        updater->setAddress(kRadio);
        updater->setImagePath(folder + QStringLiteral("/mcu.mcu"));
        updater->setCipher(cipher);
        updater->setSettleDelay(0);
        QObject::connect(updater.get(), &FirmwareUpdater::state, &context,
                         [this](int s) { states.push_back(s); });
        QObject::connect(updater.get(), &FirmwareUpdater::progress, &context,
                         [this](int p) { progress.push_back(p); });
    }

    // Runs until the n-th final state (6 to 14) arrived.
    bool runUntilFinal(size_t finals = 1, int timeoutMs = 20000)
    {
        // The count goes over the whole of states, so a test with two runs passes 2 or clears
        // states in between. The second wait is there because a delivered final state does not
        // prove that the run has ended.
        return waitFor([&] { return finalCount() >= finals; }, timeoutMs)
            && waitFor([&] { return !updater->isRunning(); }, 10000);
    }

    size_t finalCount() const
    {
        return size_t(std::count_if(states.begin(), states.end(), [](int s) { return s >= 6; }));
    }

    // Offsets have to be 0, 1024, 2048 and so on over 448 entries, so a gap or a misplaced block
    // fails. The comparison is with enciphered bytes, as the simulated radio keeps blocks the way
    // they arrive. An ASSERT here leaves this helper, not the calling test.
    void expectFlashHolds(const QByteArray& image)
    {
        const auto flash = radio.flash();
        ASSERT_EQ(flash.size(), 448u);
        int k = 0;
        for (const auto& [offset, block] : flash) {
            ASSERT_EQ(offset, quint32(k * 1024));
            ASSERT_EQ(block, XorCipher::apply(image.mid(k * 1024, 1024), k)) << "block " << k;
            ++k;
        }
    }

    QString folder;
    QByteArray file;
    SimRadio radio;
    UdpCmd2 cmd;
    std::shared_ptr<XorCipher> cipher = std::make_shared<XorCipher>();
    std::unique_ptr<FirmwareUpdater> updater;
    // Declared after updater and so destroyed before it, which cuts the connections to the
    // lambdas. updater in turn goes before cmd and radio, which a run still needs.
    QObject context;
    std::vector<int> states;
    std::vector<int> progress;
};

} // namespace

TEST_F(UpdaterTest, FullUpdateWritesEveryEncipheredBlockAndRestartsTheRadio)
{
    startRadio(kPortFullUpdate);
    updater->retryUpgrade();
    ASSERT_TRUE(runUntilFinal());

    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 5, 13}));
    expectFlashHolds(expectedImage(file));
    EXPECT_EQ(radio.count(R, 0x1C), 1);
    // A reply that a busy machine delivers late costs one more send of that block.
    EXPECT_GE(radio.count(B, 2), 448);
    EXPECT_LE(radio.count(B, 2), 448 + 8);
    EXPECT_EQ(radio.count(B, 6), 1);
    EXPECT_FALSE(radio.inBootLoader());
    EXPECT_FALSE(cmd.isBound()); // the run opened the channel and closed it

    // 448 block values rounded down plus a closing 100: block 447 gives 44700 / 448 = 99, so 100
    // appears just once, at the end.
    ASSERT_EQ(progress.size(), 449u);
    for (int k = 0; k < 448; ++k)
        ASSERT_EQ(progress[size_t(k)], k * 100 / 448);
    EXPECT_EQ(progress[447], 99);
    EXPECT_EQ(progress[448], 100);
    EXPECT_FALSE(updater->gui()->isVisible());
    EXPECT_TRUE(scriptedPrompts().asked().empty());

    FirmwareUpdateGui* gui = updater->gui();
    EXPECT_EQ(gui->windowTitle(), "Firmware updating");
    EXPECT_FALSE(gui->windowIcon().isNull());
    EXPECT_EQ(gui->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint), 0);
    EXPECT_TRUE(gui->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(gui->isModal());
    EXPECT_EQ(gui->parent(), nullptr);
}

TEST_F(UpdaterTest, FailedBlockRepeatsTheWholeWriteOnce)
{
    startRadio(kPortBlockRetry);
    // The boot loader leaves block 200 of the first pass unanswered.
    bool armed = false;
    // armed limits the silence to the first pass. The second pass enciphers block 200 again, and a
    // second failure would end the run with state 12 instead of 13.
    cipher->onBlock = [&](int index) {
        if (index == 200 && !armed) {
            armed = true;
            radio.setSilent(B, 2, 1);
        }
    };
    std::vector<QString> labels;
    // The updater connected its dialog in the constructor, so this slot runs after the dialog's
    // and finds the label already changed.
    QObject::connect(updater.get(), &FirmwareUpdater::state, &context, [&](int s) {
        if (s == 2 || s == 3)
            labels.push_back(updater->gui()->findChild<QLabel*>(QStringLiteral("lbStatus"))->text());
    });
    updater->retryUpgrade();
    ASSERT_TRUE(runUntilFinal());

    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 2, 3, 5, 13}));
    EXPECT_EQ(labels, (std::vector<QString>{"Connection", "Executing step 1", "Connection",
                                            "Executing step 1"}));
    EXPECT_EQ(radio.count(B, 1), 2);            // prepared twice
    EXPECT_GE(radio.count(B, 2), 201 + 448);    // blocks 0..200, then all again
    EXPECT_LE(radio.count(B, 2), 201 + 448 + 8); // (late replies cost a resend)
    expectFlashHolds(expectedImage(file));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(UpdaterTest, FailuresEndWithTheirStateAndRetryStartsAgain)
{
    startRadio(kPortFailures);
    // Both passes lose their first block: the run ends with state 12.
    radio.setSilent(B, 2, 2);
    // The answer must be in place before the run, since the box is asked while runUntilFinal()
    // waits. State 12 counts as the first final state, and the 13 of the second run as the second.
    scriptedPrompts().answer(QMessageBox::Retry);
    updater->retryUpgrade();
    // The retry begins as soon as the box is answered; the radio is still in its boot loader,
    // so the second run neither checks the version nor enters the boot loader again.
    ASSERT_TRUE(runUntilFinal(2));

    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 2, 3, 12, 0, 1, 2, 3, 5, 13}));
    EXPECT_EQ(radio.count(R, 0x1C), 1);
    EXPECT_EQ(radio.count(R, 0x1A), 2); // the first run's version check and the reset's check
    expectFlashHolds(expectedImage(file));

    const auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(asked[0].parent, nullptr);
    EXPECT_EQ(asked[0].text, "Firmware update error!");
    EXPECT_EQ(asked[0].informativeText, "Can not firmware update for Marlet2DX.");
    EXPECT_EQ(asked[0].minimumWidth, 400);
    EXPECT_EQ(asked[0].buttons, QMessageBox::Retry | QMessageBox::Cancel);
    EXPECT_EQ(asked[0].defaultButton, QMessageBox::Retry);
}

TEST_F(UpdaterTest, MissingPiecesStopTheRunBeforeTheBootLoader)
{
    struct Case
    {
        const char* name;
        std::function<void(UpdaterTest&)> setUp;
        int finalState;
        const char* detail;
        int bootEnters;
    };
    // States 9, 10 and 7 tell apart a missing cipher or file, an image over 0x70000 bytes and a
    // radio that does not switch. Only the last case gets as far as command 0x1C, which is sent
    // twice before the run gives up.
    const Case cases[] = {
        {"no cipher", [](UpdaterTest& t) { t.updater->setCipher(nullptr); }, 9,
         "Can not firmware update for Marlet2DX.", 0},
        {"no image", [](UpdaterTest& t) { t.updater->setImagePath(t.folder + "/none.mcu"); }, 9,
         "Can not firmware update for Marlet2DX.", 0},
        {"image too long", [](UpdaterTest& t) { t.writeImage(testFirmware(0x70001)); }, 10,
         "Can not firmware update for Marlet2DX.", 0},
        {"radio stays in its application",
         [](UpdaterTest& t) { t.radio.setEntersBootLoader(false); }, 7,
         "Can not go into bootloader mode.", 2},
    };
    startRadio(kPortMissingPieces);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        radio.clearScripts();
        radio.clearReceived();
        writeImage(file);
        makeUpdater(kPortMissingPieces);
        states.clear();
        // Has to come after writeImage() and makeUpdater(), which would put back the good file,
        // path and cipher and undo the case.
        c.setUp(*this);
        scriptedPrompts().clear();
        scriptedPrompts().answer(QMessageBox::Cancel);
        updater->retryUpgrade();
        ASSERT_TRUE(runUntilFinal());
        EXPECT_EQ(states.back(), c.finalState);
        EXPECT_EQ(radio.count(R, 0x1C), c.bootEnters);
        EXPECT_FALSE(radio.inBootLoader());
        EXPECT_EQ(radio.count(B, 2), 0);
        EXPECT_FALSE(cmd.isBound());
        ASSERT_TRUE(waitFor([&] { return !scriptedPrompts().asked().empty(); }, 10000));
        EXPECT_EQ(scriptedPrompts().asked().front().informativeText, c.detail);
        EXPECT_FALSE(updater->gui()->isVisible()); // Cancel hides the dialog
    }
}

TEST_F(UpdaterTest, CurrentFirmwareIsLeftAloneUnlessInAdministratorMode)
{
    startRadio(kPortUpToDate, 72, 8);
    updater->retryUpgrade();
    ASSERT_TRUE(runUntilFinal());
    EXPECT_EQ(states, (std::vector<int>{0, 14}));
    EXPECT_TRUE(cmd.isBound()); // stays open after "up to date"
    EXPECT_EQ(radio.count(R, 0x1C), 0);
    ASSERT_TRUE(waitFor([&] { return !scriptedPrompts().asked().empty(); }, 10000));
    const auto box = scriptedPrompts().asked().front();
    EXPECT_EQ(box.title, "Vantrel2");
    EXPECT_EQ(box.text, "Firmware is up to date.");
    EXPECT_EQ(box.kind, vtr::PromptService::Kind::Information);

    cmd.close();
    states.clear();
    updater->setAdminMode(true);
    updater->retryUpgrade();
    ASSERT_TRUE(runUntilFinal());
    EXPECT_EQ(states.back(), 13);
    expectFlashHolds(expectedImage(file));

    char info[32];
    ASSERT_TRUE(cmd.readInfo(info));
    EXPECT_EQ(FirmwareUpdater::versionMode(info), 0);
    // Lowering byte 4 from 72 to 71 turns the result into 1. Byte 6 is then changed with byte 4
    // still at 71, so 3 is the result of both changes together.
    info[4] = 71;
    EXPECT_EQ(FirmwareUpdater::versionMode(info), 1);
    info[6] = 9;
    EXPECT_EQ(FirmwareUpdater::versionMode(info), 3);
}

TEST_F(UpdaterTest, DestroyingTheUpdaterWaitsForTheRun)
{
    startRadio(kPortDestroy);
    std::atomic<bool> writing{false};
    cipher->onBlock = [&](int index) {
        if (index == 10)
            writing = true;
    };
    updater->retryUpgrade();
    ASSERT_TRUE(waitFor([&] { return writing.load(); }, 10000));
    // Reached at about block 10, yet at least 448 block writes are expected afterwards: the
    // destructor lets the write finish rather than cutting it off, which would leave the flash
    // half written.
    updater.reset(); // a thread still running here would abort the process
    EXPECT_GE(radio.count(B, 2), 448);
    EXPECT_LE(radio.count(B, 2), 448 + 8);
    EXPECT_FALSE(cmd.isBound());
}

TEST(FirmwareUpdateGui, StatesDriveTheDialog)
{
    FirmwareUpdateGui gui;
    auto* status = gui.findChild<QLabel*>(QStringLiteral("lbStatus"));
    auto* bar = gui.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    ASSERT_TRUE(status && bar);
    EXPECT_EQ(gui.size(), QSize(330, 120));
    EXPECT_EQ(status->text(), "Connecting");
    EXPECT_EQ(gui.findChild<QLabel*>(QStringLiteral("lbInformations"))->text(),
              "The firmware is updating. Dont turn the power off.");

    struct Step
    {
        int state;
        const char* label;
        int maximum;
    };
    // A maximum of 0 puts a QProgressBar into its busy display, for the states that have no
    // percentage; states 3 and 4 count to 100.
    for (const Step s : {Step{0, "Connection", 0}, Step{3, "Executing step 1", 100},
                         Step{4, "Executing step 2", 100}, Step{5, "Reset", 0}}) {
        gui.setState(s.state);
        EXPECT_TRUE(gui.isVisible());
        EXPECT_EQ(status->text(), s.label);
        EXPECT_EQ(bar->maximum(), s.maximum);
    }
    gui.setState(3);
    gui.setProgress(42);
    EXPECT_EQ(bar->value(), 42);
    gui.setState(13);
    EXPECT_FALSE(gui.isVisible());

    gui.setState(1);
    // Scripted first, because setState(6) asks and emits retry before it returns: the count is
    // checked without running the event loop.
    scriptedPrompts().answer(QMessageBox::Retry);
    int retries = 0;
    QObject::connect(&gui, &FirmwareUpdateGui::retry, [&] { ++retries; });
    gui.setState(6);
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(gui.isVisible());
    EXPECT_EQ(scriptedPrompts().asked().back().informativeText, "Can not open port.");
}

TEST(FirmwareUpdater, StartsWithTheDefaultRadioAndDrivesItsDialog)
{
    UdpCmd2 cmd;
    FirmwareUpdater updater(&cmd);
    EXPECT_EQ(updater.port(), marlet2::kDefaultCommandPort);
    EXPECT_EQ(updater.address(), marlet2::defaultDeviceAddress());
    EXPECT_FALSE(updater.gui()->isVisible());

    // Emitted by hand with no run started, which shows that the constructor has already connected
    // the dialog to both signals.
    emit updater.state(3);
    emit updater.progress(17);
    auto* bar = updater.gui()->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    EXPECT_EQ(bar->value(), 17);
    EXPECT_EQ(updater.gui()->findChild<QLabel*>(QStringLiteral("lbStatus"))->text(),
              "Executing step 1");
}
