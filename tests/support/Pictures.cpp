/*
 * Resolves the picture folder at each call, so a changed environment takes effect.
 */
#include "Pictures.h"

#include <QDir>

namespace vtr::test {

QString picturesDir()
{
    const QString dir = qEnvironmentVariable("VTR_PICTURES_DIR", QStringLiteral(VTR_PICTURES_DEFAULT_DIR));
    QDir().mkpath(dir);
    return dir;
}

} // namespace vtr::test
