#pragma once

#include <QSurfaceFormat>

namespace vtr {

// The OpenGL surface the program's views are drawn on: a version 1.5 compatibility context,
// no multisampling, no vertical sync, triple buffered.
inline QSurfaceFormat programSurfaceFormat()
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

// Installs programSurfaceFormat() as the default; before the application object is made.
inline void installProgramSurfaceFormat()
{
    QSurfaceFormat::setDefaultFormat(programSurfaceFormat());
}

} // namespace vtr
