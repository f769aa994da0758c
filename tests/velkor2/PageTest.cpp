/*
 * Runs the whole page against a scripted panel and checks what comes out at the far end: calls on
 * the key control, the transfer signal, serial port lines, prompts and headphone gain. A test sets
 * up the form, calls open(), then queues reports with play(), which returns once the link's reader
 * thread has gone past them, so the logs can be read straight after. Key and transfer logs also
 * hold the thread of their last line, which shows that keying does not wait for the GUI thread.
 */
#include "PageFixture.h"

#include "PtyPair.h"
#include "ScriptedPrompts.h"
#include "ScriptedSerialPort.h"

#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace velkor2test;
using vtr::test::ScriptedSerialPorts;

TEST(Velkor2Page, PttFollowsTheTransferModeOnTheReaderThread)
{
    struct Case
    {
        int mode;
        bool portEnabled;
        bool dtr;
        bool rts;
        const char* expected;
    };
    // Modes 0 and 1 ignore the port settings even when the port is open. Mode 2 moves just the
    // ticked lines, and does nothing while the port is not enabled.
    const Case cases[] = {
        {0, false, false, false, "trx"},
        {0, true, true, true, "trx"},
        {1, false, false, false, "transfer"},
        {1, true, true, true, "transfer"},
        {2, false, true, true, "nothing"},
        {2, true, true, true, "dtr rts"},
        {2, true, false, true, "rts"},
        {2, true, true, false, "dtr"},
        {2, true, false, false, "nothing"},
    };
    for (const Case& c : cases) {
        const std::string name = QString("mode %1 port %2 dtr %3 rts %4")
                                     .arg(c.mode).arg(c.portEnabled).arg(c.dtr).arg(c.rts).toStdString();
        // Declared before the fixture so that it is in place when the page makes its port, and is
        // destroyed after the page.
        ScriptedSerialPorts ports;
        PageFixture f;
        vtr::test::ScriptedSerialPort* port = ports.at(0);
        ASSERT_NE(port, nullptr);
        // The second receiver has to exist before index 1 can be selected. Using 1 rather than 0
        // shows that the selected number reaches the calls.
        f.page->setReceiverCount(2);
        f.ui().cbReceiver->setCurrentIndex(1);
        f.ui().cbPttTransfer->setCurrentIndex(c.mode);
        // The page is never shown, so isVisible() would be false in every case; isVisibleTo asks
        // whether the group would appear along with the page.
        EXPECT_EQ(f.ui().gpPttTransfer->isVisibleTo(f.page.get()), c.mode == 2) << name;
        f.ui().chbDTR->setChecked(c.dtr);
        f.ui().chbRTS->setChecked(c.rts);
        f.ui().chbEnableComPort->setChecked(c.portEnabled);
        ASSERT_EQ(port->isOpen(), c.portEnabled) << name;
        // Opening the port may set the lines too; this baseline leaves just the changes made by
        // the PTT.
        const int setsAtOpen = port->dtrSets + port->rtsSets;
        ASSERT_TRUE(f.open());

        ASSERT_TRUE(f.play({contacts(true)}));
        QStringList lines;
        // Read while the PTT is still held, as the release below drops both lines.
        if (port->dtrLine)
            lines << "dtr";
        if (port->rtsLine)
            lines << "rts";
        ASSERT_TRUE(f.play({contacts(false)}));
        // Both logs are joined, so a PTT that went out by two routes at once fails the comparison.
        const QStringList seen = f.manager.keys.log.take() + f.manager.transfers.take();
        const QString expected = c.expected;
        if (expected == "trx") {
            EXPECT_EQ(seen, QStringList({"setTrx 1 1 1", "setTrx 1 1 0"})) << name;
            EXPECT_NE(f.manager.keys.log.thread(), std::this_thread::get_id());
        } else if (expected == "transfer") {
            EXPECT_EQ(seen, QStringList({"txTransfer 1 1", "txTransfer 1 0"})) << name;
            EXPECT_NE(f.manager.transfers.thread(), std::this_thread::get_id());
        } else {
            EXPECT_TRUE(seen.isEmpty()) << name;
            EXPECT_EQ(lines.join(' '), expected == QLatin1String("nothing") ? "" : expected) << name;
            EXPECT_FALSE(port->dtrLine || port->rtsLine) << name;
            // A ticked line is set twice, at press and at release: DTR and RTS together give 4,
            // one alone 2, a port that is not enabled 0.
            EXPECT_EQ(port->dtrSets + port->rtsSets - setsAtOpen,
                      c.portEnabled ? (c.dtr ? 2 : 0) + (c.rts ? 2 : 0) : 0) << name;
        }
    }
}

