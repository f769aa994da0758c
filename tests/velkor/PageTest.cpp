/*
 * Runs a whole page against a scripted HID library, scripted serial ports and a key control that
 * logs its calls. Input enters through the widgets, through the page's own methods, or as reports
 * that the page's reading thread picks up; results are read back from signals, logs, LED reports
 * and settings files. Since reports are handled on another thread, the tests wait for a count or a
 * state before they look at a result. The usual order is to set receivers and routing, give the
 * page its manager, enable it and then play reports.
 */
#include "VelkorControl.h"
#include "VelkorOptions.h"
#include "VelkorScript.h"

#include "ConfigDirectory.h"
#include "CwKeyControlAbstract.h"
#include "Manager.h"
#include "PtyPair.h"
#include "ScriptedPrompts.h"
#include "ScriptedSerialPort.h"
#include "TestEnv.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace velkortest;
using vtr::test::ScriptedSerialPort;
using vtr::test::ScriptedSerialPorts;

namespace {

// The program's manager with the transmit state set by the test.
class TestManager : public Manager
{
public:
    bool transmitting[2] = {false, false};
    // The limit of 2 protects the array should a test set more transceivers. A number out of range
    // counts as not transmitting.
    bool mox(uint t) override { return t < tranceivers() && t < 2 && transmitting[t]; }
};

// A page over the scripted HID library and scripted serial ports, with the program's manager
// (two transceivers) whose key control records.
struct Page
{
    // The order of the members matters: the scripted library, the ports, the manager and the keys
    // are built before the page and destroyed after it, so the page finds them when it opens and
    // still has them when it closes.
    ScriptedHidApi api;
    ScopedHidApi scope{&api};
    std::optional<ScriptedSerialPorts> ports{std::in_place};
    TestManager manager;
    RecordingKeys keys;
    std::unique_ptr<VelkorControl> page;
    std::shared_ptr<HidScript> panel;
    Log transfers;
    std::thread::id transferThread; // guarded by transfers.mutex

    // With withPanel false the device list starts empty and panel stays null until the test adds
    // one.
    explicit Page(bool withPanel = true)
    {
        registerTypes();
        manager.setTranceivers(2);
        manager.cwKeyControl = &keys;
        if (withPanel)
            panel = api.addDevice(Velkor::vendorId, Velkor::productId);
        page = std::make_unique<VelkorControl>();
        // A lambda connected without a receiver object runs on the thread that emits, so the id
        // stored here is that of the emitting thread. The inner braces release the mutex before
        // transfers.add is called, because a std::mutex cannot be locked twice by the same thread.
        QObject::connect(&manager, &DeviceManagerAbstract::txTransfer, [this](uint t, bool s) {
            {
                std::lock_guard<std::mutex> lock(transfers.mutex);
                transferThread = std::this_thread::get_id();
            }
            transfers.add(QString("txTransfer %1 %2").arg(t).arg(s));
        });
    }
    ~Page()
    {
        // The form is not the page's: the plug-in's tab widget owns it.
        QWidget* form = page->options;
        page.reset();
        delete form;
    }

    Ui::VelkorOptions& ui() { return page->options->ui; }
    ScriptedSerialPort* port() { return ports->at(0); }

    void enable()
    {
        // Ticking the box opens the panel before setChecked returns, so the result can be checked
        // at once. A failed ASSERT leaves this helper but not the test that called it.
        ui().chbEnable->setChecked(true);
        ASSERT_TRUE(page->panel().isOpen());
    }
    // Plays one report, then waits until the reading thread has started the next read.
    void play(int keysWord)
    {
        // Two further reads are awaited because the read counted last may end without the report.
        // With 7 counted, read 8 may be the one that takes it, and the start of read 9 then shows
        // that it has been handled. The empty queue confirms that the report was taken.
        const int reads = panel->readCount();
        panel->push(report(keysWord));
        ASSERT_TRUE(panel->waitUntil([&] { return panel->reads >= reads + 2 && panel->reports.empty(); }));
    }
    // With nothing written the index is -1, for which value() returns an empty array instead of
    // failing.
    QByteArray lastLed() { return panel->writes().value(panel->writes().size() - 1); }
    bool ledsWritten(int n)
    {
        // Asks for at least n reports since the record was last cleared; their content has to be
        // checked separately.
        return panel->waitUntil([&] { return panel->written.size() >= n; });
    }
    // Waits until the last LED report written is 'bits'.
    bool ledsAre(int bits)
    {
        return panel->waitUntil([&] { return !panel->written.isEmpty() && panel->written.last() == led(bits); });
    }
};

} // namespace

