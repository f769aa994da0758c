/*
 * Tests the line-out manager and its option pages against a fake sound provider and recording CW
 * cores, so no audio hardware is opened. The tests that need channels build a Rig, change the
 * channel count or the page widgets, and then check tabs, signals, stored settings and the fake
 * streams. Channel and page are paired by index, and a channel dropped from the end takes its page
 * with it. The page test replaces PATH before it constructs a page, because the page's MP3
 * controls depend on whether an encoder is found. The last test asks the Bridge for the program's
 * own manager instead of using a Rig.
 */
#include "AudioManagers.h"
#include "Bridge.h"
#include "FakeSoundProvider.h"
#include "LineOutChannelOptions.h"
#include "LineOutManager.h"
#include "LineOutManagerOptions.h"
#include "LineOutSupport.h"
#include "ScriptedPrompts.h"
#include "SoundDeviceManager.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lineout_test;
using vtr::test::fakeDevice;
using vtr::test::FakeSoundProvider;

namespace {

// The members below are built in declaration order and destroyed in reverse, and the constructor
// relies on both.
struct Rig
{
    Rig()
    {
        // List 1 holds the playback devices. It is filled before the provider is installed and the
        // manager is made last, so the page of channel 0 is built with both outputs present.
        provider->setDevices(1, {fakeDevice("drv:one", 2), fakeDevice("drv:two", 2)});
        devices.setProvider(provider);
        manager = std::make_unique<LineOutManager>(&devices, &cores);
    }
    // Dereferences the channel without a check, so i must be below the current channel count.
    LineOutChannelOptions* page(uint i) { return manager->lineOutChannel(i)->options(); }

    std::shared_ptr<FakeSoundProvider> provider = std::make_shared<FakeSoundProvider>();
    SoundDeviceManager devices;
    RecordingCores cores;
    // Declared last and so destroyed first: it was given raw pointers to devices and cores, which
    // have to outlive it.
    std::unique_ptr<LineOutManager> manager;
};

// PATH holds only an empty folder, or a folder with an encoder stand-in.
struct PathOf
{
    // Replaces the whole PATH instead of adding to it; otherwise an ffmpeg installed on the
    // machine would be found in the case without an encoder.
    explicit PathOf(bool withEncoder)
    {
        const QString folder = vtr::test::freshDir(QStringLiteral("path"));
        if (withEncoder) {
            QFile f(folder + QLatin1String("/ffmpeg"));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            // A search of PATH passes over files that are not executable, so without this bit the
            // script would count as no encoder.
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        old = qgetenv("PATH");
        qputenv("PATH", folder.toLocal8Bit());
    }
    // The environment belongs to the whole process; without the restore, later tests could not
    // find their tools.
    ~PathOf() { qputenv("PATH", old); }
    QByteArray old;
};

} // namespace

// Takes one manager from one channel to two and back. The first page has to move from the options
// widget into a tab and out again without being lost.
TEST(LineOutManager, OnePageWithoutTabsThenTabsPerChannel)
{
    Rig rig;
    LineOutManagerOptions* options = rig.manager->options();
    EXPECT_EQ(rig.manager->channelCount(), 1u);
    EXPECT_TRUE(options->tabWidget->isHidden());
    EXPECT_EQ(rig.page(0)->parentWidget(), options) << "the page sits directly in the widget";
    EXPECT_EQ(options->tabWidget->count(), 0);

    rig.manager->setChannelCount(2);
    ASSERT_EQ(rig.manager->channelCount(), 2u);
    EXPECT_FALSE(options->tabWidget->isHidden());
    ASSERT_EQ(options->tabWidget->count(), 2);
    EXPECT_EQ(options->tabWidget->tabText(0), "Channel 1");
    EXPECT_EQ(options->tabWidget->tabText(1), "Channel 2");
    EXPECT_EQ(options->tabWidget->widget(1), rig.page(1));
    EXPECT_EQ(rig.manager->lineOutChannel(1)->index(), 1u);

    rig.manager->setChannelCount(2);
    EXPECT_EQ(options->tabWidget->count(), 2) << "the same count changes nothing";
    // With two channels the valid indices are 0 and 1; index 2 is one past the end and gives null,
    // not a new channel.
    EXPECT_EQ(rig.manager->channel(2), nullptr);
    EXPECT_NE(rig.manager->channel(1), nullptr);

    // Channel numbers in the manager's signals.
    QSignalSpy opened(rig.manager.get(), &LineOutManager::opened);
    QSignalSpy closed(rig.manager.get(), &LineOutManager::closed);
    rig.manager->channel(1)->openSC();
    rig.manager->channel(1)->closeSC();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 1);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);

    // A dropped channel takes its page along and closes, also for a holder elsewhere.
    std::shared_ptr<LineOutAbstract> held = rig.manager->channel(1);
    // A QPointer turns null when its object is destroyed, so the page's end can be checked without
    // touching freed memory.
    QPointer<LineOutChannelOptions> droppedPage = rig.page(1);
    // Opened before the count shrinks, so the check after it shows that dropping a channel closes
    // a running output.
    held->openSC();
    rig.manager->setChannelCount(1);
    EXPECT_FALSE(held->isOpenedSC());
    EXPECT_TRUE(droppedPage.isNull());
    EXPECT_EQ(rig.manager->options()->pages().size(), 1);
    EXPECT_TRUE(options->tabWidget->isHidden());
    EXPECT_EQ(rig.page(0)->parentWidget(), options);
    held->openSC(); // a channel whose page died still opens and closes
    EXPECT_TRUE(held->isOpenedSC());
    held->closeSC();
}

