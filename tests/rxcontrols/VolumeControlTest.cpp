// The volume and balance panel over the real device manager, the radio's and the CAT plug-in's
// command objects read back on paired objects.
#include "vtrVolumeControl.h"

#include "Manager.h"
#include "ManagerLoader.h"
#include "TestEnv.h"
#include "VtrSlider.h"
#include "vtrCommand.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Connects the two objects crosswise: a command called on one comes out as the matching signal on
// its partner. The tests can so speak as the far end and read what the control sent there.
void pair(vtrCommand& a, vtrCommand& b)
{
    QObject::connect(&a, &vtrCommand::sCommand, &b, &vtrCommand::setCommand);
    QObject::connect(&b, &vtrCommand::sCommand, &a, &vtrCommand::setCommand);
}

void send(QWidget* widget, QEvent::Type type)
{
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and its effect is there on return.
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}

// Holds a control between two command links, one to the radio and one to the CAT side. Its log
// gathers the far ends' messages and the control's own signals in one list, so a comparison checks
// their order across all sources as well as their content.
class VolumePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pair(command, radio);
        pair(cat, catPeer);
        // The far ends are recorded here once because they outlive the controls. Doing it in
        // fresh() would add another connection with every call and log each message several times.
        record(radio, "radio");
        record(catPeer, "cat");
        fresh();
    }

    // A new manager and a new control, leave intervals shortened.
    void fresh()
    {
        // The old control goes before the loader gets another manager, so none is left working
        // with the earlier one.
        control.reset();
        loader.setManager(new Manager);
        manager = loader.manager();
        // The control is built after setManager(), as it is handed the loader. The 0 is the
        // transceiver number that appears first in the logged commands.
        control = std::make_unique<vtrVolumeControl>(&command, 0, &loader);
        for (int channel : {0, 1}) {
            // The interval after which a label goes back to its name is cut down so that the tests
            // which wait for it stay quick.
            control->volumeSlider(channel)->setLeaveInterval(20);
            control->balanceSlider(channel)->setLeaveInterval(20);
        }
        // These connections belong to the control and vanish with it, so they have to be made
        // again for each new one.
        QObject::connect(control.get(), &vtrVolumeControl::volumeChanged,
            [this](uint channel, int dB) { log << QString("volumeChanged %1 %2").arg(channel).arg(dB); });
        QObject::connect(control.get(), &vtrVolumeControl::balanceChanged,
            [this](uint channel, int dB) { log << QString("balanceChanged %1 %2").arg(channel).arg(dB); });
        QObject::connect(control.get(), &vtrVolumeControl::muteDisable, [this] { log << "muteDisable"; });
    }

    VtrSlider* volume(int channel) const { return control->volumeSlider(channel); }
    VtrSlider* balance(int channel) const { return control->balanceSlider(channel); }

    void record(vtrCommand& peer, const QString& who)
    {
        // who is captured by value: it is a reference to a temporary that is gone by the time a
        // signal arrives.
        QObject::connect(&peer, &vtrCommand::sRxVolume, [this, who](quint32 trx, int channel, int dB) {
            log << QString("%1 rxVolume %2 %3 %4").arg(who).arg(trx).arg(channel).arg(dB);
        });
        QObject::connect(&peer, &vtrCommand::sRxBalance, [this, who](quint32 trx, int channel, int dB) {
            log << QString("%1 rxBalance %2 %3 %4").arg(who).arg(trx).arg(channel).arg(dB);
        });
    }

    // The value labels of volume A, balance A, volume B, balance B.
    QStringList labels() const
    {
        // The casts here and below are unchecked. They rely on the panel using a grid layout with
        // labels in column 0.
        auto* grid = static_cast<QGridLayout*>(control->panel()->layout());
        QStringList out;
        // Rows 1 and 2 belong to channel A, rows 4 and 5 to channel B. If the panel's grid
        // changes, these numbers have to follow.
        for (int row : {1, 2, 4, 5})
            out << static_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->text();
        return out;
    }

    // Writes the given lines under the group the control reads and returns the path. The QFile
    // closes on return, so the text is on disk before the caller opens it with QSettings.
    QString iniWith(const QString& name, const QByteArray& group)
    {
        const QString path = vtr::test::freshDir(name) + "/levels.ini";
        QFile file(path);
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function
        // has to return one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[VolumeControl]\n" + group);
        return path;
    }

    ManagerLoader loader;
    // Borrowed from the loader and set again by fresh(); a copy kept from before that call is out
    // of date.
    Manager* manager = nullptr;
    vtrCommand command, radio, cat, catPeer;
    // Declared after the loader and the command objects, so it is destroyed before them and its
    // pointers to them hold for its whole life.
    std::unique_ptr<vtrVolumeControl> control;
    QStringList log;
};

