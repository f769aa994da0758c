// The end-to-end tests run inside the program's own start-up: a fresh home and configuration (no
// settings file), runVantrel2 from this executable's application folder, and the tests once the
// main window is shown, inside the program's event loop. The exit code is the tests' result.
#include "AppMain.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // A folder named in VTR_E2E_ROOT is used and kept, so a second run starts where the first
    // one left its configuration; otherwise a fresh one goes with the run.
    QTemporaryDir fresh(QDir::tempPath() + QLatin1String("/vtr-e2e-XXXXXX"));
    const QString kept = QString::fromLocal8Bit(qgetenv("VTR_E2E_ROOT"));
    const QString rootPath = kept.isEmpty() ? fresh.path() : kept;
    if (kept.isEmpty() ? !fresh.isValid() : !QDir().mkpath(kept))
        return 2;
    const QByteArray base = rootPath.toLocal8Bit();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(rootPath + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(rootPath + QLatin1String("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("VTR_TEST_ROOT", base.constData(), 1);
    setenv("HOME", (base + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    vtr::test::useOwnAlsaConfiguration(rootPath);

    int result = 1;
    bool ran = false;
    StartupOptions options;
    options.started = [&result, &ran] {
        QTimer::singleShot(0, qApp, [&result, &ran] {
            result = RUN_ALL_TESTS();
            ran = true;
            QCoreApplication::exit(result);
        });
    };
    const int exitCode = runVantrel2(argc, argv, vtr::test::scriptedPrompts(), options);
    if (!ran)
        return exitCode != 0 ? exitCode : 1; // the program ended before the tests could run
    return result;
}
