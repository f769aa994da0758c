/*
 * Checks the sound card page and its level meter without real hardware: a fake provider lists the
 * devices, and the tests work the page's combo boxes directly and look at its selections, signals,
 * information text and stored settings. The page has its lists as soon as it is constructed, so
 * the provider must be filled before that. The meter tests check the limits of the shown level and
 * probe single pixels of the drawn bar.
 */
#include "FakeSoundProvider.h"
#include "RenderArea.h"
#include "SoundDeviceManager.h"
#include "SoundOutOptions.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vtr::test::fakeDevice;
using vtr::test::FakeSoundProvider;

namespace {

struct Page
{
    Page(std::list<AudioDevicePtr> out, std::list<AudioDevicePtr> in)
    {
        provider->setDevices(1, std::move(out));
        provider->setDevices(0, std::move(in));
        manager.setProvider(provider);
    }
    std::shared_ptr<FakeSoundProvider> provider = std::make_shared<FakeSoundProvider>();
    SoundDeviceManager manager;
};

// Both names go in through one arg() call, so a percent sign and digit inside the first name would
// not be taken for the second marker; the number then fills %3.
QString info(const QString& driver, const QString& device, int samples)
{
    return QStringLiteral("<span style=\" color:#a7a7a7;\"><p>Driver: %1</p><p>Device: %2</p>"
                          "<p>Buffer size: %3 samples</p><p>Sample rate: 48000 Hz</p>"
                          "<p>Sample format: float 32 bit</p></span>")
        .arg(driver, device)
        .arg(samples);
}

} // namespace

TEST(SoundOutOptions, ListsSelectsAndAnnouncesDevices)
{
    Page setup({fakeDevice("A:speaker", 2), fakeDevice("B:phones", 2)}, {fakeDevice("A:mic", 1)});
    SoundOutOptions page(&setup.manager);
    ASSERT_EQ(page.ui.cbDevicesOut->count(), 2);
    EXPECT_EQ(page.ui.cbDevicesIn->itemText(0), "Unused");
    EXPECT_EQ(page.ui.cbDevicesIn->itemText(1), "A:mic");
    EXPECT_EQ(page.selectedOutput()->name(), "A:speaker");
    EXPECT_EQ(page.selectedInput(), nullptr) << "\"Unused\"";

    QSignalSpy changed(&page, &SoundOutOptions::deviceChanged);
    page.ui.cbDevicesIn->setCurrentIndex(1);
    EXPECT_EQ(page.selectedInput()->name(), "A:mic");
    page.ui.cbDevicesOut->setCurrentIndex(1);
    page.ui.cbBufferSize->setCurrentIndex(3);
    // Input, output and buffer length announce once each. The last signal, sent for the buffer
    // length, still carries the output device.
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.last().at(0).value<std::shared_ptr<AudioDeviceInfo>>()->name(), "B:phones");

    // Without a provider: no playback items, only "Unused", and nothing announced.
    SoundDeviceManager empty;
    SoundOutOptions bare(&empty);
    EXPECT_EQ(bare.ui.cbDevicesOut->count(), 0);
    EXPECT_EQ(bare.ui.cbDevicesIn->count(), 1);
    QSignalSpy none(&bare, &SoundOutOptions::deviceChanged);
    bare.ui.cbBufferSize->setCurrentIndex(4);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(bare.selectedOutput(), nullptr);
}

TEST(SoundOutOptions, InformationTextNamesDriverAndDevice)
{
    struct Case
    {
        const char* name;
        const char* driver;
        const char* device;
    };
    // The driver is the text before the first colon and the device the text after the last one, so
    // "mid" is dropped; without a colon the whole name serves as both.
    for (const Case& c : {Case{"ALSA:Card (hw.0,0)", "ALSA", "Card (hw.0,0)"}, Case{"drv:mid:last", "drv", "last"},
             Case{"plain", "plain", "plain"}}) {
        Page setup({fakeDevice(c.name, 2)}, {});
        SoundOutOptions page(&setup.manager);
        page.setBufferSamples(512);
        EXPECT_EQ(page.ui.lbInfo->text(), "") << "nothing opened yet";
        page.onOpen();
        EXPECT_EQ(page.ui.lbInfo->text(), info(c.driver, c.device, 512)) << c.name;
        page.onClose();
        EXPECT_EQ(page.ui.lbInfo->text(), "");
    }
}

