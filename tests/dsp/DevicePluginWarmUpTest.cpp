// The device plug-in's root object plans the FFT sizes on a thread of its own when it is built,
// and keeps the planner's wisdom in the configuration folder.
#include "ConfigDirectory.h"
#include "TestEnv.h"

#include <QFile>
#include <QPluginLoader>

#include <gtest/gtest.h>

TEST(DevicePlugin, RootObjectWarmsTheFftPlansUpAndKeepsTheWisdom)
{
    const QString folder = configDirectory(); // the test's private configuration folder
    const QStringList files = {folder + QStringLiteral("/fftw3.wisdom"), folder + QStringLiteral("/fftw3f.wisdom")};
    for (const QString& f : files)
        QFile::remove(f);

    QPluginLoader loader(QStringLiteral(MARLET2DX_PLUGIN));
    QObject* root = loader.instance();
    ASSERT_NE(nullptr, root) << loader.errorString().toStdString();
    // Written once every size has been planned, by the plug-in's own warm-up thread.
    EXPECT_TRUE(vtr::test::waitFor([&] { return QFile::exists(files[0]) && QFile::exists(files[1]); }, 60000));
    EXPECT_TRUE(loader.unload()); // deletes the root object, which joins its thread
}
