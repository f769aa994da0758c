#include "TelnetLineReader.h"

#include <algorithm>

void TelnetLineReader::takePrompt(LineStart beginsLine)
{
    m_pending.clear();
    m_promptRest = true;
    m_beginsLine = beginsLine;
}

void TelnetLineReader::clear()
{
    m_pending.clear();
    m_skipping = false;
    m_promptRest = false;
}

int TelnetLineReader::lineEnd(const QString& text, int from)
{
    const auto end = std::find_if(text.cbegin() + from, text.cend(), [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n');
    });
    return int(end - text.cbegin());
}

// The run without the rest it holds: from its line end on, or all of it when its text before
// that may begin a line, or nothing while the rest has no end yet.
QString TelnetLineReader::dropPromptRest(const QString& run)
{
    const int end = lineEnd(run);
    if (m_beginsLine(run.left(end))) {
        m_promptRest = false;
        return run;
    }
    if (end == run.size())
        return {};
    m_promptRest = false;
    return run.mid(end);
}

// After the lines of a read: what they took goes, and a line grown beyond the bound without its
// end is dropped from here on.
void TelnetLineReader::keepFrom(int start)
{
    m_pending.remove(0, start);
    if (m_pending.size() > maxLineLength) {
        m_pending.clear();
        m_skipping = true;
    }
}
