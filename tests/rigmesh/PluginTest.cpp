// The built plug-in, loaded and recognised as the program's loader does, driven through the CAT
// interface in the main window's order.
#include "CatAbstract.h"
#include "Manager.h"
#include "ManualClock.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "ScriptedOmniRig.h"
#include "TestEnv.h"
#include "vtrCommand.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

using vtr::test::RigCall;
using vtr::test::ScriptedServer;
using vtr::test::ScriptedServers;
namespace omnirig = vtr::omnirig;

namespace {

// The plug-in loaded and its page attached to a page of ours, as the CAT loader makes it.
struct Loaded
{
    QPluginLoader loader{QStringLiteral(RIGMESH_PLUGIN)};
    QWidget* page = new QWidget;
    QHBoxLayout* layout = new QHBoxLayout(page);
    CatAbstract* cat = nullptr;

    Loaded()
    {
        QObject* root = loader.instance();
        if (root)
            cat = static_cast<CatAbstract*>(root->qt_metacast("CatAbstract"));
    }
    ~Loaded()
    {
        delete page; // the page owns the options page
        loader.unload();
    }
    template <typename T>
    T* widget(const char* name) const { return page->findChild<T*>(QLatin1String(name)); }
    QCheckBox* enable() const { return widget<QCheckBox>("chbEnable"); }
    QCheckBox* swap() const { return widget<QCheckBox>("chbRigSwap"); }
    QPushButton* settings() const { return widget<QPushButton>("pbShowOptions"); }
    QString status(int n) const { return widget<QLabel>(n == 1 ? "lbRig1Status" : "lbRig2Status")->text(); }
};

QString iniFile(const QString& name) { return vtr::test::freshDir(name) + QStringLiteral("/options.ini"); }

} // namespace

TEST(RigmeshPlugin, IsRecognisedAsTheLoaderDoesAndFollowsTheMainWindowsOrder)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    ScriptedServers servers([](ScriptedServer& s) { s.rigTwo.statusValue = omnirig::ST_PORTBUSY; });
    Manager manager;

    Loaded l;
    const QJsonObject meta = l.loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), QStringLiteral("Korvane.Vantrel2.plugin"));
    EXPECT_EQ(meta.value("className").toString(), QStringLiteral("Rigmesh"));
    const QJsonObject data = meta.value("MetaData").toObject();
    EXPECT_EQ(data.value("name").toString(), QStringLiteral("OmniRig"));
    EXPECT_EQ(data.value("version").toString(), QStringLiteral("0.0.1"));
    EXPECT_TRUE(data.value("dependencies").isArray() && data.value("dependencies").toArray().isEmpty());
    ASSERT_NE(l.cat, nullptr) << l.loader.errorString().toStdString();
    EXPECT_NE(l.loader.instance()->qt_metacast("Korvane.Vantrel2.plugin"), nullptr);
    EXPECT_EQ(l.loader.instance(), QPluginLoader(QStringLiteral(RIGMESH_PLUGIN)).instance()); // one object

    // The loader: attach, then name. Without a layout nothing is shown.
    EXPECT_TRUE(l.cat->attach(nullptr, false, false));
    EXPECT_EQ(l.enable(), nullptr);
    EXPECT_TRUE(l.cat->attach(l.layout, false, false));
    EXPECT_EQ(l.cat->name(), QStringLiteral("OmniRig"));
    ASSERT_NE(l.enable(), nullptr);
    EXPECT_EQ(l.status(1), QStringLiteral("disable"));
    EXPECT_FALSE(l.settings()->isEnabled());
    EXPECT_TRUE(l.swap()->isEnabled());

    // The main window: manager, receiver count, settings with both keys true.
    l.cat->setManager(&manager);
    l.cat->setChannels(2);
    {
        QSettings in(iniFile("in"), QSettings::IniFormat);
        in.setValue("OmniRig/OmniRig_enable", true);
        in.setValue("OmniRig/OmniRig_swap", true);
        l.cat->readSettings(&in);
    }
    EXPECT_TRUE(l.enable()->isChecked());
    EXPECT_TRUE(l.swap()->isChecked());
    EXPECT_FALSE(l.swap()->isEnabled()); // locked while the link is on
    EXPECT_TRUE(l.settings()->isEnabled());
    ASSERT_EQ(servers.made, 1);
    EXPECT_EQ(l.status(1), QStringLiteral("port busy")); // swapped: receiver 0 has rig 2
    EXPECT_EQ(l.status(2), QStringLiteral("online"));

    // Settings written and read back.
    const QString outFile = iniFile("out");
    {
        QSettings out(outFile, QSettings::IniFormat);
        l.cat->writeSettings(&out);
    }
    QSettings back(outFile, QSettings::IniFormat);
    EXPECT_EQ(back.value("OmniRig/OmniRig_swap").toString(), QStringLiteral("true"));
    EXPECT_EQ(back.value("OmniRig/OmniRig_enable").toString(), QStringLiteral("true"));

    // Profiles hold nothing of this plug-in and change nothing.
    {
        QSettings profile(vtr::test::freshDir("profile") + QStringLiteral("/a.prfl"), QSettings::IniFormat);
        l.cat->saveProfile(&profile);
        l.cat->loadProfile(&profile);
        EXPECT_TRUE(profile.allKeys().isEmpty());
    }
    EXPECT_TRUE(l.enable()->isChecked() && l.swap()->isChecked());
    EXPECT_EQ(servers.made, 1);

    // The "Settings" button and the server's dialog follow each other.
    ScriptedServer* server = servers.last();
    l.settings()->click();
    EXPECT_TRUE(server->visible);
    EXPECT_TRUE(server->calls.contains(RigCall{0, "SetDialogVisible", 1}));
    server->userSetsDialog(false);
    EXPECT_FALSE(l.settings()->isChecked());
    server->userSetsDialog(true);
    EXPECT_TRUE(l.settings()->isChecked());

    // Switching off: both labels "disable", the server gone, the swap box free again.
    l.enable()->setChecked(false);
    EXPECT_EQ(l.status(1), QStringLiteral("disable"));
    EXPECT_EQ(l.status(2), QStringLiteral("disable"));
    EXPECT_EQ(servers.last(), nullptr);
    EXPECT_TRUE(l.swap()->isEnabled());
    l.cat->detach();
}

