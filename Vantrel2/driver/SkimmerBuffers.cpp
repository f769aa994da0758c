#include "SkimmerBuffers.h"

// The skimmer control's items are not part of this build yet, so there is no item to hand a
// ring to.
void vtr::setSkimmerReceiverBuffer(SkimmerControl* control, int index, void* buffer)
{
    (void)control;
    (void)index;
    (void)buffer;
}
