/*
 * Drives a CwStateMachine by hand, one tick() per simulated millisecond, and checks key timing,
 * the decoded text, corrections, closing and limits. The fixture stamps key and finish signals
 * with its tick counter; tests compare those numbers directly or pass them through morse() and
 * decode(). The counter runs on across keys.clear(), so checks after a clear use differences
 * instead of tick numbers. One dot is 1200/wpm ticks, 40 at the default 30 wpm.
 */
#include "CwStateMachine.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

using Korvane::CwStateMachine;

namespace {

// A sender on a timer that never runs: the test gives every tick itself and records, by tick
// number, what the sender emits.
class Sender : public ::testing::Test
{
protected:
    Sender()
    {
        // The lambdas have no context object, so they run inside tick() or close() on the calling
        // thread, when 'now' is already the number of the current tick.
        QObject::connect(&cw, &CwStateMachine::keyer, [this](bool s) { keys.push_back({now, s}); });
        QObject::connect(&cw, &CwStateMachine::finish, [this](int trx) { finishes.push_back({now, trx}); });
        QObject::connect(&cw, &CwStateMachine::endCallsign, [this](const QString& c) { ends << c; });
    }

    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            ++now;
            cw.tick();
        }
    }
    // Ticks until the transmission has finished (bounded).
    void runToFinish(int limit = 2000000)
    {
        // Waits for one finish more than on entry, so it can be used again for later texts. The
        // fatal check ends only this helper, not the calling test.
        const std::size_t before = finishes.size();
        for (int i = 0; i < limit && finishes.size() == before; ++i)
            run(1);
        ASSERT_GT(finishes.size(), before);
    }

    // Key-down runs as dots and dashes: one line per character, a blank line between words
    // (the format the games package's morse decodes).
    QString morse(int dot) const
    {
        QString out, sign;
        for (std::size_t i = 0; i + 1 < keys.size(); i += 2) {
            const int down = keys[i + 1].first - keys[i].first;
            // A dot lasts one unit and a dash three, so the cut is at two: with a unit of 40, 40
            // ticks give '.' and 120 give '-'.
            sign += down >= 2 * dot ? '-' : '.';
            // The last key-up has no key-down after it; an assumed gap of two units closes its
            // character without adding a word break.
            const int up = i + 2 < keys.size() ? keys[i + 2].first - keys[i + 1].first : 2 * dot;
            if (up >= 2 * dot) {
                out += ' ' + sign + '\n';
                sign.clear();
            }
            // Characters are three units apart and words seven; five separates the two cases (120
            // and 280 ticks with a unit of 40).
            if (up >= 5 * dot)
                out += " \n";
        }
        return out;
    }

    HighResTimer timer; // not started
    CwStateMachine cw{&timer};
    int now = 0;
    std::vector<std::pair<int, bool>> keys;
    std::vector<std::pair<int, int>> finishes;
    QStringList ends;
};

QString decode(const QString& signs)
{
    const QString program = QFile::exists("/usr/games/morse") ? "/usr/games/morse" : "morse";
    QProcess p;
    p.start(program, {"-d"});
    // The returned text matches no expectation, so the test fails with a readable reason.
    if (!p.waitForStarted(10000))
        return "<morse did not start>";
    p.write(signs.toLatin1());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace

// The lead-in is the delay plus 40, so 90 quiet ticks precede the dot on ticks 91 to 130. The
// character pause takes three dots (120 ticks) and finish follows on 251, with -1 because no
// transceiver was set.
TEST_F(Sender, LetterETiming)
{
    cw.setDelayBefore(50);
    cw.open();
    EXPECT_TRUE(cw.isOpen());
    EXPECT_TRUE(cw.send("E"));
    run(300);
    const std::vector<std::pair<int, bool>> expected{{91, true}, {131, false}};
    EXPECT_EQ(keys, expected);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0], std::make_pair(251, -1));
}

TEST_F(Sender, WordSpaceIsSevenDots)
{
    cw.open();
    cw.send("E E");
    runToFinish();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].first - keys[1].first, 7 * 40);
}

// Letters, digits, "/", "?" and spaces decode back with an outside decoder.
TEST_F(Sender, KeyedTextDecodes)
{
    cw.setWpm(20);
    cw.open();
    cw.send("cq de ab1cd/p 599? 0123456789");
    runToFinish();
    EXPECT_EQ(decode(morse(60)), "CQ DE AB1CD/P 599? 0123456789");
}