TEST(VelkorPage, RetriesUntilAPanelAppearsAndSendsItsLeds)
{
    Page p(false);
    p.page->setDevManager(&p.manager);
    // The state behind all five LEDs is set up while no panel is open, so that opening one later
    // has to send all of it. setChannels(2) comes first because receiver 1 needs a second entry in
    // the box.
    p.manager.transmitting[1] = true;
    p.ui().chbKeyLed->setChecked(true);
    p.ui().chbEncoderLed->setChecked(true);
    p.page->setChannels(2);
    p.page->setCurrentRx(1);
    p.page->setCurrentChannel(1);

    // A failed opening leaves no trace but the listing of devices, so the attempts are counted by
    // enumerations.
    const int before = p.api.enumerations;
    p.ui().chbEnable->setChecked(true);
    EXPECT_FALSE(p.page->panel().isOpen());
    EXPECT_EQ(p.api.enumerations, before + 1);
    // The failed open comes back by itself after a second.
    EXPECT_TRUE(vtr::test::waitFor([&] { return p.api.enumerations >= before + 2; }, 10000));
    // restore() makes an attempt at once, without waiting for the timer, so the count goes up by
    // one before the next line.
    const int retried = p.api.enumerations;
    p.page->restore();
    EXPECT_EQ(p.api.enumerations, retried + 1);

    p.panel = p.api.addDevice(Velkor::vendorId, Velkor::productId);
    p.page->restore();
    ASSERT_TRUE(p.page->panel().isOpen());
    // Opening sends one report per LED, and each report keeps the bits set before it: 0x10, then
    // 0x10 + 0x08 = 0x18, then + 0x04 = 0x1C, + 0x02 = 0x1E and + 0x01 = 0x1F.
    ASSERT_TRUE(p.ledsWritten(5));
    // Key, encoder, transmit (transceiver 1 transmits), second receiver, VFO B.
    EXPECT_EQ(p.panel->writes(),
              QVector<QByteArray>({led(0x10), led(0x18), led(0x1C), led(0x1E), led(0x1F)}));

    // A pending retry finds the panel open: the panel is not disturbed.
    p.page->restore();
    EXPECT_TRUE(p.page->panel().isOpen());
    EXPECT_EQ(p.api.opens.size(), 1);

    p.ui().chbEnable->setChecked(false);
    EXPECT_FALSE(p.page->panel().isOpen());
    EXPECT_FALSE(p.panel->isOpen());
    // With the box unticked, restore() does not even list the devices, so a retry that fires late
    // cannot open the panel again.
    const int stopped = p.api.enumerations;
    p.page->restore();
    EXPECT_EQ(p.api.enumerations, stopped);
}

TEST(VelkorPage, OpensThePanelAtItsOwnIndex)
{
    Page p;
    auto second = p.api.addDevice(Velkor::vendorId, Velkor::productId);
    // The index counts from 0 and is used at opening, so it has to be set before enable().
    p.page->index = 1;
    p.enable();
    EXPECT_TRUE(second->isOpen());
    EXPECT_FALSE(p.panel->isOpen());
}

