// The skimmer tab: one item per receiver, relays of the items' signals, the input rate handed to
// every item, and an item removed with its link on sending the stop lines as it goes.
#include "Bridge.h"
#include "FakeSoundProvider.h"
#include "Pictures.h"
#include "RenderArea.h"
#include "ScriptPeer.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"
#include "TelnetClient.h"
#include "SoundDeviceManagerAbstract.h"
#include "TestEnv.h"

#include "ui_SkimmerControlItem.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using vtr::test::ScriptPeer;

TEST(SkimmerTab, KeepsOneItemPerReceiverAndRelaysTheirSignals)
{
    SkimmerControl control;
    // The test owns the tab widget. Declared after control, it is destroyed before it, so control
    // must cope with its widget going first.
    std::unique_ptr<QTabWidget> tabs(control.tabWidget);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("MainTabSkimmerControl"));
    // Zero and negative counts are raised to one, so there is always an RX 1 tab. Repeating the
    // call adds no second item.
    for (int count : {0, -3, 1}) {
        control.setChannels(count);
        ASSERT_EQ(control.items.size(), 1);
        ASSERT_EQ(tabs->count(), 1);
    }
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("RX 1"));
    EXPECT_EQ(control.items[0]->receiverIndex(), 0);

    // The rate is set while only one item exists. The item added by the next call must get it too,
    // so control has to remember it.
    control.setInputRate(39062.5);
    control.setChannels(2);
    ASSERT_EQ(control.items.size(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("RX 2"));
    EXPECT_EQ(tabs->widget(1), control.items[1]);
    EXPECT_EQ(control.items[1]->receiverIndex(), 1);
    EXPECT_EQ(control.items[0]->inputRate(), 39062.5);
    EXPECT_EQ(control.items[1]->inputRate(), 39062.5);

    QSignalSpy links(&control, &SkimmerControl::connectTelnet);
    QSignalSpy tuned(&control, &SkimmerControl::vfoChanged);
    // The items' signals are emitted by hand, so the relay is tested without a link; the arguments
    // must arrive unchanged.
    emit control.items[1]->connectTelnet(1, true);
    emit control.items[0]->vfoChanged(0, 0, 14025300.0);
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0), QVariantList({1, true}));
    ASSERT_EQ(tuned.count(), 1);
    EXPECT_EQ(tuned.at(0), QVariantList({0u, 0u, 14025300.0}));

    // The 4K refresh keeps the texts and the chosen entries.
    control.items[1]->ui->cbPaSampleRate->setCurrentIndex(2);
    control.on4K(true);
    EXPECT_EQ(control.items[1]->ui->cbPaSampleRate->currentIndex(), 2);
    EXPECT_EQ(control.items[1]->ui->cbPaSampleRate->itemText(2), QStringLiteral("192 kHz"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("RX 2"));

    // The tab widget deleted first (as the closing main window does) takes its items along.
    tabs.reset();
    // The pointer would dangle after the reset. The two calls below then have to work with no
    // items and no tab widget.
    control.tabWidget = nullptr;
    EXPECT_TRUE(control.items.isEmpty());
    control.setInputRate(48000.0);
    control.on4K(false);
}

TEST(SkimmerTab, AnItemRemovedWithItsLinkOnSendsTheStopLines)
{
    const QByteArray offers("\xFF\xFB\x25\xFF\xFD\x03\xFF\xFB\x22\xFF\xFD\x05", 12);
    // This skimmer asks for no password: after the call comes its greeting, and the client answers
    // with the start line.
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"login: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"Hello\r\n"}), ScriptPeer::expect("SKIMMER/START\n"),
        ScriptPeer::expect("SKIMMER/STOP\nSKIMMER/SETT\nBYE\n\xFF\xFD\x12"), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);
    SkimmerControl control;
    std::unique_ptr<QTabWidget> tabs(control.tabWidget);
    control.setChannels(2);
    SkimmerControlItem* second = control.items[1];
    // A QPointer turns null when its object is deleted, which tells a removed item from a
    // destroyed one.
    QPointer<SkimmerControlItem> watch(second);
    second->ui->leAddress->setText(QStringLiteral("127.0.0.1"));
    second->ui->sbPort->setValue(peer.port());
    second->ui->leCallsign->setText(QStringLiteral("N0CALL"));
    QSignalSpy authorized(second->telnetClient(), &TelnetClient::authorized);
    QSignalSpy links(&control, &SkimmerControl::connectTelnet);
    second->ui->pbConnect->setChecked(true);
    ASSERT_TRUE(vtr::test::waitFor([&] { return authorized.count() == 1; }, 20000));

    // The item leaves the list and the tabs at once but is only marked for deletion, so it is
    // still alive at the next check.
    control.setChannels(1);
    EXPECT_EQ(control.items.size(), 1);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("RX 1"));
    // No event loop runs in the test: the deferred deletion is delivered by hand.
    EXPECT_FALSE(watch.isNull());
    // Named explicitly because processEvents() alone does not deliver deferred deletions. Deleting
    // the item switches its link off, which sends the stop lines the script waits for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    ASSERT_TRUE(peer.finish(30000));
    EXPECT_EQ(peer.failures, QStringList());
    // The item no longer relays: its switch-off was not passed on.
    EXPECT_EQ(links.count(), 1);
}

