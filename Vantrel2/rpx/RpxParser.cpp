/*
 * Cuts a received text frame into entries and offers them to the registered commands, each of
 * which removes the ones it takes. The static helpers of the command base do the matching,
 * splitting and number conversion, so concrete commands only supply a keyword and a handler. The
 * entry list is the state passed along: a command sees just what those before it have left.
 */
#include "RpxParser.h"

#include <algorithm>

namespace Korvane {

RpxParserCommandAbsract::RpxParserCommandAbsract(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : QObject(parent)
    , m_parser(parser)
    , m_state(state)
{
}

namespace {

// Qt's conversions skip surrounding blanks; a number on the wire has none.
bool bare(const QString& text)
{
    // The empty test comes first because front() and back() need at least one character.
    return !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace();
}

} // namespace

bool RpxParserCommandAbsract::toInt(const QString& text, int& out)
{
    // " 7" is refused here although Qt would read it as 7; a number beyond int, such as
    // 2147483648, fails in the conversion.
    if (!bare(text))
        return false;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

bool RpxParserCommandAbsract::toUInt(const QString& text, uint& out)
{
    if (!bare(text))
        return false;
    bool ok = false;
    const uint v = text.toUInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

bool RpxParserCommandAbsract::toLongLong(const QString& text, qlonglong& out)
{
    if (!bare(text))
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

bool RpxParserCommandAbsract::toDouble(const QString& text, double& out)
{
    if (!bare(text))
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
        out = v;
    return ok;
}

bool RpxParserCommandAbsract::consumeBare(QStringList& entries, const QString& keyword,
                                          const std::function<void()>& handle)
{
    // Whole entries are compared, case included, so one with a colon part is not taken. They are
    // counted before removal, and the handler runs once per copy after all have left the list.
    const auto count = std::count(entries.cbegin(), entries.cend(), keyword);
    if (count == 0)
        return false;
    entries.removeAll(keyword);
    for (auto i = count; i > 0; --i)
        handle();
    return true;
}

bool RpxParserCommandAbsract::consumeEntries(QStringList& entries, const QString& keyword, int minParts,
                                             int maxParts, const std::function<void(const Entry&)>& handle)
{
    // Entries the command takes are handled in order and left out of the rebuilt list; equal
    // entries are interchangeable, so this is the same as removing each one where it stood.
    const QStringList walk = entries;
    QStringList kept;
    kept.reserve(walk.size());
    bool consumed = false;
    for (const QString& text : walk) {
        // A cheap filter before the split; the exact test follows. For the keyword "volume", the
        // entry "rx_volume:0,1,-10" passes here but is kept below, as its first part is
        // "rx_volume".
        if (!text.contains(keyword, Qt::CaseInsensitive)) {
            kept.append(text);
            continue;
        }
        Entry entry;
        entry.parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const int n = entry.parts.size();
        if (n < minParts || n > maxParts || entry.parts.front() != keyword) {
            kept.append(text);
            continue;
        }
        // "sql_level:0,-90" gives the arguments "0" and "-90". An entry with a single part has its
        // keyword as the only argument, so a handler that allows one part must look at parts too.
        entry.args = entry.parts.back().split(QLatin1Char(','), Qt::SkipEmptyParts);
        handle(entry);
        consumed = true;
    }
    if (consumed)
        entries = std::move(kept);
    return consumed;
}

void RpxParser::parse(const QString& text)
{
    if (text.isEmpty())
        return;
    QStringList entries = text.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Registration order decides who is asked first; the walk stops once nothing is left to take.
    for (RpxParserCommandAbsract* command : qAsConst(m_commands))
        if (command->parse(entries) && entries.isEmpty())
            break;
}

void RpxParser::addCommand(RpxParserCommandAbsract* command)
{
    // A second registration would forward every answer twice. The list holds plain pointers and
    // nothing removes them, so a command has to live as long as frames are parsed.
    if (!command || m_commands.contains(command))
        return;
    m_commands.append(command);
    connect(command, &RpxParserCommandAbsract::message, this, &RpxParserAbstract::message);
}

} // namespace Korvane
