// The TS-480 command set of a CAT channel: replies and program calls for every command form.
#include "CatChannel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using cattest::Channel;

namespace {

// One row is one conversation with a fresh channel. The loop below the table runs setup, empties
// the call log, sends the bytes, compares the reply, then steps the clock once and compares the
// recorded calls.
struct CommandCase
{
    const char* name;
    // May be null, in which case the row starts from a new channel's own defaults. Calls recorded
    // during setup are thrown away before the bytes go in.
    std::function<void(Channel&)> setup; // through the program's side unless noted
    // Usually several commands in one write, so a later query sees what an earlier set left
    // behind.
    QByteArray in;
    // All answers joined in order. A command without an answer adds nothing, so "CN;CN05;CN;"
    // gives only "CN00;CN05;".
    QByteArray reply;
    // Order counts. The list mixes calls made while the bytes are handled with frequency and mode
    // calls that wait for the step.
    QStringList calls; // program calls after the bytes and one 20 ms step
};

// Calls on this object stand for changes coming from the program. The channel mirrors them at
// once, so a query may follow without a step.
vtrCommand& program(Channel& c) { return c.program.command; }

// Sets modulation and edges together because SH, SL and FW depend on both. Lower sideband edges
// are negative: LSB from 100 to 2400 Hz is passed as -2400, -100.
void mode(Channel& c, quint32 modulation, double low, double high)
{
    program(c).rxMode(0, 0, modulation);
    program(c).rxFilter(0, 0, low, high);
}

} // namespace

