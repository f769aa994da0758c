// Small helpers that several of the receiver window's source files use; not part of its interface.
#pragma once

#include "RpxManager.h"
#include "RpxTrxState.h"

#include <QAbstractButton>
#include <QtGlobal>

namespace ReceiverWindowHelpers {

// The shared RPX state, as the window's files name it.
using ::rpxState;

// Equal in the relative sense of qFuzzyCompare; 0 equals only 0.
inline bool same(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

inline void setChecked(QAbstractButton* button, bool state)
{
    if (button && button->isChecked() != state)
        button->setChecked(state);
}

} // namespace ReceiverWindowHelpers
