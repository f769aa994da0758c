// A CAT channel's ports and page: the CAT port on its worker (real pseudo-terminals), its input
// lines (scripted), the PTT and foot-switch ports (scripted), the releases, the settings and
// profiles, the log.
#include "PtyPair.h"
#include "WorkerChannel.h"

#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTimer>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using cattest::Client;
using cattest::GroupSettings;
using cattest::PtyPair;
using cattest::WorkerChannel;

namespace {

QString testDir()
{
    return vtr::test::freshDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

// Whether another program could open the channel's end now (an open port holds it exclusively).
bool endIsFree(const QString& name)
{
    QSerialPort port(name);
    const bool opened = port.open(QIODevice::ReadWrite);
    port.close();
    return opened;
}

std::deque<vtr::test::ScriptedPrompts::Asked> takePrompts()
{
    auto asked = vtr::test::scriptedPrompts().asked();
    vtr::test::scriptedPrompts().clear();
    return asked;
}

} // namespace

TEST(CatWorker, EnableCatOpensThePortAndFollowsTheManager)
{
    PtyPair pty(testDir());
    ASSERT_TRUE(pty.ok());
    WorkerChannel ch;
    QSignalSpy reports(&ch.manager, &DeviceManagerAbstract::catEnableChanged);

    ASSERT_TRUE(ch.enableCat(pty.channel));
    EXPECT_TRUE(ch.manager.catEnable(0));
    EXPECT_FALSE(ch.ui().cbPortName->isEnabled()); // settings locked while open
    Client client(pty.client);
    ASSERT_TRUE(client.isOpen());
    EXPECT_EQ(client.ask("FA;"), "FA00001900000;");

    ch.ui().chbEnable->setChecked(false);
    EXPECT_FALSE(ch.control->catOpen());
    EXPECT_FALSE(ch.control->isRunning());
    EXPECT_FALSE(ch.manager.catEnable(0));
    EXPECT_TRUE(endIsFree(pty.channel));

    // The manager's switch drives the box, for this transceiver only.
    ch.manager.setCatEnable(1, true);
    EXPECT_FALSE(ch.ui().chbEnable->isChecked());
    ch.manager.setCatEnable(0, true);
    EXPECT_TRUE(ch.ui().chbEnable->isChecked());
    EXPECT_TRUE(ch.control->catOpen());
    EXPECT_EQ(client.ask("FA;"), "FA00001900000;");
    ch.manager.setCatEnable(0, false);
    EXPECT_FALSE(ch.ui().chbEnable->isChecked());
    EXPECT_FALSE(ch.control->catOpen());

    QList<QPair<uint, bool>> seen;
    for (const auto& r : reports)
        seen << qMakePair(r.at(0).toUInt(), r.at(1).toBool());
    const QList<QPair<uint, bool>> expected{{0, true}, {0, false}, {1, true}, {0, true}, {0, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(takePrompts().empty());
}

// A port that does not open, and one that opens only after the wait gave up: the box is cleared,
// the message names the CAT port, the manager hears nothing and no port is left open.
TEST(CatWorker, FailedAndLateOpensLeaveNothingOpen)
{
    PtyPair pty(testDir());
    ASSERT_TRUE(pty.ok());
    struct Case
    {
        const char* what;
        bool late;
    };
    for (const Case& c : {Case{"missing port", false}, Case{"late open", true}}) {
        SCOPED_TRACE(c.what);
        WorkerChannel ch;
        QSignalSpy reports(&ch.manager, &DeviceManagerAbstract::catEnableChanged);
        bool hookRan = false;
        QString name = QStringLiteral("/nonexistent/ttyCAT");
        if (c.late) {
            name = pty.channel;
            ch.control->setOpenWait(0, [&] {
                // The worker opens only once the GUI thread has given up waiting.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!ch.control->openGivenUp() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                hookRan = ch.control->openGivenUp();
            });
        }
        EXPECT_FALSE(ch.enableCat(name));
        EXPECT_EQ(hookRan, c.late);
        EXPECT_FALSE(ch.ui().chbEnable->isChecked());
        EXPECT_TRUE(ch.ui().cbPortName->isEnabled());
        EXPECT_FALSE(ch.control->isRunning());
        EXPECT_FALSE(ch.control->catPortRunning());
        EXPECT_EQ(reports.count(), 0);
        EXPECT_FALSE(ch.manager.catEnable(0));
        const auto asked = takePrompts();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::Notice) << "nothing waits for it";
        EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
        EXPECT_EQ(asked[0].title, "Vantrel2 CAT");
        EXPECT_EQ(asked[0].text, "Failed to open serial port " + name + "!\n");
        if (c.late) {
            EXPECT_TRUE(endIsFree(pty.channel));
        }
    }
}

// "RTS" follows CTS and "DTR" follows DSR; the PTT line gives transmit requests and the key line
// key contacts, both with source 2.
TEST(CatWorker, CatInputLinesFollowTheSelections)
{
    PtyPair pty(testDir());
    ASSERT_TRUE(pty.ok());
    struct Case
    {
        int pttLine, keyLine;
        QStringList onCts, onDsr;
    };
    const Case cases[] = {
        {0, 0, {}, {}},
        {2, 0, {"setTrx(0,2,1)"}, {}},
        {1, 0, {}, {"setTrx(0,2,1)"}},
        {0, 2, {"setKey(0,2,1)"}, {}},
        {0, 1, {}, {"setKey(0,2,1)"}},
        {2, 1, {"setTrx(0,2,1)"}, {"setKey(0,2,1)"}},
        {1, 1, {}, {"setTrx(0,2,1)", "setKey(0,2,1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PTT line " << c.pttLine << ", key line " << c.keyLine);
        WorkerChannel ch;
        ch.ui().cbPttLine->setCurrentIndex(c.pttLine);
        ch.ui().cbKeyLine->setCurrentIndex(c.keyLine);

        // Nothing is read while the port is closed.
        ch.lines.cts[0] = true;
        ch.poll();
        EXPECT_EQ(ch.lines.reads[0].load(), 0);
        ch.lines.cts[0] = false;

        ASSERT_TRUE(ch.enableCat(pty.channel));
        ch.poll();
        EXPECT_EQ(ch.lines.reads[0].load(), 2); // CTS, then DSR
        ch.calls.take();
        ch.lines.cts[0] = true;
        ch.poll();
        EXPECT_EQ(ch.calls.take(), c.onCts);
        ch.lines.dsr[0] = true;
        ch.poll();
        EXPECT_EQ(ch.calls.take(), c.onDsr);
        ch.poll();
        EXPECT_TRUE(ch.calls.take().isEmpty()); // no change, no call

        QStringList released = c.onCts + c.onDsr;
        released.replaceInStrings(",1)", ",0)");
        ch.lines.cts[0] = false;
        ch.lines.dsr[0] = false;
        ch.poll();
        EXPECT_EQ(ch.calls.take(), released);
    }
}

// Switching CAT off and on forgets what the inputs were: a level present at the new start is
// passed on at the next poll (and the switch-off released it).
TEST(CatWorker, ReenablingForgetsTheSeenStates)
{
    PtyPair pty(testDir());
    ASSERT_TRUE(pty.ok());
    WorkerChannel ch;
    ch.ui().cbPttLine->setCurrentIndex(2);
    ASSERT_TRUE(ch.enableCat(pty.channel));
    ch.lines.cts[0] = true;
    ch.poll();
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,2,1)"});

    ch.ui().chbEnable->setChecked(false);
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,2,0)"});
    ASSERT_TRUE(ch.enableCat(pty.channel));
    ch.poll();
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,2,1)"});
}