// Bytes in -> reply bytes and recorded calls. Expected values follow the command set's formulas;
// the comment beside a number gives its working where it is not read off directly.
TEST(CatCommandSet, RepliesAndProgramCalls)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rows without setup rely on a new channel's state: VFO A at 1.9 MHz, CW, filter -50 to 50 Hz.
    // Replies truncate: AG0128 gives 128 / 255 * 60 - 60 = -29.88, stored as -29, which reads back
    // as 31 / 60 * 255 = 131. ML rounds instead, so its steps survive the round trip: 4 / 9 gives
    // 44 per cent, and 44 * 9 / 100 = 3.96 comes back as 4. The rejected FA sets have 12 digits,
    // 10 digits, eleven characters that are no number, and eleven digits too large for 32 bits.
    const std::vector<CommandCase> cases = {
        // Fixed answers.
        {"constant replies", nullptr,
            "AC;BC;BD;BY;CA;DL;FS;ID;IS;LK;LM;MC;MF;PB;QR;RL;TN;TO;TS;VD;VG;VX;",
            "AC000;BC0;?;BY00;CA0;DL000;FS0;ID020;IS+0000;LK00;LM10000;MC000;MF0;PB000;QR00;RL00;TN00;"
            "TO0;TS0;VD0000;VG000;VX0;",
            {}},
        {"constants ignore a parameter", nullptr, "ID1;AC000;VX1;BD1;LM0;", "", {}},
        {"AI and EX answer every form", nullptr, "AI;AI0;AI1234;EX;EX0010000;", "AI2;AI2;AI2;?;?;", {}},
        {"unknown commands", nullptr, "ZZ;ZZ1;fa;", "?;?;", {}},

        // Frequencies: a set reaches the program and the mirror at the step.
        {"FA and FB queries", [](Channel& c) {
             // The two VFOs get different values so that a mix-up of FA and FB shows. Replies are
             // padded to eleven digits.
             program(c).rxVfo(0, 0, 7074000.0);
             program(c).rxVfo(0, 1, 14074000.0);
         },
            "FA;FB;", "FA00007074000;FB00014074000;", {}},
        {"FA set", nullptr, "FA00007074000;FA;", "FA00001900000;", {"rxVfo(0,0,7074000)"}},
        {"FB set", nullptr, "FB00014074000;", "", {"rxVfo(0,1,14074000)"}},
        {"FA wrong lengths, sign pair and overflow", nullptr,
            "FA000007074000;FA0000707400;FA+-000707400;FA99999999999;", "", {}},
        {"FA while transmitting", nullptr, "TX;FA00007074000;", "", {"setTrx(0,2,1)"}},

        // Audio gain: (u + 60) / 60 * 255 out, n / 255 * 60 - 60 in.
        {"AG answers one character only", [](Channel& c) { program(c).rxVolume(0, 0, -30); },
            "AG;AG0;", "AG0127;", {}},
        {"AG set", nullptr, "AG0128;AG0;", "AG0131;", {"rxVolume(0,0,-29)"}}, // 31 / 60 * 255
        {"AG set is lenient", nullptr, "AG0+-0;", "", {"rxVolume(0,0,-60)"}},
        {"AG with global volume", [](Channel& c) {
             // With the global option on, AG reads and sets the main volume, so the AG0255 in this
             // row records no rxVolume call.
             c.control.onGlobalVolumeControl(true);
             c.control.onMainVolume(-12.7);
             // The receiver's own volume must stay out of the answer: -30 would read 127, not the
             // 204 of the main volume.
             program(c).rxVolume(0, 0, -30);
         },
            "AG0;AG0255;AG0;", "AG0204;AG0255;", {}}, // -12: 48 / 60 * 255

        // Antenna: channel 0 with the switch option only.
        {"AN without the switch option", nullptr, "AN2;AN;", "AN1;", {}},
        {"AN switches", [](Channel& c) { c.control.changedAntSwEnable(true); }, "AN2;AN;", "AN2;",
            {"rxAntSwitch(1)", "txAntSwitch(1)"}},
        {"AN other digit keeps the antenna", [](Channel& c) { c.control.changedAntSwEnable(true); },
            "AN2;AN7;AN;", "AN2;", {"rxAntSwitch(1)", "txAntSwitch(1)", "rxAntSwitch(1)", "txAntSwitch(1)"}},
        {"AN while transmitting only stores", [](Channel& c) { c.control.changedAntSwEnable(true); },
            "TX;AN2;AN;", "AN2;", {"setTrx(0,2,1)"}},

        {"CN", nullptr, "CN;CN05;CN;CN50;CN;CN+-;", "CN00;CN05;CN42;", {"ctcssTone(0,5)", "ctcssTone(0,42)"}},
        {"CT", nullptr, "CT;CT2;CT;CT0;CT-;", "CT0;CT1;", {"ctcssEnable(0,1)", "ctcssEnable(0,0)"}},
        {"FR without SubRX control", nullptr, "FR1;FR;", "FR1;", {}},
        {"FR with SubRX control", [](Channel& c) { c.control.changedEnableFR(true); }, "FR1;FR0;FR;",
            "FR0;", {"catSubRX(0,1)", "catSubRX(0,0)"}},
        {"FT", nullptr, "FT;FT1;FT;", "FT0;FT1;", {"catSplit(0,1)"}},
        {"GT", nullptr, "GT;GT001;GT;GT000;GT;GT005;GT;GT00-;", "GT002;GT001;GT000;GT002;",
            {"rxAgcMode(0,0,4)", "rxAgcMode(0,0,0)", "rxAgcMode(0,0,1)"}},
        {"KS", nullptr, "KS;KS025;KS;KS+-1;KS25;", "KS040;KS025;", {"cwSpeed(25)"}},
        {"MG", nullptr, "MG;MG050;MG;", "MG000;MG050;", {"txMicValue(0,35)"}}, // 50 / 100 * 70
        // The client's monitor steps 0 to 9 are the program's percentage; each step comes back.
        {"ML", nullptr, "ML;ML004;ML;ML000;ML;ML009;ML;", "ML009;ML004;ML000;ML009;",
            {"txMon(0,44)", "txMon(0,0)", "txMon(0,100)"}},
        {"ML above the last step", nullptr, "ML050;ML;", "ML009;", {"txMon(0,100)"}},
        {"ML of the program's percentage", [](Channel& c) { program(c).txMon(0u, 50); }, "ML;", "ML005;", {}},
        {"NB", nullptr, "NB;NB1;NB;NB+;", "NB0;NB1;", {"rxNB1(0,1)"}},
        {"NL", nullptr, "NL;NL008;NL;", "NL006;NL008;", {"rxNB1Level(0,2)"}}, // 1.65 * 4; 8 * 0.25
        {"NR", nullptr, "NR;NR1;NR;", "NR0;NR1;", {"rxNR(0,1)"}},
        {"PA", nullptr, "PA;PA1;PA;PA+;PA;", "PA00;PA10;PA00;",
            {"setCatAttPreAmp(0,0,1)", "setCatAttPreAmp(0,0,0)"}},
        // The client's watts of a 100 W rig: the drive in per cent, never more than full.
        {"PC", nullptr, "PC025;PC;PC050;PC;PC150;PC;", "PC025;PC050;PC100;",
            {"txDrive(0,25)", "txDrive(0,50)", "txDrive(0,100)"}},
        {"PR", nullptr, "PR;PR1;PR;", "PR0;PR1;", {"txComp(0,1)"}},
        {"PS", nullptr, "PS;PS1;PS;PS-;PS;", "PS0;PS1;PS0;", {"vtrStart(0,1)", "vtrStart(0,0)"}},
        {"RA", nullptr, "RA;RA01;RA;RA+-;RA;", "RA0000;RA0100;RA0000;",
            {"setCatAttPreAmp(0,1,0)", "setCatAttPreAmp(0,0,0)"}},
        {"RIT clear, down and up", nullptr, "RD;RU;RU12345;RD00120;RC;RC1;RU120;", "RD1;RU1;",
            {"rxRit(0,0,9999)", "rxRit(0,0,-120)", "rxRit(0,0,0)"}},
        {"RG", nullptr, "RG;RG050;RG;", "RG085;RG050;", {"rxAgcGain(0,0,50)"}}, // 120 / 140 * 100
        {"RT", nullptr, "RT;RT1;RT;", "RT0;RT1;", {"rxRitEnable(0,0,1)"}},
        {"SD", nullptr, "SD;SD0300;SD;", "SD0010;SD0300;", {"cwBreakInValue(300)"}},
        {"SM answers one character only", [](Channel& c) { program(c).meterDbm(0, 0, -73.0); },
            "SM;SM0;", "SM00011;", {}},
        {"SQ", nullptr, "SQ;SQ0;SQ0255;SQ0;SQ0+-1;", "SQ0072;SQ0255;", {"rxSqlValue(0,0,0)"}}, // 40/140*255
        {"XT whatever the RIT flag", nullptr, "RT1;XT1;XT;", "XT1;", {"rxRitEnable(0,0,1)"}},

        // Transmit and receive.
        {"TX and RX with a key control", nullptr, "TX;RX;RX;", "RX0;",
            {"setTrx(0,2,1)", "setTrx(0,2,0)", "setTrx(0,2,0)"}},
        {"TX with one character has no answer", nullptr, "TX1;TX12;", "", {"setTrx(0,2,1)"}},
        {"TX and RX without a transmitter mute", [](Channel& c) { c.control.setTxAvailable(false); },
            "TX;RX;", "", {"rxMute(0,0,1)", "rxMute(0,0,0)"}},
        {"TX and RX without a key object", [](Channel& c) { c.plugin.cwKeyObject = nullptr; },
            "TX;RX;", "", {}},

        // Filter edges per mode.
        {"SH, SL and FW queries in USB", [](Channel& c) { mode(c, 4, 100, 2400); }, "SH;SL;FW;",
            "SH07;SL02;FW0000;", {}},
        {"SL05 in USB", [](Channel& c) { mode(c, 4, 100, 2400); }, "SL05;SL;", "SL05;",
            {"rxFilter(0,0,400,2400)"}},
        {"SL05 in CW resends the edges", nullptr, "SL05;SL;", "SL00;", {"rxFilter(0,0,-50,50)"}},
        {"SH in LSB", [](Channel& c) { mode(c, 3, -2400, -100); }, "SH10;SH;SL;", "SH10;SL02;",
            {"rxFilter(0,0,-3000,-100)"}},
        {"SH in AM", [](Channel& c) { mode(c, 0, -3000, 3000); }, "SH;SH02;SH;FW;", "SH01;SH02;FW0002;",
            {"rxFilter(0,0,-4000,4000)"}},
        {"SH in DIGL sets both edges", [](Channel& c) { mode(c, 7, -2400, 2400); }, "SH12;SH;", "SH12;",
            {"rxFilter(0,0,-4000,4000)"}},
        {"SH outside its table", [](Channel& c) { mode(c, 4, 100, 2400); }, "SH14;SH;", "SH07;",
            {"rxFilter(0,0,100,2400)"}},
        {"SH and SL that do not parse", [](Channel& c) { mode(c, 4, 100, 2400); }, "SH+-;SL-+;", "", {}},
        {"FW in CW", nullptr, "FW;FW0500;FW;", "FW0100;FW0500;", {"rxFilter(0,0,-250,250)"}},
        {"FW in USB", [](Channel& c) { mode(c, 4, 100, 2400); }, "FW0001;FW;", "FW0000;",
            {"rxFilter(0,0,0,2700)"}},
        {"FW in LSB", [](Channel& c) { mode(c, 3, -2400, -100); }, "FW0009;FW;", "FW0000;",
            {"rxFilter(0,0,-3000,0)"}},
        {"FW in WFM", [](Channel& c) { mode(c, 9, -5000, 5000); }, "FW0250;FW;", "FW0250;",
            {"rxFilter(0,0,-250,0)"}},
        {"FW in DRM", [](Channel& c) { mode(c, 10, -5000, 5000); }, "FW1200;FW;", "FW1500;",
            {"rxFilter(0,0,0,1200)"}},
        {"FW in DIGU", [](Channel& c) { mode(c, 8, -50, 50); }, "FW0001;FW;", "FW0000;",
            {"rxFilter(0,0,-50,50)"}},
        {"FW that does not parse still sends", [](Channel& c) { mode(c, 4, 100, 2400); }, "FW+-+-;", "",
            {"rxFilter(0,0,100,2400)"}},

        // Every numeric reply keeps its width.
        {"clamped: negative mic gain", [](Channel& c) { program(c).txMicValue(0, -10); }, "MG;", "MG000;",
            {}},
        {"clamped: break-in and speed", [](Channel& c) {
             // Five digits do not fit SD's four-digit field, so the answer stops at 9999. KS has
             // three digits and stops at 999.
             program(c).cwBreakInValue(12345);
             program(c).cwSpeed(1500);
         },
            "SD;KS;", "SD9999;KS999;", {}},
        {"clamped: frequencies", [nan](Channel& c) {
             // NaN has no integer value, so the reply must settle on zero before any conversion.
             program(c).rxVfo(0, 0, nan);
             // 3e9 would fit eleven digits but not a signed 32-bit integer; the answer stops at
             // 2147483647.
             program(c).rxVfo(0, 1, 3e9);
         },
            "FA;FB;", "FA00000000000;FB02147483647;", {}},
        {"clamped: negative frequency", [](Channel& c) { program(c).rxVfo(0, 0, -5.0); }, "FA;",
            "FA00000000000;", {}},
        {"clamped: levels", [nan](Channel& c) {
             c.control.setNb1Level(0, nan);
             // SQ shifts the level by 140 before scaling (-100 becomes 40, read as 72). At INT_MAX
             // that shift would overflow a plain int, yet the reply must still be the widest three
             // digits.
             program(c).rxSqlValue(0, 0, INT_MAX);
             // RG shifts by 20, so 100 reads 120 / 140 * 100 = 85. Here the shifted value is below
             // zero and is held at 000.
             program(c).rxAgcGain(0, 0, -1000);
             // A drive from the program is limited only by the field width, giving 999, whereas a
             // client's PC150 is cut to 100 per cent.
             program(c).txDrive(0, 5000);
             program(c).txMon(0u, -7);
         },
            "NL;SQ0;RG;PC;ML;", "NL000;SQ0999;RG000;PC999;ML000;", {}},

        // A sign in a count is a number that does not parse.
        {"negative PC, KS, SD, MG, NL, RG and SQ", nullptr,
            "PC-10;KS-10;SD-100;MG-50;NL-08;RG-50;SQ0-50;ML-5;PC;KS;SD;MG;NL;RG;SQ0;ML;",
            "PC000;KS040;SD0010;MG000;NL006;RG085;SQ0072;ML009;", {}},
    };

    // A new Channel for each row keeps state from leaking between rows, so they can be reordered
    // or removed freely.
    for (const CommandCase& k : cases) {
        // All rows fail on the same source lines; the trace adds the row's name to the message.
        SCOPED_TRACE(k.name);
        Channel c;
        if (k.setup)
            k.setup(c);
        // Taking the list also empties it, so the comparison below sees only what the client's
        // bytes caused.
        c.calls.take();
        // The reply is compared before the clock moves. That is why "FA00007074000;FA;" still
        // answers 1900000: the set has not yet reached the mirror.
        EXPECT_EQ(c.send(k.in), k.reply);
        // Frequency and mode requests are held for 20 ms; a shorter step would leave them out of
        // the list.
        c.step(20);
        // An empty expected list is a check too: it proves that a query or a rejected set called
        // nothing.
        EXPECT_EQ(c.calls.take(), k.calls);
    }
}

