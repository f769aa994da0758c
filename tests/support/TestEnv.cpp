#include "TestEnv.h"

#include <QDir>

#include <cstdlib>

namespace vtr::test {

QString testRoot()
{
    return QString::fromLocal8Bit(std::getenv("VTR_TEST_ROOT"));
}

QString freshDir(const QString& name)
{
    QDir dir(testRoot() + QLatin1String("/cases/") + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

} // namespace vtr::test