// The PTT and foot-switch ports: each input is governed by its own box; a level change is
// recorded even while its box is clear.
TEST(CatWorker, AuxiliaryInputsGiveTransmitRequests)
{
    WorkerChannel ch;
    ch.ui().chbDTR->setChecked(true); // PTT port: DSR only
    ch.ui().chbRTS_FootSwitch->setChecked(true); // foot switch: CTS only
    ch.ui().cbPortNamePTT->setCurrentText("ttyKEY1");
    ch.ui().chbEnablePtt->setChecked(true);
    ch.ui().chbEnableFootswitch->setChecked(true);
    ASSERT_TRUE(ch.control->pttOpen());
    ASSERT_TRUE(ch.control->footSwitchOpen());
    EXPECT_EQ(ch.ptt()->openMode(), int(QIODevice::ReadOnly));
    EXPECT_EQ(ch.ptt()->portName(), "ttyKEY1");
    const auto s = ch.ptt()->settings();
    EXPECT_EQ(std::make_tuple(s.baudRate, s.dataBits, s.parity, s.stopBits, s.flowControl),
              std::make_tuple(3, 3, 0, 0, 0));
    ch.calls.take();

    struct Step
    {
        vtr::test::ScriptedSerialPort* port;
        bool cts;
        bool state;
        QStringList calls;
    };
    const Step steps[] = {
        {ch.ptt(), true, true, {}},
        {ch.ptt(), false, true, {"setTrx(0,3,1)"}},
        {ch.ptt(), false, true, {}},
        {ch.ptt(), true, false, {}},
        {ch.ptt(), false, false, {"setTrx(0,3,0)"}},
        {ch.footSwitch(), false, true, {}},
        {ch.footSwitch(), true, true, {"setTrx(0,4,1)"}},
        {ch.footSwitch(), true, false, {"setTrx(0,4,0)"}},
    };
    for (const Step& step : steps) {
        (step.cts ? step.port->ctsLine : step.port->dsrLine) = step.state;
        ch.control->tick();
        EXPECT_EQ(ch.calls.take(), step.calls) << (step.port == ch.ptt() ? "PTT " : "foot switch ")
                                               << (step.cts ? "CTS " : "DSR ") << step.state;
    }

    // A level that was present while its box was clear does not fire when the box is ticked.
    ch.ptt()->ctsLine = true;
    ch.control->tick();
    ch.ui().chbRTS->setChecked(true);
    ch.control->tick();
    EXPECT_TRUE(ch.calls.take().isEmpty());
}