TEST(RigmeshPlugin, SettingsWithoutItsGroupLeaveTheLinkOff)
{
    ScriptedServers servers;
    Loaded l;
    ASSERT_NE(l.cat, nullptr) << l.loader.errorString().toStdString();
    l.cat->attach(l.layout, false, false);
    QSettings in(iniFile("empty"), QSettings::IniFormat);
    in.setValue("Other/OmniRig_enable", true);
    l.cat->readSettings(&in);
    EXPECT_FALSE(l.enable()->isChecked());
    EXPECT_FALSE(l.swap()->isChecked());
    EXPECT_EQ(servers.made, 0);
}

TEST(RigmeshPlugin, RigTransmitReachesMoxUnlessTheTransmitterCountIsZero)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    ScriptedServers servers;
    Manager manager;
    manager.setTranceivers(1);
    manager.setMox(0, false);
    // Transmit is enabled, as a receiver window with MOX enabled reports it.
    RpxManager::instance()->trxState()->setTxEnable(0, true);

    Loaded l;
    ASSERT_NE(l.cat, nullptr) << l.loader.errorString().toStdString();
    l.cat->attach(l.layout, false, false);
    // The program's paired command object, connected as the CAT loader pairs it.
    vtrCommand program(false, false);
    ASSERT_TRUE(QObject::connect(&program, SIGNAL(sCommand(QVariant)), l.cat, SLOT(setCommand(QVariant))));
    ASSERT_TRUE(QObject::connect(l.cat, SIGNAL(sCommand(QVariant)), &program, SLOT(setCommand(QVariant))));
    l.cat->setManager(&manager);
    l.cat->setChannels(1);
    l.enable()->setChecked(true);
    ScriptedServer& s = *servers.last();

    const auto rigTransmits = [&](bool on) {
        s.rigOne.txValue = on ? omnirig::PM_TX : omnirig::PM_RX;
        clock.advance(100);
        s.raiseParams(1, on ? omnirig::PM_TX : omnirig::PM_RX);
    };
    // No count yet (an unpaired plug-in never gets one): the rig's transmit switches MOX.
    rigTransmits(true);
    EXPECT_TRUE(manager.mox(0));
    rigTransmits(false);
    EXPECT_FALSE(manager.mox(0));

    program.setTxChannels(0);
    rigTransmits(true);
    EXPECT_FALSE(manager.mox(0));
    rigTransmits(false);

    program.setTxChannels(2);
    rigTransmits(true);
    EXPECT_TRUE(manager.mox(0));
    rigTransmits(false);
    l.enable()->setChecked(false);
    RpxManager::instance()->trxState()->setTxEnable(0, false);
}
