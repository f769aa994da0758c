// Both built panel plug-ins joined by the panel loader, each with a scripted panel: a key on
// either one arrives at the loader's command object as its typed command.
#include "ProgramAround.h"

#include "ScriptedHid.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrCommand.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>

using namespace loadertest;

namespace {

// The first panel's 17-byte report: the 24 key bits after the report byte.
QByteArray firstPanelKeys(int keys)
{
    QByteArray r(17, '\0');
    r[1] = char(keys & 0xff);
    r[2] = char(keys >> 8 & 0xff);
    r[3] = char(keys >> 16 & 0xff);
    return r;
}

// The second panel's 64-byte controls report (id 11): button bits, then four dial steps.
QByteArray secondPanelKeys(quint32 buttons)
{
    QByteArray r(64, '\0');
    r[0] = char(11);
    r[1] = char(12);
    for (int i = 0; i < 4; ++i)
        r[2 + i] = char(buttons >> (8 * i) & 0xff);
    return r;
}

QWidget* firstPage(QWidget* loader, const char* tabs)
{
    auto* tab = loader->findChild<QTabWidget*>(QLatin1String(tabs));
    return tab ? tab->widget(0) : nullptr;
}

} // namespace

TEST(RealPanels, BothAreJoinedAndTheirKeysReachTheProgram)
{
    ScriptedHidApi api;
    ScopedHidApi scope(&api);
    std::shared_ptr<HidScript> first = api.addDevice(0x1FC9, 0x0003);
    std::shared_ptr<HidScript> second = api.addDevice(0x1FC9, 0x0004);

    ProgramFolder program;
    program.built("velkor", "Velkor");
    program.built("velkor", "Velkor2");
    ProgramAround around;
    around.manager->setTranceivers(2);
    auto loader = std::make_unique<VelkorLoader>(program.root());
    ASSERT_EQ(loader->plugins().size(), 2);
    EXPECT_EQ(loader->plugins().at(0)->name(), "Velkor");
    EXPECT_EQ(loader->plugins().at(1)->name(), "Velkor2");
    for (VelkorAbstract* panel : loader->plugins())
        EXPECT_EQ(static_cast<vtrCommand*>(panel->command())->cwKeyObject, CwKeyControl::instance());
    loader->setManager(around.manager);

    // Key 3 of each panel set to Band Up.
    QSettings ini(program.root() + "/options.ini", QSettings::IniFormat);
    ini.setValue("Velkor1/FunctionButton2", 1);
    ini.setValue("Velkor2_0/Velkor2/Button3", 1);
    for (VelkorAbstract* panel : loader->plugins())
        panel->readSettings(&ini);

    QSignalSpy bandUp(loader->command(), &vtrCommand::sPanelBandUp);
    QWidget* firstForm = firstPage(loader.get(), "VelkormainTab");
    QWidget* secondForm = firstPage(loader.get(), "Velkor2mainTab");
    ASSERT_TRUE(firstForm && secondForm);
    firstForm->findChild<QCheckBox*>("chbEnable")->setChecked(true);
    secondForm->findChild<QCheckBox*>("chbEnable")->setChecked(true);
    ASSERT_TRUE(vtr::test::waitFor([&] { return first->isOpen() && second->isOpen(); }, 5000));

    first->push(firstPanelKeys(1 << 3));
    first->push(firstPanelKeys(0));
    ASSERT_TRUE(vtr::test::waitFor([&] { return bandUp.size() == 1; }, 10000));
    second->push(secondPanelKeys(1u << 3));
    second->push(secondPanelKeys(0));
    ASSERT_TRUE(vtr::test::waitFor([&] { return bandUp.size() == 2; }, 10000));
    EXPECT_EQ(bandUp.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(bandUp.at(1).at(0).toUInt(), 0u);

    // The main window closes every panel first; the loader closes them again.
    for (VelkorAbstract* panel : loader->plugins())
        panel->close();
    loader.reset();
    EXPECT_FALSE(first->isOpen());
    EXPECT_FALSE(second->isOpen());
}
