#pragma once

class SkimmerControl;

namespace vtr {

// Gives the skimmer item of receiver 'index' the device's receive ring 'buffer' (null for none);
// an index without an item is skipped.
void setSkimmerReceiverBuffer(SkimmerControl* control, int index, void* buffer);

} // namespace vtr
