// Named profiles of the main window (files in the profiles folder, written, listed, loaded,
// removed) and its texts in the chosen language, with the recording device in the program folder.
#include "MainWindowFixture.h"

#include "CatAbstract.h"
#include "CatLoader.h"
#include "ConfigDirectory.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "KeySequence.h"
#include "ProfileManager.h"
#include "ProfileName.h"
#include "ScriptedPrompts.h"
#include "SettingsWorkingCopy.h"
#include "SkimmerControl.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "TestEnv.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "VtrDockWidget.h"
#include "vtrCommand.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPluginLoader>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

using namespace mainwindowtest;
using vtr::test::scriptedPrompts;

namespace {

const QString refusedText = QStringLiteral("Failed to create a profile! \nThis name is unavailable, "
                                           "please change the profile name and try again.");

void setDevice(const QString& file, int receivers, bool bandScope, const QStringList& preamps)
{
    QPluginLoader loader(file);
    QObject* device = loader.instance();
    ASSERT_NE(device, nullptr) << loader.errorString().toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setReceiverCount", Q_ARG(int, receivers)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setTransmitterCount", Q_ARG(int, 1)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setBandScope", Q_ARG(bool, bandScope)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setPreampNames", Q_ARG(QStringList, preamps)));
}

QString profileFile(const QString& name) { return profilesDirectory() + '/' + name + ".prfl"; }

// Lets the deferred steps of a start (the manager's post-init, the receiver windows' state push
// after their settings read) run, as they would before an operator's first action.
void settle()
{
    QTest::qWait(vtrReceiverWindow::settingsDelays.initStates + 200);
}