TEST_F(VolumePanel, BuildsItsSlidersAndLabels)
{
    QWidget* panel = control->panel();
    EXPECT_EQ(control->objectName(), "vtrVolumeControl");
    EXPECT_EQ(panel->objectName(), "vtrVolumeControl");
    // The panel starts without a parent; who deletes it then depends on whether a widget adopts
    // it, as the last test here shows.
    EXPECT_EQ(panel->parent(), nullptr);
    const struct {
        const char* name;
        int minimum, maximum;
        // Tells whether a right click returns the slider to 0: the balance sliders do so, the
        // volume sliders do not.
        bool reset;
    } sliders[] = {{"SliderMixerVolumeA", -60, 0, false}, {"SliderMixerVolumeB", -60, 0, false},
        {"SliderMixerBalanceA", -40, 40, true}, {"SliderMixerBalanceB", -40, 40, true}};
    for (const auto& s : sliders) {
        auto* slider = panel->findChild<VtrSlider*>(s.name);
        ASSERT_TRUE(slider) << s.name;
        EXPECT_EQ(slider->minimum(), s.minimum);
        EXPECT_EQ(slider->maximum(), s.maximum);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), 1);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->resetOnRightClick(), s.reset) << s.name;
    }
    EXPECT_EQ(labels(), QStringList({"Volume A:", "Balance A:", "Volume B:", "Balance B:"}));
    EXPECT_EQ(panel->findChildren<QLabel*>("LabelMixer").size(), 4);
    EXPECT_EQ(QFontMetrics(control->font()).height(), 13);
}

TEST_F(VolumePanel, EdgeCases)
{
    // Rows worth noting: with the manager already at -20 the slider still stands at 0, so moving
    // it to -20 sends the command but no muteDisable. Balance 5 reads "Right: -5dB" and -5 reads
    // "Left: -5dB", the minus standing on both sides. A change that came from the CAT object goes
    // to the radio and back to CAT too, while channel 2 or transceiver 1 is dropped without a
    // trace.
    const struct {
        const char* name;
        bool withCat;
        // The lambdas look the sliders up when they are called, so they reach the control that
        // fresh() made for their row although the table was built earlier.
        std::function<void()> before;
        std::function<void()> act;
        QStringList log;
        QStringList labels;
    } cases[] = {
        {"volume A to -60", false, [] {}, [this] { volume(0)->setValue(-60); },
            {"radio rxVolume 0 0 -60", "volumeChanged 0 -60", "muteDisable"},
            {"-60dB", "Balance A:", "Volume B:", "Balance B:"}},
        {"with the CAT object set it hears the change too", true, [] {}, [this] { volume(1)->setValue(-12); },
            {"radio rxVolume 0 1 -12", "volumeChanged 1 -12", "cat rxVolume 0 1 -12", "muteDisable"},
            {"Volume A:", "Balance A:", "-12dB", "Balance B:"}},
        {"a value equal to the manager's sends but does not unmute", false,
            [this] { manager->setVolume(0, 0, -20); }, [this] { volume(0)->setValue(-20); },
            {"radio rxVolume 0 0 -20", "volumeChanged 0 -20"}, {"-20dB", "Balance A:", "Volume B:", "Balance B:"}},
        {"balance A left", false, [] {}, [this] { balance(0)->setValue(-5); },
            {"radio rxBalance 0 0 -5", "balanceChanged 0 -5", "muteDisable"},
            {"Volume A:", "Left: -5dB", "Volume B:", "Balance B:"}},
        {"balance B right", false, [] {}, [this] { balance(1)->setValue(5); },
            {"radio rxBalance 0 1 5", "balanceChanged 1 5", "muteDisable"},
            {"Volume A:", "Balance A:", "Volume B:", "Right: -5dB"}},
        {"right click on balance A returns it to 0", false, [this] { balance(0)->setValue(-5); },
            [this] { QTest::mouseClick(balance(0), Qt::RightButton); },
            {"radio rxBalance 0 0 0", "balanceChanged 0 0", "muteDisable"},
            {"Volume A:", "0 dB:", "Volume B:", "Balance B:"}},
        {"right click on volume A changes nothing", false, [this] { volume(0)->setValue(-10); },
            [this] { QTest::mouseClick(volume(0), Qt::RightButton); }, {}, {"-10dB", "Balance A:", "Volume B:", "Balance B:"}},
        {"setVolume from the CAT object for channel 1", true, [] {}, [this] { catPeer.rxVolume(0, 1, -10); },
            {"radio rxVolume 0 1 -10", "volumeChanged 1 -10", "cat rxVolume 0 1 -10", "muteDisable"},
            {"Volume A:", "Balance A:", "-10dB", "Balance B:"}},
        {"setVolume for channel 2", true, [] {}, [this] { catPeer.rxVolume(0, 2, -10); }, {},
            {"Volume A:", "Balance A:", "Volume B:", "Balance B:"}},
        {"setVolume for another transceiver", true, [] {}, [this] { catPeer.rxVolume(1, 0, -10); }, {},
            {"Volume A:", "Balance A:", "Volume B:", "Balance B:"}},
        {"entering volume B shows its value", false, [this] { volume(1)->setValue(-7); send(volume(1), QEvent::Leave); },
            [this] { send(volume(1), QEvent::Enter); }, {}, {"Volume A:", "Balance A:", "-7dB", "Balance B:"}},
        {"leaving balance A shows its name", false, [this] { send(balance(0), QEvent::Enter); balance(0)->setValue(3); },
            [this] { send(balance(0), QEvent::Leave); }, {}, {"Volume A:", "Balance A:", "Volume B:", "Balance B:"}},
    };
    for (const auto& c : cases) {
        // Each row gets a new manager and control, so levels and labels left by the row before
        // cannot leak in.
        fresh();
        if (c.withCat)
            control->setCommandCat(&cat);
        c.before();
        // What the preparation sent is thrown away; the expected log covers the act alone. Labels
        // are not reset, so those set by the preparation still show in the result.
        log.clear();
        c.act();
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(labels(), c.labels) << c.name;
    }
}