// The 2 ms tick runs while a port of the channel is open and stops once none is, so an idle
// channel does not wake the program 500 times a second.
TEST(CatWorker, TheTickRunsOnlyWhileAPortIsOpen)
{
    WorkerChannel ch;
    QTimer* tick = nullptr;
    for (QTimer* t : ch.control->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->interval() == 2)
            tick = t;
    ASSERT_NE(tick, nullptr);
    const auto eventsUntil = [](const auto& done) {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    EXPECT_TRUE(eventsUntil([&] { return !tick->isActive(); })) << "nothing open";

    ch.ui().cbPortNamePTT->setCurrentText("ttyKEY1");
    ch.ui().chbEnablePtt->setChecked(true);
    ASSERT_TRUE(ch.control->pttOpen());
    EXPECT_TRUE(tick->isActive());
    int polls = 0;
    QObject::connect(tick, &QTimer::timeout, [&] { ++polls; });
    EXPECT_TRUE(eventsUntil([&] { return polls >= 20; })) << "PTT port open";
    EXPECT_TRUE(tick->isActive());

    ch.ui().chbEnablePtt->setChecked(false);
    EXPECT_TRUE(eventsUntil([&] { return !tick->isActive(); })) << "PTT port closed";
}

TEST(CatWorker, FailingAuxiliaryPortNamesItsOwnBox)
{
    WorkerChannel ch;
    ch.ptt()->openSucceeds = false;
    ch.ui().cbPortName->setCurrentText("ttyKEY0");
    ch.ui().cbPortNamePTT->setCurrentText("ttyKEY1");
    ch.ui().chbEnablePtt->setChecked(true);
    EXPECT_FALSE(ch.ui().chbEnablePtt->isChecked());
    EXPECT_FALSE(ch.control->pttOpen());
    EXPECT_TRUE(ch.ui().cbPortNamePTT->isEnabled());
    const auto asked = takePrompts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(asked[0].title, "Vantrel2 CAT PTT");
    EXPECT_EQ(asked[0].text, "Failed to open serial port ttyKEY1!\n");

    ch.footSwitch()->openSucceeds = false;
    ch.ui().chbEnableFootswitch->setChecked(true);
    const auto footAsked = takePrompts();
    ASSERT_EQ(footAsked.size(), 1u);
    EXPECT_EQ(footAsked[0].title, "Vantrel2 CAT FOOTSWITCH");
}

// Whatever the lines or the client left keyed is released by each way of switching off.
TEST(CatWorker, SwitchingOffReleasesWhatWasLeftOn)
{
    const QString dir = testDir();
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ok());
    auto keyEverything = [&](WorkerChannel& ch, Client& client) {
        ch.ui().cbPttLine->setCurrentIndex(2);
        ch.ui().cbKeyLine->setCurrentIndex(1);
        ch.ui().chbDTR->setChecked(true);
        ch.ui().chbDTR_FootSwitch->setChecked(true);
        EXPECT_TRUE(ch.enableCat(pty.channel));
        ch.ui().chbEnablePtt->setChecked(true);
        ch.ui().chbEnableFootswitch->setChecked(true);
        ch.lines.cts[0] = ch.lines.dsr[0] = true;
        ch.poll();
        ch.ptt()->dsrLine = true;
        ch.footSwitch()->dsrLine = true;
        ch.control->tick();
        ch.program.command.start(true);
        client.ask("TX;", 0);
        EXPECT_TRUE(vtr::test::waitFor([&] { return ch.calls.peek().count("setTrx(0,2,1)") == 2; }));
        EXPECT_EQ(ch.calls.take(), (QStringList{"setTrx(0,2,1)", "setKey(0,2,1)", "setTrx(0,3,1)",
                                                "setTrx(0,4,1)", "setTrx(0,2,1)"}));
    };
    Client client(pty.client);
    ASSERT_TRUE(client.isOpen());
    const QStringList catRelease{"setTrx(0,2,0)", "setKey(0,2,0)"};

    {
        SCOPED_TRACE("one box after another");
        WorkerChannel ch;
        keyEverything(ch, client);
        ch.ui().chbEnable->setChecked(false);
        EXPECT_EQ(ch.calls.take(), catRelease);
        ch.ui().chbEnablePtt->setChecked(false);
        EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,3,0)"});
        ch.ui().chbEnableFootswitch->setChecked(false);
        EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,4,0)"});
        // Opened again with the level still there: the program hears it again.
        ch.ui().chbEnablePtt->setChecked(true);
        ch.control->tick();
        EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,3,1)"});
    }
    {
        SCOPED_TRACE("no transmitter");
        WorkerChannel ch;
        keyEverything(ch, client);
        ch.control->setTxAvailable(false);
        // The line selections go to "None" (the key line lets go; the client's TX still holds
        // source 2), then the client's TX is released.
        EXPECT_EQ(ch.calls.take(),
                  QStringList({"setTrx(0,3,0)", "setTrx(0,4,0)", "setKey(0,2,0)", "setTrx(0,2,0)"}));
        EXPECT_TRUE(ch.control->catOpen()); // CAT stays on, its lines now ignored
        ch.lines.cts[0] = ch.lines.dsr[0] = false;
        ch.poll();
        EXPECT_TRUE(ch.calls.take().isEmpty());
    }
    {
        SCOPED_TRACE("profile reload");
        WorkerChannel ch;
        keyEverything(ch, client);
        GroupSettings empty(dir + "/empty.prfl", "CAT_TS480");
        ch.control->readProfile(empty.get());
        // Closed (released), then reopened as before; the held levels are reported anew.
        EXPECT_EQ(ch.calls.take(), catRelease + QStringList({"setTrx(0,3,0)", "setTrx(0,4,0)"}));
        EXPECT_TRUE(ch.control->catOpen());
        EXPECT_TRUE(ch.control->pttOpen());
    }
    {
        SCOPED_TRACE("destruction");
        WorkerChannel ch;
        keyEverything(ch, client);
        ch.control.reset();
        EXPECT_EQ(ch.calls.take(), catRelease + QStringList({"setTrx(0,3,0)", "setTrx(0,4,0)"}));
        EXPECT_FALSE(ch.manager.catEnable(0)); // told that CAT went off
        EXPECT_TRUE(endIsFree(pty.channel));
    }
}

