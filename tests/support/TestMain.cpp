// Common main of every test executable: a private set of home, configuration and runtime folders,
// the offscreen platform, an application object, and a scripted prompt service.
#include "ScriptedPrompts.h"

#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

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

    // The FFT plans this build measured once (tests/support/MakeFftWisdom.cpp): planning a size
    // again takes the measured plan. Without the files every process measures for itself.
    fftw_import_wisdom_from_filename(VTR_FFT_WISDOM_DIR "/fftw3.wisdom");
    fftwf_import_wisdom_from_filename(VTR_FFT_WISDOM_DIR "/fftw3f.wisdom");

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
    vtr::test::useOwnAlsaConfiguration(root.path());

    // As the program sets it at start-up: a GL view's native window makes none of its siblings.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
#ifdef __SANITIZE_ADDRESS__
    // Qt's offscreen platform plug-in never frees the screen and cursor it makes here. The test
    // processes keep the fast allocation stacks, too short to name it in tests/lsan.supp, so what
    // the application object allocates while starting is left out of the leak check.
    __lsan_disable();
#endif
    QApplication app(argc, argv);
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
    vtr::setPromptService(&vtr::test::scriptedPrompts());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPromptScript);
    const int rc = RUN_ALL_TESTS();
    vtr::setPromptService(nullptr);
    return rc;
}
