#include "VelkorAbstract.h"
#include "VelkorScript.h"

#include "Manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace velkortest;

namespace {

// The plug-in loaded from its folder beside the tests, over the scripted HID library, inside a
// host widget's layout, with the program's manager (two transceivers).
struct Plugin
{
    ScriptedHidApi api;
    ScopedHidApi scope{&api};
    Manager manager;
    QWidget host;
    QVBoxLayout* layout = new QVBoxLayout(&host);
    QPluginLoader loader{QCoreApplication::applicationDirPath() + "/../bin/velkor/Velkor.so"};
    QObject* root = nullptr;
    VelkorAbstract* panel = nullptr;

    explicit Plugin(int panels)
    {
        registerTypes();
        manager.setTranceivers(2);
        for (int i = 0; i < panels; ++i)
            api.addDevice(Velkor::vendorId, Velkor::productId);
    }
    ~Plugin() { delete root; }

    bool load()
    {
        root = loader.instance();
        panel = qobject_cast<VelkorAbstract*>(root);
        return panel && panel->attach(nullptr, layout, false, false);
    }
    QTabWidget* tabs() { return host.findChild<QTabWidget*>("VelkormainTab"); }
    QStringList captions()
    {
        QStringList out;
        for (int i = 0; i < tabs()->count(); ++i)
            out << tabs()->tabText(i);
        return out;
    }
    template <typename W> W* on(int page, const char* name)
    {
        return tabs()->widget(page)->findChild<W*>(name);
    }
    void deviceChanged() { ASSERT_TRUE(QMetaObject::invokeMethod(root, "deviceChanged")); }
};

TEST(VelkorPluginTest, IdentityAndOnePagePerPanelWithHotPlug)
{
    Plugin p(0);
    ASSERT_TRUE(p.load()) << p.loader.errorString().toStdString();
    EXPECT_EQ(p.panel->name(), "Velkor");
    EXPECT_STREQ(p.root->metaObject()->className(), "ControlVelkor");
    EXPECT_EQ(p.root->objectName(), "ControlVelkor");
    EXPECT_NE(p.root->qt_metacast("QAbstractNativeEventFilter"), nullptr);
    EXPECT_EQ(p.loader.metaData().value("MetaData").toObject().value("version").toString(), "0.0.1");
    EXPECT_EQ(p.captions(), QStringList{"Velkor 1"});

    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    ASSERT_EQ(p.api.enumerate(Velkor::vendorId, Velkor::productId).size(), 2);
    const int before = p.api.enumerations;
    p.deviceChanged();
    EXPECT_GT(p.api.enumerations, before + 1);
    EXPECT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2"}));
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    p.deviceChanged();
    EXPECT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2", "Velkor 3"}));
    p.api.devices.removeFirst();
    p.deviceChanged();
    EXPECT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2"}));
}

TEST(VelkorPluginTest, ChannelsAndReceiverSync)
{
    Plugin p(2);
    ASSERT_TRUE(p.load());
    p.panel->setManager(&p.manager);
    auto* box2 = p.on<QComboBox>(1, "cbReceiver");
    p.panel->setChannels(1);
    EXPECT_EQ(box2->count(), 1);
    p.panel->setChannels(2);
    EXPECT_EQ(box2->count(), 2);
    p.panel->setChannels(0);
    EXPECT_EQ(box2->count(), 1);
    p.panel->setChannels(2);

    QMetaObject::invokeMethod(p.root, "onSwitchRx", Q_ARG(uint, 0), Q_ARG(uint, 2));
    QMetaObject::invokeMethod(p.root, "onSwitchRx", Q_ARG(uint, 5), Q_ARG(uint, 1));
    EXPECT_EQ(p.on<QComboBox>(0, "cbReceiver")->currentIndex(), 0);
    EXPECT_EQ(box2->currentIndex(), 0);

    p.manager.setVelkorSwitchRx(1, 1);
    EXPECT_EQ(box2->currentIndex(), 1);

    QSignalSpy changed(&p.manager, &DeviceManagerAbstract::velkorSwitchRxChanged);
    p.on<QComboBox>(0, "cbReceiver")->setCurrentIndex(1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(changed.at(0).at(1).toUInt(), 1u);
}

TEST(VelkorPluginTest, KeyPressReachesTheProgramSideAndEnableRestartsOnTheGuiThread)
{
    QTemporaryDir dir;
    Plugin p(1);
    ASSERT_TRUE(p.load());
    p.panel->setManager(&p.manager);
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    ini.setValue("Velkor1/FunctionButton2", 1); // key 3: Band Up
    QSignalSpy sent(p.root, SIGNAL(sCommand(QVariant)));
    p.panel->readSettings(&ini);
    EXPECT_EQ(p.on<QWidget>(0, "pbFunc3")->property("text").toString(), "BU");

    p.on<QCheckBox>(0, "chbEnable")->setChecked(true);
    p.api.devices.first().script->push(report(1 << 3));
    QElapsedTimer bound;
    bound.start();
    while (sent.isEmpty() && bound.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first().first().toList().value(0).toInt(), 110);
    p.panel->close();
}

TEST(VelkorPluginTest, StoredEnableReopensHalfASecondAfterReadingOnTheGuiThread)
{
    QTemporaryDir dir;
    Plugin p(1);
    ASSERT_TRUE(p.load());
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    ini.setValue("Velkor1/Options/Enable", true);
    QElapsedTimer since;
    since.start();
    p.panel->readSettings(&ini);
    const int opened = p.api.opens.size();
    EXPECT_EQ(opened, 1);
    while (p.api.opens.size() == opened && since.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(p.api.opens.size(), opened + 1);
    EXPECT_GE(since.elapsed(), 500);
    p.panel->close();
}

TEST(VelkorPluginTest, RemovedPageKeepsItsSettingsForItsReturn)
{
    QTemporaryDir dir;
    Plugin p(2);
    ASSERT_TRUE(p.load());
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    p.panel->readSettings(&ini);
    QSpinBox* drive = p.on<QSpinBox>(1, "sbDriveStep");
    const int stored = drive->value() == drive->minimum() ? drive->maximum() : drive->minimum();
    drive->setValue(stored);

    p.api.devices.removeLast();
    p.deviceChanged();
    EXPECT_EQ(p.captions(), QStringList{"Velkor 1"});
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    p.deviceChanged();
    ASSERT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2"}));
    EXPECT_EQ(p.on<QSpinBox>(1, "sbDriveStep")->value(), stored);
    p.panel->close();
}

} // namespace
