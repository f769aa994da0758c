/*
 * Tests the VAC option page, channel and manager against a fake sound provider whose streams keep
 * the format, devices, gains and start counts they were given. The page is the input: its widgets
 * and setVacEnable() drive the channel, which opens its stream and reports back to the page and
 * through signals. Streams are found by order of creation, so a test makes the channel first and
 * then takes the stream at index 0. Failures are judged by the scripted prompts, which show no
 * real dialog.
 */
#include "AudioManagers.h"
#include "Bridge.h"
#include "FakeSoundProvider.h"
#include "ScriptedPrompts.h"
#include "SoundDeviceManager.h"
#include "TestEnv.h"
#include "VacChannel.h"
#include "VacChannelOptions.h"
#include "VacManager.h"
#include "VacManagerOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using vtr::test::fakeDevice;
using vtr::test::FakeSoundProvider;
using vtr::test::FakeSoundStream;

namespace {

// Declared first in the tests, so that the device manager outlives the channels and pages that
// were given its address.
struct Rig
{
    Rig()
    {
        // List 1 is playback, which RX uses, and list 0 is recording, which TX uses.
        provider->setDevices(1, {fakeDevice("drv:speaker", 2), fakeDevice("drv:cable out", 2)});
        provider->setDevices(0, {fakeDevice("drv:cable in", 2)});
        devices.setProvider(provider);
    }
    std::shared_ptr<FakeSoundProvider> provider = std::make_shared<FakeSoundProvider>();
    SoundDeviceManager devices;
};

bool samePixmap(const QLabel* label, const char* picture)
{
    // Compares the pixels through QImage, since two separately loaded pixmaps are different
    // objects.
    return label->pixmap(Qt::ReturnByValue).toImage() == QPixmap(QLatin1String(picture)).toImage();
}

QString iniFile(const char* name)
{
    // Each caller passes its own name, so no test reads the settings another one left behind.
    return vtr::test::freshDir(QLatin1String(name)) + QLatin1String("/options.ini");
}

} // namespace

// Follows one page through three states: fresh, read from an empty file, and read from a file with
// bad values.
TEST(VacChannelOptions, FreshPageAndStoredFallbacks)
{
    Rig rig;
    VacChannelOptions page(&rig.devices);
    EXPECT_EQ(page.ui.cbSampleRate->currentText(), "48 kHz");
    EXPECT_EQ(page.ui.cbBufferSize->currentText(), "256 samples");
    EXPECT_EQ(page.ui.sbRxGain->value(), 0);
    EXPECT_EQ(page.ui.cbDevicesTx->itemText(0), "Unused");
    // "Unused" plus the one recording device; the RX box has its two playback devices and no such
    // entry.
    EXPECT_EQ(page.ui.cbDevicesTx->count(), 2);
    EXPECT_EQ(page.ui.cbDevicesRx->count(), 2);
    EXPECT_EQ(page.selectedTx(), nullptr);
    EXPECT_EQ(page.selectedRx()->name(), "drv:speaker");

    {
        QSettings empty(iniFile("vacempty"), QSettings::IniFormat);
        page.readSettings(&empty);
    }
    // Missing keys give the fresh defaults: index 5 is 48 kHz and index 0 is 256 samples.
    EXPECT_EQ(page.ui.cbSampleRate->currentIndex(), 5);
    EXPECT_EQ(page.ui.cbBufferSize->currentIndex(), 0);
    EXPECT_EQ(page.ui.sbTxGain->value(), 0);

    QSettings stored(iniFile("vacstored"), QSettings::IniFormat);
    // A bad value does not fall back to the same entry as a missing key: 9 ends at 22.050 kHz,
    // while no SampleRate at all gives 48 kHz. Likewise "x" ends at 1024 samples and not at 256.
    stored.setValue("SampleRate", 9);
    stored.setValue("BufferSize", "x");
    stored.setValue("TxGain", 55);
    stored.setValue("RxGain", -12);
    stored.setValue("TX", QByteArray("drv:cable in"));
    stored.setValue("RX", QByteArray("gone:device"));
    page.readSettings(&stored);
    EXPECT_EQ(page.ui.cbSampleRate->currentText(), "22.050 kHz");
    EXPECT_EQ(page.ui.cbBufferSize->currentText(), "1024 samples");
    EXPECT_EQ(page.ui.sbTxGain->value(), 0) << "out of range: 0, not 40";
    EXPECT_EQ(page.ui.sbRxGain->value(), -12);
    EXPECT_EQ(page.selectedTx()->name(), "drv:cable in");
    EXPECT_EQ(page.selectedRx()->name(), "drv:speaker") << "a device no longer there is ignored";
    // A stored Enable takes effect about a second after reading, so the wait has to outlast that
    // before the box proves anything.
    QTest::qWait(1100);
    EXPECT_FALSE(page.ui.chbEnable->isChecked()) << "no Enable key: not switched on";
}

