/*
 * Checks the microphone menu and how several controls stay in step. A choice in one control passes
 * through the single MicSync object to the others and to the manager, and each control reports it
 * once. MicSync and the audio server are shared by the whole process, so tests that change them
 * put the first microphone and the disabled server back at the end; without that, later tests
 * would start from another state.
 */
#include "MicrophoneControl.h"

#include "GlobalConstants.h"
#include "KvAudioServer.h"
#include "Manager.h"
#include "MicSync.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString checkedName(const MicrophoneControl& c)
{
    QAction* a = c.micGroup()->checkedAction();
    // An empty text stands for no checked entry.
    return a ? a->text() : QString();
}

} // namespace

TEST(MicrophoneControl, MenuListsTheMicrophonesWithThePanelOneHidden)
{
    EXPECT_EQ(micNames, QStringList({"Mic 1", "Mic 2", "Mic PC", "Velkor"}));
    Manager manager;
    MicrophoneControl c(&manager);
    const QList<QAction*> mics = c.micGroup()->actions();
    ASSERT_EQ(mics.size(), 4);
    EXPECT_EQ(checkedName(c), "Mic 1");
    // The last microphone is part of the list from the start and keeps its index 3; it is only
    // hidden.
    EXPECT_FALSE(mics.last()->isVisible());
    EXPECT_TRUE(c.agcAction()->isChecked());
    EXPECT_EQ(c.agcAction()->text(), "Enable MIC AGC");
    EXPECT_EQ(c.menu()->actions().last(), c.agcAction());
}

TEST(MicrophoneControl, TwoControlsStayInStepThroughTheSync)
{
    Manager manager;
    MicrophoneControl first(&manager);
    MicrophoneControl second(&manager);
    QSignalSpy firstChanged(&first, &MicrophoneControl::currentChanged);
    QSignalSpy secondChanged(&second, &MicrophoneControl::currentChanged);
    QSignalSpy micId(&manager, &DeviceManagerAbstract::micIdChanged);

    first.setCurrentMic(2);
    EXPECT_EQ(checkedName(first), "Mic PC");
    EXPECT_EQ(checkedName(second), "Mic PC");
    EXPECT_EQ(manager.micId(0), 2u);
    EXPECT_EQ(MicSync::instance()->currentIndex(), 2u);
    EXPECT_EQ(firstChanged.count(), 1);
    EXPECT_EQ(secondChanged.count(), 1);
    EXPECT_EQ(micId.count(), 1);

    first.setCurrentMic(2);
    // Valid indexes run from 0 to 3, so 4 is the first one too high. None of the three may change
    // or announce anything.
    for (int bad : {4, 17, -1})
        second.setCurrentMic(bad);
    EXPECT_EQ(firstChanged.count(), 1);
    EXPECT_EQ(checkedName(second), "Mic PC");
    EXPECT_EQ(manager.micId(0), 2u);

    // Choosing in the menu of the second window.
    second.micGroup()->actions().at(1)->trigger();
    EXPECT_EQ(first.currentMic(), 1);
    EXPECT_EQ(checkedName(first), "Mic 2");
    EXPECT_EQ(manager.micId(0), 1u);

    // An index beyond the list reaching the sync changes no control.
    MicSync::instance()->setCurrentIndex(9);
    EXPECT_EQ(first.currentMic(), 1);
    MicSync::instance()->setCurrentIndex(0);
    EXPECT_EQ(checkedName(first), "Mic 1");
}

TEST(MicrophoneControl, PanelMicrophoneFollowsTheAudioServer)
{
    auto* hub = kv::vtr2::KvAudioServer::instance();
    Manager manager;
    MicrophoneControl first(&manager);
    MicrophoneControl second(&manager);
    QAction* panelMic = first.micGroup()->actions().last();

    hub->setEnable(true);
    EXPECT_TRUE(panelMic->isVisible());
    EXPECT_EQ(checkedName(first), "Mic 1");
    first.setCurrentMic(3);
    EXPECT_EQ(checkedName(second), "Velkor");

    // The chosen microphone disappears, so both controls and the manager have to fall back to
    // index 0.
    hub->setEnable(false);
    EXPECT_FALSE(panelMic->isVisible());
    EXPECT_EQ(checkedName(first), "Mic 1");
    EXPECT_EQ(checkedName(second), "Mic 1");
    EXPECT_EQ(manager.micId(0), 0u);

    hub->setEnable(true);
    EXPECT_TRUE(second.micGroup()->actions().last()->isVisible());
    // Its return makes the entry selectable again but does not bring back the earlier choice.
    EXPECT_EQ(checkedName(second), "Mic 1");
    hub->setEnable(false);
}

TEST(MicrophoneControl, AgcAnnouncesRealChangesOnly)
{
    Manager manager;
    MicrophoneControl c(&manager);
    QSignalSpy agc(&c, &MicrophoneControl::agcChanged);
    // AGC starts switched on, so this is no change and stays silent.
    c.setAgc(true);
    EXPECT_EQ(agc.count(), 0);
    c.setAgc(false);
    // The trigger flips the entry from off to on, which gives the second signal.
    c.agcAction()->trigger();
    ASSERT_EQ(agc.count(), 2);
    EXPECT_FALSE(agc.at(0).at(0).toBool());
    EXPECT_TRUE(agc.at(1).at(0).toBool());
}
