// The TS-480 command set of a CAT channel: framing, decoding and the replies from the mirror.
#include "Control.h"

#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "vtrCommand.h"

#include <QIODevice>
#include <QMetaObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Bytes kept while no ";" has arrived; commands are far shorter.
constexpr int kInputLimit = 1024;

// Packs two letters into one number at compile time, so the command names can serve as case
// labels. "FA" gives 0x4146: 'F' (0x46) in the low byte and 'A' (0x41) in the high one. The uchar
// casts keep a negative char from spilling sign bits into the other byte.
constexpr quint16 code(char first, char second)
{
    return quint16(uchar(first)) | quint16(quint16(uchar(second)) << 8);
}

// A value truncated toward zero into a zero-padded field of 'width' digits, bounded to the field
// so that no value widens the reply or gives it a sign. NaN writes zeros.
QString digits(double value, int width)
{
    // The largest number that fits: width 3 gives 999. Bounding happens before the integer cast
    // below, so infinities and huge values are in range by then.
    const double limit = std::pow(10.0, width) - 1.0;
    const double v = std::isnan(value) ? 0.0 : std::clamp(std::trunc(value), 0.0, limit);
    // An eleven-digit field exceeds 32 bits, hence the 64-bit cast.
    return QString::number(qint64(v)).rightJustified(width, QLatin1Char('0'));
}

// A frequency in hertz as a 32-bit signed number of hertz, in eleven digits.
QString frequency(double hz) { return digits(std::clamp(hz, 0.0, 2147483647.0), 11); }

// A reply of a fixed prefix and one numeric field.
QString numeric(const char* prefix, double value, int width)
{
    return QLatin1String(prefix) + digits(value, width) + QLatin1Char(';');
}

// Accepts a leading sign and fails on empty text, a lone sign or a number outside int. On failure
// *value becomes 0, so a caller must look at the result and not at the number.
bool parseNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

// A count that cannot be negative: a sign makes it a number that does not parse.
bool parseCount(const QString& text, int* value) { return parseNumber(text, value) && *value >= 0; }

// The monitor level: steps 0 to 9 on the client's side, a percentage in the program. Both ways
// round, so each step comes back as itself.
constexpr int kMonitorSteps = 9;

// Step 5 gives 55.6, rounded to 56 per cent; monitorStep(56) computes 5.04 and returns 5. Steps
// above 9 count as 9, while a negative step is not bounded here, so the caller has to exclude it.
int monitorPercent(int step) { return int(std::lround(std::min(step, kMonitorSteps) * 100.0 / kMonitorSteps)); }

// Rounds to the nearest step; truncating would turn step 4, stored as 44 per cent, into 3 on the
// way back.
int monitorStep(int percent) { return int(std::lround(std::clamp(percent, 0, 100) * kMonitorSteps / 100.0)); }

// For sets where text that does not parse counts as 0 and is not ignored: the caller still goes on
// and makes its program call with that 0.
int lenientNumber(const QString& text)
{
    int value = 0;
    return parseNumber(text, &value) ? value : 0;
}

// A reply of a fixed prefix and one on/off digit, such as "NB1;".
QString flag(const char* prefix, bool on)
{
    return QLatin1String(prefix) + QLatin1Char(on ? '1' : '0') + QLatin1Char(';');
}

// High-cut (SH) and low-cut (SL) steps in hertz.
constexpr std::array<double, 14> kHighCut{1000, 1200, 1400, 1600, 1800, 2000, 2200,
                                          2400, 2600, 2800, 3000, 3400, 4000, 5000};
// The SL number is the index into this table, so the order and the count of entries are part of
// the protocol; the bounds 11 and 13 in executeFilterCommand rely on the two table sizes.
constexpr std::array<double, 12> kLowCut{0, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

// The TS-480 digit of a modulation: MD replies and the IF mode position (CW reads 7 in IF from
// 9 MHz up, on the VFO the reply carries).
char modeDigit(quint32 modulation, double vfo, bool forInfo)
{
    // Several modulations share a digit, so the mapping cannot be undone exactly: 9 reads as '4',
    // which modulationOfDigit turns into 6. Modulation 5 on 14 MHz gives '7' in an IF reply but
    // '3' in an MD reply.
    switch (modulation) {
    case 0:
    case 1:
    case 2:
        return '5';
    case 3:
        return '1';
    case 4:
        return '2';
    case 5:
        return forInfo && vfo >= 9000000.0 ? '7' : '3';
    case 6:
    case 9:
        return '4';
    case 7:
        return '6';
    case 8:
        return '9';
    default:
        return '0';
    }
}

// The modulation an MD digit selects.
int modulationOfDigit(int digit)
{
    // Digits 3 and 7 both select modulation 5. Digit 5 has no case of its own: it reaches
    // modulation 0 through the default, as do 0 and 8.
    switch (digit) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
    case 7:
        return 5;
    case 4:
        return 6;
    case 6:
        return 7;
    case 9:
        return 8;
    default:
        return 0;
    }
}