// "," and "!" key the signs that standard Morse gives to full stop and comma, so a decoder would
// return other characters; the raw signs are compared instead. The bars join A and R into one sign
// without a character pause.
TEST_F(Sender, PunctuationAndJoinedSigns)
{
    const std::pair<const char*, const char*> cases[] = {
        {",", " .-.-.-\n"}, {"!", " --..--\n"}, {"|AR|", " .-.-.\n"},
        {"\"", " .-..-.\n"}, {":;@", " ---...\n -.-.-.\n .--.-.\n"}};
    for (const auto& [text, signs] : cases) {
        SCOPED_TRACE(text);
        keys.clear();
        cw.open();
        ASSERT_TRUE(cw.send(text));
        runToFinish();
        EXPECT_EQ(morse(40), signs);
    }
    // "." keys nothing but a character pause: E, pause, pause, E.
    keys.clear();
    // Two pauses of three dots make 240 ticks. morse() would read that as a word break, hence the
    // direct measurement.
    cw.send("E.E");
    runToFinish();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].first - keys[1].first, 6 * 40);
}

TEST_F(Sender, SpeedMarkersLastOneTransmission)
{
    cw.setWpm(58);
    cw.open();
    cw.send(">E");
    // One ">" from 58 wpm stops at the upper limit of 60, while two "<" below take 30 down to 20.
    run(51); // the lead-in, then the marker with the dot's first tick
    EXPECT_EQ(cw.effectiveWpm(), 60);
    EXPECT_EQ(cw.dotLengthMs(), 20);
    runToFinish();
    EXPECT_EQ(cw.effectiveWpm(), 58);

    cw.setWpm(30);
    keys.clear();
    cw.send("<<E");
    runToFinish();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].first - keys[0].first, 60); // 20 wpm
    EXPECT_EQ(cw.effectiveWpm(), 30);
}

TEST_F(Sender, CallsignRepeats)
{
    // The number after "$" is the repeat count: 10 is cut to 7, and 0 or a non-number still gives
    // one callsign.
    const std::pair<const char*, int> cases[] = {{"K1$3", 3}, {"K1$10", 7}, {"K1$1", 1}, {"K1$0", 1}, {"K1$x", 1}};
    for (const auto& [call, times] : cases) {
        SCOPED_TRACE(call);
        keys.clear();
        ends.clear();
        cw.open();
        ASSERT_TRUE(cw.sendMessage("_", call, ""));
        runToFinish();
        EXPECT_EQ(ends.size(), times);
        QStringList expected;
        for (int i = 0; i < times; ++i)
            expected << "K1";
        EXPECT_EQ(decode(morse(40)), expected.join(' '));
    }
}

// Messages queued before the first tick run on as one transmission: no word breaks and a single
// finish, but one endCallsign per message.
TEST_F(Sender, MessagesWaitForTheCallsignInProgress)
{
    cw.open();
    ASSERT_TRUE(cw.sendMessage("A", "B", "C"));
    ASSERT_TRUE(cw.sendMessage("D", "E", "F"));
    ASSERT_TRUE(cw.sendMessage("_", "G", "H"));
    runToFinish();
    EXPECT_EQ(decode(morse(40)), "ABCDEFGH");
    EXPECT_EQ(ends, QStringList({"B", "E", "G"}));
    EXPECT_EQ(finishes.size(), 1u);
}

// At 30 wpm with a 40-tick lead-in: A keys on ticks 41-360, B's dash from 361, its last pause
// from 721.
TEST_F(Sender, CallsignCorrections)
{
    // At 0 and 400 the third character is still open, so C and D become X and Y. At 780 C is
    // already fixed and only D changes, giving ABCY. endCallsign reports what was keyed, not what
    // was asked for.
    const std::pair<int, const char*> cases[] = {{0, "ABXY"}, {400, "ABXY"}, {780, "ABCY"}};
    for (const auto& [at, expected] : cases) {
        SCOPED_TRACE(at);
        keys.clear();
        ends.clear();
        cw.setDelayBefore(0);
        cw.open();
        ASSERT_TRUE(cw.sendMessage("", "ABCD", ""));
        run(at);
        cw.insertCallsign("ABXY");
        runToFinish();
        EXPECT_EQ(decode(morse(40)), expected);
        EXPECT_EQ(ends, QStringList({expected}));
    }

    // Once the callsign end has been reached, a correction changes nothing.
    keys.clear();
    ends.clear();
    cw.sendMessage("", "AB", "EEEE");
    while (ends.isEmpty())
        run(1);
    cw.insertCallsign("XY");
    runToFinish();
    EXPECT_EQ(decode(morse(40)), "ABEEEE");
}