// The tab with two receivers, RX 1 logged in with spot lines in its log and a tone playing. The
// picture is kept in the pictures folder (run under xvfb-run with QT_QPA_PLATFORM=xcb to see it as
// on screen).
TEST(SkimmerTab, PictureOfTwoReceiversWithALinkUpAndATonePlaying)
{
    const QByteArray offers("\xFF\xFB\x25\xFF\xFD\x03\xFF\xFB\x22\xFF\xFD\x05", 12);
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"Please enter your call: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"Welcome\r\n"}), ScriptPeer::expect("SKIMMER/START\n"),
        ScriptPeer::send({"Skimmer ready\r\n"}),
        ScriptPeer::send({"DX de SKIMMER-#:  14025.3  UA3ABC  CW 24 dB  22 WPM  CQ  1234Z\r\n"
                          "DX de SKIMMER-#:  14031.0  DL1XYZ  CW 12 dB  18 WPM  CQ  1235Z\r\n"
                          "DX de SKIMMER-#:  14044.2  G4AAA  CW 8 dB  25 WPM  CQ  1236Z\r\n"}),
        ScriptPeer::expect("SKIMMER/STOP\nSKIMMER/SETT\nBYE\n\xFF\xFD\x12"), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);
    auto provider = std::make_shared<vtr::test::FakeSoundProvider>();
    provider->setDevices(SoundDeviceProvider::Playback,
                         {vtr::test::fakeDevice(QStringLiteral("ALSA:Skimmer loopback (hw:2,0)"), 2)});
    SoundDeviceManagerAbstract* devices = Bridge::instance()->soundDeviceManager();
    // The manager hangs on the shared Bridge instance, so the fake provider stays in place for the
    // whole process until it is taken out at the end.
    devices->setProvider(provider);
    {
        SkimmerControl control;
        std::unique_ptr<QTabWidget> tabs(control.tabWidget);
        control.setChannels(2);
        SkimmerControlItem* first = control.items[0];
        first->ui->leAddress->setText(QStringLiteral("127.0.0.1"));
        first->ui->sbPort->setValue(peer.port());
        first->ui->leCallsign->setText(QStringLiteral("N0CALL"));
        first->ui->lePassword->setText(QStringLiteral("s3cret"));
        first->ui->chbQsy->setChecked(true);
        first->ui->chbQsySkimmer->setChecked(true);
        first->ui->cbPaSampleRate->setCurrentIndex(1);
        first->ui->pbConnect->setChecked(true);
        // G4AAA stands in the last of the three spot lines, so all of them are in the log when the
        // picture is taken.
        ASSERT_TRUE(vtr::test::waitFor(
            [&] { return first->ui->tbTelnetLog->toPlainText().contains(QLatin1String("G4AAA")); }, 20000));

        first->ui->chbEnable->setChecked(true);
        // Asserted before streams().at(0) is used, because that access needs the output to have
        // opened a stream.
        ASSERT_TRUE(first->outputRunning());
        auto card = provider->streams().at(0);
        card->outLevel = -26.0f; // the meter shows the level + 20 dB
        tabs->resize(820, 360);
        tabs->show();
        // The meter should come to -26 + 20 = -6 dB; the limit of -6.5 leaves half a decibel of
        // room.
        ASSERT_TRUE(vtr::test::waitFor([&] { return first->levelMeter()->level() > -6.5; }, 10000));
        QCoreApplication::processEvents();

        EXPECT_EQ(tabs->tabText(0), QStringLiteral("RX 1"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("RX 2"));
        // displayText() gives what the field draws. It must differ from the password, or the saved
        // picture would show it.
        EXPECT_NE(first->ui->lePassword->displayText(), QStringLiteral("s3cret"));
        const QImage meter = first->levelMeter()->grab().toImage();
        // The middle of the meter must be painted, which shows that the level reaches the drawing
        // and not just level().
        EXPECT_NE(meter.pixelColor(meter.width() / 2, meter.height() / 2), QColor(Qt::black));
        const QImage picture = tabs->grab().toImage();
        const QString dir = vtr::test::picturesDir();
        EXPECT_TRUE(picture.save(dir + QStringLiteral("/skimmer-tab.png")));
        // Output and link are switched off while the item still exists; the second call sends the
        // stop lines that end the script.
        first->ui->chbEnable->setChecked(false);
        first->ui->pbConnect->setChecked(false);
    }
    // Done after the block, when the items that used the provider are gone, so that later tests do
    // not find the fake device.
    devices->setProvider(nullptr);
    ASSERT_TRUE(peer.finish(30000));
    EXPECT_EQ(peer.failures, QStringList());
}