// MD answers and the IF mode position for every modulation; CW at 9 MHz and above reads 7 in IF.
TEST(CatCommandSet, ModeDigits)
{
    // The frequency matters only for CW, the one modulation whose IF digit can differ from its MD
    // digit.
    struct Row
    {
        quint32 modulation;
        double vfoA;
        const char* md;
        char info;
    };
    // Several modulations share a digit: 0, 1 and 2 answer 5, while 6 and 9 answer 4. Values 10
    // and 11 answer 0. The CW rows fix the boundary: 8999999 Hz still reads 3 in IF, 9 MHz exactly
    // reads 7.
    const Row rows[] = {{0, 7e6, "MD5;", '5'}, {1, 7e6, "MD5;", '5'}, {2, 7e6, "MD5;", '5'},
        {3, 7e6, "MD1;", '1'}, {4, 7e6, "MD2;", '2'}, {5, 7e6, "MD3;", '3'}, {5, 8999999, "MD3;", '3'},
        {5, 9e6, "MD3;", '7'}, {5, 14074000, "MD3;", '7'}, {6, 7e6, "MD4;", '4'}, {7, 7e6, "MD6;", '6'},
        {8, 7e6, "MD9;", '9'}, {9, 7e6, "MD4;", '4'}, {10, 7e6, "MD0;", '0'}, {11, 7e6, "MD0;", '0'}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modulation);
        Channel c;
        program(c).rxMode(0, 0, row.modulation);
        program(c).rxVfo(0, 0, row.vfoA);
        EXPECT_EQ(c.send("MD;"), QByteArray(row.md));
        const QByteArray info = c.send("IF;");
        // Fatal on purpose: reading index 29 of a shorter reply would be out of range. It ends the
        // whole test, not just this row.
        ASSERT_EQ(info.size(), 38);
        // Index 29 is position 30 when counted from one.
        EXPECT_EQ(info.at(29), row.info);
    }

    // The digit an MD set selects, as the program receives it.
    const std::pair<char, int> sets[] = {{'1', 3}, {'2', 4}, {'3', 5}, {'4', 6}, {'6', 7}, {'7', 5},
        {'9', 8}, {'0', 0}, {'5', 0}, {'8', 0}};
    // Setting and reading are not inverse: digit 0 selects modulation 0, which then answers MD5.
    for (const auto& [digit, modulation] : sets) {
        SCOPED_TRACE(digit);
        Channel c;
        EXPECT_EQ(c.send(QByteArray("MD") + digit + ";"), QByteArray());
        c.step(20);
        // A new channel is already in CW (5), yet digits 3 and 7 still expect rxMode(0,0,5). A set
        // that changes nothing is passed on all the same.
        EXPECT_EQ(c.calls.take(), QStringList{QStringLiteral("rxMode(0,0,%1)").arg(modulation)});
        // The mirror must follow the call, otherwise the next MD query would answer the old mode.
        EXPECT_EQ(c.control.mode(0), quint32(modulation));
    }
}