// Answers for commands that have no state behind them. The result points to a string literal, so
// it stays valid; nullptr tells the caller that the code is not in the table.
const char* constantReply(quint16 cmd)
{
    switch (cmd) {
    case code('A', 'C'): return "AC000;";
    case code('B', 'C'): return "BC0;";
    case code('B', 'D'): return "?;";
    case code('B', 'Y'): return "BY00;";
    case code('C', 'A'): return "CA0;";
    case code('D', 'L'): return "DL000;";
    case code('F', 'S'): return "FS0;";
    case code('I', 'D'): return "ID020;";
    case code('I', 'S'): return "IS+0000;";
    case code('L', 'K'): return "LK00;";
    case code('L', 'M'): return "LM10000;";
    case code('M', 'C'): return "MC000;";
    case code('M', 'F'): return "MF0;";
    case code('P', 'B'): return "PB000;";
    case code('Q', 'R'): return "QR00;";
    case code('R', 'L'): return "RL00;";
    case code('T', 'N'): return "TN00;";
    case code('T', 'O'): return "TO0;";
    case code('T', 'S'): return "TS0;";
    case code('V', 'D'): return "VD0000;";
    case code('V', 'G'): return "VG000;";
    default: return nullptr;
    }
}

} // namespace

quint16 Control::commandCode(const QString& letters)
{
    // A piece with one letter, three letters or none gets 0, which matches no case and ends in the
    // default branch of executeCommand.
    if (letters.size() != 2)
        return 0;
    return code(letters[0].toLatin1(), letters[1].toLatin1());
}

void Control::resetReader()
{
    m_input.clear();
    m_receivedText.clear();
}

QStringList Control::splitCommands(QByteArray& input, QString& carry)
{
    // The carry-over goes in front, so a letter left from the previous read joins its command:
    // "FA;MD3;I" returns "FA" and "MD3" and keeps "I", and a following "F;" then yields "IF".
    carry += QString::fromLatin1(input);
    QStringList pieces = carry.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    carry.clear();
    if (!pieces.isEmpty() && pieces.last().size() < 2) {
        // Only characters a command can contain are carried. A line end after the last ";" is
        // dropped here and does not travel into the next read.
        for (const QChar c : pieces.takeLast()) {
            const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (letter || digit || c == QLatin1Char('-') || c == QLatin1Char('+'))
                carry += c;
        }
    }
    return pieces;
}

// Runs in three stages: log the raw text, frame the bytes, then execute the whole batch under one
// lock. Replies are written to the port as the commands run, but their log text is gathered and
// emitted once at the end.
void Control::readCommands(QIODevice* port)
{
    const QByteArray bytes = port->readAll();
    // This text is for the log alone; framing works on the raw bytes in m_input.
    m_receivedText += QString::fromUtf8(bytes);
    if (!m_receivedText.isEmpty()) {
        emit logMessage(m_receivedText, false);
        m_receivedText.clear();
    }

    m_input += bytes;
    // Bytes without a ";" stay in m_input and wait for more, so "FA0001" followed by "4250000;" is
    // framed as one command.
    if (!m_input.contains(';')) {
        // Nothing to frame yet; a client that never ends a command cannot grow the buffer.
        if (m_input.size() > kInputLimit) {
            m_input.clear();
            // The carried letter belonged in front of the discarded bytes; kept, it would be glued
            // to the next command.
            m_carry.clear();
        }
        return;
    }

    const QStringList commands = splitCommands(m_input, m_carry);
    if (!commands.isEmpty()) {
        // One lock for the whole batch: no update from the program can slip between two commands,
        // so a query sees the mirror as the sets before it left it.
        Lock lock(m_mutex);
        for (const QString& piece : commands) {
            // Letters and parameter characters are separated wherever they stand in the piece, and
            // everything else, lower-case letters included, is dropped. "SM0" gives "SM" and "0".
            QString letters, parameter;
            for (const QChar c : piece) {
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    letters += c;
                else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')
                         || c == QLatin1Char('-'))
                    parameter += c;
            }
            executeCommand(commandCode(letters), parameter, port);
        }
        // Still inside the lock's scope, which wakeTickForPending requires; without it a frequency
        // or mode stored by this batch could wait on a sleeping tick.
        wakeTickForPending();
    }
    // splitCommands has consumed the buffer without emptying it, and what must survive is in
    // m_carry. Left here, the same commands would run again with the next read.
    m_input.clear();

    // The lock is released by now, so the log's receivers run without holding up the mirror.
    if (!m_replyLog.isEmpty()) {
        emit logMessage(m_replyLog, true);
        m_replyLog.clear();
    }
}