void touch(const QString& path, const QByteArray& content = QByteArray())
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every source text in brackets, in any context.
class BracketTranslator : public QTranslator
{
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("[") + QString::fromUtf8(source) + QStringLiteral("]");
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class MainWindowProfilesTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SettingsWorkingCopy::resolve();
        SettingsWorkingCopy::removeFiles();
        QDir(profilesDirectory()).removeRecursively();
        QFile::remove(profilesDirectory());
        QDir().mkpath(configDirectory());
        folder.recording("device", "RecordingDevice", "Device0");
    }

    vtrMainWindow& buildWith(int receivers, bool bandScope, const QStringList& preamps)
    {
        setDevice(folder.folder("device") + "/Device0.so", receivers, bandScope, preamps);
        return build();
    }
    QSlider* volume() { return child<QSlider>("SliderVolume"); }
    QSlider* monitor() { return child<QSlider>("SliderMonitor"); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    // The three check boxes of the monitor menu, in the menu's order.
    QList<QCheckBox*> monitorBoxes() { return window->findChildren<QCheckBox*>("CheckBoxMonSsbVac"); }
    QCheckBox* monitorBox(const QString& text)
    {
        for (QCheckBox* box : monitorBoxes())
            if (box->text() == text)
                return box;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // The manager behind the profile button's menu: the owner of its entries' group.
    ProfileManager* profileManager()
    {
        for (QAction* action : child<QPushButton>("ButtonProfiles")->menu()->actions())
            if (action->actionGroup())
                return qobject_cast<ProfileManager*>(action->actionGroup()->parent());
        return nullptr;
    }
};

// A profile keeps the window's controls and the parts of its components; loading brings them
// back, an update rewrites the file with a new date, removing deletes exactly that file.
TEST_F(MainWindowProfilesTest, CreateLoadUpdateRemove)
{
    vtrMainWindow& w = buildWith(2, true, {"0 dB", "+10dB", "+20dB"});
    QCheckBox* vac = monitorBox("Always enabled MON in SSB for VAC");
    QCheckBox* recorder = monitorBox("Always enabled MON for Voice Recorder");
    QCheckBox* saveDrive = monitorBox("Save drive by band and mode.");

    volume()->setValue(-20);
    monitor()->setValue(40);
    button("ButtonPA")->setChecked(true);
    button("ButtonMonitor")->setChecked(true);
    button("ButtonBandScope")->setChecked(true);
    vac->setChecked(true);
    recorder->setChecked(true);
    saveDrive->setChecked(true);
    w.preampActions().at(2)->trigger();
    ASSERT_EQ(checkedPreamp(), 2);
    QList<QAction*> views = child<QMenu>("MenuRx2")->actions();
    ASSERT_EQ(views.size(), 3);
    views.at(1)->trigger();
    w.resize(1500, 900);

    w.addProfileFile("Contest");
    ASSERT_TRUE(QFileInfo(profileFile("Contest")).isFile());
    {
        QSettings s(profileFile("Contest"), QSettings::IniFormat);
        EXPECT_EQ(s.value("Profile name/Name").toString(), "Contest");
        EXPECT_EQ(s.value("Profile name/Date").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_EQ(s.value("MainControl/Volume").toInt(), -20);
        EXPECT_EQ(s.value("MainControl/Monitor").toInt(), 40);
        EXPECT_EQ(s.value("MainControl/SyncDrive").toBool(), false);
        EXPECT_EQ(s.value("MainControl/PreampID").toInt(), 2);
        EXPECT_EQ(s.value("MainControl/Preamps").toInt(), child<QMenu>("MenuPreamp")->actions().size());
        EXPECT_TRUE(s.value("MainControl/BandScope").toBool());
        EXPECT_EQ(s.value("MainControl/Rx2VisibleMode").toInt(), 1);
        EXPECT_TRUE(s.contains("MainWindow/Geometry"));
        const QStringList groups = s.childGroups();
        for (const char* group : {"Features", "CwSkimmer", "Receiver0", "Receiver1"})
            EXPECT_TRUE(groups.contains(group)) << group << " in " << groups.join(' ').toStdString();
    }
    EXPECT_EQ(w.profileList(), QStringList{"Contest"});

    volume()->setValue(-50);
    monitor()->setValue(90);
    button("ButtonPA")->setChecked(false);
    button("ButtonMonitor")->setChecked(false);
    button("ButtonBandScope")->setChecked(false);
    vac->setChecked(false);
    recorder->setChecked(false);
    saveDrive->setChecked(false);
    w.preampActions().at(0)->trigger();
    views.at(0)->trigger();
    w.resize(1400, 800);

    w.loadProfileFile("Contest");
    EXPECT_EQ(w.size(), QSize(1500, 900));
    EXPECT_TRUE(views.at(1)->isChecked());
    EXPECT_EQ(volume()->value(), -20);
    EXPECT_EQ(monitor()->value(), 40);
    EXPECT_TRUE(button("ButtonPA")->isChecked());
    EXPECT_TRUE(button("ButtonMonitor")->isChecked());
    EXPECT_TRUE(button("ButtonBandScope")->isChecked());
    EXPECT_TRUE(vac->isChecked());
    EXPECT_TRUE(recorder->isChecked());
    EXPECT_TRUE(saveDrive->isChecked());
    EXPECT_EQ(checkedPreamp(), 2);

    // An update overwrites the keys of the same file and its date.
    {
        QSettings s(profileFile("Contest"), QSettings::IniFormat);
        s.setValue("Profile name/Date", "2000-01-01");
    }
    volume()->setValue(-33);
    w.updateProfileFile("Contest");
    {
        QSettings s(profileFile("Contest"), QSettings::IniFormat);
        EXPECT_EQ(s.value("Profile name/Date").toString(), QDate::currentDate().toString(Qt::ISODate));
        EXPECT_EQ(s.value("MainControl/Volume").toInt(), -33);
    }

    w.removeProfileFile("Contest");
    EXPECT_FALSE(QFile::exists(profileFile("Contest")));
    EXPECT_EQ(w.profileList(), QStringList());
    w.removeProfileFile("Contest"); // a missing file: nothing happens
}

// A profile loaded before the start's deferred steps have run is what the window shows after them.
TEST_F(MainWindowProfilesTest, ProfileLoadedRightAfterTheStartWins)
{
    vtrMainWindow& w = buildWith(2, true, {"0 dB", "+10dB", "+20dB"});
    // The start's deferred state push ends each window's deferred steps; it alone sends the VOX
    // switch here.
    struct StatePush : CommandDecoder
    {
        explicit StatePush(vtrCommand* command) : CommandDecoder(command)
        {
            on(&vtrCommand::sTxVox, [this](quint32 trx, bool) { windows << trx; });
        }
        QSet<quint32> windows;
    } pushed(w.command());
    QDir().mkpath(profilesDirectory());
    {
        QSettings s(profileFile("Early"), QSettings::IniFormat);
        s.setValue("Profile name/Name", "Early");
        s.setValue("MainControl/Volume", -20);
        s.setValue("MainControl/Preamps", child<QMenu>("MenuPreamp")->actions().size());
        s.setValue("MainControl/PreampID", 2);
        s.setValue("Receiver0/SubRX", true);
        s.setValue("Receiver0/Split", true);
    }
    w.loadProfileFile("Early");
    ASSERT_TRUE(vtr::test::waitFor([&] { return pushed.windows == QSet<quint32>{0, 1}; }, 20000))
        << "the deferred steps did not run";

    vtrReceiverWindow* rx = w.receiverWindows().first();
    EXPECT_TRUE(rx->findChild<QPushButton*>("ButtonRx2")->isChecked());
    EXPECT_TRUE(rx->findChild<QPushButton*>("ButtonVfoTx")->isChecked());
    EXPECT_EQ(volume()->value(), -20);
    EXPECT_EQ(checkedPreamp(), 2);
}

// A missing or foreign profile changes only what it holds; values out of range keep the current
// state; a profile of another step count leaves the preamplifier alone.
TEST_F(MainWindowProfilesTest, ReadKeepsWhatTheFileDoesNotHoldRightly)
{
    vtrMainWindow& w = buildWith(1, true, {"0 dB", "+10dB", "+20dB"});
    volume()->setValue(-25);
    monitor()->setValue(60);
    button("ButtonMute")->setChecked(true);
    w.preampActions().at(1)->trigger();
    const int preamps = child<QMenu>("MenuPreamp")->actions().size();

    w.loadProfileFile("Nowhere");
    EXPECT_EQ(volume()->value(), -25);
    EXPECT_EQ(monitor()->value(), 60);
    EXPECT_TRUE(button("ButtonMute")->isChecked());
    EXPECT_EQ(checkedPreamp(), 1);

    struct Row
    {
        QVariant volume;
        QVariant monitor;
        QVariant preamps;
        QVariant preampId;
        int expectedVolume;
        int expectedMonitor;
        int expectedPreamp;
    };
    const Row rows[] = {
        {5, 101, preamps, 2, -25, 60, 2},
        {-61, -1, preamps, 7, -25, 60, 1},
        {"x", "y", preamps, "z", -25, 60, 1},
        {-60, 0, preamps + 1, 0, -60, 0, 1},
        {0, 100, preamps - 1, 0, 0, 100, 1},
        {-40, 35, preamps, 0, -40, 35, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.volume.toString().toStdString() + " / " + row.preamps.toString().toStdString());
        volume()->setValue(-25);
        monitor()->setValue(60);
        w.preampActions().at(1)->trigger();
        QFile::remove(profileFile("Table"));
        {
            QSettings s(profileFile("Table"), QSettings::IniFormat);
            s.setValue("MainControl/Volume", row.volume);
            s.setValue("MainControl/Monitor", row.monitor);
            s.setValue("MainControl/Preamps", row.preamps);
            s.setValue("MainControl/PreampID", row.preampId);
            s.setValue("MainControl/Mute", true); // read after the volume, whose change unmutes
        }
        w.loadProfileFile("Table");
        EXPECT_EQ(volume()->value(), row.expectedVolume);
        EXPECT_EQ(monitor()->value(), row.expectedMonitor);
        EXPECT_EQ(checkedPreamp(), row.expectedPreamp);
        EXPECT_TRUE(button("ButtonMute")->isChecked());
    }
}

// The plug-ins' own parts go into the same file and come back from it: the selected device, each
// CAT plug-in and each panel plug-in.
TEST_F(MainWindowProfilesTest, PluginsKeepTheirPartOfTheProfile)
{
    folder.recording("cat", "RecordingCat", "Cat0");
    folder.recording("velkor", "RecordingPanel", "Panel0");
    vtrMainWindow& w = buildWith(1, false, {});
    ASSERT_EQ(w.deviceControl()->devices().size(), 1);
    ASSERT_EQ(w.catLoader()->plugins().size(), 1);
    ASSERT_EQ(w.velkorLoader()->plugins().size(), 1);
    QObject* device = w.deviceControl()->devices().first();
    ASSERT_NE(device, nullptr);
    QObject* cat = w.catLoader()->plugins().first();
    QObject* panel = w.velkorLoader()->plugins().first();
    const auto profileCalls = [](QObject* plugin) {
        return loadertest::takeCalls(plugin).filter(QRegularExpression("Profile"));
    };
    for (QObject* plugin : {device, cat, panel})
        loadertest::takeCalls(plugin);

    w.addProfileFile("Plugins");
    EXPECT_EQ(profileCalls(device), QStringList{"writeProfile"});
    EXPECT_EQ(profileCalls(cat), QStringList{"saveProfile"});
    EXPECT_EQ(profileCalls(panel), QStringList{"saveProfile"});

    w.loadProfileFile("Plugins");
    EXPECT_EQ(profileCalls(device), QStringList{"readProfile"});
    EXPECT_EQ(profileCalls(cat), QStringList{"loadProfile"});
    EXPECT_EQ(profileCalls(panel), QStringList{"loadProfile"});
}

// Keys of hidden controls are neither written nor read.
TEST_F(MainWindowProfilesTest, HiddenControlsKeepOutOfTheProfile)
{
    vtrMainWindow& w = buildWith(1, false, {"0 dB"});
    ASSERT_FALSE(button("ButtonBandScope")->isVisibleTo(&w));
    w.addProfileFile("Quiet");
    {
        QSettings s(profileFile("Quiet"), QSettings::IniFormat);
        for (const char* key : {"MainControl/BandScope", "MainControl/Rx2VisibleMode", "MainControl/Rx2Enable"})
            EXPECT_FALSE(s.contains(key)) << key;
        s.setValue("MainControl/BandScope", true);
    }
    w.loadProfileFile("Quiet");
    EXPECT_FALSE(button("ButtonBandScope")->isChecked());
}

// Stored profiles are the regular "*.prfl" files, each listed by the name before ".prfl" and
// standing for exactly that file; nothing outside the profiles folder is reached.
TEST_F(MainWindowProfilesTest, ListedNamesStandForTheirOwnFiles)
{
    vtrMainWindow& w = buildWith(1, false, {});
    touch(profileFile("plain"));
    touch(profileFile("a.b"), "[MainControl]\nVolume=-30\n");
    touch(profilesDirectory() + "/x.prfl.bak");
    touch(profilesDirectory() + "/.prfl");
    touch(profilesDirectory() + "/...prfl");
    QDir().mkpath(profilesDirectory() + "/d.prfl");
    touch(configDirectory() + "/outside.prfl");

    QStringList listed = w.profileList();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a.b", "plain"}));

    w.loadProfileFile("a.b");
    EXPECT_EQ(volume()->value(), -30);
    w.removeProfileFile("a.b");
    EXPECT_FALSE(QFile::exists(profileFile("a.b")));

    for (const char* name : {"../outside", "..", ".", "d"})
        w.removeProfileFile(name);
    EXPECT_TRUE(QFile::exists(configDirectory() + "/outside.prfl"));
    EXPECT_TRUE(QFileInfo(profilesDirectory() + "/d.prfl").isDir());
    EXPECT_TRUE(QFile::exists(profileFile("plain")));
}

// A profile that cannot be made: the manager's entry goes, the critical box is shown, nothing
// is written. Here the profiles folder is a plain file, which stops even root.
TEST_F(MainWindowProfilesTest, ProfileThatCannotBeMadeIsDropped)
{
    vtrMainWindow& w = buildWith(1, false, {});
    ProfileManager* manager = profileManager();
    ASSERT_NE(manager, nullptr);
    QDir(profilesDirectory()).removeRecursively();
    touch(profilesDirectory(), "not a folder");

    manager->lineEdit()->setText("Contest");
    manager->addButton()->click();
    EXPECT_FALSE(manager->profileNames().contains("Contest"));
    auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(asked.front().title, "Vantrel2");
    EXPECT_EQ(asked.front().text, refusedText);
    EXPECT_EQ(asked.front().parent, &w);
    EXPECT_TRUE(QFileInfo(profilesDirectory()).isFile());

    // A name that cannot be a file of its own is refused the same way when asked for directly.
    QFile::remove(profilesDirectory());
    QDir().mkpath(profilesDirectory());
    scriptedPrompts().clear();
    w.addProfileFile("a.b");
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);
    EXPECT_TRUE(QDir(profilesDirectory()).isEmpty());
}

class MainWindowTextsTest : public MainWindowProfilesTest
{
protected:
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        MainWindowProfilesTest::TearDown();
    }
    BracketTranslator translator;
};