// A line that stops being watched lets go of what it held: a new PTT-line or key-line selection
// on the CAT port (but not of the client's own TX), an unticked input box on the PTT and
// foot-switch ports (the port's request ends when neither of its inputs holds it).
TEST(CatWorker, ALineThatStopsBeingWatchedReleasesWhatItHeld)
{
    const QString dir = testDir();
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ok());
    WorkerChannel ch;
    ch.ui().cbPttLine->setCurrentIndex(2);
    ch.ui().cbKeyLine->setCurrentIndex(1);
    ASSERT_TRUE(ch.enableCat(pty.channel));
    ch.lines.cts[0] = ch.lines.dsr[0] = true;
    ch.poll();
    EXPECT_EQ(ch.calls.take(), (QStringList{"setTrx(0,2,1)", "setKey(0,2,1)"}));

    ch.ui().cbPttLine->setCurrentIndex(0);
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,2,0)"});
    ch.ui().cbKeyLine->setCurrentIndex(2); // now CTS, which is still high: no new key-down
    EXPECT_EQ(ch.calls.take(), QStringList{"setKey(0,2,0)"});
    ch.poll();
    EXPECT_TRUE(ch.calls.take().isEmpty());
    ch.ui().cbKeyLine->setCurrentIndex(0);
    EXPECT_TRUE(ch.calls.take().isEmpty()) << "nothing held";

    // The client's TX shares source 2: a new selection leaves it on.
    ch.ui().cbPttLine->setCurrentIndex(1);
    ch.lines.dsr[0] = false;
    ch.poll();
    ch.lines.dsr[0] = true;
    ch.poll();
    ch.program.command.start(true);
    Client client(pty.client);
    ASSERT_TRUE(client.isOpen());
    client.ask("TX;", 0);
    ASSERT_TRUE(vtr::test::waitFor([&] { return ch.calls.peek().count("setTrx(0,2,1)") == 2; }));
    ch.calls.take();
    ch.ui().cbPttLine->setCurrentIndex(2);
    EXPECT_TRUE(ch.calls.take().isEmpty());
    ch.ui().chbEnable->setChecked(false);
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,2,0)"});

    // The PTT port with both inputs watched and held.
    ch.ui().chbDTR->setChecked(true);
    ch.ui().chbRTS->setChecked(true);
    ch.ui().chbEnablePtt->setChecked(true);
    ch.ptt()->ctsLine = true;
    ch.control->tick();
    ch.ptt()->dsrLine = true;
    ch.control->tick();
    EXPECT_EQ(ch.calls.take(), (QStringList{"setTrx(0,3,1)", "setTrx(0,3,1)"}));
    ch.ui().chbRTS->setChecked(false);
    EXPECT_TRUE(ch.calls.take().isEmpty()) << "DSR still holds it";
    ch.ui().chbDTR->setChecked(false);
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,3,0)"});
    ch.control->tick();
    ch.ui().chbEnablePtt->setChecked(false);
    EXPECT_TRUE(ch.calls.take().isEmpty()) << "released once";
}

