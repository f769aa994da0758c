#include "VelkorAbstract.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The test panel plug-in is built beside this executable, in its "velkor" folder.
TEST(PanelInterface, LoadedPluginAnswersTheInterfaceWithItsBaseBehaviour)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/velkor/TestPanel.so");
    QObject* root = loader.instance();
    ASSERT_NE(root, nullptr) << loader.errorString().toStdString();

    // Found the way the panel loader finds it: by the plug-in identifier, the class and the
    // interface names, all through the plug-in's own meta-object.
    auto* panel = qobject_cast<VelkorAbstract*>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(root->qt_metacast("Korvane.Vantrel2.plugin"), static_cast<void*>(panel));
    EXPECT_EQ(root->qt_metacast("VelkorAbstract"), static_cast<void*>(panel));
    EXPECT_NE(root->qt_metacast("TestPanel"), nullptr);
    EXPECT_EQ(root->qt_metacast("CatAbstract"), nullptr);
    EXPECT_STREQ(root->metaObject()->className(), "TestPanel");

    // Base behaviour of the operations it does not override.
    EXPECT_EQ(panel->name(), "No name");
    EXPECT_FALSE(panel->attach(nullptr, nullptr, false, false));
    panel->close();
    panel->saveProfile(nullptr);
    panel->loadProfile(nullptr);
    panel->retranslate();
    panel->setManager(nullptr);
    panel->setChannels(2);
    EXPECT_EQ(panel->command(), root);

    // The pure operations reach the plug-in's own code.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("options.ini"), QSettings::IniFormat);
    panel->writeSettings(&settings);
    panel->readSettings(&settings);
    EXPECT_TRUE(root->property("read").toBool());

    // The slots, connected by signature as the panel loader pairs command objects, reach the
    // virtuals; the plug-in's sCommand comes back out.
    QSignalSpy out(root, SIGNAL(sCommand(QVariant)));
    ASSERT_TRUE(QMetaObject::invokeMethod(root, "setCommand", Q_ARG(QVariant, QVariant(110))));
    EXPECT_EQ(root->property("lastCommand"), QVariant(110));
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.at(0).at(0).value<QVariant>().toList().value(1), QVariant(110));
    EXPECT_TRUE(QMetaObject::invokeMethod(root, "setChannels", Q_ARG(uint, 2u)));

    EXPECT_TRUE(loader.unload());
}