TEST(SoundOutOptions, SettingsRoundTripAndFallBacks)
{
    Page setup({fakeDevice("A:speaker", 2), fakeDevice("A:line", 2)}, {fakeDevice("A:mic", 1)});
    const QString file = vtr::test::freshDir("sound") + "/options.ini";
    {
        SoundOutOptions page(&setup.manager);
        page.ui.cbDevicesIn->setCurrentIndex(1);
        page.ui.cbDevicesOut->setCurrentIndex(1);
        page.ui.cbBufferSize->setCurrentIndex(4);
        page.ui.chbEnable->setChecked(true);
        QSettings settings(file, QSettings::IniFormat);
        page.writeSettings(&settings);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        EXPECT_EQ(settings.value("Input").toByteArray(), "A:mic");
        EXPECT_EQ(settings.value("Output").toByteArray(), "A:line");
        EXPECT_EQ(settings.value("BufferSize").toInt(), 4);
        SoundOutOptions page(&setup.manager);
        QSignalSpy enabled(&page, &SoundOutOptions::soundOutEnableChanged);
        QElapsedTimer clock;
        clock.start();
        page.readSettings(&settings);
        EXPECT_EQ(page.ui.cbDevicesIn->currentIndex(), 1);
        EXPECT_EQ(page.ui.cbDevicesOut->currentIndex(), 1);
        EXPECT_EQ(page.ui.cbBufferSize->currentIndex(), 4);
        EXPECT_FALSE(page.ui.chbEnable->isChecked()) << "Enable comes later";
        ASSERT_TRUE(vtr::test::waitFor([&] { return page.ui.chbEnable->isChecked(); }, 10000));
        // The enable box is set some time after the read; the clock started before readSettings(),
        // so the bound covers the whole wait.
        EXPECT_GE(clock.elapsed(), 450);
        EXPECT_EQ(enabled.size(), 1);
    }
    // The page has indexes 0 to 5, so 6 and -1 are outside and "text" is no number; each falls
    // back to index 2. The box is put on 5 first, so that the 2 must come from the read.
    for (const QVariant& stored : {QVariant(6), QVariant("text"), QVariant(-1)}) {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("BufferSize", stored);
        settings.setValue("Enable", false);
        settings.setValue("Output", QByteArray("gone:device"));
        SoundOutOptions page(&setup.manager);
        page.ui.cbBufferSize->setCurrentIndex(5);
        page.readSettings(&settings);
        EXPECT_EQ(page.ui.cbBufferSize->currentIndex(), 2) << stored.toString().toStdString();
        EXPECT_EQ(page.ui.cbDevicesOut->currentIndex(), 0) << "a missing device leaves the choice";
    }
    {
        const QString other = vtr::test::freshDir("sound-noinput") + "/options.ini";
        QSettings settings(other, QSettings::IniFormat);
        settings.setValue("Input", QByteArray("A:mic"));
        SoundOutOptions page(&setup.manager);
        page.inputDisabled = true;
        page.readSettings(&settings);
        EXPECT_EQ(page.ui.cbDevicesIn->currentIndex(), 0);
        // Removed first, so that its absence after writing shows that a page with its input
        // disabled does not store the key.
        settings.remove("Input");
        page.writeSettings(&settings);
        EXPECT_FALSE(settings.contains("Input"));
        EXPECT_TRUE(settings.contains("Output"));
    }
}

TEST(RenderArea, GlidesToTheClampedLevel)
{
    // Levels are held between -60 and 0: 3 shows as 0, -80 and -100 as -60, and -20 stays. Each
    // meter starts at -30, which is none of the targets, so the wait cannot succeed before the
    // level has moved.
    for (const auto& [given, shown] : {std::pair{3.0, 0.0}, {-80.0, -60.0}, {-100.0, -60.0}, {-20.0, -20.0}}) {
        RenderArea meter;
        meter.writeLevel(-30.0);
        meter.setLevel(given);
        EXPECT_TRUE(vtr::test::waitFor([&] { return meter.level() == shown; }, 10000)) << given << " " << meter.level();
    }
}

// The bar is the picture left of W * (1 + level / 60) and black to its right.
TEST(RenderArea, DrawsTheBarUpToItsEdge)
{
    RenderArea meter;
    meter.resize(200, 12);
    meter.writeLevel(-30.0);
    const QImage image = meter.grab().toImage();
    // The probes are in widget pixels; a screen scale other than 1 would give an image of another
    // size and shift them.
    ASSERT_EQ(image.width(), 200);
    // At -30 half the width is filled: 200 * 0.5 = 100. The probes sit at 98 and 101, just beside
    // the edge, and row 6 of 12 keeps clear of the frame.
    const int edge = 200 * (1.0 - 30.0 / 60.0);
    EXPECT_NE(QColor(image.pixel(edge - 2, 6)), QColor(Qt::black));
    EXPECT_NE(QColor(image.pixel(5, 6)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(edge + 1, 6)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(190, 6)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(5, 0)), QColor(Qt::black)) << "black frame";
}