// Uses one channel throughout; every later check depends on the widget states the earlier steps
// left.
TEST(VacChannel, OpensWithThePagesFormatDevicesAndGains)
{
    Rig rig;
    VacChannel channel(&rig.devices);
    VacChannelOptions& page = *channel.options();
    // The stream exists as soon as the channel is constructed and is used again by each reopen, so
    // this reference stays good for the whole test.
    FakeSoundStream& stream = *rig.provider->streams().at(0);
    QSignalSpy buffer(&channel, &VacAbstract::bufferSizeChanged);

    page.ui.cbSampleRate->setCurrentIndex(4);
    page.ui.sbRxGain->setValue(-3);
    page.setVacEnable(true);
    ASSERT_TRUE(channel.isOpen());
    EXPECT_EQ(stream.outputFormat().sampleRate, 44100u);
    EXPECT_EQ(stream.inputDevice(), nullptr) << "TX \"Unused\": playback only";
    EXPECT_EQ(stream.outputDevice()->name(), "drv:speaker");
    EXPECT_DOUBLE_EQ(stream.outputGain.load(), -3.0);
    EXPECT_TRUE(samePixmap(page.ui.lbStatusRx, "://resource/SoundCard/open_ok.png"));
    // Each direction has its own lamp: with TX unused it shows the failure picture although the
    // channel is open.
    EXPECT_TRUE(samePixmap(page.ui.lbStatusTx, "://resource/SoundCard/open_failure.png"));
    EXPECT_TRUE(page.ui.lbInfo->text().endsWith(
        "<p>Sample rate: 44100 Hz</p><p>Sample format: float 32 bit</p></span>")) << page.ui.lbInfo->text().toStdString();
    // The device name is split at its colon: "drv:speaker" gives the driver "drv" and the RX name
    // "speaker".
    EXPECT_TRUE(page.ui.lbInfo->text().contains("<p>Driver: drv</p><p>RX: speaker</p><p>Buffer size: 256 samples</p>"));
    // The page already stood at 256 samples, so opening with that size announces no change.
    EXPECT_EQ(buffer.size(), 0);

    // A gain change reaches the running stream at once.
    page.ui.sbTxGain->setValue(7);
    EXPECT_DOUBLE_EQ(stream.inputGain.load(), 7.0);
    EXPECT_TRUE(channel.isOpen());

    // A format change reopens with indices 2 and 3: 22050 Hz, 2 channels, 2048 samples.
    page.ui.cbSampleRate->setCurrentIndex(2);
    page.ui.cbBufferSize->setCurrentIndex(3);
    // Index 1 is the first real recording device, after "Unused".
    page.ui.cbDevicesTx->setCurrentIndex(1);
    ASSERT_TRUE(channel.isOpen());
    EXPECT_EQ(stream.outputFormat().sampleRate, 22050u);
    EXPECT_EQ(stream.outputFormat().channels, 2u);
    EXPECT_EQ(stream.outputFormat().bufferSamples, 2048u);
    EXPECT_EQ(channel.format().bufferSamples, 2048u);
    EXPECT_EQ(stream.inputDevice()->name(), "drv:cable in");
    // Several changes were made above, so the number of signals is left open and only the last
    // size is checked.
    ASSERT_GE(buffer.size(), 1);
    EXPECT_EQ(buffer.last().at(0).toUInt(), 2048u);

    // Receive-only: the TX device is left out, also after a device change.
    channel.inputDisabled = true;
    page.ui.cbDevicesRx->setCurrentIndex(1);
    EXPECT_EQ(stream.inputDevice(), nullptr);
    // A plain close and open has to honour the flag too, not just the reopen that a device change
    // causes.
    channel.close();
    channel.open();
    EXPECT_EQ(stream.inputDevice(), nullptr);

    QSignalSpy tx(&page, &VacChannelOptions::txSignalLevel);
    channel.close();
    EXPECT_FALSE(page.ui.chbEnable->isChecked());
    // Closing sends exactly one more TX level, -100, so a listener is not left with the value of
    // the stream that ended.
    ASSERT_EQ(tx.size(), 1);
    EXPECT_EQ(tx.at(0).at(0).toFloat(), -100.0f);
    EXPECT_TRUE(page.ui.lbInfo->text().isEmpty());
}

