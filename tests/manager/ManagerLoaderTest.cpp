#include "ManagerLoader.h"
#include "Manager.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString managerFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/manager");
}

// The loader as the main window builds it.
std::unique_ptr<ManagerLoader> makeLoader()
{
    auto loader = std::make_unique<ManagerLoader>();
    loader->setManager(new Manager);
    return loader;
}

// A fresh folder holding copies of the named files of the built plug-in folder.
QString folderWith(const QString& name, const QStringList& files)
{
    const QString dir = vtr::test::freshDir(name);
    for (const QString& file : files)
        EXPECT_TRUE(QFile::copy(managerFolder() + "/" + file, dir + "/" + file))
            << file.toStdString();
    return dir;
}

} // namespace

TEST(ManagerLoader, StartsWithoutPluginAndOwnsItsManager)
{
    ManagerLoader loader;
    EXPECT_EQ(loader.objectName(), "ManagerLoader");
    EXPECT_EQ(loader.parent(), nullptr);
    EXPECT_EQ(loader.manager(), nullptr);
    EXPECT_EQ(loader.managerPlugin(), nullptr);

    auto* manager = new Manager;
    loader.setManager(manager);
    EXPECT_EQ(manager->parent(), &loader);
    EXPECT_EQ(loader.manager(), manager);
}

// The folder holds a text file, a plug-in that answers only the shared identifier (as device, CAT
// and panel plug-ins do) and two manager plug-ins, in whatever order the file system lists them.
TEST(ManagerLoader, GivesTheManagerToTheFirstManagerPluginOnlyAndSkipsOthers)
{
    const QDir dir(managerFolder());
    ASSERT_TRUE(dir.exists("readme.txt"));
    ASSERT_TRUE(dir.exists("ForeignPlugin.so"));

    auto loader = makeLoader();
    loader->load();

    QObject* plugin = loader->managerPlugin();
    ASSERT_NE(plugin, nullptr);
    const QString name = plugin->metaObject()->className();
    EXPECT_TRUE(name == "ManagerPluginFirst" || name == "ManagerPluginSecond")
        << name.toStdString();
    EXPECT_EQ(plugin->property("manager").value<QObject*>(), loader->manager());

    // Files listed after the chosen plug-in are not loaded; the other manager plug-in, whichever
    // side of it it lies, never receives the manager.
    const QStringList files = dir.entryList(QDir::Files, QDir::Unsorted);
    const QString chosen = name + ".so";
    const QString other
        = name == "ManagerPluginFirst" ? "ManagerPluginSecond.so" : "ManagerPluginFirst.so";
    if (files.indexOf(other) > files.indexOf(chosen)) {
        EXPECT_FALSE(QPluginLoader(dir.absoluteFilePath(other)).isLoaded());
    } else {
        QObject* otherInstance = QPluginLoader(dir.absoluteFilePath(other)).instance();
        ASSERT_NE(otherInstance, nullptr);
        EXPECT_FALSE(otherInstance->property("manager").isValid());
    }

    // The foreign plug-in, if it was listed first, was passed over untouched.
    QPluginLoader foreign(dir.absoluteFilePath("ForeignPlugin.so"));
    if (foreign.isLoaded()) {
        EXPECT_FALSE(foreign.instance()->property("opened").isValid());
    }
}

TEST(ManagerLoader, DestructionDeletesManagerThenPlugin)
{
    auto loader = makeLoader();
    loader->load();
    QPointer<QObject> plugin = loader->managerPlugin();
    QPointer<Manager> manager = loader->manager();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(manager);

    bool managerGoneFirst = false;
    QObject::connect(
        plugin.data(), &QObject::destroyed, [&] { managerGoneFirst = manager.isNull(); });
    loader.reset();
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(plugin.isNull());
    EXPECT_TRUE(managerGoneFirst);
}

TEST(ManagerLoader, MissingOrEmptyFolderLeavesTheManagerAlone)
{
    auto loader = makeLoader();
    loader->loadFrom(vtr::test::freshDir("missing-parent") + "/manager");
    EXPECT_EQ(loader->managerPlugin(), nullptr);
    loader->loadFrom(folderWith("empty", {}));
    EXPECT_EQ(loader->managerPlugin(), nullptr);
    loader->loadFrom(folderWith("junk", {"readme.txt"}));
    EXPECT_EQ(loader->managerPlugin(), nullptr);
}

// A plug-in of another kind answers the shared identifier too; it is skipped, never called.
TEST(ManagerLoader, SkipsPluginsWithoutTheManagerInterface)
{
    const QString dir = folderWith("foreign", {"ForeignPlugin.so"});
    auto loader = makeLoader();
    loader->loadFrom(dir);
    EXPECT_EQ(loader->managerPlugin(), nullptr);

    QPluginLoader foreign(dir + "/ForeignPlugin.so");
    ASSERT_TRUE(foreign.isLoaded());
    EXPECT_FALSE(foreign.instance()->property("opened").isValid());
}

TEST(ManagerLoader, FindsTheManagerPluginAmongOtherFiles)
{
    const QString dir
        = folderWith("mixed", {"readme.txt", "ForeignPlugin.so", "ManagerPluginSecond.so"});
    auto loader = makeLoader();
    loader->loadFrom(dir);
    ASSERT_NE(loader->managerPlugin(), nullptr);
    EXPECT_STREQ(loader->managerPlugin()->metaObject()->className(), "ManagerPluginSecond");
    EXPECT_EQ(loader->managerPlugin()->property("manager").value<QObject*>(), loader->manager());
}