// Every text of the window through the translation, in its owner's context.
TEST_F(MainWindowTextsTest, EveryTextInTheChosenLanguage)
{
    vtrMainWindow& w = buildWith(2, true, {"0 dB", "+10dB"});
    vtrCommand radio(false, false);
    QObject::connect(w.command(), &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
    QSignalSpy retranslated(&radio, &vtrCommand::sAppRetranslate);
    QObject* device = w.deviceControl()->devices().first();
    loadertest::takeCalls(device);
    QCoreApplication::installTranslator(&translator);
    w.retranslate();
    EXPECT_EQ(retranslated.size(), 1);
    EXPECT_EQ(loadertest::takeCalls(device).filter("retranslate"), QStringList{"retranslate"});
    EXPECT_TRUE(child<QLabel>("LabelCwWarning")->toolTip().startsWith("[WARNING!")) << "CW warning";
    ASSERT_EQ(w.receiverWindows().size(), 2);
    for (vtrReceiverWindow* receiver : w.receiverWindows()) {
        const QList<QPushButton*> lineOut = receiver->findChildren<QPushButton*>("ButtonLineout");
        ASSERT_EQ(lineOut.size(), 2);
        EXPECT_EQ(lineOut.at(0)->toolTip(), "[On/Off line out to wave file]");
    }

    struct Row
    {
        const char* object;
        const char* property;
        const char* text;
    };
    const Row rows[] = {
        {"ButtonDevice", "toolTip", "Device options"},
        {"ButtonProfiles", "toolTip", "Profile manager"},
        {"ButtonPower", "toolTip", "On/Off Vantrel2"},
        {"ButtonRx2Enabled", "text", "RX2"},
        {"ButtonRx2Enabled", "toolTip", "On/Off Second Receiver"},
        {"ButtonRx2Menu", "toolTip", "Second Receiver's display options"},
        {"ButtonPreampSwitch", "toolTip", "Change Preamp level"},
        {"ButtonPreamMenu", "toolTip", "Open and set Preamp level"},
        {"ButtonBandScope", "text", "BS"},
        {"ButtonBandScope", "toolTip", "On/Off wide Band Scope"},
        {"ButtonPA", "text", "PA"},
        {"ButtonPA", "toolTip", "On/Off external PA control"},
        {"ButtonSC", "toolTip", "On/Off audio output to PC's sound card"},
        {"ButtonMemory", "text", "MEM"},
        {"ButtonMemory", "toolTip", "Memory panel"},
        {"LabelMainVolume", "text", "Volume:"},
        {"LabelMainVolume", "toolTip", "Main volume control"},
        {"SliderVolume", "toolTip", "Basic volume control"},
        {"ButtonMute", "toolTip", "On/Off volume"},
        {"LabelMonitor", "text", "Mon:"},
        {"ButtonMonitor", "text", "MON"},
        {"ButtonMonitor", "toolTip", "On/Off Monitor"},
        {"SliderMonitor", "toolTip", "Monitor own signal"},
        {"ButtonOptions", "text", "Options"},
        {"ButtonOptions", "toolTip", "Show options of Vantrel2"},
        {"ButtonAbout", "text", "About"},
        {"ButtonAbout", "toolTip", "Information about software"},
        {"ButtonShowNormal", "toolTip", "Fullscreen mode"},
        {"ButtonClose", "toolTip", "Close Vantrel2"},
    };
    for (const Row& row : rows) {
        QWidget* widget = child(row.object);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->property(row.property).toString(), QString("[%1]").arg(row.text))
            << row.object << "." << row.property;
    }

    QStringList views;
    for (QAction* action : child<QMenu>("MenuRx2")->actions())
        views << action->text();
    EXPECT_EQ(views, (QStringList{"[Vertical]", "[Horizontal]", "[Window]"}));
    QStringList docks;
    for (VtrDockWidget* dock : w.findChildren<VtrDockWidget*>())
        docks << dock->windowTitle();
    EXPECT_TRUE(docks.contains("[Bandscope]")) << docks.join(',').toStdString();
    EXPECT_TRUE(docks.contains("[Memory panel]")) << docks.join(',').toStdString();
    QStringList boxes;
    for (QCheckBox* box : monitorBoxes())
        boxes << box->text();
    boxes.sort();
    EXPECT_EQ(boxes, (QStringList{"[Always enabled MON for Voice Recorder]", "[Always enabled MON in SSB for VAC]",
                                  "[Save drive by band and mode.]"}));

    QTabWidget* tabs = w.skimmerControl()->tabWidget;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "[RX ]1");
    EXPECT_EQ(tabs->tabText(1), "[RX ]2");

    ProfileManager* manager = profileManager();
    ASSERT_NE(manager, nullptr);
    QPushButton* add = manager->addButton();
    EXPECT_EQ(add->text(), "[Add]");
    EXPECT_EQ(add->width(), QFontMetrics(add->font()).horizontalAdvance("[Add]") + 14);
    EXPECT_EQ(manager->lineEdit()->placeholderText(), "[Profile name]");
    EXPECT_EQ(manager->updateMenu()->title(), "[Update]");
    EXPECT_EQ(manager->removeMenu()->title(), "[Remove]");

    // The sync page is the first window's of the process: a later window goes without it.
    SyncOptions* sync = SyncControl::instance()->options();
    if (sync) {
        QStringList syncBoxes;
        for (QCheckBox* box : sync->receiverBoxes())
            syncBoxes << box->text();
        EXPECT_EQ(syncBoxes, (QStringList{"[Sync RX]1", "[Sync RX]2"}));
        EXPECT_EQ(sync->chbFilter->text(), "[Sync filter]");
        EXPECT_EQ(sync->chbRitEnable->text(), "[Sync RIT]");
    }

    // Back in the source language, the plain texts.
    QCoreApplication::removeTranslator(&translator);
    w.retranslate();
    if (sync) {
        EXPECT_EQ(sync->receiverBoxes().at(1)->text(), "Sync RX2");
    }
    EXPECT_EQ(tabs->tabText(1), "RX 2");
    EXPECT_EQ(add->width(), QFontMetrics(add->font()).horizontalAdvance("Add") + 14);
}