TEST(VelkorPage, ReceiverAndChannel)
{
    Page p;
    QSignalSpy rx(p.page.get(), &VelkorControl::currentRxChanged);
    QSignalSpy channel(p.page.get(), &VelkorControl::currentRxChannelChanged);
    // Filling the box also announces receiver 0, so the signal is expected although the test has
    // not chosen a receiver yet.
    p.page->setChannels(3);
    EXPECT_EQ(p.ui().cbReceiver->count(), 3);
    EXPECT_EQ(p.ui().cbReceiver->itemText(2), "RX 3");
    EXPECT_EQ(p.ui().cbReceiver->currentIndex(), 0);
    ASSERT_FALSE(rx.isEmpty());
    EXPECT_EQ(rx.last().at(0).toUInt(), 0u);

    rx.clear();
    // Receiver 2 is refused although the box has three entries, and so is channel 5. A refused
    // request changes no widget and emits no signal.
    p.page->setCurrentRx(2);
    p.page->setCurrentChannel(5);
    EXPECT_EQ(p.ui().cbReceiver->currentIndex(), 0);
    EXPECT_FALSE(p.ui().chbVfoB->isChecked());
    EXPECT_TRUE(rx.isEmpty());
    EXPECT_TRUE(channel.isEmpty());

    // Channel 1 is VFO B; it is announced once and later lights bit 0x01.
    p.page->setCurrentChannel(1);
    ASSERT_EQ(channel.size(), 1);
    EXPECT_EQ(channel.last().at(0).toUInt(), 1u);

    p.enable();
    ASSERT_TRUE(p.ledsWritten(4)); // key, encoder, second receiver, VFO B
    EXPECT_EQ(p.lastLed(), led(0x01));
    // The record is cleared before each step, since an older report with the same bits would
    // otherwise satisfy ledsAre() before the step had any effect.
    p.panel->clearWrites();
    p.page->setCurrentRx(1);
    EXPECT_TRUE(p.ledsAre(0x03));
    EXPECT_EQ(rx.last().at(0).toUInt(), 1u);

    // Transceiver 1 transmits: the transmit LED stays lit whatever transceiver 0 does.
    p.page->setDevManager(&p.manager);
    p.manager.transmitting[1] = true;
    p.page->onTrx(1, true);
    p.panel->clearWrites();
    p.page->onTrx(0, false);
    // Bits 0x04 for transmit, 0x02 for the second receiver and 0x01 for VFO B add up to 0x07. The
    // "false" passed for transceiver 0 does not put out the transmit LED, as the manager still
    // reports transceiver 1 as transmitting.
    EXPECT_TRUE(p.ledsAre(0x07));
    p.page->onTrx(5, false); // no such transceiver
    p.manager.transmitting[1] = false;
    p.panel->clearWrites();
    // Now neither transceiver transmits, so 0x04 drops out and 0x03 remains.
    p.page->onTrx(0, false);
    EXPECT_TRUE(p.ledsAre(0x03));
    p.panel->clearWrites();
    p.page->setCurrentRx(0);
    EXPECT_TRUE(p.ledsAre(0x01));
}

