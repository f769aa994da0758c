// The panel loader with recording panel plug-ins: every panel is joined both ways, each one's
// own command object holds the key control, and only the shown one is retranslated.
#include "ProgramAround.h"

#include "FixtureTranslator.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

using namespace loadertest;

// Both directions are tested: a command given to the loader reaches each panel as setCommand, and
// what a panel sends comes out as a signal of the loader's command object.
TEST(VelkorLoader, EveryPanelIsJoinedBothWays)
{
    ProgramFolder program;
    program.recording("velkor", "RecordingPanel", "PanelA");
    program.recording("velkor", "RecordingPanel", "PanelB");
    ProgramAround around;
    auto loader = std::make_unique<VelkorLoader>(program.root());
    EXPECT_EQ(loader->objectName(), "VelkorLoaderWidget");
    EXPECT_EQ(loader->command()->objectName(), "CommandVelkorLoader");
    ASSERT_EQ(loader->plugins().size(), 2);
    QObject* a = loader->plugins().at(0);
    QObject* b = loader->plugins().at(1);
    EXPECT_EQ(loader->plugins().at(0)->name(), "PanelA");
    EXPECT_EQ(loader->plugins().at(1)->name(), "PanelB");
    // Attached with the Bridge, its page already in the stack.
    EXPECT_EQ(takeCalls(a), QStringList({"attach(set,set,0,0,1)"}));
    EXPECT_EQ(takeCalls(b), QStringList({"attach(set,set,0,0,1)"}));
    EXPECT_NE(loader->findChild<QWidget*>("VelkorLoader_pW1")->layout(), nullptr);
    EXPECT_EQ(loader->findChild<QWidget*>("VelkorLoader_pW1")->layout()->objectName(), "VelkortLoader_pL1");
    for (QObject* panel : {a, b}) {
        QObject* key = nullptr;
        // Called by name through the meta-object, since the panel is held as a plain QObject; the
        // assertion stops the test if the call cannot be made.
        ASSERT_TRUE(QMetaObject::invokeMethod(panel, "keyObject", Q_RETURN_ARG(QObject*, key)));
        EXPECT_EQ(key, static_cast<QObject*>(CwKeyControl::instance()));
    }

    // Panels get a list of command number and value, here 110 and 1. The attach entry does not
    // show up again because takeCalls has already removed it.
    loader->command()->panelBandUp(1);
    EXPECT_EQ(takeCalls(a), QStringList({"setCommand([110 1])"}));
    EXPECT_EQ(takeCalls(b), QStringList({"setCommand([110 1])"}));

    QSignalSpy bandUp(loader->command(), &vtrCommand::sPanelBandUp);
    const QVariant fromA = QVariantList{110, 0u};
    // The values differ, 0 from A and 1 from B, so the spy shows which panel each signal came
    // from. A size of exactly two also rules out a doubled connection.
    const QVariant fromB = QVariantList{110, 1u};
    ASSERT_TRUE(QMetaObject::invokeMethod(a, "send", Q_ARG(QVariant, fromA)));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "send", Q_ARG(QVariant, fromB)));
    ASSERT_EQ(bandUp.size(), 2);
    EXPECT_EQ(bandUp.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(bandUp.at(1).at(0).toUInt(), 1u);

    loader->setManager(around.manager);
    EXPECT_EQ(takeCalls(a), QStringList({"setManager(set)"}));
    EXPECT_EQ(takeCalls(b), QStringList({"setManager(set)"}));

    FixtureTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Index 1 shows panel B. The empty call list of A below proves that neither the selection nor
    // the retranslation reached the hidden panel.
    loader->findChild<QComboBox*>("VelkorLoader_ComboBoxDevice")->setCurrentIndex(1);
    loader->retranslate();
    // Taken out at once, so later tests in the same process see untranslated texts.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(loader->findChild<QLabel*>("VelkorLoader_LabelDevice")->text(), QStringLiteral("Gerät:"));
    EXPECT_TRUE(takeCalls(a).isEmpty());
    EXPECT_EQ(takeCalls(b), QStringList({"retranslate"}));

    // The main window closes every panel first; the loader closes them again and deletes them.
    for (VelkorAbstract* panel : loader->plugins())
        panel->close();
    EXPECT_EQ(takeCalls(a), QStringList({"close"}));
    // The guarded pointers must be set while the panels still live; they turn null on deletion,
    // whereas a and b would be left dangling after the reset.
    QPointer<QObject> alive[] = {a, b};
    loader.reset();
    EXPECT_TRUE(alive[0].isNull() && alive[1].isNull());
}

TEST(VelkorLoader, WithoutPanelsTheLabelStays)
{
    ProgramFolder program;
    ProgramAround around;
    VelkorLoader loader(program.root());
    EXPECT_TRUE(loader.plugins().isEmpty());
    FixtureTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The translator is installed here as well, yet the label keeps its text: without a panel,
    // retranslate changes nothing. With panels the same label becomes the German one.
    loader.retranslate();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(loader.findChild<QLabel*>("VelkorLoader_LabelDevice")->text(), "Device:");
    // With an empty plug-in list both calls have no receiver and simply have to return.
    loader.setManager(around.manager);
    loader.command()->panelBandUp(0); // goes nowhere
}