// The preamplifier buttons speak of attenuation only for the device whose steps are attenuators.
TEST_F(MainWindowTextsTest, AttenuatorTipsFollowTheDevice)
{
    for (const char* device : {"WendrikDDC", "Marlet2DX"}) {
        SCOPED_TRACE(device);
        dropWindow();
        QDir(folder.folder("device")).removeRecursively();
        QDir().mkpath(folder.folder("device"));
        folder.recording("device", "RecordingDevice", device);
        vtrMainWindow& w = build();
        ASSERT_EQ(w.deviceControl()->selector()->currentText(), device);
        const bool att = QLatin1String(device) == QLatin1String("WendrikDDC");
        EXPECT_EQ(button("ButtonPreampSwitch")->toolTip(), att ? "Change ATT level" : "Change Preamp level");
        EXPECT_EQ(button("ButtonPreamMenu")->toolTip(),
                  att ? "Open and set ATT level" : "Open and set Preamp level");
    }
}

// Shown windows, on an X server (the CTest entry MainWindowProfiles.UnderXvfb). With
// VTR_MAINWINDOW_GRAB naming a folder, the pictures are kept there.
class MainWindowProfilesShownTest : public MainWindowProfilesTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the CTest entry MainWindowProfiles.UnderXvfb)";
        MainWindowProfilesTest::SetUp();
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        MainWindowProfilesTest::TearDown();
    }
    static void keep(QWidget& widget, const char* name)
    {
        const QString folder = qEnvironmentVariable("VTR_MAINWINDOW_GRAB");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name))) << name;
    }

    // The state both pictures show, set on a shown window: levels, buttons, the memory dock on the
    // right, the last preamplifier step.
    void changeShownWindow(vtrMainWindow& w)
    {
        volume()->setValue(-20);
        monitor()->setValue(40);
        button("ButtonMonitor")->setChecked(true);
        button("ButtonPA")->setChecked(true);
        button("ButtonBandScope")->setChecked(true);
        button("ButtonMemory")->setChecked(true);
        w.preampActions().last()->trigger();
        auto* items = child<QMainWindow>("WindowItems");
        auto* memory = child<QDockWidget>("DockMemory");
        items->addDockWidget(Qt::RightDockWidgetArea, memory);
        memory->show();
        QTest::qWait(200);
    }

    // The first window of a picture test: 1400 x 800, shown, in the changed state.
    void showChangedWindow()
    {
        vtrMainWindow& w = buildWith(1, true, steps);
        w.resize(1400, 800);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        settle();
        changeShownWindow(w);
    }

    // That state as a fresh window shows it.
    void expectChangedState(vtrMainWindow& w)
    {
        EXPECT_EQ(w.size(), QSize(1400, 800));
        EXPECT_EQ(volume()->value(), -20);
        EXPECT_EQ(monitor()->value(), 40);
        EXPECT_TRUE(button("ButtonMonitor")->isChecked());
        EXPECT_TRUE(button("ButtonPA")->isChecked());
        EXPECT_TRUE(button("ButtonBandScope")->isChecked());
        auto* items = child<QMainWindow>("WindowItems");
        auto* memory = child<QDockWidget>("DockMemory");
        auto* bandScope = child<QDockWidget>("DockBandScope");
        EXPECT_EQ(items->dockWidgetArea(memory), Qt::RightDockWidgetArea);
        EXPECT_EQ(items->dockWidgetArea(bandScope), Qt::BottomDockWidgetArea);
        EXPECT_TRUE(memory->isVisible());
        EXPECT_TRUE(bandScope->isVisible());
        ASSERT_EQ(w.preampActions().size(), 4);
        EXPECT_TRUE(w.preampActions().last()->isChecked());
    }

    // The preamplifier menu opened below its button.
    QMenu* popUpPreampMenu()
    {
        auto* menu = child<QMenu>("MenuPreamp");
        QPushButton* opener = button("ButtonPreamMenu");
        menu->popup(opener->mapToGlobal(QPoint(0, opener->height())));
        QTest::qWait(300);
        return menu;
    }

    // The window in the fixture language, kept as 'name'.
    void keepTranslated(vtrMainWindow& w, const char* name)
    {
        QCoreApplication::installTranslator(&translator);
        w.retranslate();
        QTest::qWait(300);
        EXPECT_EQ(button("ButtonPA")->text(), "[PA]");
        keep(w, name);
    }

    const QStringList steps{"-20dB", "-10dB", "0dB", "+10dB"};
    BracketTranslator translator;
};