// The other end goes away (the pseudo-terminal's peer closes): the worker ends instead of spinning
// on the dead port, what the client keyed is released, "Enable CAT" is unticked, the manager and
// the user are told, and a later Enable opens a port again.
TEST(CatWorker, HangUpSwitchesCatOffAndReleasesTheClientsTransmit)
{
    const QString dir = testDir();
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ok());
    WorkerChannel ch;
    ch.program.command.start(true);
    ASSERT_TRUE(ch.enableCat(pty.channel));
    {
        Client client(pty.client);
        ASSERT_TRUE(client.isOpen());
        client.ask("TX;", 0);
        ASSERT_TRUE(vtr::test::waitFor([&] { return ch.calls.peek().contains("setTrx(0,2,1)"); }));
    }
    ch.calls.take();
    takePrompts();

    pty.hangUp();
    ASSERT_TRUE(vtr::test::waitFor([&] { return !ch.ui().chbEnable->isChecked(); }));
    EXPECT_TRUE(vtr::test::waitFor([&] { return !ch.control->isRunning(); }));
    EXPECT_FALSE(ch.control->catOpen());
    EXPECT_FALSE(ch.control->catPortRunning());
    EXPECT_EQ(ch.calls.take(), QStringList{"setTrx(0,2,0)"});
    EXPECT_FALSE(ch.manager.catEnable(0));
    const auto asked = takePrompts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].title, "Vantrel2 CAT");
    EXPECT_EQ(asked[0].text, "Serial port " + pty.channel + " was closed!\n");

    PtyPair again(dir);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(ch.enableCat(again.channel));
    Client client(again.client);
    EXPECT_EQ(client.ask("FA;"), "FA00001900000;");
    EXPECT_TRUE(takePrompts().empty());
}

