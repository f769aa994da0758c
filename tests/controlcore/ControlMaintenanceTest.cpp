// The control core's maintenance slots against the simulated radio: tuner and amplifier images,
// calibration records with the CRC question, calibration files, the device information and the
// address change.
#include "ControlCoreFixture.h"

#include "CalibrationRecord.h"
#include "FirmwareImage.h"
#include "PaFirmwareDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

using coretest::Core;
using coretest::kRunning;
using vtr::test::freshDir;
using vtr::test::scriptedPrompts;
using vtr::test::waitFor;

namespace {

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    return b;
}

// The distinct offsets of an image's 8-byte writes.
template <typename Requests>
std::set<quint16> writeOffsets(const Requests& writes)
{
    std::set<quint16> offsets;
    for (const auto& w : writes)
        offsets.insert(qFromLittleEndian<quint16>(w.data.constData() + 18));
    return offsets;
}

QStringList askedTexts()
{
    QStringList texts;
    for (const auto& a : scriptedPrompts().asked())
        texts << a.text;
    return texts;
}

} // namespace

// The tuner image from a closed link: cut to 24576 bytes with its CRC, 3072 writes, the link closed
// again after the reset; the amplifier image from a radio whose amplifier already runs its boot
// loader gets no "to boot loader" command.
TEST(ControlMaintenance, TunerAndAmplifierImagesReachTheRadio)
{
#if defined(__SANITIZE_ADDRESS__)
    // 5632 writes, each waited for: under the address checker on a busy machine the radio thread
    // misses the updater's waits. The plain build runs it.
    GTEST_SKIP() << "too slow under the address checker";
#endif
    Core c("127.0.0.140", 28500);
    const QString dir = freshDir(QStringLiteral("accessory"));
    const QByteArray tunerFile = pattern(30000);
    c.core->updateAtuFirmware(writeFile(dir, QStringLiteral("atu.mcu"), tunerFile));
    EXPECT_TRUE(askedTexts().isEmpty()) << askedTexts().join(" | ").toStdString();
    EXPECT_EQ(c.radio.atuImage(), marlet2::firmware::accessoryImage(tunerFile, 0x6000));
    EXPECT_EQ(c.radio.count(kRunning, 0x5E), 1);
    EXPECT_EQ(c.radio.count(kRunning, 0x5B), 1);
    // A write answered late goes out again: count the offsets, not the datagrams.
    const auto writes = c.radio.requests(kRunning, 0x5C);
    ASSERT_GE(writes.size(), 3072);
    EXPECT_EQ(writeOffsets(writes).size(), 3072u);
    EXPECT_EQ(qFromLittleEndian<quint16>(writes.last().data.constData() + 18), 24568);
    EXPECT_EQ(c.radio.count(kRunning, 0x5D), 1);
    ASSERT_TRUE(c.waitRequests(0x3C, 1));
    EXPECT_FALSE(c.core->isOpened());
    EXPECT_EQ(c.radio.identity().atuBootLoader, 0);

    auto id = c.radio.identity();
    id.paBootLoader = 1;
    c.radio.setIdentity(id);
    c.radio.clearReceived();
    const QByteArray paFile = pattern(100);
    c.core->updatePaFirmware(writeFile(dir, QStringLiteral("pa.mcu"), paFile));
    EXPECT_TRUE(askedTexts().isEmpty());
    EXPECT_EQ(c.radio.paImage(), marlet2::firmware::accessoryImage(paFile, 0x5000));
    EXPECT_EQ(c.radio.count(kRunning, 0x53), 0);
    EXPECT_EQ(writeOffsets(c.radio.requests(kRunning, 0x51)).size(), 2560u);
    // The erase request carries result word 0, the others 1.
    EXPECT_EQ(qFromLittleEndian<quint32>(c.radio.requests(kRunning, 0x50).first().data.constData() + 10), 0u);
    EXPECT_EQ(qFromLittleEndian<quint32>(c.radio.requests(kRunning, 0x51).first().data.constData() + 10), 1u);
    PaFirmwareDialog* dialog = c.core->findChild<PaFirmwareDialog*>();
    if (!dialog) { // parentless without a main window
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<PaFirmwareDialog*>(w))
                dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(dialog->progressBar()->value(), 100);
}

