// The settings file, its working copy and the copy's digest as they lie on disk at start-up:
// the working-copy protocol picks one and the program reads every value back from it.
#include "FuzzEnv.h"
#include "SettingsBackup.h"
#include "SettingsWorkingCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const std::string& data)
{
    if (data.empty())
        QFile::remove(path);
    else
        vtr::fuzz::writeFile(path, QByteArray(data.data(), int(data.size())));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    SettingsBackup* backup = SettingsBackup::instance();
    backup->setFileName(SettingsWorkingCopy::settingsPathFor(QString()));
    const std::string digest = in.ConsumeRandomLengthString(64);
    const std::string work = in.ConsumeRandomLengthString(4096);
    const std::string settings = in.ConsumeRemainingBytesAsString();
    put(backup->digestPath(), digest);
    put(backup->workingCopyPath(), work);
    put(backup->settingsPath(), settings);

    const auto read = SettingsWorkingCopy::openForReading();
    // Either the copy was promoted or it was made again: both files now say the same.
    FUZZ_CHECK(contents(backup->workingCopyPath()) == contents(backup->settingsPath()));
    for (const QString& key : read->allKeys()) {
        const QVariant v = read->value(key);
        (void)v.toString();
        (void)v.toDouble();
        (void)v.toInt();
        (void)v.toBool();
        (void)v.toStringList();
    }
    // A settings file of which nothing could be read was put aside under a name of its own; the
    // next input starts without it.
    for (const QFileInfo& aside : QDir(vtr::fuzz::configDir()).entryInfoList({QStringLiteral("*.unreadable*")}, QDir::Files))
        QFile::remove(aside.filePath());
    vtr::fuzz::settle();
    return 0;
}