TEST(VelkorPage, PttRouting)
{
    struct Case
    {
        int mode;
        bool portEnabled;
        bool dtr;
        bool rts;
        const char* expected; // what follows the PTT
    };
    // Mode 0 keys the transceiver and mode 1 emits txTransfer, whatever the port settings are.
    // Mode 2 raises the ticked lines of the serial port, but falls back to the transceiver while
    // the port is not enabled. With the port enabled and both lines unticked, the PTT has no
    // effect at all.
    const Case cases[] = {
        {0, false, false, false, "trx"},
        {0, true, true, true, "trx"},
        {1, false, false, false, "transfer"},
        {1, true, true, true, "transfer"},
        {2, false, true, true, "trx"},
        {2, true, true, true, "dtr rts"},
        {2, true, false, true, "rts"},
        {2, true, true, false, "dtr"},
        {2, true, false, false, "nothing"},
    };
    for (const Case& c : cases) {
        Page p;
        const QString name = QString("mode %1 enable %2 dtr %3 rts %4")
                                 .arg(c.mode).arg(c.portEnabled).arg(c.dtr).arg(c.rts);
        p.page->setChannels(2);
        p.page->setCurrentRx(1);
        p.ui().cbPttTransfer->setCurrentIndex(c.mode);
        p.ui().chbDTR->setChecked(c.dtr);
        p.ui().chbRTS->setChecked(c.rts);
        // The port box comes last, so the port opens with the mode and the lines already chosen.
        p.ui().chbEnableComPort->setChecked(c.portEnabled);
        ASSERT_EQ(p.port()->isOpen(), c.portEnabled) << name.toStdString();
        p.enable();

        // No manager: nothing at all.
        p.play(pttBit);
        p.play(0);
        EXPECT_EQ(p.keys.log.size() + p.transfers.size(), 0) << name.toStdString();
        EXPECT_EQ(p.port()->dtrSets + p.port()->rtsSets, 0);

        p.page->setDevManager(&p.manager);
        p.play(pttBit);
        // take() empties the logs, so press and release are collected in two steps and joined in
        // seen.
        QStringList seen = p.keys.log.take() + p.transfers.take();
        // The lines must be looked at here, while the PTT is held, because the release lowers them
        // again.
        QStringList lines;
        // The counter is checked too, so a line counts as raised only if the page has set it.
        if (p.port()->dtrSets > 0 && p.port()->dtrLine)
            lines << "dtr";
        if (p.port()->rtsSets > 0 && p.port()->rtsLine)
            lines << "rts";
        p.play(0);
        seen += p.keys.log.take() + p.transfers.take();

        const QString expected = c.expected;
        if (expected == "trx") {
            EXPECT_EQ(seen, QStringList({"setTrx 1 1 1", "setTrx 1 1 0"})) << name.toStdString();
            // The key control is called straight from the reading thread, so keying does not wait
            // for the GUI thread.
            EXPECT_NE(p.keys.lastThread(), std::this_thread::get_id());
        } else if (expected == "transfer") {
            EXPECT_EQ(seen, QStringList({"txTransfer 1 1", "txTransfer 1 0"})) << name.toStdString();
            std::lock_guard<std::mutex> lock(p.transfers.mutex);
            EXPECT_NE(p.transferThread, std::this_thread::get_id());
        } else {
            EXPECT_TRUE(seen.isEmpty()) << name.toStdString();
            EXPECT_EQ(lines.join(' '), expected == QLatin1String("nothing") ? "" : expected)
                << name.toStdString();
            EXPECT_FALSE(p.port()->dtrLine || p.port()->rtsLine) << name.toStdString();
            // A ticked line is set twice, up on the press and down on the release; an unticked
            // line is not touched.
            EXPECT_EQ(p.port()->dtrSets, c.dtr ? 2 : 0);
            EXPECT_EQ(p.port()->rtsSets, c.rts ? 2 : 0);
        }
    }
}

TEST(VelkorPage, PaddlesGoToTheKeyControlOnTheReadingThread)
{
    Page p;
    p.page->setChannels(2);
    p.page->setCurrentRx(1);
    p.enable();
    p.play(dashBit); // no manager: stored only
    p.page->setDevManager(&p.manager);
    p.play(dashBit | dotBit);
    p.play(0);
    // The dash stored before the manager came is already 1 in the first entry, where the dot joins
    // it. Letting both go in one report still makes two calls: the dash first, giving 0 1, then
    // the dot, giving 0 0.
    EXPECT_EQ(p.keys.log.take(), QStringList({"setPaddles 1 1 1 1", "setPaddles 1 1 0 1",
                                              "setPaddles 1 1 0 0"}));
    EXPECT_NE(p.keys.lastThread(), std::this_thread::get_id());
}

