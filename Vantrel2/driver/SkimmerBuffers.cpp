/*
 * Passes a receive buffer on to one skimmer item, unless the control or item is missing.
 */
#include "SkimmerBuffers.h"

#include "SkimmerControl.h"
#include "SkimmerControlItem.h"

void vtr::setSkimmerReceiverBuffer(SkimmerControl* control, int index, void* buffer)
{
    if (control && index >= 0 && index < control->items.size())
        control->items.at(index)->setReceiverBuffer(buffer);
}
