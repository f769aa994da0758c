/*
 * Builds the S-meter's colour records: the presets from one table, and the starting record from
 * the Green preset with one colour changed and the style set to User.
 */
#include "SM_PARAM.h"

namespace {

const QColor limitColour(255, 255, 255, 150);

} // namespace

SM_PARAM initialSmParam()
{
    SM_PARAM p = presetSmParam(SM_PARAM::Green);
    p[SM_PARAM::SQLBorder] = Qt::darkGray;
    p.style = SM_PARAM::User;
    return p;
}

SM_PARAM presetSmParam(int style)
{
    struct Preset
    {
        QColor linesLow, linesHigh, backTop, backBott, cursorBorder, sqlCursor, sqlBorder;
    };
    static const Preset presets[] = {
        {{72, 217, 245}, {252, 255, 20}, {80, 80, 80}, {127, 127, 127}, {5, 5, 255}, Qt::white, Qt::red},
        {{14, 255, 126}, {255, 0, 0}, {38, 45, 41}, {43, 91, 59}, Qt::black, Qt::yellow, Qt::black},
        {{32, 203, 58}, {211, 211, 211}, {74, 74, 74}, {47, 47, 47}, Qt::red, Qt::red, Qt::yellow},
    };
    // Style 3 is clamped to row 2 for its colours, but p.style below keeps 3.
    const Preset& s = presets[qBound(0, style, 2)];
    SM_PARAM p;
    p.style = style;
    // The order must follow SM_PARAM::Colour, which indexes this array.
    p.colours = {s.linesLow, s.linesHigh, QColor(Qt::white), QColor(Qt::yellow), s.backTop, s.backBott,
                 QColor(Qt::white), s.cursorBorder, s.sqlCursor, s.sqlBorder, limitColour};
    return p;
}