// The worked example: 14.074 MHz, RIT on at -120 Hz, XIT off, USB, receiving, no split.
TEST(CatCommandSet, InformationReplyCharacterByCharacter)
{
    Channel c;
    program(c).rxVfo(0, 0, 14074000.0);
    program(c).rxRitEnable(0, 0, true);
    program(c).rxRit(0, 0, -120);
    program(c).rxMode(0, 0, 4);
    const QByteArray info = c.send("IF;");
    ASSERT_EQ(info.size(), 38);

    // Starting from 38 zeros covers each field this state leaves at zero; only the others are
    // written below. Each replacement has the length it replaces, so later indexes stay valid.
    QByteArray expected(38, '0');
    expected.replace(0, 2, "IF");
    expected.replace(2, 11, "00014074000");
    // A sign and four digits, five characters in all, at positions 19 to 23.
    expected.replace(18, 5, "-0120");
    // The RIT flag, separate from the offset before it.
    expected[23] = '1';
    expected[29] = '2';
    expected[37] = ';';
    // Comparing single characters makes a failure name the position, counted from one, instead of
    // printing two long strings.
    for (int i = 0; i < 38; ++i)
        EXPECT_EQ(info.at(i), expected.at(i)) << "position " << i + 1;

    // Transmitting with split sets positions 29, 31 and 33; XIT position 25; RIT bounded.
    program(c).rxRit(0, 0, INT_MIN);
    program(c).catSplit(0, true);
    c.control.setXitEnable(0, 0, true);
    // TX has no answer, so the result is dropped. The transmit state shows in the next IF without
    // a step.
    c.send("TX;");
    const QByteArray busy = c.send("IF;");
    // INT_MIN has no positive int counterpart, so simply negating it would overflow. The offset
    // has to be bounded to the four digits available.
    EXPECT_EQ(busy.mid(18, 5), QByteArray("-9999"));
    EXPECT_EQ(busy.at(24), '1');
    EXPECT_EQ(busy.at(28), '1');
    // Split while transmitting moves to VFO B, so the VFO field changes along with the transmit
    // and split flags.
    EXPECT_EQ(busy.at(30), '1');
    EXPECT_EQ(busy.at(32), '1');
}

