/*
 * Loads the built plug-in and works it as the program would: through its abstract interface, the
 * manager, a paired command object and the widgets on its tabs. Pages and panels belong together
 * by position, so page 0 drives the first listed device. Changes run both ways, from a page to the
 * manager and from the manager to the page of that number. load() has to succeed before the tabs
 * are looked up, because they are searched for inside the host widget.
 */
#include "VelkorAbstract.h"
#include "VelkorScript.h"

#include "Manager.h"
#include "TestEnv.h"
#include "vtrCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QPointer>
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
    // Owned by host through its Qt parent, so it is not deleted here.
    QVBoxLayout* layout = new QVBoxLayout(&host);
    // The path starts from the folder of the test program, so the plug-in has to be built into
    // bin/velkor before these tests run.
    QPluginLoader loader{QCoreApplication::applicationDirPath() + "/../bin/velkor/Velkor.so"};
    QObject* root = nullptr;
    VelkorAbstract* panel = nullptr;

    explicit Plugin(int panels)
    {
        registerTypes();
        manager.setTranceivers(2);
        // The panels are listed before the plug-in is loaded, so that its first count already
        // finds them.
        for (int i = 0; i < panels; ++i)
            api.addDevice(Velkor::vendorId, Velkor::productId);
    }
    // Deleting null does nothing, so a test that deletes root itself has to set it to null.
    ~Plugin() { delete root; }

    bool load()
    {
        // instance() returns null when loading fails, and qobject_cast turns that into a null
        // panel, so load() returns false instead of calling through it.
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
        // The page's form is reached by object name alone. A wrong name or widget type gives null,
        // and a page number out of range gives a null widget to search in.
        return tabs()->widget(page)->findChild<W*>(name);
    }
    // Called by name, because root is known here just as a QObject.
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
    // One page stays even with no panel listed. That is why the first panel added below leaves the
    // captions unchanged and the second one brings "Velkor 2".
    EXPECT_EQ(p.captions(), QStringList{"Velkor 1"});

    // Every notice of the HID layer (raised by the scripted library as udev would) recounts.
    const int before = p.api.enumerations;
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    EXPECT_GT(p.api.enumerations, before);
    EXPECT_EQ(p.captions(), QStringList{"Velkor 1"});
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    EXPECT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2"}));
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    EXPECT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2", "Velkor 3"}));
    // The first panel leaves, but it is the last caption that goes, since the pages follow the
    // number of panels.
    p.api.devices.first().script->remove();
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
    // Zero channels still leave one entry, so a receiver can be selected at all times.
    p.panel->setChannels(0);
    EXPECT_EQ(box2->count(), 1);
    p.panel->setChannels(2);

    // Receiver 2 is one past the end of a box with two entries, and there is no page 5. Neither
    // request may move a box.
    QMetaObject::invokeMethod(p.root, "onSwitchRx", Q_ARG(uint, 0), Q_ARG(uint, 2));
    QMetaObject::invokeMethod(p.root, "onSwitchRx", Q_ARG(uint, 5), Q_ARG(uint, 1));
    EXPECT_EQ(p.on<QComboBox>(0, "cbReceiver")->currentIndex(), 0);
    EXPECT_EQ(box2->currentIndex(), 0);

    p.manager.setVelkorSwitchRx(1, 1);
    EXPECT_EQ(box2->currentIndex(), 1);

    // Now the other way, from the page to the manager. One signal is expected, carrying page 0 and
    // receiver 1; the manager's answer to the page must not set off another.
    QSignalSpy changed(&p.manager, &DeviceManagerAbstract::velkorSwitchRxChanged);
    p.on<QComboBox>(0, "cbReceiver")->setCurrentIndex(1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(changed.at(0).at(1).toUInt(), 1u);
}

