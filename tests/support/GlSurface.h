#pragma once

#include "SurfaceFormat.h"

#include <QSurfaceFormat>

namespace vtr::test {

// The surface format the program installs at start-up.
inline QSurfaceFormat programFormat()
{
    return vtr::programSurfaceFormat();
}

// Installs programFormat() as the default; call before the first GL widget is made.
inline void useProgramFormat()
{
    vtr::installProgramSurfaceFormat();
}

} // namespace vtr::test