// Failures end with one critical box each; the shipped images are not there, an operator's file
// with data past the flash is refused, and a radio that stops answering leaves the link open.
TEST(ControlMaintenance, AccessoryUpdateFailures)
{
    Core c("127.0.0.141", 28502);
    const QString dir = freshDir(QStringLiteral("accessoryfail"));
    struct Case
    {
        const char* name;
        std::function<void()> run;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"missing tuner resource", [&] { c.core->updateAtuFirmware(QStringLiteral(":/Merlet2DX/atu.mcu")); }, "ATU",
         "Failed to read firmware file!"},
        {"missing amplifier resource", [&] { c.core->updatePaFirmware(QStringLiteral(":/Merlet2DX/pa.mcu")); },
         "PA firmware", "Failed to read firmware file!"},
        {"operator file too long",
         [&] {
             QByteArray big = pattern(0x5000 + 16);
             scriptedPrompts().answerOpenFile(writeFile(dir, QStringLiteral("big.mcu"), big));
             c.options.ui.pbAmpFirmwareFromFile->click();
         },
         "PA firmware", "Failed to read firmware file!"},
        {"no tuner information",
         [&] {
             c.radio.setSilent(kRunning, 0x5A);
             c.core->updateAtuFirmware(writeFile(dir, QStringLiteral("t.mcu"), pattern(10)));
             c.radio.clearScripts();
         },
         "ATU firmware", "Failed to read information about ATU!"},
        {"write refused",
         [&] {
             c.radio.setResultWord(kRunning, 0x51, 0);
             c.core->updatePaFirmware(writeFile(dir, QStringLiteral("p.mcu"), pattern(10)));
             c.radio.clearScripts();
         },
         "PA firmware", "Failed to write firmware!"},
    };
    for (const Case& k : cases) {
        scriptedPrompts().clear();
        k.run();
        const auto asked = scriptedPrompts().asked();
        ASSERT_FALSE(asked.empty()) << k.name;
        EXPECT_EQ(asked.back().kind, vtr::PromptService::Kind::Critical) << k.name;
        EXPECT_EQ(asked.back().title, QString::fromLatin1(k.title)) << k.name;
        EXPECT_EQ(asked.back().text, QString::fromLatin1(k.text)) << k.name;
    }
    EXPECT_TRUE(c.core->isOpened()) << "a failure after opening leaves the link open";
    EXPECT_EQ(c.radio.count(kRunning, 0x51), 1) << "the refused write is the only one";
}