TEST(VelkorPluginTest, ProgramSideCommandsAndTheKeyControlThroughThePlugin)
{
    QTemporaryDir dir;
    Plugin p(2);
    ASSERT_TRUE(p.load());
    RecordingKeys keys;
    p.manager.cwKeyControl = &keys;
    p.panel->setManager(&p.manager);
    // Paired as the panel loader pairs the program's command object with the plug-in.
    vtrCommand program(false, false);
    // Both directions are connected, so a command given on one side comes out as a signal on the
    // other.
    ASSERT_TRUE(QObject::connect(&program, SIGNAL(sCommand(QVariant)), p.root, SLOT(setCommand(QVariant))));
    ASSERT_TRUE(QObject::connect(p.root, SIGNAL(sCommand(QVariant)), &program, SLOT(setCommand(QVariant))));
    auto* own = static_cast<vtrCommand*>(p.panel->command());
    // The spy listens on the plug-in's command object, so its entry shows that the key control
    // given to program has crossed over.
    QSignalSpy keyObject(own, SIGNAL(sCWKeyObject(CwKeyControlAbstract*)));
    own->setCWKeyObject(&keys);
    EXPECT_EQ(own->cwKeyObject, &keys);
    program.setCWKeyObject(&keys);
    ASSERT_EQ(keyObject.size(), 1);
    EXPECT_EQ(keyObject.first().first().value<CwKeyControlAbstract*>(), &keys);

    // From the program: a device change recounts (the second panel left without a notice).
    p.api.devices.removeLast();
    program.deviceChanged();
    EXPECT_EQ(p.captions(), QStringList{"Velkor 1"});

    // To the program: key 3 set to Band Up by the stored settings, pressed and released.
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    // One key goes by two numbers: it is 2 in the settings, counted from 0, but 3 in the button
    // name pbFunc3 and as the bit in the report.
    ini.setValue("Velkor1/FunctionButton2", 1);
    p.panel->readSettings(&ini);
    EXPECT_EQ(p.on<QWidget>(0, "pbFunc3")->property("text").toString(), "BU");
    QSignalSpy bandUp(&program, &vtrCommand::sPanelBandUp);
    p.on<QCheckBox>(0, "chbEnable")->setChecked(true);
    HidScript& panel = *p.api.devices.first().script;
    panel.push(report(1 << 3));
    panel.push(report(0));
    ASSERT_TRUE(vtr::test::waitFor([&] { return !bandUp.isEmpty(); }, 10000));
    EXPECT_EQ(bandUp.first().first().toUInt(), 0u);

    // The PTT contact reaches the key control, pressed and released.
    panel.push(report(pttBit));
    panel.push(report(0));
    ASSERT_TRUE(vtr::test::waitFor([&] { return keys.log.size() >= 2; }, 10000));
    EXPECT_EQ(keys.log.take(), (QStringList{"setTrx 0 1 1", "setTrx 0 1 0"}));
    // Still one: neither letting go of the key nor the PTT has asked for another band change.
    EXPECT_EQ(bandUp.size(), 1);
    // keys is destroyed before p, so the panel is closed while the key control that the manager
    // points to still exists.
    p.panel->close();
}

TEST(VelkorPluginTest, ManagerSwitchLightsTheReceiverLedOfItsPanelAndCloseTurnsAllOff)
{
    Plugin p(2);
    ASSERT_TRUE(p.load());
    // Receiver 1 has to be in the boxes before the manager can switch to it.
    p.panel->setChannels(2);
    p.panel->setManager(&p.manager);
    HidScript& panel1 = *p.api.devices.at(0).script;
    HidScript& panel2 = *p.api.devices.at(1).script;
    p.on<QCheckBox>(0, "chbEnable")->setChecked(true);
    p.on<QCheckBox>(1, "chbEnable")->setChecked(true);
    ASSERT_TRUE(panel1.isOpen() && panel2.isOpen());
    // An LED report has two bytes, and the second holds the LED bits; 0x02 is the second receiver.
    // It goes through quint8 because char may be signed.
    const auto rx2Lit = [](const QByteArray& r) { return r.size() == 2 && (quint8(r[1]) & 0x02); };

    p.manager.setVelkorSwitchRx(1, 1);
    EXPECT_EQ(p.on<QComboBox>(1, "cbReceiver")->currentIndex(), 1);
    EXPECT_EQ(p.on<QComboBox>(0, "cbReceiver")->currentIndex(), 0);
    EXPECT_TRUE(panel2.waitUntil([&] { return !panel2.written.isEmpty() && rx2Lit(panel2.written.last()); }));
    // Looks at all reports sent to the first panel, not just the last, so a brief flash of the
    // wrong LED would be caught too.
    for (const QByteArray& r : panel1.writes())
        EXPECT_FALSE(rx2Lit(r)) << r.toHex().toStdString();

    p.panel->close();
    for (HidScript* s : {&panel1, &panel2}) {
        EXPECT_FALSE(s->isOpen());
        ASSERT_FALSE(s->writes().isEmpty());
        // After closing, the last report has to be the one with no LED lit.
        EXPECT_EQ(s->writes().last(), led(0));
    }
}

