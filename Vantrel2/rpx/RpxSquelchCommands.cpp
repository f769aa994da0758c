/*
 * Binds each squelch and CTCSS keyword to one value of the shared state. A constructor hands its
 * base a rule that checks incoming text and a reader that formats the current value, then
 * registers with the parser. After that it connects both directions: follow() takes the state's
 * change signal, and valueChanged leads to the state's setter. The commands differ mainly in their
 * rule, which either rejects a number outside its range, pulls it into range or takes it as it is.
 */
#include "RpxSquelchCommands.h"

#include "RpxTrxState.h"

namespace Korvane {

namespace {

// Tones are indices into the 42-entry tone table.
constexpr int lastTone = 41;

// Accepts whatever toInt() can read, with no range of its own.
bool integer(const QString& text, int& value)
{
    return RpxParserCommandAbsract::toInt(text, value);
}

// Both bounds are inclusive, and being template arguments they leave a plain function that can be
// passed as a rule. With 0 and 2, the text "2" is accepted and "3" refused.
template <int Low, int High>
bool within(const QString& text, int& value)
{
    int v = 0;
    if (!RpxParserCommandAbsract::toInt(text, v) || v < Low || v > High)
        return false;
    // Written only on success, so a refused text leaves the caller's value untouched.
    value = v;
    return true;
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

RpxCommandSqlEnable::RpxCommandSqlEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "sql_enable", 3, &flagRule, [](const RpxTrxState& s, uint t) { return flagWord(s.sqlEnable(t)); }, parser,
        state, parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::sqlEnableChanged);
    // The signal already carries a bool, so it fits the setter without a conversion in between.
    connections << connect(this, &RpxCommandSqlEnable::valueChanged, state, &RpxTrxState::setSqlEnable);
}

// The level is not limited here: a number of any size that fits an int is passed on to the state.
RpxCommandSqlLevel::RpxCommandSqlLevel(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "sql_level", 2, &integer, [](const RpxTrxState& s, uint t) { return number(s.sqlLevel(t)); }, parser, state,
        parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::sqlLevelChanged);
    connections << connect(this, &RpxCommandSqlLevel::valueChanged, state, &RpxTrxState::setSqlLevel);
}

RpxCommandCtcssEnable::RpxCommandCtcssEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "ctcss_enable", 3, &flagRule, [](const RpxTrxState& s, uint t) { return flagWord(s.ctcssEnable(t)); },
        parser, state, parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::ctcssEnableChanged);
    // This signal carries an int while the state is given a flag, so every nonzero value counts as
    // on.
    connections << connect(this, &RpxCommandCtcssEnable::valueChanged, state,
                           [state](uint t, int v) { state->setCtcssEnable(t, v != 0); });
}

// Modes 0, 1 and 2 pass; another number is refused, not moved to the nearest mode.
RpxCommandCtcssMode::RpxCommandCtcssMode(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "ctcss_mode", 3, &within<0, 2>, [](const RpxTrxState& s, uint t) { return number(s.ctcssMode(t)); },
        parser, state, parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::ctcssModeChanged);
    connections << connect(this, &RpxCommandCtcssMode::valueChanged, state, &RpxTrxState::setCtcssMode);
}

// The index must lie in 0..41, so 42 is refused although the table has 42 entries.
RpxCommandCtcssRxTone::RpxCommandCtcssRxTone(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "ctcss_rx_tone", 3, &within<0, lastTone>,
        [](const RpxTrxState& s, uint t) { return number(s.ctcssRxTone(t)); }, parser, state, parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::ctcssRxToneChanged);
    connections << connect(this, &RpxCommandCtcssRxTone::valueChanged, state, &RpxTrxState::setCtcssRxTone);
}

// Uses the same range as the receive tone but its own state value, so the two tones can differ.
RpxCommandCtcssTxTone::RpxCommandCtcssTxTone(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "ctcss_tx_tone", 3, &within<0, lastTone>,
        [](const RpxTrxState& s, uint t) { return number(s.ctcssTxTone(t)); }, parser, state, parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::ctcssTxToneChanged);
    connections << connect(this, &RpxCommandCtcssTxTone::valueChanged, state, &RpxTrxState::setCtcssTxTone);
}

RpxCommandCtcssLevel::RpxCommandCtcssLevel(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "ctcss_level", 3,
        // The sent tone's level is kept within 10..100 before it is held.
        [](const QString& text, int& v) {
            if (!integer(text, v))
                return false;
            // Out-of-range levels are corrected, not refused: 5 becomes 10, 250 becomes 100 and 60
            // stays. Text that is no number has already been turned down above.
            v = qBound(10, v, 100);
            return true;
        },
        [](const RpxTrxState& s, uint t) { return number(s.ctcssLevel(t)); }, parser, state, parent)
{
    parser->addCommand(this);
    follow(&RpxTrxState::ctcssLevelChanged);
    connections << connect(this, &RpxCommandCtcssLevel::valueChanged, state, &RpxTrxState::setCtcssLevel);
}

} // namespace Korvane