TEST(VacChannel, SetSourceReopensAnOpenChannelOnly)
{
    Rig rig;
    VacChannel channel(&rig.devices);
    FakeSoundStream& stream = *rig.provider->streams().at(0);
    // Makes sources that fill a block with one number, so a recorded sample tells which source was
    // in use.
    auto constant = [](float value) {
        return [value](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
            std::fill(out.begin(), out.end(), value);
            return true;
        };
    };
    channel.setSource(constant(0.25f));
    // On a closed channel the source is only kept for later; the stream is not started.
    EXPECT_EQ(stream.starts.load(), 0);
    channel.open();
    // The fake stream runs a block only when told to, so the sample can be read right after the
    // call.
    ASSERT_TRUE(stream.runBlock());
    EXPECT_EQ(stream.recorded().back(), 0.25f);
    channel.setSource(constant(0.5f));
    EXPECT_TRUE(channel.isOpen());
    // One start comes from open(), the second from setSource(), which also accounts for the single
    // stop.
    EXPECT_EQ(stream.starts.load(), 2);
    EXPECT_EQ(stream.stops.load(), 1);
    ASSERT_TRUE(stream.runBlock());
    EXPECT_EQ(stream.recorded().back(), 0.5f);
    channel.close();
}

// A stream that does not start is told in a notice (nothing waits for it: at the program's start
// it shows over the main window) and announced as closed, which unticks every switch showing it.
TEST(VacChannel, FailureNoticeAndItsParent)
{
    Rig rig;
    QWidget mainWindow;
    // The main window's address travels as a number in an application property, so it has to be
    // set before the channel is constructed.
    qApp->setProperty("AppMainWindow", QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(&mainWindow)));
    VacChannel channel(&rig.devices);
    // Cleared right after construction: the parent found further down shows that the channel had
    // already read it. It also keeps later tests from finding the address of a window that is
    // gone.
    qApp->setProperty("AppMainWindow", QVariant());
    rig.provider->streams().at(0)->failStart = true;
    auto& prompts = vtr::test::scriptedPrompts();
    QSignalSpy opened(&channel, &VacAbstract::opened);
    QSignalSpy closed(&channel, &VacAbstract::closed);
    channel.options()->setVacEnable(true);
    EXPECT_FALSE(channel.isOpen());
    EXPECT_FALSE(channel.options()->ui.chbEnable->isChecked());
    EXPECT_EQ(opened.size(), 0);
    // The closed signal comes although opened never did; a listener must not expect them in pairs.
    EXPECT_EQ(closed.size(), 1);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked().front().text, "Failed to open VAC device!");
    EXPECT_EQ(prompts.asked().front().dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(prompts.asked().front().kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(prompts.asked().front().parent, &mainWindow) << "the options window is not the active one";

    // A device manager without a provider gives the channel no stream. open() then returns
    // quietly, and the count of prompts stays at the one from the failure above.
    SoundDeviceManager none;
    VacChannel bare(&none);
    bare.open();
    EXPECT_FALSE(bare.isOpen());
    EXPECT_EQ(prompts.asked().size(), 1u) << "without a stream open is ignored";
}

// Two managers share one Rig: the first writes the settings, and the second reads them and is then
// shrunk.
TEST(VacManager, TabsCountsSignalsAndSettings)
{
    Rig rig;
    VacManager manager(&rig.devices);
    QTabWidget* tabs = manager.options()->tabWidget;
    EXPECT_EQ(manager.channelCount(), 1);
    EXPECT_EQ(tabs->tabText(0), "Channel 1");
    manager.setChannelCount(2);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Channel 2");
    EXPECT_EQ(manager.channel(2), nullptr);

    QSignalSpy changed(&manager, &VacManager::channelOpenChanged);
    manager.setChannelOpen(1, true);
    // There is no channel 5, so the call is ignored and sends no signal; the two signals expected
    // below both come from channel 1.
    manager.setChannelOpen(5, true);
    // Switching off at the page has to reach the manager's signal just as setChannelOpen() does.
    manager.vacChannel(1)->options()->setVacEnable(false);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toUInt(), 1u);
    EXPECT_TRUE(changed.at(0).at(1).toBool());
    EXPECT_EQ(changed.at(1).at(0).toUInt(), 1u);
    EXPECT_FALSE(changed.at(1).at(1).toBool());

    const QString file = iniFile("vacmanager");
    {
        manager.vacChannel(1)->options()->ui.sbRxGain->setValue(-5);
        QSettings settings(file, QSettings::IniFormat);
        manager.writeSettings(&settings);
        EXPECT_EQ(settings.value("VacManager/Channel1/RxGain").toInt(), -5);
        EXPECT_TRUE(settings.contains("VacManager/Channel0/RX"));
        settings.setValue("VacManager/Channel2/RxGain", 9); // a third group
        // Channel 1 was switched off when the settings were written, so the stored switch is set
        // by hand.
        settings.setValue("VacManager/Channel1/Enable", true);
    }
    VacManager other(&rig.devices);
    // Two channels meet a file with three groups; the surplus one must not disturb the reading of
    // the others.
    other.setChannelCount(2);
    QSettings settings(file, QSettings::IniFormat);
    other.readSettings(&settings);
    EXPECT_EQ(other.vacChannel(1)->options()->ui.sbRxGain->value(), -5);
    // readSettings() returns before the channel opens, so the test polls; 10 s is just the upper
    // limit.
    EXPECT_TRUE(vtr::test::waitFor([&] { return other.vacChannel(1)->isOpen(); }, 10000))
        << "a stored Enable switches the channel on a second later";

    // Holding the channel keeps it alive past the shrink, so it can be seen to be closed while its
    // page is already destroyed.
    std::shared_ptr<VacAbstract> held = other.channel(1);
    QPointer<VacChannelOptions> page = other.vacChannel(1)->options();
    other.setChannelCount(1);
    EXPECT_EQ(other.channelCount(), 1);
    EXPECT_FALSE(held->isOpen());
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(other.options()->tabWidget->count(), 1);
    // A count of 0 does not remove the last channel: one stays.
    other.setChannelCount(0);
    EXPECT_EQ(other.channelCount(), 1);
}

TEST(VacManager, TheBridgeHandsOutTheProgramsManager)
{
    // Hands the managers over first; the check is on identity, so a second manager with equal
    // settings would fail it.
    handAudioManagersToBridge();
    EXPECT_EQ(Bridge::instance()->vacManager(), VacManager::instance());
}