TEST(CatWorker, NoTransmitterHidesAndClosesTheTransmitControls)
{
    WorkerChannel ch;
    auto& ui = ch.ui();
    ui.chbEnablePtt->setChecked(true);
    ui.chbEnableFootswitch->setChecked(true);
    ui.cbPttLine->setCurrentIndex(2);
    ui.cbKeyLine->setCurrentIndex(1);
    const QList<QWidget*> widgets{ui.cbPortNamePTT, ui.chbEnablePtt, ui.chbDTR, ui.chbRTS, ui.cbPortNameFootSwitch,
        ui.chbEnableFootswitch, ui.chbDTR_FootSwitch, ui.chbRTS_FootSwitch, ui.cbPttLine, ui.cbKeyLine,
        ui.lbPortNamePtt, ui.lbDtr, ui.lbRts, ui.lbPortNamePtt_2, ui.lbDtr_2, ui.lbRts_2, ui.lbPttLine, ui.lbKeyLine};

    ch.control->setTxAvailable(false);
    EXPECT_FALSE(ch.control->txAvailable());
    EXPECT_FALSE(ch.ptt()->isOpen());
    EXPECT_FALSE(ch.footSwitch()->isOpen());
    EXPECT_FALSE(ui.chbEnablePtt->isChecked());
    EXPECT_EQ(ui.cbPttLine->currentIndex(), 0);
    EXPECT_EQ(ui.cbKeyLine->currentIndex(), 0);
    for (QWidget* w : widgets)
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

    ch.control->setTxAvailable(true);
    for (QWidget* w : widgets)
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(ch.ptt()->opens(), 1); // nothing reopened
}

TEST(CatWorker, OnlyTheFirstChannelOffersTheAntennaSwitch)
{
    WorkerChannel first(0), second(1);
    EXPECT_FALSE(first.ui().chbAntSw->isHidden());
    EXPECT_TRUE(second.ui().chbAntSw->isHidden());
    EXPECT_TRUE(first.ui().tbLog->isHidden());
    EXPECT_TRUE(first.ui().pbClear->isHidden());
}

// Every key is written and read back into another page; names are Latin-1 bytes.
TEST(CatSettings, RoundTripThroughOptionsAndProfiles)
{
    const QString latin1Name = QString::fromLatin1("ttyCAF\xC9");
    const QString dir = testDir();
    for (const bool profile : {false, true}) {
        SCOPED_TRACE(profile ? "profile" : "options");
        WorkerChannel a(1);
        auto& ui = a.ui();
        ui.chbAntSw->setChecked(true);
        ui.chbFR->setChecked(false);
        ui.chbGlobalVolumeControl->setChecked(true);
        ui.cbPortName->setCurrentText("ttyKEY1");
        ui.cbParity->setCurrentIndex(2);
        ui.cbData->setCurrentIndex(1);
        ui.cbStopBit->setCurrentIndex(2);
        ui.cbBoudRate->setCurrentIndex(6);
        ui.cbPttLine->setCurrentIndex(2);
        ui.cbKeyLine->setCurrentIndex(1);
        ui.cbPortNamePTT->addItem(latin1Name);
        ui.cbPortNamePTT->setCurrentText(latin1Name);
        ui.chbDTR->setChecked(true);
        ui.cbPortNameFootSwitch->setCurrentText("ttyKEY1");
        ui.chbRTS_FootSwitch->setChecked(true);
        ui.chbEnableFootswitch->setChecked(true);

        const QString file = dir + (profile ? "/p.prfl" : "/options.ini");
        {
            GroupSettings out(file, profile ? "CAT_TS480" : "TS480");
            profile ? a.control->writeProfile(out.get()) : a.control->writeSettings(out.get());
        }
        QSettings raw(file, QSettings::IniFormat);
        const QString group = profile ? "CAT_TS480/RX1/" : "TS480/Options1/";
        EXPECT_EQ(raw.value(group + (profile ? "PttName" : "PTT_Name")).toByteArray(), QByteArray("ttyCAF\xC9"));
        EXPECT_EQ(raw.value(group + (profile ? "Name" : "CAT_Name")).toByteArray(), QByteArray("ttyKEY1"));
        EXPECT_EQ(raw.value(group + (profile ? "PttNameFootSw" : "FootSW_Name")).toByteArray(), QByteArray("ttyKEY1"));
        EXPECT_EQ(raw.value(group + "BoudRate").toInt(), 6);

        WorkerChannel b(1);
        auto& u = b.ui();
        u.cbPortNamePTT->addItem(latin1Name);
        GroupSettings in(file, profile ? "CAT_TS480" : "TS480");
        profile ? b.control->readProfile(in.get()) : b.control->readSettings(in.get());
        EXPECT_TRUE(u.chbAntSw->isChecked());
        EXPECT_FALSE(u.chbFR->isChecked());
        EXPECT_TRUE(u.chbGlobalVolumeControl->isChecked());
        EXPECT_EQ(u.cbPortName->currentText(), "ttyKEY1");
        EXPECT_EQ(u.cbParity->currentIndex(), 2);
        EXPECT_EQ(u.cbData->currentIndex(), 1);
        EXPECT_EQ(u.cbStopBit->currentIndex(), 2);
        EXPECT_EQ(u.cbBoudRate->currentIndex(), 6);
        EXPECT_EQ(u.cbPttLine->currentIndex(), 2);
        EXPECT_EQ(u.cbKeyLine->currentIndex(), 1);
        EXPECT_FALSE(u.chbEnable->isChecked());
        EXPECT_EQ(u.cbPortNamePTT->currentText(), latin1Name);
        EXPECT_TRUE(u.chbDTR->isChecked());
        EXPECT_FALSE(u.chbRTS->isChecked());
        EXPECT_FALSE(u.chbEnablePtt->isChecked());
        EXPECT_EQ(u.cbPortNameFootSwitch->currentText(), "ttyKEY1");
        EXPECT_FALSE(u.chbDTR_FootSwitch->isChecked());
        EXPECT_TRUE(u.chbRTS_FootSwitch->isChecked());
        EXPECT_TRUE(u.chbEnableFootswitch->isChecked());
        EXPECT_TRUE(b.footSwitch()->isOpen());
        EXPECT_EQ(b.footSwitch()->portName(), "ttyKEY1");
    }
}

