#pragma once

#include <QSurfaceFormat>

namespace vtr::test {

// The surface format the program installs at start-up.
inline QSurfaceFormat programFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);
    format.setSwapInterval(0);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setSwapBehavior(QSurfaceFormat::TripleBuffer);
    format.setVersion(1, 5);
    return format;
}

// Installs programFormat() as the default; call before the first GL widget is made.
inline void useProgramFormat()
{
    QSurfaceFormat::setDefaultFormat(programFormat());
}

} // namespace vtr::test
