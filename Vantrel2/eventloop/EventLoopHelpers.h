#pragma once

class QComboBox;

// Returns after 'ms' milliseconds (1 ms when 'ms' is below 2), running the calling thread's event
// loop meanwhile: slots, timers and queued calls of this thread run during the wait, so the caller
// must be ready for re-entry.
void waitWithEventLoop(int ms);

// Makes 'box' lay out its entries anew after a change of style or scale. Texts, data, icons and
// the current index stay as they are. GUI thread only.
void refreshComboBoxItems(QComboBox* box);
