// Transmit profile files: the file dialogs, the controls written in one step and read back.
#include "Transmitter.h"
#include "TransmitterKeys.h"

#include "ConfigDirectory.h"
#include "DeviceManagerAbstract.h"
#include "GuardedIni.h"
#include "PromptService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace txform;

namespace {
const QString ProfileFileGroup = QStringLiteral("Vantrel2TransmitterProcessingSettings");
} // namespace

QString Transmitter::chooseProfileFile(bool save)
{
    const QString dir = m_lastProfileDir.isEmpty() ? configDirectory() : m_lastProfileDir;
    QWidget* parent = m_manager->mainWindow();
    const QString path = save ? vtr::prompts().getSaveFileName(parent, tr("Save TX Profile"), dir, tr("Profile (*.txp)"))
                              : vtr::prompts().getOpenFileName(parent, tr("Open TX Profile"), dir, tr("Profile (*.txp)"));
    if (!path.isEmpty())
        m_lastProfileDir = QFileInfo(path).absolutePath();
    return path;
}

void Transmitter::onWriteProfileToFile()
{
    const QString path = chooseProfileFile(true);
    if (path.isEmpty())
        return;
    const QVector<ControlKey> keys = profileFileKeys();
    // A new file replaces the old one only once it is complete.
    const bool written = writeIniFileInOneStep(
        path,
        [&keys](QSettings& s) {
            s.beginGroup(ProfileFileGroup);
            for (const ControlKey& k : keys)
                if (k.key != QLatin1String("EqualizerProile"))
                    s.setValue(k.key, controlValue(k.control));
            s.endGroup();
        },
        false);
    if (!written)
        vtr::prompts().warning(this, QCoreApplication::applicationName(),
                               tr("Cannot write the profile file %1.").arg(QDir::toNativeSeparators(path)));
}

void Transmitter::onReadProfileFromFile()
{
    const QString path = chooseProfileFile(false);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        vtr::prompts().warning(this, QCoreApplication::applicationName(),
                               tr("Cannot read the profile file %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    file.close();
    readProfileFile(path);
}

void Transmitter::readProfileFile(const QString& path)
{
    GuardedIni s(path);
    s.beginGroup(ProfileFileGroup);
    for (const ControlKey& k : profileFileKeys())
        readControl(s, k.key, k.control, k.fallback);
    s.endGroup();
}