void Control::reply(QIODevice* port, const QString& text, bool logNow)
{
    // Latin-1 gives one byte per character; the count the port reports is compared with this size,
    // and a partial write counts as lost.
    const QByteArray bytes = text.toLatin1();
    if (port->write(bytes) != bytes.size())
        return; // lost: the log shows only what was written
    if (logNow)
        emit logMessage(text, true);
    else
        m_replyLog += text;
}

void Control::requestTransmit(bool state)
{
    if (m_txAvailable) {
        // Without a key object nothing is sent and m_clientTxSent keeps its value, so the flag
        // stands for requests that were really passed on.
        if (CwKeyControlAbstract* key = m_command->cwKeyObject) {
            key->setTrx(m_trxIndex, 2, state);
            m_clientTxSent = state; // released when CAT goes off
        }
    } else {
        m_command->rxMute(m_trxIndex, 0, state);
    }
}

// Builds a reply of fixed-width fields, 38 characters with the ";". A client finds the fields by
// position, so no value may change the length.
QString Control::infoReply() const
{
    // Widened to 64 bits before abs, because the smallest int has no positive counterpart; capped
    // at 9999 to fit the four digits. The sign is written separately.
    const int rit = int(std::min<qint64>(std::abs(qint64(m_ritOffset)), 9999));
    // The VFO in use: the transmit VFO (B) while transmitting with split, else the receive VFO
    // the client chose with FR (or the program's sub receiver).
    const bool vfoB = m_transmitting && m_split > 0 ? true : m_subRx != 0;
    // This one choice feeds the frequency, the CW digit and the VFO digit below, so the three
    // agree within a reply.
    const double vfo = vfoB ? m_vfoB : m_vfoA;
    QString text = QStringLiteral("IF") + frequency(vfo) + QStringLiteral("00000");
    text += QLatin1Char(m_ritOffset < 0 ? '-' : '+') + digits(rit, 4);
    text += QLatin1Char(m_ritEnable ? '1' : '0');
    text += QLatin1Char(m_xitEnable ? '1' : '0');
    text += QStringLiteral("000");
    text += QLatin1Char(m_transmitting ? '1' : '0');
    text += QLatin1Char(modeDigit(m_modulation, vfo, true));
    text += QLatin1Char(vfoB ? '1' : '0');
    text += QLatin1Char('0');
    text += QLatin1Char(m_split > 0 ? '1' : '0');
    text += QStringLiteral("0000;");
    return text;
}

// With "MD2;SH08;" in one batch, modulation 4 is still pending when SH runs. Decoded against an
// old modulation 5 the SH would change nothing; decoded against 4 it sets the upper edge to 2600
// Hz.
quint32 Control::filterSetModulation() const
{
    return m_pendingMode >= 0 ? std::min(quint32(m_pendingMode), 11u) : m_modulation;
}

// Must run before a set changes an edge: otherwise the new edge would be paired with whatever the
// program reported since the first half of the pair arrived.
void Control::restoreHeldFilterEdges()
{
    if (m_heldFilterLow)
        m_filterLow = *m_heldFilterLow;
    if (m_heldFilterHigh)
        m_filterHigh = *m_heldFilterHigh;
}