// A wiped radio's user record fails its CRC: the question offers the defaults, which are written
// and read back.
TEST(ControlMaintenance, CalibrationReadWriteWithTheCrcQuestion)
{
    Core c("127.0.0.142", 28504);
    c.radio.blankCalibration();
    scriptedPrompts().answer(QMessageBox::Yes); // write the defaults?
    scriptedPrompts().answer(QMessageBox::Yes); // really?
    c.options.ui.pbCoeRead->click();
    const QStringList texts = askedTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("User calibration isn,t correct!\nDo you want write default calibration value?"));
    EXPECT_EQ(texts[1], QStringLiteral("You really want to write the default calibration?"));
    const auto user = marlet2::calibration::readUser(QByteArray(18, '\0') + c.radio.userCalibration());
    ASSERT_TRUE(user.has_value());
    EXPECT_DOUBLE_EQ(user->power[3], 100.0);
    EXPECT_DOUBLE_EQ(user->power[10], 50.0);
    EXPECT_DOUBLE_EQ(user->power[11], 10.0);
    EXPECT_FALSE(c.core->isOpened());
    // The CW record goes out unwaited just before the link closes: the close lets it leave first.
    ASSERT_TRUE(c.waitRequests(0x20, 1)) << "the CW record after a successful write";

    // Now whole: a read shows it without a question, and the ADC word reaches its boxes.
    scriptedPrompts().clear();
    c.radio.setAdcMode(0x5);
    c.options.ui.dsb40->setValue(1.0);
    c.options.ui.pbCoeRead->click();
    EXPECT_TRUE(askedTexts().isEmpty());
    EXPECT_DOUBLE_EQ(c.options.ui.dsb40->value(), 100.0);
    EXPECT_TRUE(c.options.ui.chbDITH->isChecked());
    EXPECT_FALSE(c.options.ui.chbRand->isChecked());
    EXPECT_TRUE(c.options.ui.chbPga->isChecked());

    // The administrator record: no question unless its button asked; a whole one reaches the
    // manager and the SWR meter.
    c.manager.setBands(13);
    c.core->setManager(&c.manager);
    c.invoke("readAdminCoeff");
    EXPECT_TRUE(askedTexts().isEmpty());
    scriptedPrompts().answer(QMessageBox::No);
    c.options.ui.pbCoeReadMan->click();
    EXPECT_EQ(askedTexts().size(), 1);
    auto admin = marlet2::calibration::defaultAdmin();
    admin.swr[2] = 7.0; // out of range: reads as 0
    admin.power[4] = 0.55;
    c.radio.setAdminCalibration(marlet2::calibration::writeRequest(admin).mid(18));
    c.options.ui.pbCoeReadMan->click();
    EXPECT_DOUBLE_EQ(c.options.ui.dsbSwrMeter20M->value(), 0.0);
    EXPECT_NEAR(c.options.ui.dsbManuf30->value(), 0.55, 1e-6);
    EXPECT_NEAR(c.manager.rootPowerCorrection(4), 0.55, 1e-6);

    // No reply: the box, and the link closed.
    scriptedPrompts().clear();
    c.radio.setSilent(kRunning, 0x10);
    c.core->Open(true);
    c.options.ui.pbCoeRead->click();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Can't read user calibration!")});
    EXPECT_FALSE(c.core->isOpened());
}

// The administrator page saved to a file and loaded back through the file dialogs.
TEST(ControlMaintenance, CalibrationFileSaveAndLoad)
{
    Core c("127.0.0.143", 28506);
    const QString dir = freshDir(QStringLiteral("cff"));
    c.options.ui.dsbManuf12->setValue(0.5);
    c.options.ui.dsbOF2->setValue(3.0);
    const QString file = dir + QStringLiteral("/mine.cff");
    scriptedPrompts().answerSaveFile(file);
    c.options.ui.pbSaveAdmin->click();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(c.core->path(), dir);
    const auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Save File"));
    EXPECT_TRUE(asked[0].dir.endsWith(QStringLiteral("/Marlet2_123.cff"))) << asked[0].dir.toStdString();

    c.options.ui.dsbManuf12->setValue(0.1);
    c.options.ui.dsbOF2->setValue(1.0);
    scriptedPrompts().answerOpenFile(file);
    c.options.ui.pbLoadAdmin->click();
    EXPECT_DOUBLE_EQ(c.options.ui.dsbManuf12->value(), 0.5);
    EXPECT_DOUBLE_EQ(c.options.ui.dsbOF2->value(), 3.0);
    EXPECT_EQ(c.radio.count(kRunning, 0x0D), 0) << "loading sends nothing";
}