// Terminating takes two ticks: the first lifts the key (61), the second emits finish (62) with the
// transceiver set before. Afterwards the number is back to -1, as the idle terminate shows, again
// on its second tick (64).
TEST_F(Sender, TerminateDuringKeyDownAndWhileIdle)
{
    cw.open();
    cw.setCurrentTrx(2);
    cw.send("T");
    run(60); // lead-in 50, then the dash
    ASSERT_EQ(keys.size(), 1u);
    cw.terminate();
    run(1);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], std::make_pair(61, false));
    run(1);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0], std::make_pair(62, 2));

    cw.terminate();
    run(3);
    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_EQ(finishes[1], std::make_pair(64, -1));
    run(10);
    EXPECT_EQ(finishes.size(), 2u); // an idle sender stays quiet
}

TEST_F(Sender, TimingLimits)
{
    cw.setWpm(12);
    cw.setDotLength(116);
    cw.open();
    cw.send("E");
    runToFinish();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].first - keys[0].first, 115); // 116 % of 100 ms, truncated

    cw.setDelayBefore(0);
    EXPECT_EQ(cw.leadIn(), 40u);
    cw.setWpm(0);
    EXPECT_EQ(cw.wpm(), 1);
    // dotLengthMs() follows the speed alone: the 116 % set above is still in force and does not
    // show here.
    EXPECT_EQ(cw.dotLengthMs(), 1200);
    cw.setWpm(100);
    EXPECT_EQ(cw.wpm(), 60);
    EXPECT_EQ(cw.dotLengthMs(), 20);
    // Percentages out of range are clamped, not refused: dot and symbol pause to at least 60,
    // character pause to at least 200, dash to at most 500.
    cw.setDotLength(30);
    EXPECT_EQ(cw.dotPercent(), 60u);
    cw.setDashLength(1000);
    EXPECT_EQ(cw.dashPercent(), 500u);
    cw.setSymbolPause(0);
    EXPECT_EQ(cw.symbolPausePercent(), 60u);
    cw.setCharPause(100);
    EXPECT_EQ(cw.charPausePercent(), 200u);
}

TEST_F(Sender, TwoTextsBeforeTheFirstTickEachAddALeadIn)
{
    cw.open();
    cw.send("E");
    cw.send("E");
    run(1000);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].first, 101);
}

// Closing with the key down reports key up at once; reopening goes on where it was.
TEST_F(Sender, CloseWhileDownAndWhatClosedSendersTake)
{
    EXPECT_FALSE(cw.isOpen());
    EXPECT_FALSE(cw.send("E"));
    // Unlike send(), sendMessage() also queues while closed, and ticks leave that queue untouched
    // until open().
    EXPECT_TRUE(cw.sendMessage("", "K", ""));
    run(200);
    EXPECT_TRUE(keys.empty());
    cw.open();
    EXPECT_FALSE(cw.send(""));
    run(60); // lead-in 50, then K's dash
    ASSERT_EQ(keys.size(), 1u);
    cw.close();
    EXPECT_FALSE(cw.isOpen());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(keys[1].second);
    run(500);
    EXPECT_EQ(keys.size(), 2u);
    cw.open();
    run(1);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_TRUE(keys[2].second);
    runToFinish();
    EXPECT_EQ(ends, QStringList({"K"}));
}

TEST_F(Sender, QueueLimits)
{
    cw.open();
    // "E" is two elements: a dot and a character pause.
    const int fill = int(CwStateMachine::maxElements / 2);
    // A text that does not fit is refused whole; had part of it stayed, the next one would not
    // fit.
    EXPECT_FALSE(cw.send(QString(fill + 1, 'E')));
    EXPECT_TRUE(cw.send(QString(fill - 2, 'E')));
    EXPECT_FALSE(cw.sendMessage("", "K", "")); // four elements more than fit
    EXPECT_TRUE(cw.send("EE"));
    EXPECT_FALSE(cw.send("E"));
    cw.terminate();
    runToFinish();

    ASSERT_TRUE(cw.sendMessage("", "K", ""));
    // The first message is in progress and does not count towards the waiting limit.
    for (std::size_t i = 0; i < CwStateMachine::maxWaitingMessages; ++i)
        ASSERT_TRUE(cw.sendMessage("", "K", ""));
    EXPECT_FALSE(cw.sendMessage("", "K", ""));
    cw.terminate();
}