// With modulation 4 and a filter of 100 to 600 Hz, "SL10;" moves the low edge to 900, past the
// high one: 900 is held and nothing is sent. "SH08;" then sets 2600, the edges are in order, and
// 900 to 2600 goes out as one filter.
void Control::sendFilter(double lowBefore, double highBefore)
{
    if (m_filterLow > m_filterHigh) {
        // Only an edge that this set moved is newly held. One held by an earlier set was restored
        // before the comparison values were taken, so it looks unchanged here, but its optional
        // still has it.
        if (m_filterLow != lowBefore)
            m_heldFilterLow = m_filterLow;
        if (m_filterHigh != highBefore)
            m_heldFilterHigh = m_filterHigh;
        return;
    }
    // The edges are in order, so the pair is complete; a leftover held edge would override the
    // program's later reports at the next set.
    m_heldFilterLow.reset();
    m_heldFilterHigh.reset();
    if (m_pendingMode >= 0) {
        // The program must see the new mode before a filter meant for it.
        m_pendingFilter = true;
        m_pendingFilterLow = m_filterLow;
        m_pendingFilterHigh = m_filterHigh;
        return;
    }
    m_command->rxFilter(m_trxIndex, 0, m_filterLow, m_filterHigh);
}

// Queries are answered from the mirror under the current modulation, sets are decoded under the
// pending one. Each set follows the same order: restore held edges, remember them, change one or
// both, pass them to sendFilter.
void Control::executeFilterCommand(quint16 cmd, const QString& parameter, QIODevice* port)
{
    const quint32 modulation = m_modulation;
    // Modulation 3 has its passband below zero, for example -2700 to -300, so its high cut is the
    // size of the low edge and its low cut the size of the high edge. Absolute values let one
    // table serve both sides.
    const double low = std::abs(m_filterLow);
    const double high = std::abs(m_filterHigh);

    if (cmd == code('S', 'H')) {
        if (parameter.isEmpty()) {
            int index = 0;
            if (modulation <= 2) {
                const double w = std::max(low, high);
                // Rounds up to the next of the four widths that the set form knows: 2700 gives 1,
                // the 3000 Hz step, and anything above 4000 gives 3.
                index = w <= 2500 ? 0 : w <= 3000 ? 1 : w <= 4000 ? 2 : 3;
            } else if (modulation == 3 || modulation == 4 || modulation == 6 || modulation == 7) {
                const double w = modulation == 3 ? low : modulation == 4 ? high : std::max(low, high);
                // Starts at the last step, so a cut above 4000 Hz reads as 13. Otherwise the first
                // step not below the cut wins: 2700 Hz gives 9, the 2800 Hz entry.
                index = 13;
                for (int i = 0; i < 13; ++i) {
                    if (kHighCut[i] >= w) {
                        index = i;
                        break;
                    }
                }
            }
            reply(port, numeric("SH", index, 2));
        } else if (parameter.size() == 2) {
            int n = 0;
            if (!parseNumber(parameter, &n))
                return;
            restoreHeldFilterEdges();
            // Taken after the restore and before the change, so that sendFilter can tell which
            // edge this set moved.
            const double lowBefore = m_filterLow, highBefore = m_filterHigh;
            const quint32 m = filterSetModulation();
            if (m <= 2) {
                // The two characters may include a sign, so "-1" parses; the lower bound keeps it
                // from indexing the table. A number out of range leaves the edges as they are.
                if (n >= 0 && n <= 3) {
                    static constexpr double widths[] = {2500, 3000, 4000, 5000};
                    m_filterLow = -widths[n];
                    m_filterHigh = widths[n];
                }
            } else if ((m == 3 || m == 4 || m == 6 || m == 7) && n >= 0 && n <= 13) {
                // Modulation 3 changes just its low edge and modulation 4 just its high one,
                // leaving the low cut alone; 6 and 7 change both. "SH08" under modulation 3 sets
                // the low edge to -2600.
                if (m != 4)
                    m_filterLow = -kHighCut[n];
                if (m != 3)
                    m_filterHigh = kHighCut[n];
            }
            sendFilter(lowBefore, highBefore);
        }
        return;
    }

    if (cmd == code('S', 'L')) {
        if (parameter.isEmpty()) {
            int index = 0;
            if (modulation == 3 || modulation == 4) {
                const double w = modulation == 3 ? high : low;
                // Step 0 is reserved for no cut at all. The search starts at 1, so a cut of 10 Hz
                // reads as 1 and not as 0; 250 Hz reads as 4, the 300 Hz entry, and anything above
                // 900 as 11.
                if (w != 0.0) {
                    index = 11;
                    for (int i = 1; i < 11; ++i) {
                        if (kLowCut[i] >= w) {
                            index = i;
                            break;
                        }
                    }
                }
            }
            reply(port, numeric("SL", index, 2));
        } else if (parameter.size() == 2) {
            int n = 0;
            if (!parseNumber(parameter, &n))
                return;
            restoreHeldFilterEdges();
            const double lowBefore = m_filterLow, highBefore = m_filterHigh;
            const quint32 m = filterSetModulation();
            // The mirror image of SH: under modulation 3 "SL04" puts the high edge at -300, under
            // modulation 4 the low edge at 300. Other modulations have no low cut and keep their
            // edges.
            if (n >= 0 && n <= 11) {
                if (m == 3)
                    m_filterHigh = -kLowCut[n];
                else if (m == 4)
                    m_filterLow = kLowCut[n];
            }
            sendFilter(lowBefore, highBefore);
        }
        return;
    }

    // FW
    if (parameter.isEmpty()) {
        const double width = m_filterHigh - m_filterLow;
        int value = 0;
        if (modulation == 5) {
            static constexpr int steps[] = {50, 80, 100, 150, 200, 300, 400, 500, 600, 1000};
            // Used when the width is above 1000 Hz; otherwise the first step that is wide enough
            // wins, so 250 Hz reads as 300.
            value = 2000;
            for (int step : steps) {
                if (width <= step) {
                    value = step;
                    break;
                }
            }
        } else if (modulation == 9 || modulation == 10) {
            const double upper = m_filterHigh;
            value = upper <= 250 ? 250 : upper <= 500 ? 500 : upper <= 1000 ? 1000 : 1500;
        } else if (modulation <= 7) {
            // Compares half the total width with the edges that the set form uses: -2700 to 2700
            // is 5400 wide, half is 2700, and the answer is 1.
            const double half = width / 2;
            value = half <= 2000 ? 0 : half <= 2700 ? 1 : 2;
        }
        reply(port, numeric("FW", value, 4));
        return;
    }
    if (parameter.size() != 4)
        return;
    restoreHeldFilterEdges();
    const double lowBefore = m_filterLow, highBefore = m_filterHigh;
    const quint32 m = filterSetModulation();
    int n = 0;
    if (m <= 4 || m == 6) {
        // Only the last of the four digits selects the width; 2 and above mean 3000 Hz. "0001"
        // gives 0 to 2700 under modulation 4, -2700 to 0 under 3, and -2700 to 2700 under the
        // others.
        if (parseNumber(parameter.right(1), &n)) {
            const double edge = n == 0 ? 2000 : n == 1 ? 2700 : 3000;
            m_filterLow = m == 4 ? 0.0 : -edge;
            m_filterHigh = m == 3 ? 0.0 : edge;
        }
    } else if (m == 5 || m == 9 || m == 10) {
        if (parseNumber(parameter, &n)) {
            // Here the parameter is a width in hertz. "0500" gives -250 to 250 under modulation 5,
            // -500 to 0 under 9 and 0 to 500 under 10.
            if (m == 5) {
                m_filterHigh = n / 2.0;
                m_filterLow = -n / 2.0;
            } else if (m == 9) {
                m_filterHigh = 0.0;
                m_filterLow = -n;
            } else {
                m_filterLow = 0.0;
                m_filterHigh = n;
            }
        }
    }
    sendFilter(lowBefore, highBefore);
}

