#pragma once

#include <QtGlobal>

// The key sink of the transmit control: straight-key and paddle states, for the current
// transmitter or a given one.
class CwControlAbstract
{
public:
    virtual ~CwControlAbstract() = default;

    virtual void setKeyer(bool state) = 0;
    virtual void setKeyer(bool dash, bool dot) = 0;
    virtual void setKeyer(quint32 transmitter, bool state) = 0;
    virtual void setKeyer(quint32 transmitter, bool dash, bool dot) = 0;
};
