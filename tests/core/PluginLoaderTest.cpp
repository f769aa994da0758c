#include "PluginLoader.h"

#include "Bridge.h"
#include "MessageCapture.h"
#include "PluginAbstract.h"
#include "TestEnv.h"

#include "ConfigDirectory.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void place(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A folder with libraries that are no extension plug-ins: a plain shared library, a Qt plug-in
// of another kind, and a file that only has the name of a library.
void placeOthers(const QString& folder)
{
    place(CORE_PLAIN_LIBRARY, folder + "/libplain.so");
    place(CORE_OTHER_KIND, folder + "/other.so");
    writeFile(folder + "/broken.so", "not a library");
}

QStringList names(const std::vector<PluginAbstract*>& plugins)
{
    QStringList out;
    for (const PluginAbstract* p : plugins)
        out << p->objectName();
    return out;
}

} // namespace

TEST(PluginLoader, FindsExtensionPluginsFolderFirstAndPassesOverOthers)
{
    const QString root = vtr::test::freshDir("plugins-tree");
    place(CORE_EXTENSION_TOP, root + "/top.so");
    place(CORE_EXTENSION_NESTED, root + "/a/b/nested.so");
    placeOthers(root);
    placeOthers(root + "/a");
    writeFile(root + "/readme.txt", "text");
    place(CORE_EXTENSION_TOP, root + "/.hidden/top.so");
    place(CORE_EXTENSION_TOP, root + "/a/.top.so");
    ASSERT_TRUE(QFile::link(root + "/top.so", root + "/a/same-top.so"));

    PluginLoader loader;
    loader.load(root);
    ASSERT_EQ(names(loader.plugins()), QStringList({"top", "nested"}));

    // Start-up's hand-over: each plug-in sees the program's Bridge through its own copy of the
    // interfaces and raises a Bridge signal from its side.
    QSignalSpy atuLock(Bridge::instance(), &BridgeAbstract::atuLock);
    for (PluginAbstract* plugin : loader.plugins())
        plugin->init(Bridge::instance());
    EXPECT_EQ(atuLock.count(), 2);
    for (const PluginAbstract* plugin : loader.plugins()) {
        EXPECT_EQ(plugin->property("iqPath").toString(), configDirectory() + "/wave");
        EXPECT_EQ(plugin->property("iqFormat").toInt(), 0);
    }

    // The main window's shut-down: every plug-in is told, then deleted once.
    QList<QPointer<PluginAbstract>> watched;
    for (PluginAbstract* plugin : loader.plugins()) {
        plugin->shutdown();
        EXPECT_TRUE(plugin->property("shutDown").toBool());
        watched << plugin;
    }
    loader.clear();
    EXPECT_TRUE(loader.plugins().empty());
    for (const auto& p : watched)
        EXPECT_TRUE(p.isNull());
}

TEST(PluginLoader, RaisesWhenNothingAnswersAfterTryingEveryLibrary)
{
    const QString root = vtr::test::freshDir("plugins-none");
    placeOthers(root);

    PluginLoader loader;
    MessageCapture debug(QtDebugMsg);
    try {
        loader.load(root);
        FAIL() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "plugins not found");
    }
    // Libraries that are not extension plug-ins are normal company: no line for them.
    EXPECT_EQ(debug.count("PluginLoader::load"), 0) << debug.messages().join('\n').toStdString();
    EXPECT_TRUE(loader.plugins().empty());
}

// A link back up the tree must not make the search walk the same folders again and again.
TEST(PluginLoader, FolderReachedAgainThroughALinkIsSearchedOnce)
{
    const QString root = vtr::test::freshDir("plugins-loop");
    place(CORE_EXTENSION_TOP, root + "/top.so");
    place(CORE_EXTENSION_NESTED, root + "/a/nested.so");
    placeOthers(root);
    ASSERT_TRUE(QFile::link(root, root + "/a/up"));

    PluginLoader loader;
    MessageCapture debug(QtDebugMsg);
    loader.load(root);
    EXPECT_EQ(names(loader.plugins()), QStringList({"top", "nested"}));
    EXPECT_EQ(debug.count("PluginLoader::load"), 0) << debug.messages().join('\n').toStdString();
}

TEST(PluginLoader, RefusesAnEmptyPathBeforeLookingAnywhere)
{
    PluginLoader loader;
    MessageCapture debug(QtDebugMsg);
    try {
        loader.load(QString());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "path for load plugins is empty");
    }
    EXPECT_TRUE(debug.messages().isEmpty());
}
