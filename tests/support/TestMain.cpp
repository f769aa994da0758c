// Common main of every test executable: a private set of home, configuration and runtime folders,
// the offscreen platform, an application object, and a scripted prompt service.
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Answers scripted but not used by one test never reach the next.
class FreshPromptScript : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { vtr::test::scriptedPrompts().clear(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir root(QDir::tempPath() + QLatin1String("/vtr-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QByteArray base = root.path().toLocal8Bit();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(root.path() + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root.path() + QLatin1String("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("VTR_TEST_ROOT", base.constData(), 1);
    setenv("HOME", (base + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QApplication app(argc, argv);
    vtr::setPromptService(&vtr::test::scriptedPrompts());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPromptScript);
    const int rc = RUN_ALL_TESTS();
    vtr::setPromptService(nullptr);
    return rc;
}

// Under LeakSanitizer: the offscreen platform plug-in keeps its screen objects, and FFTW its
// plans and planner data, until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libQt5Gui.so\nleak:libfftw3\n";
}
