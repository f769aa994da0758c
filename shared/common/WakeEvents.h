#pragma once

#include <QEvent>

namespace vtr {

// Input, resize and show: the events after which a display whose ticks sleep while nothing
// changes wakes them.
bool isWakeEvent(QEvent::Type type);

} // namespace vtr
