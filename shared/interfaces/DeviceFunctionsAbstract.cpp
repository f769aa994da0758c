/*
 * Gives the class its out-of-line destructor and a fallback that reports both preamplifier flags
 * off.
 */
#include "DeviceFunctionsAbstract.h"

DeviceFunctionsAbstract::~DeviceFunctionsAbstract() = default;

void DeviceFunctionsAbstract::preampFlags(uint index, bool* attenuator, bool* preamp)
{
    Q_UNUSED(index)
    if (attenuator)
        *attenuator = false;
    if (preamp)
        *preamp = false;
}