TEST(VelkorPluginTest, SwitchRequestsOutOfRangeAreIgnored)
{
    Plugin p(3);
    ASSERT_TRUE(p.load());
    p.panel->setChannels(2);
    p.panel->setManager(&p.manager);
    ASSERT_EQ(p.captions().size(), 3);
    const auto receivers = [&] {
        QList<int> out;
        for (int i = 0; i < 3; ++i)
            out << p.on<QComboBox>(i, "cbReceiver")->currentIndex();
        return out;
    };
    // Pages run from 0 to 2 and receivers from 0 to 1, so receiver 2 and page 3 are the first
    // values out of range.
    for (auto [panel, rx] : {std::pair<uint, uint>{0, 2}, {5, 1}, {3, 1}})
        QMetaObject::invokeMethod(p.root, "onSwitchRx", Q_ARG(uint, panel), Q_ARG(uint, rx));
    QMetaObject::invokeMethod(p.root, "onSwitchChannel", Q_ARG(uint, 3), Q_ARG(uint, 1));
    EXPECT_EQ(receivers(), (QList<int>{0, 0, 0}));
    // The highest page and receiver allowed, to show that the limit does not cut off one too
    // early.
    QMetaObject::invokeMethod(p.root, "onSwitchRx", Q_ARG(uint, 2), Q_ARG(uint, 1));
    QMetaObject::invokeMethod(p.root, "onSwitchChannel", Q_ARG(uint, 2), Q_ARG(uint, 1));
    EXPECT_EQ(receivers(), (QList<int>{0, 0, 1}));
    EXPECT_TRUE(p.on<QCheckBox>(2, "chbVfoB")->isChecked());
    EXPECT_FALSE(p.on<QCheckBox>(1, "chbVfoB")->isChecked());
    // A channel accepted by the page also ends up in the manager.
    EXPECT_EQ(p.manager.velkorSwitchChannel(2), 1u);

    // A page's own receiver reaches the manager up to 100.
    p.panel->setChannels(102);
    auto* box = p.on<QComboBox>(1, "cbReceiver");
    box->setCurrentIndex(101);
    // Index 101 is selected on the page but not passed on, so the manager keeps 0.
    EXPECT_EQ(p.manager.velkorSwitchRx(1), 0u);
    box->setCurrentIndex(100);
    EXPECT_EQ(p.manager.velkorSwitchRx(1), 100u);
    EXPECT_EQ(box->currentIndex(), 100); // the manager's echo is out of range and changes nothing
}

TEST(VelkorPluginTest, StoredEnableReopensHalfASecondAfterReadingOnTheGuiThread)
{
    QTemporaryDir dir;
    Plugin p(1);
    ASSERT_TRUE(p.load());
    QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
    ini.setValue("Velkor1/Options/Enable", true);
    QElapsedTimer since;
    // Started before the settings are read, so the time taken by the reading counts towards the
    // 500 ms.
    since.start();
    p.panel->readSettings(&ini);
    // Reading the stored tick opens the panel at once; the second opening is the delayed one.
    const int opened = p.api.opens.size();
    EXPECT_EQ(opened, 1);
    // The delayed opening needs the event loop of this thread, so events are processed while
    // waiting. Without them the count would never rise and the loop would run for its ten seconds.
    while (p.api.opens.size() == opened && since.elapsed() < 10000)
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
    // Picks an end of the range that differs from the present value, so setting it is a real
    // change.
    const int stored = drive->value() == drive->minimum() ? drive->maximum() : drive->minimum();
    drive->setValue(stored);

    p.api.devices.removeLast();
    // Taking the device off the list raises no notice, so the plug-in is told by hand.
    p.deviceChanged();
    EXPECT_EQ(p.captions(), QStringList{"Velkor 1"});
    p.api.addDevice(Velkor::vendorId, Velkor::productId);
    // Adding the device has already raised a notice; being told a second time must not create a
    // third page.
    p.deviceChanged();
    ASSERT_EQ(p.captions(), (QStringList{"Velkor 1", "Velkor 2"}));
    // The box is looked up again because drive pointed into the form of the removed page.
    EXPECT_EQ(p.on<QSpinBox>(1, "sbDriveStep")->value(), stored);
    p.panel->close();
}

TEST(VelkorPluginTest, DeletingThePluginObjectLeavesNothingBehind)
{
    // Never attached: the tabs and their forms go with the object.
    {
        Plugin p(2);
        // load() is left out on purpose: without attach() the tab widget has no host, and so it is
        // found among the top-level widgets.
        p.root = p.loader.instance();
        ASSERT_NE(p.root, nullptr);
        // A QPointer turns null when its widget is deleted, which a plain pointer could not show.
        QPointer<QWidget> tabs;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "VelkormainTab")
                tabs = w;
        ASSERT_FALSE(tabs.isNull());
        delete p.root;
        // Keeps the destructor of Plugin from deleting the object a second time.
        p.root = nullptr;
        EXPECT_TRUE(tabs.isNull());
    }
    // Attached: the host keeps its (now empty) tab widget, the forms are gone.
    Plugin p(2);
    ASSERT_TRUE(p.load());
    // The second panel is left open, so deleting the object has to close it as well.
    p.on<QCheckBox>(1, "chbEnable")->setChecked(true);
    const QPointer<QWidget> form = p.tabs()->widget(1);
    delete p.root;
    p.root = nullptr;
    EXPECT_TRUE(form.isNull());
    ASSERT_NE(p.tabs(), nullptr);
    EXPECT_EQ(p.tabs()->count(), 0);
    EXPECT_FALSE(p.api.devices.at(1).script->isOpen());
}

} // namespace
