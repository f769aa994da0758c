// The line reader under both telnet links: lines cut at any point between reads, the bound on a
// line's length wherever its end arrives, and an answered prompt's rest across reads.
#include "QStringPrinter.h"
#include "TelnetLineReader.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The lines the runs complete, read one by one; a line flagged as a prompt's rest is marked so.
QStringList read(TelnetLineReader& reader, const QStringList& runs)
{
    QStringList lines;
    for (const QString& run : runs)
        reader.read(run, [&](const QString& text, bool promptRest) {
            lines << (promptRest ? QStringLiteral("rest|") + text : text);
        });
    return lines;
}

} // namespace

// Splits each text at every position, then feeds it one character at a time; neither the lines nor
// the unfinished tail may depend on the split. A cut between \r and \n is among them and must not
// add an empty line.
TEST(TelnetLineReader, GivesTheSameLinesWhereverAReadEnds)
{
    struct Case
    {
        QString text;
        QStringList lines;
        QString pending;
    };
    // \r\n, \n and a lone \r each end a line, and empty lines are not reported: the blank one
    // after "two" yields nothing, and "four" stays pending for want of an end.
    const Case cases[] = {
        {QStringLiteral("one\r\ntwo\n\nthree\rfour"), {"one", "two", "three"}, QStringLiteral("four")},
        {QStringLiteral("\r\n\r\nDX de K1AB:  7010.3  YY2YY\r\n"), {"DX de K1AB:  7010.3  YY2YY"}, QString()},
    };
    for (const Case& c : cases) {
        // Both 0 and size() are included, so an empty read before or after the text is covered
        // too.
        for (int cut = 0; cut <= c.text.size(); ++cut) {
            SCOPED_TRACE(c.text.left(cut).toStdString());
            TelnetLineReader reader;
            EXPECT_EQ(read(reader, {c.text.left(cut), c.text.mid(cut)}), c.lines);
            EXPECT_EQ(reader.pending(), c.pending);
        }
        QStringList characters;
        for (const QChar ch : c.text)
            characters << QString(ch);
        TelnetLineReader reader;
        EXPECT_EQ(read(reader, characters), c.lines);
        EXPECT_EQ(reader.pending(), c.pending);
    }
}

TEST(TelnetLineReader, DropsALineBeyondTheBoundWhereverItsEndArrives)
{
    const int bound = TelnetLineReader::maxLineLength;
    const QString full(bound, QLatin1Char('a'));
    const QString over(bound + 1, QLatin1Char('b'));
    struct Case
    {
        const char* name;
        QStringList runs;
        QStringList lines;
    };
    // A line of exactly the bound is kept and one character more drops it, whether its end comes
    // in the same read or later. In the last case the pieces after the overflow are dropped as
    // well, until "\n" arrives.
    const Case cases[] = {
        {"the bound in one read", {full + "\r\n"}, {full}},
        {"the bound over two reads, its end in a third", {full.left(2000), full.mid(2000), "\n"}, {full}},
        {"one more, its end in the same read", {over + "\r\n"}, {}},
        {"one more, its end in the next read", {over, "\r\n"}, {}},
        {"far more over many reads", {over, over, over.left(100), over.left(3000), "\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetLineReader reader;
        QStringList lines;
        // The extra line shows that dropping stops at the line end and that reading goes on
        // normally.
        for (const QString& run : c.runs + QStringList{"next\r\n"}) {
            lines << read(reader, {run});
            // Checked after each read, so a line that has no end yet cannot make the buffer grow
            // past the bound.
            EXPECT_LE(reader.pending().size(), bound);
        }
        EXPECT_EQ(lines, c.lines + QStringList{"next"});
    }
}

TEST(TelnetLineReader, APromptsRestEndsAtItsLineEnd)
{
    // Kept as text, the line it ends flagged; or dropped as it comes unless a read begins a line.
    const TelnetLineReader::LineStart asText = nullptr;
    // Here a piece that starts with D begins a line; "sign" and ": " do not, so they go with the
    // rest.
    const TelnetLineReader::LineStart dropped = [](const QString& piece) { return piece.startsWith('D'); };
    const QString over(TelnetLineReader::maxLineLength + 1, QLatin1Char('x'));
    struct Case
    {
        const char* name;
        TelnetLineReader::LineStart beginsLine;
        QStringList runs;
        QStringList lines;
    };
    // The flag lasts for one line end: ": " is completed by the first "\r\n" and comes out
    // flagged, Welcome does not. In the last case "D" begins a line, so it is kept and joined with
    // "X de" from the next read.
    const Case cases[] = {
        {"kept: the rest over two reads, then a line of its own", asText, {": ", "\r\nWelcome\r\n"},
         {"rest|: ", "Welcome"}},
        {"kept: an empty rest spends the flag", asText, {"\r\nWelcome\r\n"}, {"Welcome"}},
        {"kept: a rest too long to keep spends it too", asText, {over, "\r\nWelcome\r\n"}, {"Welcome"}},
        {"dropped over several reads up to its line end", dropped, {"sign", ": ", "\r\nWelcome\r\n"},
         {"Welcome"}},
        {"a read that begins a line ends the rest whole", dropped, {"D", "X de\r\n", "Done\r\n"},
         {"DX de", "Done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetLineReader reader;
        read(reader, {"Please enter your call: "});
        EXPECT_EQ(reader.pending(), QStringLiteral("Please enter your call: "));
        // The prompt has no line end and so sits in pending(). Taking it empties the buffer, or it
        // would turn up again in front of the next line.
        reader.takePrompt(c.beginsLine);
        EXPECT_EQ(reader.pending(), QString());
        EXPECT_EQ(read(reader, c.runs), c.lines);
    }
}
