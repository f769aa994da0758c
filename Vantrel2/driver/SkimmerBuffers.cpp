#include "SkimmerBuffers.h"

#ifdef VTR_HAVE_SKIMMER_ITEMS
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"

void vtr::setSkimmerReceiverBuffer(SkimmerControl* control, int index, void* buffer)
{
    if (control && index >= 0 && index < control->items.size())
        control->items.at(index)->setReceiverBuffer(buffer);
}
#else
// A build without the skimmer's items has no item to hand a ring to.
void vtr::setSkimmerReceiverBuffer(SkimmerControl* control, int index, void* buffer)
{
    (void)control;
    (void)index;
    (void)buffer;
}
#endif