// Writes from one Rig and reads into another, so the values can reach the second one only through
// the INI file.
TEST(LineOutManager, SettingsRoundTripAndTheWavBoxIsNeverRestored)
{
    const QString file = vtr::test::freshDir(QStringLiteral("settings")) + QLatin1String("/options.ini");
    const QString folder = vtr::test::freshDir(QStringLiteral("records"));
    {
        Rig rig;
        rig.manager->setChannelCount(2);
        LineOutChannelOptions* page = rig.page(1);
        // Index 1 is the second fake device. The settings store its name, "drv:two", and not the
        // index.
        page->ui.cbDevicesOut->setCurrentIndex(1);
        page->ui.lePath->setText(folder);
        // A non-ASCII title makes the text encoding part of the round trip.
        page->ui.leTitle->setText(QStringLiteral("Übung"));
        // 17 differs from the default of 5, which channel 0 is checked for at the end, so a
        // restored value cannot be mistaken for a default.
        page->ui.sbTime->setValue(17);
        page->ui.chbConvertToMp3->setChecked(false);
        page->ui.chbEnableSoundCard->setChecked(true);
        page->ui.chbEnableWave->setChecked(true);
        QSettings settings(file, QSettings::IniFormat);
        rig.manager->writeSettings(&settings);
        settings.sync();
        EXPECT_EQ(settings.value("LineOut/Channel1/wavetime").toUInt(), 17u);
        EXPECT_EQ(settings.value("LineOut/Channel1/soundcard").toByteArray(), QByteArray("drv:two"));
        EXPECT_FALSE(settings.contains("LineOut/Channel0/wave_enable"));
    }
    Rig rig;
    // The count is set before reading, so that channel 1 and its page are there to take the stored
    // values.
    rig.manager->setChannelCount(2);
    QSettings settings(file, QSettings::IniFormat);
    rig.manager->readSettings(&settings);
    LineOutChannelOptions* page = rig.page(1);
    EXPECT_EQ(page->ui.lePath->text(), folder);
    EXPECT_EQ(page->ui.leTitle->text(), QStringLiteral("Übung"));
    EXPECT_EQ(page->ui.sbTime->value(), 17);
    EXPECT_FALSE(page->ui.chbConvertToMp3->isChecked());
    EXPECT_FALSE(page->ui.chbEnableWave->isChecked());
    EXPECT_FALSE(rig.manager->channel(1)->isOpenedWave());
    ASSERT_TRUE(rig.manager->channel(1)->isOpenedSC()) << "a stored soundcard_enable opens the output";
    // Streams: channel 0's, then channel 1's.
    EXPECT_EQ(rig.provider->streams().at(1)->outputDevice()->name(), "drv:two");
    EXPECT_FALSE(rig.manager->channel(0)->isOpenedSC()) << "channel 0 keeps its defaults";
    EXPECT_EQ(rig.page(0)->ui.sbTime->value(), 5);
}