// The VFO field (position 31), the frequency (3 to 13) and CW's mode digit (30) are those of the VFO
// in use: the receive VFO chosen with FR or by the program's sub receiver, VFO B while transmitting
// with split.
TEST(CatCommandSet, InformationReplyCarriesTheVfoInUse)
{
    // One row per way of choosing the VFO, with the three IF fields that must agree on it.
    struct Row
    {
        const char* name;
        const char* commands;
        bool subRx;
        const char* vfo;
        char field;
        char cwDigit; // the mode position in CW, from the frequency the reply carries
    };
    // VFO A lies above 9 MHz and VFO B below, so the CW digit also tells which frequency was used.
    // FR1 works here without the SubRX option: the option decides whether the program is called,
    // not what IF reports. Split alone keeps VFO A; only transmitting switches to B.
    const Row rows[] = {
        {"VFO A", "", false, "00014074000", '0', '7'},
        {"FR1", "FR1;", false, "00007074000", '1', '3'},
        {"FR1 then FR0", "FR1;FR0;", false, "00014074000", '0', '7'},
        {"the program's sub receiver", "", true, "00007074000", '1', '3'},
        {"split, receiving", "FT1;", false, "00014074000", '0', '7'},
        {"split, transmitting", "FT1;TX;", false, "00007074000", '1', '3'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Channel c;
        program(c).rxVfo(0, 0, 14074000.0);
        program(c).rxVfo(0, 1, 7074000.0);
        program(c).rxMode(0, 0, 5);
        if (row.subRx)
            c.control.setSubRX(0, true);
        // None of these sets has an answer, and they act at once, so IF can follow directly.
        c.send(row.commands);
        const QByteArray info = c.send("IF;");
        ASSERT_EQ(info.size(), 38);
        EXPECT_EQ(info.mid(2, 11), QByteArray(row.vfo));
        EXPECT_EQ(info.at(30), row.field);
        EXPECT_EQ(info.at(29), row.cwDigit);
    }
}

// The switch option is on here, so only the channel's index can be what blocks the set: AN2 is
// ignored, AN keeps answering 1 and the program is not called.
TEST(CatCommandSet, AntennaOnlyOnTheFirstChannel)
{
    Channel c(1);
    c.control.changedAntSwEnable(true);
    EXPECT_EQ(c.send("AN2;AN;"), QByteArray("AN1;"));
    EXPECT_TRUE(c.calls.take().isEmpty());
}