// The parameter's length tells the forms apart: for most commands none is a query and one exact
// length is a set. A parameter of another length is ignored without a reply. Sets update the
// mirror at once, except FA, FB and MD, which fill pending fields, so a query later in the batch
// reads the new value.
void Control::executeCommand(quint16 cmd, const QString& parameter, QIODevice* port)
{
    const int length = parameter.size();
    const bool query = length == 0;
    int n = 0;

    switch (cmd) {
    case code('V', 'X'):
        if (query)
            reply(port, QStringLiteral("VX0;"), true);
        return;
    case code('A', 'I'):
        reply(port, QStringLiteral("AI2;"));
        return;
    case code('E', 'X'):
        reply(port, QStringLiteral("?;"));
        return;

    case code('A', 'G'): {
        if (length == 1) {
            // Maps -60..0 onto 0..255: -30 gives 127.5, sent as 127. The set form turns 127 into
            // -30.1, truncated to -30, so the value comes back unchanged.
            const double u = std::clamp(double(m_globalVolume ? m_mainVolume : m_volume), -60.0, 0.0);
            reply(port, numeric("AG0", (u + 60.0) / 60.0 * 255.0, 3));
        } else if (length == 4) {
            const int u = int(lenientNumber(parameter.right(3)) / 255.0 * 60.0 - 60.0);
            if (m_globalVolume) {
                // Set here as well as in the manager, because the queued call below runs later and
                // a query may come first.
                m_mainVolume = u;
                // The manager keeps its values on its own thread: the call goes there.
                if (DeviceManagerAbstract* manager = m_manager)
                    QMetaObject::invokeMethod(
                        manager, [manager, u] { manager->setMainVolume(u); }, Qt::QueuedConnection);
            } else {
                m_volume = u;
                m_command->rxVolume(m_trxIndex, 0, u);
            }
        }
        return;
    }
    case code('A', 'N'):
        if (query) {
            reply(port, m_antenna == 2 ? QStringLiteral("AN2;") : QStringLiteral("AN1;"));
        } else if (length == 1 && m_antSwEnable && m_trxIndex == 0) {
            n = lenientNumber(parameter);
            if (n == 1 || n == 2)
                m_antenna = n;
            // During transmission the choice goes no further than the mirror. The program counts
            // antennas from 0 and the client from 1, hence the subtraction.
            if (!m_transmitting) {
                m_command->rxAntSwitch(quint32(m_antenna - 1));
                m_command->txAntSwitch(quint32(m_antenna - 1));
            }
        }
        return;
    case code('C', 'N'):
        if (query) {
            reply(port, numeric("CN", m_ctcssToneIndex, 2));
        } else if (length == 2 && parseNumber(parameter, &n)) {
            // Two digits could reach 99 and a sign could make the number negative, so it is
            // bounded before the mirror and the program get it.
            m_ctcssToneIndex = std::clamp(n, 0, 42);
            m_command->ctcssTone(m_trxIndex, m_ctcssToneIndex);
        }
        return;
    case code('C', 'T'):
        if (query) {
            reply(port, flag("CT", m_ctcssOn));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            // Both 1 and 2 switch the tone on.
            m_ctcssOn = std::clamp(n, 0, 2) != 0;
            m_command->ctcssEnable(m_trxIndex, m_ctcssOn);
        }
        return;
    case code('F', 'A'):
    case code('F', 'B'): {
        const bool a = cmd == code('F', 'A');
        if (query) {
            // Answered from the mirror, not from the pending field. A set is refused while
            // transmitting, a later one replaces a pending value not yet handed over, and a number
            // above 2147483647 fails to parse and is dropped.
            reply(port, QLatin1String(a ? "FA" : "FB") + frequency(a ? m_vfoA : m_vfoB) + QLatin1Char(';'));
        } else if (length == 11 && !m_transmitting && parseNumber(parameter, &n)) {
            (a ? m_pendingVfoA : m_pendingVfoB) = n;
        }
        return;
    }
    case code('F', 'R'):
        if (query) {
            reply(port, numeric("FR", m_subRx, 1));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            // The mirror follows the client even with the FR option off, so FR and IF answer
            // consistently; just the call to the program depends on the option.
            m_subRx = n;
            if (m_enableFR)
                m_command->catSubRX(m_trxIndex, n != 0);
        }
        return;
    case code('F', 'T'):
        if (query) {
            reply(port, numeric("FT", m_split, 1));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            m_split = n;
            m_command->catSplit(m_trxIndex, n != 0);
        }
        return;
    case code('F', 'W'):
    case code('S', 'H'):
    case code('S', 'L'):
        executeFilterCommand(cmd, parameter, port);
        return;
    case code('G', 'T'):
        if (query) {
            const char* text = m_agcMode == 0 ? "GT000;" : m_agcMode <= 3 ? "GT002;" : "GT001;";
            reply(port, QLatin1String(text));
        } else if (length == 3 && parseNumber(parameter.right(1), &n)) {
            // Digit 1 becomes mode 4 and anything above becomes mode 1, which the query reads back
            // as GT001 and GT002.
            m_agcMode = n == 0 ? 0 : n == 1 ? 4 : 1;
            m_command->rxAgcMode(m_trxIndex, 0, m_agcMode);
        }
        return;
    case code('I', 'F'):
        if (query)
            reply(port, infoReply());
        return;
    case code('K', 'S'):
        if (query) {
            reply(port, numeric("KS", m_cwWpm, 3));
        } else if (length == 3 && parseCount(parameter, &n)) {
            // parseCount has refused negative numbers, which this cast would turn into huge ones.
            m_cwWpm = quint32(n);
            m_command->cwSpeed(quint32(n));
        }
        return;
    case code('M', 'D'):
        if (query) {
            const char digit = modeDigit(m_modulation, m_vfoA, false);
            reply(port, QStringLiteral("MD") + QLatin1Char(digit) + QLatin1Char(';'));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            // Left to the tick; m_modulation does not change here, so an MD query right after
            // still gives the old mode, while filter sets already follow the pending one.
            m_pendingMode = modulationOfDigit(n);
        }
        return;
    case code('M', 'G'):
        if (query) {
            reply(port, numeric("MG", m_micGain / 70.0 * 100.0, 3));
        } else if (length == 3 && parseCount(parameter, &n)) {
            // The program's range is 0..70 for the client's 0..100. Both directions truncate, so a
            // value can read back one lower: 33 is stored as 23 and reads as 32.
            m_micGain = int(n / 100.0 * 70.0);
            m_command->txMicValue(m_trxIndex, m_micGain);
        }
        return;
    case code('M', 'L'):
        if (query) {
            reply(port, numeric("ML", monitorStep(m_monitor), 3));
        } else if (length == 3 && parseCount(parameter, &n)) {
            m_monitor = monitorPercent(n);
            m_command->txMon(0u, m_monitor);
        }
        return;
    case code('N', 'B'):
        if (query) {
            reply(port, flag("NB", m_nb1Enable));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            m_nb1Enable = n != 0;
            m_command->rxNB1(m_trxIndex, m_nb1Enable);
        }
        return;
    case code('N', 'L'):
        if (query) {
            // The client counts quarter steps: a level of 1.65 is 6.6, sent as 006. The cap keeps
            // a higher level from exceeding 010.
            reply(port, numeric("NL", std::min(m_nb1Level * 4.0, 10.0), 3));
        } else if (length == 3 && parseCount(parameter, &n)) {
            m_nb1Level = n * 0.25;
            m_command->rxNB1Level(m_trxIndex, int(n * 0.25));
        }
        return;
    case code('N', 'R'):
        if (query) {
            reply(port, flag("NR", m_nrEnable));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            m_nrEnable = n != 0;
            m_command->rxNR(m_trxIndex, m_nrEnable);
        }
        return;
    case code('P', 'A'):
        if (query) {
            reply(port, m_preamp ? QStringLiteral("PA10;") : QStringLiteral("PA00;"));
        } else if (length == 1) {
            m_preamp = lenientNumber(parameter) == 1;
            // One call carries both switches, so the attenuator's mirrored state goes along; RA
            // does the same with the preamplifier.
            m_command->setCatAttPreAmp(m_trxIndex, m_attenuator, m_preamp);
        }
        return;
    case code('P', 'C'):
        if (query) {
            reply(port, numeric("PC", m_drive, 3));
        } else if (length == 3 && parseCount(parameter, &n)) {
            // The client's power in watts of a 100 W rig: the drive in per cent.
            m_drive = quint32(std::min(n, 100));
            m_command->txDrive(0, m_drive);
        }
        return;
    case code('P', 'R'):
        if (query) {
            reply(port, flag("PR", m_compressor));
        } else if (length == 1 && parseNumber(parameter, &n)) {
            m_compressor = n != 0;
            m_command->txComp(0, m_compressor);
        }
        return;
    case code('P', 'S'):
        if (query) {
            reply(port, flag("PS", m_started));
        } else if (length == 1) {
            m_started = lenientNumber(parameter) != 0;
            m_command->vtrStart(m_trxIndex, m_started);
        }
        return;
    case code('R', 'A'):
        if (query) {
            reply(port, m_attenuator ? QStringLiteral("RA0100;") : QStringLiteral("RA0000;"));
        } else if (length == 2) {
            // Only the number 1 switches it on; any other two characters switch it off.
            m_attenuator = lenientNumber(parameter) == 1;
            m_command->setCatAttPreAmp(m_trxIndex, m_attenuator, m_preamp);
        }
        return;
    case code('R', 'C'):
        if (query) {
            // The bare form is an action here, not a query: it clears the offset and gets no
            // reply.
            m_ritOffset = 0;
            m_command->rxRit(m_trxIndex, 0, 0);
        }
        return;
    case code('R', 'D'):
    case code('R', 'U'): {
        const bool down = cmd == code('R', 'D');
        if (query) {
            reply(port, down ? QStringLiteral("RD1;") : QStringLiteral("RU1;"));
        } else if (length == 5) {
            // The number is the new offset itself, not an amount to add: "RD00050" sets -50
            // whatever the offset was. The cap matches the four digits of the IF reply.
            const int step = std::min(lenientNumber(parameter), 9999);
            m_ritOffset = down ? -step : step;
            m_command->rxRit(m_trxIndex, 0, m_ritOffset);
        }
        return;
    }
    case code('R', 'G'):
        if (query) {
            reply(port, numeric("RG", (m_agcGain + 20.0) / 140.0 * 100.0, 3));
        } else if (length == 3 && parseCount(parameter, &n)) {
            // Maps 0..100 onto -20..120: 50 becomes 50, and the query turns that back into 050.
            m_agcGain = int(n / 100.0 * 140.0 - 20.0);
            m_command->rxAgcGain(m_trxIndex, 0, m_agcGain);
        }
        return;
    case code('R', 'T'):
        if (query) {
            reply(port, flag("RT", m_ritEnable));
        } else if (length == 1) {
            m_ritEnable = lenientNumber(parameter) != 0;
            m_command->rxRitEnable(m_trxIndex, 0, m_ritEnable);
        }
        return;
    case code('R', 'X'):
        if (query) {
            // While transmitting the answer is not sent, so it is not logged either.
            if (!m_transmitting)
                reply(port, QStringLiteral("RX0;"));
            // Cleared after the check above, which needs the state from before this command. From
            // here on FA and FB sets in the same batch are accepted again.
            m_transmitting = false;
            requestTransmit(false);
        }
        return;
    case code('S', 'D'):
        if (query) {
            reply(port, numeric("SD", m_cwBreakInDelay, 4));
        } else if (length == 4 && parseCount(parameter, &n)) {
            m_cwBreakInDelay = quint32(n);
            m_command->cwBreakInValue(n);
        }
        return;
    case code('S', 'M'):
        if (length == 1)
            reply(port, numeric("SM0", m_smeter, 4));
        return;
    case code('S', 'Q'):
        if (length == 1) {
            // Maps -140..0 onto 0..255: -100 gives 72.9, sent as 072, and the set form turns 072
            // into -100.5, truncated to -100.
            const double level = std::abs((m_sqlLevel + 140.0) / 140.0 * 255.0);
            reply(port, numeric("SQ0", level, 3));
        } else if (length == 4 && parseCount(parameter.right(3), &n)) {
            m_sqlLevel = int(n / 255.0 * 140.0 - 140.0);
            m_command->rxSqlValue(m_trxIndex, 0, m_sqlLevel);
        }
        return;
    case code('T', 'X'):
        // A client does not expect an answer to either form.
        if (length <= 1) {
            // Set without waiting for the program's report, so an FA or FB set that follows in the
            // batch is already refused. It is set even when the request ends up as a mute.
            m_transmitting = true;
            requestTransmit(true);
        }
        return;
    case code('X', 'T'):
        if (query) {
            reply(port, flag("XT", m_xitEnable));
        } else if (length == 1) {
            const bool on = lenientNumber(parameter) != 0;
            m_xitEnable = on;
            if (DeviceManagerAbstract* manager = m_manager) {
                // The lambda runs later on the manager's thread, so it takes copies and does not
                // touch this object.
                const quint32 trx = m_trxIndex;
                QMetaObject::invokeMethod(manager, [manager, trx, on] { manager->setXit(trx, on); },
                                          Qt::QueuedConnection);
            }
        }
        return;
    default:
        // Commands with a fixed answer to the bare form; anything unknown is "?;".
        if (query) {
            // Only the bare form is answered here; an unknown command with a parameter, or a set
            // for one of the fixed answers, is dropped silently.
            const char* text = constantReply(cmd);
            reply(port, QLatin1String(text ? text : "?;"));
        }
        return;
    }
}