TEST_F(VolumePanel, ChangesReachTheManager)
{
    control->volumeSlider(0)->setValue(-60);
    control->volumeSlider(1)->setValue(-3);
    control->balanceSlider(1)->setValue(9);
    // The manager keeps levels as floating point, but whole decibels are exact, so comparing for
    // equality is sound.
    EXPECT_EQ(manager->volume(0, 0), -60.0);
    EXPECT_EQ(manager->volume(0, 1), -3.0);
    // Moved on channel 1's slider, read under channel 0: the manager has a single balance for
    // both.
    EXPECT_EQ(manager->balance(0, 0), 9.0);
}

TEST_F(VolumePanel, ChangeWhileOutsideReturnsTheLabelAfterTheLeaveInterval)
{
    // Set from code with no pointer over the slider. The value shows at once, and no leave event
    // will come to take it away, so a timer has to bring the name back.
    control->setVolumeValue(0, -60);
    EXPECT_EQ(labels().first(), "-60dB");
    // The timer fires only while events are processed, which happens inside this wait and not
    // between the two lines above.
    EXPECT_TRUE(vtr::test::waitFor([&] { return labels().first() == "Volume A:"; }));
    control->setBalanceValue(1, -4);
    EXPECT_EQ(labels().last(), "Left: -4dB");
    EXPECT_TRUE(vtr::test::waitFor([&] { return labels().last() == "Balance B:"; }));
}

TEST_F(VolumePanel, ReplacedCatObjectNoLongerDrivesTheSliders)
{
    vtrCommand cat2, cat2Peer;
    pair(cat2, cat2Peer);
    record(cat2Peer, "cat2");
    control->setCommandCat(&cat);
    // The second call has to cut the links to the first object as well as make new ones.
    control->setCommandCat(&cat2);
    EXPECT_EQ(control->commandCat(), &cat2);

    log.clear();
    // The old partner still reaches cat, but neither the slider nor the radio may react to it.
    catPeer.rxVolume(0, 0, -30);
    EXPECT_EQ(control->volumeSlider(0)->value(), 0);
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();

    cat2Peer.rxVolume(0, 0, -30);
    EXPECT_EQ(control->volumeSlider(0)->value(), -30);
    EXPECT_TRUE(log.contains("cat2 rxVolume 0 0 -30"));
    // QStringList::contains() compares whole entries, so the "cat2" line above cannot be mistaken
    // for a "cat" line.
    EXPECT_FALSE(log.contains("cat rxVolume 0 0 -30"));

    // Null is allowed and detaches the CAT side altogether.
    control->setCommandCat(nullptr);
    log.clear();
    // -31 differs from the slider's -30, so a link left behind would show as a move.
    cat2Peer.rxVolume(0, 0, -31);
    EXPECT_EQ(control->volumeSlider(0)->value(), -30);
}