// A profile made in one window and loaded into a fresh one shows the same bar and docks.
TEST_F(MainWindowProfilesShownTest, ProfileShownInAFreshWindow)
{
    ASSERT_NO_FATAL_FAILURE(showChangedWindow());
    window->addProfileFile("Picture");
    dropWindow();

    vtrMainWindow& w = buildWith(1, true, steps);
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();
    w.loadProfileFile("Picture");
    QTest::qWait(300);

    ASSERT_NO_FATAL_FAILURE(expectChangedState(w));
    keep(w, "profile-window.png");

    QMenu* menu = popUpPreampMenu();
    keep(*menu, "profile-preamp-menu.png");
    menu->hide();

    keepTranslated(w, "profile-window-translated.png");
}

// The same bar and docks come back from the options file: written by one window, read by the
// next at its start, then shown in the fixture language.
TEST_F(MainWindowProfilesShownTest, OptionsFileShownInAFreshWindow)
{
    SettingsWorkingCopy::removeFiles();
    ASSERT_NO_FATAL_FAILURE(showChangedWindow());
    window->applySettings();
    dropWindow();

    vtrMainWindow& w = buildWith(1, true, steps);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();
    ASSERT_NO_FATAL_FAILURE(expectChangedState(w));
    keep(w, "options-window.png");

    QMenu* menu = popUpPreampMenu();
    EXPECT_TRUE(menu->isVisible());
    keep(*menu, "options-preamp-menu.png");
    menu->hide();

    keepTranslated(w, "options-window-translated.png");
    dropWindow();
    SettingsWorkingCopy::removeFiles();
}

