#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace SDR {

// CW keying parameters, passed by value between the windows, the manager, the CW cores and the
// plug-ins. The field order and widths are shared by every deliverable.
struct CwParam
{
    quint16 speed = 30; // words per minute
    qint16 keyerValueA = 30; // further keyer value, carried and compared
    quint16 breakInValue = 100; // ms
    quint16 pttDelay = 0; // ms
    qint16 keyerValueB = 10; // further keyer value, carried and compared
    quint16 pitch = 700; // Hz
    quint16 dot = 100; // percent
    quint16 dash = 300; // percent
    quint16 pause = 100; // percent
    quint16 panelRatio = 300; // sent to the second control panel only
    quint16 ramp = 7; // ms
    bool state = false; // set by the transmit control in the copy it announces; not compared
    bool breakIn = false;
    bool iambic = true;
    bool revPaddle = false;
    bool typeB = false;

    friend bool operator==(const CwParam& a, const CwParam& b)
    {
        return a.speed == b.speed && a.keyerValueA == b.keyerValueA
            && a.breakInValue == b.breakInValue && a.pttDelay == b.pttDelay
            && a.keyerValueB == b.keyerValueB && a.pitch == b.pitch && a.dot == b.dot
            && a.dash == b.dash && a.pause == b.pause && a.panelRatio == b.panelRatio
            && a.ramp == b.ramp && a.breakIn == b.breakIn && a.iambic == b.iambic
            && a.revPaddle == b.revPaddle && a.typeB == b.typeB;
    }
    friend bool operator!=(const CwParam& a, const CwParam& b) { return !(a == b); }
};

} // namespace SDR

Q_DECLARE_METATYPE(SDR::CwParam)

namespace SDR {

// Registers the record under "SDR::CwParam" and "CwParam" for queued connections and QVariant.
inline int registerCwParamMetaType()
{
    qRegisterMetaType<CwParam>("CwParam");
    return qRegisterMetaType<CwParam>("SDR::CwParam");
}

} // namespace SDR
