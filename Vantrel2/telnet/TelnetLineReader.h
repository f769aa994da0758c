#pragma once

#include <QString>

#include <utility>

// Cuts the text runs a telnet engine delivers (part of a line, one line or several) into lines,
// each ended by CR or LF. A line longer than maxLineLength is dropped whole, and no more than
// that is held while its end is awaited.
//
// A prompt waits for its answer without a line end: after each read the owner looks for one in
// pending() and, when it takes one, calls takePrompt(). What then follows on the prompt's line,
// up to the line end, is the prompt's rest, which is handled in one of two ways:
// - takePrompt(): the rest stays text; the line it ends comes with promptRest set, and the owner
//   judges it;
// - takePrompt(beginsLine): the rest is dropped as it arrives, up to its line end; a run whose
//   text before its line end beginsLine() accepts ends the rest early and is kept whole.
class TelnetLineReader
{
public:
    static constexpr int maxLineLength = 4096;

    using LineStart = bool (*)(const QString& piece);

    // Adds a run and calls line(text, promptRest) for each line it completes: text without its
    // line end, 1 to maxLineLength characters (empty lines are skipped); promptRest is true for
    // the line that ends a taken prompt's line.
    template <typename Line>
    void read(const QString& run, Line&& line);

    // The text after the last line end.
    const QString& pending() const { return m_pending; }

    // The pending text is a prompt: it goes, and its line's rest begins.
    void takePrompt(LineStart beginsLine = nullptr);

    // A new connection: nothing is pending.
    void clear();

private:
    static int lineEnd(const QString& text, int from = 0);
    QString dropPromptRest(const QString& run);
    void keepFrom(int start);

    QString m_pending;
    bool m_skipping = false;   // inside a line already dropped as too long
    bool m_promptRest = false; // a taken prompt's line goes on
    LineStart m_beginsLine = nullptr; // set: that rest is dropped as it arrives
};

template <typename Line>
void TelnetLineReader::read(const QString& run, Line&& line)
{
    m_pending += m_promptRest && m_beginsLine ? dropPromptRest(run) : run;
    int start = 0;
    for (int end = lineEnd(m_pending); end < m_pending.size(); end = lineEnd(m_pending, start)) {
        const int length = end - start;
        const bool promptRest = std::exchange(m_promptRest, false);
        if (!std::exchange(m_skipping, false) && length > 0 && length <= maxLineLength)
            line(m_pending.mid(start, length), promptRest);
        start = end + 1;
    }
    keepFrom(start);
}