TEST(CatSettings, OptionsWithoutTheChannelsGroupGiveTheDefaults)
{
    WorkerChannel ch;
    auto& ui = ch.ui();
    ui.chbFR->setChecked(false);
    ui.chbAntSw->setChecked(true);
    ui.cbBoudRate->setCurrentIndex(5);
    ui.cbData->setCurrentIndex(0);
    ui.cbPttLine->setCurrentIndex(2);
    GroupSettings empty(testDir() + "/options.ini", "TS480");
    ch.control->readSettings(empty.get());
    EXPECT_TRUE(ui.chbFR->isChecked());
    EXPECT_FALSE(ui.chbAntSw->isChecked());
    EXPECT_FALSE(ui.chbGlobalVolumeControl->isChecked());
    EXPECT_EQ(ui.cbData->currentText(), "8");
    EXPECT_EQ(ui.cbBoudRate->currentText(), "9600");
    EXPECT_EQ(ui.cbParity->currentIndex(), 0);
    EXPECT_EQ(ui.cbStopBit->currentIndex(), 0);
    EXPECT_EQ(ui.cbPttLine->currentIndex(), 0);
    EXPECT_FALSE(ui.chbEnable->isChecked());
    EXPECT_EQ(ch.ptt()->opens() + ch.footSwitch()->opens(), 0);
    EXPECT_FALSE(ch.control->catOpen());
}

// An index out of range or not a number: the default from the options file, the current one
// from a profile.
TEST(CatSettings, UnusableIndexes)
{
    const QString dir = testDir();
    for (const QVariant& stored : {QVariant(12), QVariant("x"), QVariant(-1)}) {
        for (const bool profile : {false, true}) {
            SCOPED_TRACE(stored.toString().toStdString() + (profile ? " profile" : " options"));
            const QString file = dir + "/s.ini";
            QFile::remove(file);
            {
                QSettings s(file, QSettings::IniFormat);
                s.setValue(profile ? "CAT_TS480/RX0/BoudRate" : "TS480/Options0/BoudRate", stored);
                s.setValue(profile ? "CAT_TS480/RX0/Parity" : "TS480/Options0/Parity", stored);
            }
            WorkerChannel ch;
            ch.ui().cbBoudRate->setCurrentIndex(5);
            ch.ui().cbParity->setCurrentIndex(2);
            GroupSettings in(file, profile ? "CAT_TS480" : "TS480");
            profile ? ch.control->readProfile(in.get()) : ch.control->readSettings(in.get());
            EXPECT_EQ(ch.ui().cbBoudRate->currentIndex(), profile ? 5 : 3);
            EXPECT_EQ(ch.ui().cbParity->currentIndex(), profile ? 2 : 0);
        }
    }
}