// The information box, and the address change with and without a new port.
TEST(ControlMaintenance, InformationAndAddressChange)
{
    Core c("127.0.0.144", 28508);
    c.invoke("showInfo");
    auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Information.\t\t\t\t\t"));
    EXPECT_TRUE(asked[0].informativeText.startsWith(QStringLiteral("Transceiver Marlet2DX \nSN: KVD06a0b000123\nVersion: 72.8")))
        << asked[0].informativeText.toStdString();
    EXPECT_TRUE(asked[0].informativeText.contains(QStringLiteral("\nPA firmware version: 13\nPA PCB revision: 2")));
    EXPECT_EQ(asked[0].minimumWidth, 500);
    EXPECT_EQ(c.core->radioVersion().value_or(0), 72);
    EXPECT_FALSE(c.core->isOpened());

    // Refused before anything is sent.
    Ui_Options& ui = c.options.ui;
    for (auto [address, port, text] : {std::tuple{"abc", 28508, "Incorrect IP address!"},
                                       std::tuple{"127.0.0.145", 65535, "Incorrect port!"},
                                       std::tuple{"127.0.0.145", 0, "Incorrect port!"}}) {
        scriptedPrompts().clear();
        ui.leSdrWrAddr->setText(QString::fromLatin1(address));
        ui.sbWrPort->setValue(port);
        scriptedPrompts().answer(QMessageBox::Yes);
        ui.pbWrIpAddr->click();
        EXPECT_EQ(askedTexts().last(), QString::fromLatin1(text)) << address << " " << port;
    }
    EXPECT_EQ(c.radio.count(kRunning, 0x12), 0);
    c.core->Open(false);

    // Same port: the radio must agree; it moves, and so do the fields.
    scriptedPrompts().clear();
    ui.leSdrWrAddr->setText(QStringLiteral("127.0.0.145"));
    ui.sbWrPort->setValue(28508);
    scriptedPrompts().answer(QMessageBox::Yes);
    ui.pbWrIpAddr->click();
    EXPECT_EQ(scriptedPrompts().asked().front().informativeText,
              QStringLiteral("Current IP: 127.0.0.144  current port: 28508\nNew IP: 127.0.0.145  new port: 28508"));
    EXPECT_EQ(askedTexts().size(), 1) << askedTexts().join(" | ").toStdString();
    const QByteArray request = c.radio.requests(kRunning, 0x12).first().data;
    EXPECT_EQ(request.mid(18).toHex(), QByteArray("7f000091") + QByteArray("5c6f") + QByteArray("5d6f"));
    EXPECT_EQ(ui.leSdrAddr->text(), QStringLiteral("127.0.0.145"));
    EXPECT_EQ(c.radio.address(), QHostAddress(QStringLiteral("127.0.0.145")));
    EXPECT_FALSE(c.core->isOpened());

    // A new port: the radio answers from it, which the channel does not hear; still a success.
    scriptedPrompts().clear();
    ui.sbWrPort->setValue(28510);
    scriptedPrompts().answer(QMessageBox::Yes);
    ui.pbWrIpAddr->click();
    EXPECT_EQ(askedTexts().size(), 1);
    EXPECT_EQ(ui.sbPort->value(), 28510);
    ASSERT_TRUE(waitFor([&] { return c.radio.port() == 28510; }));
    EXPECT_TRUE(c.core->isDeviceAvalible()) << "the radio answers at its new port";

    // Refused by the radio: the fields keep the old address.
    scriptedPrompts().clear();
    c.radio.setResultWord(kRunning, 0x12, 0);
    ui.leSdrWrAddr->setText(QStringLiteral("127.0.0.146"));
    scriptedPrompts().answer(QMessageBox::Yes);
    ui.pbWrIpAddr->click();
    EXPECT_EQ(askedTexts().last(), QStringLiteral("Can't set IP address!"));
    EXPECT_EQ(ui.leSdrAddr->text(), QStringLiteral("127.0.0.145"));
}

// The main firmware update from its button: the core asks nothing of a current radio and starts
// the updater, which finds nothing to do; in administrator mode it updates, and without a cipher
// ends in its error box.
TEST(ControlMaintenance, FirmwareUpdateFromTheButton)
{
    {
        Core c("127.0.0.147", 28512);
        c.options.ui.pbUpdate->click();
        ASSERT_TRUE(waitFor([] { return askedTexts().contains(QStringLiteral("Firmware is up to date.")); }, 10000))
            << askedTexts().join(" | ").toStdString();
        EXPECT_FALSE(askedTexts().contains(QStringLiteral("Firmware is up to date.\t\t")));
        EXPECT_EQ(c.core->radioVersion().value_or(0), 72);
    }
    Core c("127.0.0.148", 28514, true);
    scriptedPrompts().answer(QMessageBox::Cancel);
    c.options.ui.pbUpdate->click();
    ASSERT_TRUE(waitFor([] { return askedTexts().contains(QStringLiteral("Firmware update error!")); }, 10000))
        << askedTexts().join(" | ").toStdString();
    EXPECT_FALSE(c.radio.inBootLoader()) << "no image, no cipher: the radio stays in its application";
}