TEST(Velkor2Page, PaddlesGoToTheKeyControlOnTheReaderThread)
{
    PageFixture f;
    f.page->setReceiverCount(2);
    f.ui().cbReceiver->setCurrentIndex(1);
    ASSERT_TRUE(f.open());
    // The PTT bit stays clear in all three reports, and the exact list below has no setTrx: an
    // unchanged PTT is not sent again.
    ASSERT_TRUE(f.play({contacts(false, true), contacts(false, true, true), contacts(false)}));
    EXPECT_EQ(f.manager.keys.log.take(),
              QStringList({"setPaddles 1 1 1 0", "setPaddles 1 1 1 1", "setPaddles 1 1 0 0"}));
    EXPECT_NE(f.manager.keys.log.thread(), std::this_thread::get_id());
}

// A PTT and a paddle held on the panel are released, on the transceiver and the route they keyed,
// however the panel goes away or the page changes under them.
TEST(Velkor2Page, HeldPttAndPaddleAreReleasedWhereTheyWent)
{
    struct Case
    {
        const char* what;
        std::function<void(PageFixture&)> goAway;
        QStringList released;
    };
    // The order is compared too. When the panel goes away the paddles are released before the PTT,
    // while a report with both contacts open releases the PTT first.
    const QStringList letGo{"setPaddles 1 1 0 0", "setTrx 1 1 0"};
    const Case cases[] = {
        {"enable unticked", [](PageFixture& f) { f.ui().chbEnable->setChecked(false); }, letGo},
        {"panel pulled out", [](PageFixture& f) { f.panel->remove(); }, letGo},
        {"page removed", [](PageFixture& f) { f.page.reset(); }, letGo},
        {"receiver switched, then let go", [](PageFixture& f) {
             // Receiver and mode change while the contacts are held. The release must still reach
             // transceiver 1 through setTrx, not transceiver 0 or the transfer signal.
             f.ui().cbReceiver->setCurrentIndex(0);
             f.ui().cbPttTransfer->setCurrentIndex(1);
             f.play({contacts(false)});
         },
         {"setTrx 1 1 0", "setPaddles 1 1 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f;
        f.page->setReceiverCount(2);
        f.ui().cbReceiver->setCurrentIndex(1);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.play({contacts(true, true)}));
        EXPECT_EQ(f.manager.keys.log.take(), QStringList({"setTrx 1 1 1", "setPaddles 1 1 1 0"}));
        c.goAway(f);
        // A release can arrive after goAway has returned, as with a panel pulled out, where the
        // reader has to meet the failure first. The exact lines are compared next.
        EXPECT_TRUE(vtr::test::waitFor([&] { return f.manager.keys.log.size() >= c.released.size(); }));
        EXPECT_EQ(f.manager.keys.log.take(), c.released);
        EXPECT_EQ(f.manager.transfers.take(), QStringList());
    }
}

TEST(Velkor2Page, PttPortOpensARealTerminalAndReportsAMissingOne)
{
    vtr::test::ScriptedPrompts& prompts = vtr::test::scriptedPrompts();
    vtr::test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    PageFixture f;
    f.ui().cbPortName->addItem(pty.first());
    // The list may already hold ports of this machine, so the added entry is picked as the last
    // one.
    f.ui().cbPortName->setCurrentIndex(f.ui().cbPortName->count() - 1);
    prompts.clear();
    f.ui().chbEnableComPort->setChecked(true);
    EXPECT_TRUE(f.ui().chbEnableComPort->isChecked());
    EXPECT_TRUE(prompts.asked().empty());
    // QSerialPort's portName() drops the "/dev/" prefix, so it is put back for the comparison.
    EXPECT_EQ("/dev/" + f.page->port().port()->portName(), pty.first());
    f.ui().chbEnableComPort->setChecked(false);

    const QString missing = "/dev/velkor2-no-such-port";
    f.ui().cbPortName->addItem(missing);
    f.ui().cbPortName->setCurrentIndex(f.ui().cbPortName->count() - 1);
    prompts.clear();
    // Queued beforehand because the prompt comes up inside the setChecked call below.
    prompts.answer(QMessageBox::Ok);
    f.ui().chbEnableComPort->setChecked(true);
    EXPECT_FALSE(f.ui().chbEnableComPort->isChecked());
    ASSERT_EQ(prompts.asked().size(), 1u);
    const auto asked = prompts.asked().front();
    EXPECT_EQ(asked.kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(asked.title, "Velkor2");
    EXPECT_TRUE(asked.text.startsWith("Failed to open " + missing + " !\n")) << asked.text.toStdString();
    // The system's error text follows the line break; its wording varies, so it only has to be
    // there.
    EXPECT_GT(asked.text.size(), QString("Failed to open " + missing + " !\n").size());
}

TEST(Velkor2Page, HeadphoneGainGlidesTowardsTheAudioOutputTarget)
{
    PageFixture f;
    kv::velkor2::HeadphoneGain& gain = f.page->audio().gain();
    EXPECT_FLOAT_EQ(gain.coefficient(), 0.99930578f);
    EXPECT_EQ(gain.target(), 1.0f);
    EXPECT_EQ(gain.current(), 0.0f);
    // The form's box starts unchecked; the stored default checks it.
    f.ui().chbSoundOut->setChecked(true);
    // Clearing a box that is already clear emits no signal and would leave the target at 1, hence
    // the tick just before.
    f.ui().chbSoundOut->setChecked(false);
    EXPECT_EQ(gain.target(), 1e-7f);
    EXPECT_TRUE(gain.muted());
    f.ui().chbSoundOut->setChecked(true);
    EXPECT_EQ(gain.target(), 1.0f);
    EXPECT_FALSE(gain.muted());

    // From 0 towards 1: g[n] = 1 - a^(n+1), a = exp(-1/1440); blocks of odd lengths in turn.
    const double a = std::exp(-1.0 / 1440.0);
    // The channels have opposite signs, so swapped or duplicated channels show up.
    std::vector<kv::audio::AudioFrame> ones(1000, {1.0f, -1.0f});
    std::vector<kv::audio::AudioFrame> out(1000);
    int n = 0;
    // The lengths add up to 1000, and n runs on across blocks: a gain that started afresh with
    // each block would fail at n = 7.
    for (int length : {7, 480, 13, 500}) {
        gain.apply(ones.data(), out.data(), length);
        for (int i = 0; i < length; ++i, ++n) {
            // The gain is stepped before it is applied, so the first frame already gets 1 - a,
            // about 0.0007, and the last 1 - a^1000, about 0.5006.
            const double expected = 1.0 - std::pow(a, n + 1);
            ASSERT_NEAR(out[std::size_t(i)].left, expected, 2e-5) << n;
            ASSERT_NEAR(out[std::size_t(i)].right, -expected, 2e-5) << n;
        }
    }
    EXPECT_NEAR(gain.current(), 1.0 - std::pow(a, n), 2e-5);
}