// A PTT and a paddle held on the panel are released, on the transceiver and the route they keyed,
// however the panel goes away or the page changes under them.
TEST(VelkorPage, HeldPttAndPaddleAreReleasedWhereTheyWent)
{
    struct Case
    {
        const char* what;
        std::function<void(Page&)> goAway;
        QStringList released;
    };
    const QStringList held{"setTrx 1 1 1", "setPaddles 1 1 1 0"};
    // The order of the releases depends on the way they come about. When the panel closes or
    // vanishes the paddles go first and the PTT second; when the operator lets go, the PTT comes
    // first, as in any report.
    const Case cases[] = {
        {"enable unticked", [](Page& p) { p.ui().chbEnable->setChecked(false); },
         {"setPaddles 1 1 0 0", "setTrx 1 1 0"}},
        {"panel pulled out", [](Page& p) { p.panel->remove(); }, {"setPaddles 1 1 0 0", "setTrx 1 1 0"}},
        {"page removed", [](Page& p) {
             // The page is moved out so that its form can be deleted after it. A new page takes
             // its place because the destructor of Page reads page->options and would otherwise go
             // through a null pointer.
             std::unique_ptr<VelkorControl> gone = std::move(p.page);
             QWidget* form = gone->options;
             gone.reset();
             delete form;
             p.page = std::make_unique<VelkorControl>();
         },
         {"setPaddles 1 1 0 0", "setTrx 1 1 0"}},
        {"receiver switched, then let go", [](Page& p) {
             // Receiver and route change while the keys are held. The release must still reach
             // transceiver 1 through setTrx, not receiver 0 or txTransfer, or transceiver 1 would
             // go on transmitting.
             p.page->setCurrentRx(0);
             p.ui().cbPttTransfer->setCurrentIndex(1);
             p.play(0);
         },
         {"setTrx 1 1 0", "setPaddles 1 1 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        p.page->setChannels(2);
        p.page->setCurrentRx(1);
        p.page->setDevManager(&p.manager);
        p.enable();
        p.play(pttBit | dashBit);
        EXPECT_EQ(p.keys.log.take(), held);
        c.goAway(p);
        // The releases need not be there when goAway returns, as a pulled panel is noticed by the
        // reading thread, so the log is awaited by its length.
        EXPECT_TRUE(vtr::test::waitFor([&] { return p.keys.log.size() >= c.released.size(); }));
        EXPECT_EQ(p.keys.log.take(), c.released);
        // Holds for the last case as well, where the transfer route was chosen while the PTT was
        // down.
        EXPECT_EQ(p.transfers.size(), 0);
    }
}

TEST(VelkorPage, PttPortOpeningAndItsFailures)
{
    // The scripted prompts record what is asked and give the prepared answer, so no message box
    // holds up the test.
    vtr::test::ScriptedPrompts& prompts = vtr::test::scriptedPrompts();
    {
        // A real pseudo-terminal through the real port.
        vtr::test::PtyPair pty;
        ASSERT_TRUE(pty.ok());
        ScriptedHidApi api;
        ScopedHidApi scope(&api);
        // The Page fixture is left out here because it would put scripted serial ports in place of
        // the real one.
        auto page = std::make_unique<VelkorControl>();
        Ui::VelkorOptions& ui = page->options->ui;
        ui.cbPortName->addItem(pty.first());
        ui.cbPortName->setCurrentIndex(ui.cbPortName->count() - 1);
        prompts.clear();
        ui.chbEnableComPort->setChecked(true);
        EXPECT_TRUE(ui.chbEnableComPort->isChecked());
        EXPECT_TRUE(prompts.asked().empty());
        // portName() comes without the folder, so "/dev/" is put in front again before comparing.
        EXPECT_EQ("/dev/" + page->port().port()->portName(), pty.first());

        // A port that is not there.
        ui.chbEnableComPort->setChecked(false);
        ui.cbPortName->addItem("/dev/velkor-no-such-port");
        ui.cbPortName->setCurrentIndex(ui.cbPortName->count() - 1);
        prompts.clear();
        // The answer has to be ready before the box is ticked, because the failure is reported
        // from within setChecked.
        prompts.answer(QMessageBox::Ok);
        ui.chbEnableComPort->setChecked(true);
        // A failed opening unticks the box again, so the form does not show a port that is not
        // open.
        EXPECT_FALSE(ui.chbEnableComPort->isChecked());
        ASSERT_EQ(prompts.asked().size(), 1u);
        const auto asked = prompts.asked().front();
        EXPECT_EQ(asked.kind, vtr::PromptService::Kind::Critical);
        EXPECT_EQ(asked.title, QCoreApplication::applicationName());
        EXPECT_EQ(asked.text, "Failed to open /dev/velkor-no-such-port for PTT transfer!");
        EXPECT_EQ(asked.parent, page->options);

        // No name: cleared without a word.
        ui.cbPortName->clear();
        prompts.clear();
        ui.chbEnableComPort->setChecked(true);
        EXPECT_FALSE(ui.chbEnableComPort->isChecked());
        EXPECT_TRUE(prompts.asked().empty());
        // Same order as in the destructor of Page: fetch the form, drop the page, then delete the
        // form.
        QWidget* form = page->options;
        page.reset();
        delete form;
    }
}

TEST(VelkorPage, MenusAndAssignments)
{
    Page p;
    ASSERT_EQ(p.page->keyGroups().size(), 17);
    ASSERT_EQ(p.page->knobGroups().size(), 4);
    // Lists count from 0 and button names from 1, so the menu at 3 belongs to pbFunc4.
    QMenu* menu = p.page->keyMenus().at(3);
    QStringList top;
    for (QAction* a : menu->actions())
        top << a->text();
    EXPECT_EQ(top, QStringList({"Unused", "Main", "VFO/RX2", "Audio", "DSP"}));
    EXPECT_EQ(p.ui().pbFunc4->menu(), menu);
    EXPECT_EQ(p.ui().pbFunc4->toolTip(), "Unused");
    // The group spans the submenus, and an action's position in it is the function number that
    // gets stored: action 5 is saved as 5.
    EXPECT_EQ(p.page->keyGroups().at(3)->actions().size(), 63);
    EXPECT_EQ(p.page->keyGroups().at(3)->actions().at(30)->text(), "Switch Receiver");
    EXPECT_EQ(p.page->knobGroups().at(2)->actions().size(), 14);
    // The form is never shown here, so isVisible() would be false for all buttons. isVisibleTo
    // tells whether a button would appear along with the form.
    EXPECT_FALSE(p.ui().pbDial0->isVisibleTo(p.page->options));
    EXPECT_TRUE(p.ui().pbDial1->isVisibleTo(p.page->options));
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(p.page->buttonFunction(k), 0);

    const QString dir = vtr::test::freshDir("velkor-assign");
    QSettings file(dir + "/settings.ini", QSettings::IniFormat);
    p.page->keyGroups().at(3)->actions().at(5)->setChecked(true);
    p.page->knobGroups().at(0)->actions().at(4)->setChecked(true);
    p.page->writeSettings(&file);
    EXPECT_EQ(file.value("Velkor1/FunctionButton3").toInt(), 5);
    // writeSettings numbers the knobs from -1 and saveProfile from 0. Knob 0 with function 4
    // therefore goes to "FunctionDial-1" in the settings file but to "FunctionDial0" in the
    // profile, and the reading side has to keep the two apart.
    EXPECT_EQ(file.value("Velkor1/FunctionDial-1").toInt(), 4);
    EXPECT_EQ(file.value("Velkor1/FunctionDial0").toInt(), 0);
    QSettings profile(dir + "/profile.ini", QSettings::IniFormat);
    p.page->saveProfile(&profile);
    EXPECT_EQ(profile.value("Velkor1/FunctionDial0").toInt(), 4);
    EXPECT_FALSE(profile.contains("Velkor1/FunctionDial-1"));
    EXPECT_TRUE(profile.contains("Velkor1/Options/UseIF"));

    // Out of range: "Unused" from the file, the assignment kept from a profile.
    file.setValue("Velkor1/FunctionButton3", 99);
    profile.setValue("Velkor1/FunctionButton3", 99);
    p.page->loadProfile(&profile);
    EXPECT_EQ(p.page->buttonFunction(3), 5);
    // Ticking an action from code does not emit triggered by itself in Qt. Going from 5 back to 0
    // must emit it all the same, exactly once.
    QSignalSpy triggered(p.page->keyGroups().at(3), &QActionGroup::triggered);
    QSignalSpy state(p.page.get(), &VelkorControl::currentRxChannelChanged);
    p.page->readSettings(&file);
    EXPECT_EQ(p.page->buttonFunction(3), 0);
    // Read back from "FunctionDial-1", the settings file's key for knob 0.
    EXPECT_EQ(p.page->dialFunction(0), 4);
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(state.size(), 1); // emitState() at the end

    // The second page has a group of its own.
    p.page->index = 1;
    p.page->writeSettings(&file);
    EXPECT_TRUE(file.contains("Velkor2/FunctionButton16"));
}

TEST(VelkorPage, ProgramOptionsStayInTheConfigurationFolder)
{
    Page p;
    p.ui().sbDriveStep->setValue(4);
    p.page->saveProgramOptions();
    const QString file = VelkorControl::programOptionsFile();
    EXPECT_EQ(file, configDirectory() + "/Velkor/options.ini");
    // Makes sure the file lands below the test folder and not in the user's own configuration.
    EXPECT_TRUE(file.startsWith(vtr::test::testRoot()));
    ASSERT_TRUE(QFileInfo::exists(file));
    // Changed after saving, so the 4 at the end can only have come from the file.
    p.ui().sbDriveStep->setValue(2);
    p.page->loadProgramOptions();
    EXPECT_EQ(p.ui().sbDriveStep->value(), 4);
}
