#include "TestEnv.h"

#include <QDir>
#include <QFile>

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

// ALSA reads this file in place of the host's configuration, so the sound cards and plug-ins a
// desktop has (a PulseAudio or PipeWire device among them) are never listed nor loaded: only the
// test's own ~/.asoundrc adds devices. Its default device discards what it is given (the sound
// library's ALSA side expects one). Set before anything opens sound; children inherit it.
void vtr::test::useOwnAlsaConfiguration(const QString& root)
{
    const QString path = root + QLatin1String("/alsa.conf");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("pcm.!default { type null }\n"
                   "@hooks [ { func load files [ \"~/.asoundrc\" ] errors false } ]\n");
    setenv("ALSA_CONFIG_PATH", path.toLocal8Bit().constData(), 1);
}