// Builds one page under each PATH, then uses the second to try the folder chooser and the locking
// of the inputs.
TEST(LineOutManager, PageWithAndWithoutTheEncoderAndItsFolderChooser)
{
    {
        // Declared before the page, so PATH is already replaced while the page is constructed.
        PathOf path(false);
        LineOutChannelOptions page;
        // isHidden() reports an explicit hide even though the page is never shown; isVisible()
        // would be false in both halves of the test.
        EXPECT_TRUE(page.ui.chbConvertToMp3->isHidden());
        EXPECT_FALSE(page.ui.chbConvertToMp3->isEnabled());
        EXPECT_FALSE(page.ui.lbFileInfo->isHidden());
        EXPECT_TRUE(page.ui.lbFileInfo->text().contains("To save an MP3 file from line out you should install ffmpeg."));
        EXPECT_TRUE(page.ui.lbFileInfo->text().contains("#ffff00"));
    }
    PathOf path(true);
    LineOutChannelOptions page;
    EXPECT_FALSE(page.ui.chbConvertToMp3->isHidden());
    EXPECT_TRUE(page.ui.chbConvertToMp3->isChecked());
    EXPECT_TRUE(page.ui.lbFileInfo->isHidden());
    EXPECT_EQ(page.ui.lePath->text(), QDir::homePath() + QLatin1String("/Vantrel2"));
    EXPECT_TRUE(page.ui.lePath->isReadOnly());
    EXPECT_EQ(page.ui.sbTime->minimum(), 1);
    EXPECT_EQ(page.ui.sbTime->maximum(), 59);

    auto& prompts = vtr::test::scriptedPrompts();
    // The answer is queued before the click, because click() runs the chooser at once and the
    // prompt needs its answer then.
    prompts.answerDirectory(QStringLiteral("/tmp/chosen"));
    page.ui.pbWaveOpen->click();
    EXPECT_EQ(page.ui.lePath->text(), "/tmp/chosen");
    EXPECT_EQ(prompts.asked().back().title, "Open Directory");
    // The dialog starts in the folder the page showed before the choice, here the default one.
    EXPECT_EQ(prompts.asked().back().dir, QDir::homePath() + QLatin1String("/Vantrel2"));
    // A cancelled directory dialog returns an empty string, which must not be taken as a new path.
    prompts.answerDirectory(QString());
    page.ui.pbWaveOpen->click();
    EXPECT_EQ(page.ui.lePath->text(), "/tmp/chosen") << "a cancel changes nothing";

    // No channel is attached to this page, so it is the page itself that locks these five inputs
    // when the box is ticked.
    page.ui.chbEnableWave->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{page.ui.lePath, page.ui.pbWaveOpen, page.ui.leTitle,
             page.ui.sbTime, page.ui.chbConvertToMp3})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST(LineOutManager, TheBridgeHandsOutTheProgramsManager)
{
    // Has to come before the Bridge is asked for its manager, since this call is what hands the
    // managers over.
    handAudioManagersToBridge();
    LineOutManagerAbstract* manager = Bridge::instance()->lineOutManager();
    EXPECT_EQ(manager, LineOutManager::instance());
    EXPECT_EQ(manager->channelCount(), 1u);
}