TEST_F(VolumePanel, ReadSettingsIsSilentAndStoresTheLevelsInTheManager)
{
    // A number outside the range gives the slider's maximum, whichever side it missed: volume -61
    // becomes 0 and not -60, balance -50 becomes 40 and not -40. Text that is no number and
    // missing keys give 0 in these rows.
    const struct {
        const char* name;
        QByteArray text;
        int volumeA, volumeB, balanceA, balanceB;
    } cases[] = {
        {"not a number", "VolumeA=abc\nVolumeB=-20\nBalanceA=-7\nBalanceB=-50\n", 0, -20, -7, 40},
        {"outside the range", "VolumeA=10\nVolumeB=-61\nBalanceA=41\nBalanceB=12\n", 0, 0, 40, 12},
        {"missing", "", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        fresh();
        // Levels other than 0 are set first, so a 0 afterwards proves that reading put it there.
        control->setVolumeValue(0, -33);
        control->setVolumeValue(1, -34);
        control->setBalanceValue(0, -5);
        control->setBalanceValue(1, 6);
        log.clear();
        QSettings settings(iniWith(c.name, c.text), QSettings::IniFormat);
        control->readSettings(&settings);
        // Neither the radio nor the control's own listeners may hear of the levels, yet the
        // manager has to hold them, as checked below.
        EXPECT_TRUE(log.isEmpty()) << c.name << ": " << log.join('|').toStdString();
        EXPECT_EQ(control->volumeSlider(0)->value(), c.volumeA) << c.name;
        EXPECT_EQ(control->volumeSlider(1)->value(), c.volumeB) << c.name;
        EXPECT_EQ(control->balanceSlider(0)->value(), c.balanceA) << c.name;
        EXPECT_EQ(control->balanceSlider(1)->value(), c.balanceB) << c.name;
        EXPECT_EQ(manager->volume(0, 0), c.volumeA) << c.name;
        EXPECT_EQ(manager->volume(0, 1), c.volumeB) << c.name;
        EXPECT_EQ(manager->balance(0, 0), c.balanceB) << c.name; // one balance, channel 1 written last

        // Connected again: the operator's moves reach the radio.
        log.clear();
        // Volume A is 0 after every row, so -1 is a real change and has to send.
        control->volumeSlider(0)->setValue(-1);
        EXPECT_EQ(log.first(), "radio rxVolume 0 0 -1") << c.name;
    }
}

TEST_F(VolumePanel, ReadProfileActsLikeTheOperator)
{
    control->setVolumeValue(1, -5);
    manager->setVolume(0, 1, -5);
    log.clear();
    // Only two of the four keys are present. The missing ones keep their level, unlike in
    // readSettings(), where they fall to 0.
    QSettings settings(iniWith("profile", "VolumeA=-12\nBalanceB=3\n"), QSettings::IniFormat);
    control->readProfile(&settings);
    // Unlike readSettings(), this sends everything an operator's move would. The comparison also
    // fixes the order, volume before balance, and shows that missing keys send nothing.
    EXPECT_EQ(log, QStringList({"radio rxVolume 0 0 -12", "volumeChanged 0 -12", "muteDisable",
                       "radio rxBalance 0 1 3", "balanceChanged 1 3", "muteDisable"}));
    EXPECT_EQ(control->volumeSlider(1)->value(), -5); // missing: keeps the current value
    EXPECT_EQ(manager->volume(0, 0), -12.0);
}

TEST_F(VolumePanel, WrittenLevelsReadBack)
{
    // The four levels all differ, so two keys swapped in writing or reading would be noticed.
    control->setVolumeValue(0, -15);
    control->setVolumeValue(1, -25);
    control->setBalanceValue(0, -8);
    control->setBalanceValue(1, 8);
    const QString path = vtr::test::freshDir("roundtrip") + "/options.ini";
    {
        // The inner scope matters: QSettings writes to disk at the latest when destroyed, so the
        // file is complete before it is opened again.
        QSettings settings(path, QSettings::IniFormat);
        control->writeSettings(&settings);
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(settings.value("VolumeControl/VolumeA").toInt(), -15);
        EXPECT_EQ(settings.value("VolumeControl/BalanceB").toInt(), 8);
    }
    vtrVolumeControl other(&command, 0, &loader);
    QSettings settings(path, QSettings::IniFormat);
    other.readSettings(&settings);
    EXPECT_EQ(other.volumeSlider(0)->value(), -15);
    EXPECT_EQ(other.volumeSlider(1)->value(), -25);
    EXPECT_EQ(other.balanceSlider(0)->value(), -8);
    EXPECT_EQ(other.balanceSlider(1)->value(), 8);
}

TEST_F(VolumePanel, PanelIsDeletedOnlyWhenNobodyAdoptedIt)
{
    // QPointer turns null when its widget is deleted, which lets the test ask about the panel
    // after its control is gone.
    QPointer<QWidget> lone = control->panel();
    control.reset();
    EXPECT_TRUE(lone.isNull());

    auto dock = std::make_unique<QWidget>();
    control = std::make_unique<vtrVolumeControl>(&command, 0, &loader);
    QPointer<QWidget> adopted = control->panel();
    // Adopted by a parent, the panel has to survive its control; the dock then deletes it as it
    // does any child. Deleting it in the control as well would take it out of a window still
    // showing it.
    adopted->setParent(dock.get());
    control.reset();
    EXPECT_FALSE(adopted.isNull());
    dock.reset();
    EXPECT_TRUE(adopted.isNull());
}

} // namespace
