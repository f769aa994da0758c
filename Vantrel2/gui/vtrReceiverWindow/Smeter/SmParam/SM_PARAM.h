#pragma once

#include <QColor>
#include <QMetaType>

#include <array>

// The S-meter's colour record, sent whole from its colour page to the meter.
struct SM_PARAM
{
    // Colour numbers, in record order; 'changed' holds the number plus one.
    enum Colour {
        LinesLow,
        LinesHigh,
        ScaleNum,
        DbmNum,
        BackTop,
        BackBott,
        Cursor,
        CursorBorder,
        SQLCursor,
        SQLBorder,
        Limit,
        ColourCount
    };
    enum Style { Light = 0, Green = 1, Dark = 2, User = 3 };

    int changed = 0;
    std::array<QColor, ColourCount> colours;
    int style = User;

    const QColor& operator[](Colour c) const { return colours[c]; }
    QColor& operator[](Colour c) { return colours[c]; }
};

Q_DECLARE_METATYPE(SM_PARAM)

// The record a meter and its page start with.
SM_PARAM initialSmParam();

// The colours of a preset style (Light, Green or Dark), style set, changed 0.
SM_PARAM presetSmParam(int style);