// A stored CAT port that is a pseudo-terminal (absent from the port list) is offered, also while
// it is not there (greyed); a stored name that is neither listed nor a path leaves the selection.
TEST(CatSettings, StoredPseudoTerminalIsOffered)
{
    PtyPair pty(testDir());
    ASSERT_TRUE(pty.ok());
    const QString file = vtr::test::freshDir("pty-settings") + "/options.ini";
    for (const QString& name : {pty.channel, QStringLiteral("/nonexistent/tty"), QStringLiteral("ttyNOPE")}) {
        {
            QSettings s(file, QSettings::IniFormat);
            s.setValue("TS480/Options0/CAT_Name", name.toLatin1());
        }
        WorkerChannel ch;
        const int before = ch.ui().cbPortName->count();
        GroupSettings in(file, "TS480");
        ch.control->readSettings(in.get());
        // A path is kept, greyed while it is not there; a bare name that is not listed is not.
        const bool offered = name.startsWith(QLatin1Char('/'));
        EXPECT_EQ(ch.ui().cbPortName->count(), before + (offered ? 1 : 0)) << name.toStdString();
        EXPECT_EQ(ch.ui().cbPortName->currentText() == name, offered) << name.toStdString();
        if (offered) {
            auto* model = qobject_cast<QStandardItemModel*>(ch.ui().cbPortName->model());
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->item(ch.ui().cbPortName->currentIndex())->isEnabled(), name == pty.channel)
                << name.toStdString();
        }
    }
}

// Loading a profile while CAT is on closes the port and opens it again as the profile (or, without
// a value, the previous state) says; the manager sees both.
TEST(CatSettings, ProfileWhileCatIsOnReopensIt)
{
    const QString dir = testDir();
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ok());
    for (const QVariant& stored : {QVariant(), QVariant(true), QVariant(false)}) {
        SCOPED_TRACE(stored.isValid() ? stored.toString().toStdString() : "no value");
        const QString file = dir + "/p.prfl";
        QFile::remove(file);
        if (stored.isValid()) {
            QSettings s(file, QSettings::IniFormat);
            s.setValue("CAT_TS480/RX0/Enable", stored);
        }
        WorkerChannel ch;
        ASSERT_TRUE(ch.enableCat(pty.channel));
        QSignalSpy reports(&ch.manager, &DeviceManagerAbstract::catEnableChanged);
        GroupSettings in(file, "CAT_TS480");
        ch.control->readProfile(in.get());
        const bool reopened = !stored.isValid() || stored.toBool();
        EXPECT_EQ(ch.control->catOpen(), reopened);
        ASSERT_EQ(reports.count(), reopened ? 2 : 1);
        EXPECT_FALSE(reports.at(0).at(1).toBool());
        if (reopened) {
            EXPECT_TRUE(reports.at(1).at(1).toBool());
            Client client(pty.client);
            EXPECT_EQ(client.ask("ID;"), "ID020;");
        }
    }
}

TEST(CatLog, ShowsEscapedColouredTextWhileViewLogIsOnAndKeepsTheNewest)
{
    WorkerChannel ch;
    auto& ui = ch.ui();
    ch.control->appendLog("dropped", false);
    ui.chbLog->setChecked(true);
    EXPECT_FALSE(ui.tbLog->isHidden());
    EXPECT_FALSE(ui.tbLog->toPlainText().contains("dropped"));

    ch.control->appendLog("FA;", false);
    ch.control->appendLog("FA00001900000;", true);
    ch.control->appendLog("<img src=x>", false);
    const QString html = ui.tbLog->toHtml();
    EXPECT_TRUE(html.contains("color:#008000;\">FA;<")) << html.toStdString();
    EXPECT_TRUE(html.contains("color:#0000ff;\">FA00001900000;<")) << html.toStdString();
    EXPECT_TRUE(ui.tbLog->toPlainText().contains("<img src=x>"));
    EXPECT_FALSE(html.contains("<img"));

    // The worker's lines arrive through the event loop.
    emit ch.control->logMessage("queued", false);
    EXPECT_TRUE(vtr::test::waitFor([&] { return ui.tbLog->toPlainText().contains("queued"); }));

    for (int i = 0; i < 5100; ++i)
        ch.control->appendLog(QStringLiteral("line %1").arg(i), false);
    const QTextDocument* doc = ui.tbLog->document();
    EXPECT_EQ(doc->blockCount(), 5000);
    EXPECT_EQ(doc->lastBlock().text(), "line 5099");
    EXPECT_EQ(doc->firstBlock().text(), "line 100");

    ui.chbLog->setChecked(false);
    ch.control->appendLog("after", false);
    EXPECT_FALSE(ui.tbLog->toPlainText().contains("after"));
}
