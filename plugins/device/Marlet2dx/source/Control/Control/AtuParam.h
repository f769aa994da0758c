#pragma once

#include <QtGlobal>

namespace kv::atu {

// The tuner's setting as the radio reports and accepts it: the 6-byte payload of the tuner-setting
// command, in wire order.
struct AtuParam
{
    quint16 L = 0;
    quint16 C = 0;
    quint8 D = 0; // 0 or 1
    quint8 spare = 0;

    friend bool operator==(const AtuParam& a, const AtuParam& b)
    {
        return a.L == b.L && a.C == b.C && a.D == b.D && a.spare == b.spare;
    }
    friend bool operator!=(const AtuParam& a, const AtuParam& b) { return !(a == b); }
};

static_assert(sizeof(AtuParam) == 6, "the tuner setting is six bytes on the wire");

} // namespace kv::atu
