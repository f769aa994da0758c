// Framing of the bytes a client sends, and what the traffic log is told.
#include "CatChannel.h"

#include <gtest/gtest.h>

using cattest::Channel;

namespace {

// Answers of a new channel: VFO A at 1.9 MHz, CW, receiving.
const QByteArray kFa = "FA00001900000;";
const QByteArray kIf = "IF00001900000" "00000" "+0000" "000" "00" "0" "3" "0" "0" "0" "0" "00" "0;";

} // namespace

TEST(CatFraming, ReadsAcrossPieces)
{
    struct Read
    {
        QByteArray in;
        QByteArray reply;
    };
    struct Case
    {
        const char* name;
        std::vector<Read> reads;
    };
    const QByteArray ifReply = kIf;

    const std::vector<Case> cases = {
        {"a one-character fragment carries over", {{"FA;I", kFa}, {"F;", ifReply}}},
        {"a last piece without ';' runs at once", {{"FA;IF", kFa + ifReply}}},
        {"CR LF after ';' is a command without letters", {{"FA;\r\n", kFa + "?;"}}},
        {"LF alone is carried and cleaned away", {{"FA;\n", kFa}, {"IF;", ifReply}}},
        {"a line feed before FA", {{"\nFA;", kFa}}},
        {"lower case is no command", {{"fa;", "?;"}}},
        {"ZZ", {{"ZZ;ZZ1;", "?;"}}},
        {"nothing before a ';'", {{"FA", ""}, {"", ""}, {";", kFa}}},
        {"everything before the ';' frames together", {{"F", ""}, {"A;", kFa}}},
        {"a split FA", {{"IF;FA000070", ifReply}, {"74000;", ""}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Channel c;
        for (const Read& read : k.reads)
            EXPECT_EQ(c.send(read.in), read.reply) << read.in.toStdString();
        c.step(20);
        EXPECT_TRUE(c.calls.take().isEmpty()); // the split FA never reaches the program
    }
}

TEST(CatFraming, SplitCommandsKeepsItsCarryOver)
{
    QString carry;
    QByteArray input = "FA;I";
    EXPECT_EQ(Control::splitCommands(input, carry), QStringList{"FA"});
    EXPECT_EQ(carry, "I");
    input = "F;MD";
    EXPECT_EQ(Control::splitCommands(input, carry), (QStringList{"IF", "MD"}));
    EXPECT_EQ(carry, "");
    input = ";;;x";
    EXPECT_TRUE(Control::splitCommands(input, carry).isEmpty());
    EXPECT_EQ(carry, ""); // a lower-case fragment is cleaned to nothing

    EXPECT_EQ(Control::commandCode("FA"), 0x4146);
    EXPECT_EQ(Control::commandCode("IF"), 0x4649);
    EXPECT_EQ(Control::commandCode("F"), 0);
    EXPECT_EQ(Control::commandCode("FAB"), 0);
}

// A client that never ends a command cannot grow the input: past 1 KiB without a ';' the
// buffered bytes are dropped and what follows frames on its own.
TEST(CatFraming, InputBufferIsCapped)
{
    Channel c;
    EXPECT_EQ(c.send(QByteArray(1000, 'A')), QByteArray());
    EXPECT_EQ(c.send(QByteArray(100, 'A')), QByteArray()); // past the cap: dropped
    EXPECT_EQ(c.send("FA;"), kFa);

    // Below the cap the bytes stay and frame with the ';' (one long piece of letters: unknown).
    Channel d;
    EXPECT_EQ(d.send(QByteArray(1000, 'A')), QByteArray());
    EXPECT_EQ(d.send("FA;"), QByteArray("?;"));
}

TEST(CatLog, ReceivedAsReadRepliesAfterTheBatch)
{
    Channel c;
    c.send("FA;I");
    c.send("F;VX;");
    ASSERT_EQ(c.log.size(), 5);
    EXPECT_EQ(c.log[0], "<FA;I");
    EXPECT_EQ(c.log[1], ">" + QString::fromLatin1(kFa));
    EXPECT_EQ(c.log[2], "<F;VX;");
    EXPECT_EQ(c.log[3], ">VX0;"); // at once, not with the batch
    EXPECT_TRUE(c.log[4].startsWith(">IF"));
}

// Only what was written is shown as sent: a failed write, and the RX answer while transmitting.
TEST(CatLog, ShowsOnlyWhatWasWritten)
{
    Channel c;
    c.port.failWrites = true;
    EXPECT_EQ(c.send("FA;VX;"), QByteArray());
    EXPECT_EQ(c.log, QStringList{"<FA;VX;"});

    c.port.failWrites = false;
    c.log.clear();
    EXPECT_EQ(c.send("TX;RX;"), QByteArray());
    EXPECT_EQ(c.log, QStringList{"<TX;RX;"});
    EXPECT_EQ(c.send("RX;"), QByteArray("RX0;"));
    EXPECT_EQ(c.log.last(), ">RX0;");
}

TEST(CatLog, ResetReaderDropsUnframedBytes)
{
    Channel c;
    c.send("FA");
    c.control.resetReader();
    EXPECT_EQ(c.send("IF;"), kIf);
}