// A profile passed around with a value Qt cannot read safely (a polygon declaring 2^31 - 1
// points): chosen from the menu it loads without that value, and an update rewrites the file
// without it; the rest of the file counts.
TEST_F(MainWindowProfilesTest, ACorruptValueIsLeftOutOfALoadAndOfAnUpdate)
{
    QDir().mkpath(profilesDirectory());
    const QByteArray bad = "bad=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
    touch(profileFile("Damaged"), "[Profile name]\nName=Damaged\n[MainControl]\n" + bad + "Volume=-20\n"
                                  "[Receiver0]\n" + bad);
    vtrMainWindow& w = buildWith(1, true, {"0 dB", "+10dB", "+20dB"});
    volume()->setValue(-45);
    QAction* entry = nullptr;
    for (QAction* action : child<QPushButton>("ButtonProfiles")->menu()->actions())
        if (action->actionGroup() && action->text() == "Damaged")
            entry = action;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(volume()->value(), -20);

    volume()->setValue(-30);
    w.updateProfileFile("Damaged");
    QFile file(profileFile("Damaged"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("bad=")) << text.toStdString();
    QSettings s(profileFile("Damaged"), QSettings::IniFormat);
    EXPECT_EQ(s.value("MainControl/Volume").toInt(), -30);
    // Each corrupt value is told whenever the file is opened: the load and the update.
    const QStringList warnings = WarningTrap::take();
    EXPECT_EQ(warnings.size(), 4);
    for (const QString& warning : warnings)
        EXPECT_EQ(warning, "The value of \"bad\" in " + profileFile("Damaged") + " cannot be read safely; it is left out");
}
