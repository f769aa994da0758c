/*
 * Builds receiver windows on a shared fixture and checks their widgets, their inner wiring and
 * their answer to modulation, remote and transmit changes. A test gets its window from make(),
 * which hands it pointers to the fixture's command, options and loader, so the window has to be
 * gone before TearDown frees the options. Widgets are looked up by object name, and the lookup
 * itself checks how many carry that name. Qt warnings raised between SetUp and TearDown gather in
 * one list, and a test fails if that list is not empty at the end. The mode name test at the end
 * works without the fixture.
 */
#include "BandScopeTestSupport.h"
#include "FunctionsMarlet2DX.h"
#include "Manager.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "SMeter.h"
#include "ManagerLoader.h"
#include "RpxManager.h"
#include "Spot.h"
#include "SpotServer.h"
#include "RpxTrxState.h"
#include "ViewMediators.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QAction>
#include <QGroupBox>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Global because a Qt message handler is a plain function pointer and gets no context to reach the
// fixture; SetUp clears it for the next test.
QStringList qtWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Warnings, critical and fatal messages are kept, while debug and info messages are dropped
    // without being printed.
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtWarnings << text;
}

// Windows built as the main window builds them: the real manager, the options dialog, no
// capabilities (the capability rebuild does not run here).
class ReceiverWindowTest : public ::testing::Test
{
protected:
    // The list is cleared and the handler installed first, so warnings raised while the manager
    // and the options are built count against the test too.
    void SetUp() override
    {
        qtWarnings.clear();
        previousHandler = qInstallMessageHandler(collectWarnings);
        RpxManager::instance()->trxState()->setTrxCount(2);
        loader.setManager(new Manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
    }
    // The options are destroyed while the collector is still installed, so warnings from their
    // destruction are caught as well. The previous handler is back before the check, which means a
    // failure here does not leave the collector active for other tests.
    void TearDown() override
    {
        options.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qtWarnings.isEmpty()) << qtWarnings.join('\n').toStdString();
    }

    // Builds window trx, counted from 0, and gives ownership to the caller. The command, options
    // and loader are passed by address and stay the fixture's; null functions stand for a radio
    // without capabilities.
    std::unique_ptr<vtrReceiverWindow> make(uint trx, DeviceFunctionsAbstract* functions = nullptr)
    {
        return std::make_unique<vtrReceiverWindow>(functions, &command, options.get(), &loader, trx, nullptr);
    }

    // Searches the whole child tree, not just direct children, and filters by type T as well as by
    // name. The result is in child order, which the tests that use an index rely on.
    template<typename T>
    static QList<T*> named(const QWidget& w, const QString& name)
    {
        return w.findChildren<T*>(name);
    }
    // Expects exactly one match but does not stop the test: with none it returns null, with
    // several the first. A caller that dereferences the result without an assertion counts on the
    // widget being there.
    template<typename T>
    static T* one(const QWidget& w, const QString& name)
    {
        const QList<T*> list = named<T>(w, name);
        EXPECT_EQ(list.size(), 1) << name.toStdString();
        return list.value(0);
    }

    QtMessageHandler previousHandler = nullptr;
    vtrCommand command{true, false};
    // Declared before options, which is given its address; members are destroyed in reverse order,
    // so the command outlives the dialog even without the reset in TearDown.
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
};

// Compares a fresh window with fixed tables, four times over: windows 0 and 1, each with null
// capabilities and with those of a radio object.
TEST_F(ReceiverWindowTest, InventoryOfBothWindows)
{
    struct Button
    {
        const char* name;
        const char* text;
        bool checkable;
    };
    // A row gives the object name, the caption and whether the button can be checked. An empty
    // text means a button without a caption. Every button listed must also start unchecked.
    const Button buttons[] = {
        {"ButtonMox", "MOX", true},          {"ButtonTone", "Tune", true},
        {"ButtonVac", "VAC", true},          {"ButtonSql", "SQL", true},
        {"ButtonMuteRx", "Mute", true},      {"ButtonVox", "VOX", true},
        {"ButtonRNF", "RNF", false},         {"ButtonBreakInEnable", "BreakIn", true},
        {"ButtonTransmitter", "PROC", true}, {"ButtonEiBi", "", false},
        {"ButtonBurstToneEnable", "BT", true}, {"ButtonCTCSSEnable", "CTCSS", true},
        {"ButtonRPTREnable", "RPTR", true},  {"ButtonIQ", "IQ", true},
        {"ButtonMixer", "Mixer", true},      {"ButtonEq", "EQ", true},
        {"ButtonSpeed", "Speed:", true},     {"ButtonFullScreen", "", true},
        {"ButtonMic", "Mic", true},          {"ButtonRx2", "SubRX", true},
        {"ButtonVfoAFromVfoB", "B->A", false}, {"ButtonVfoAToVfoB", "A->B", false},
        {"ButtonVfoAReplaceVfoB", "B<->A", false}, {"ButtonLockAll", "LOCK", true},
        {"ButtonAddToMem", "SAVE", false},   {"ButtonNumPad", "SET", false},
        {"ButtonMoveIfOnly", "IF", true},    {"ButtonRxEqEnable", "R.EQ", true},
        {"ButtonTxEqEnable", "T.EQ", true},  {"ButtonDspBin", "BIN", true},
        {"ButtonDspNr", "NR", true},         {"ButtonDspNb1", "NB1", true},
        {"ButtonDspNb2", "NB2", true},       {"ButtonDspAnf", "ANF", true},
        {"ButtonDspApf", "APF", true},       {"ButtonDspDse", "DSE", true},
        {"ButtonVoiceRec", "", true},        {"ButtonVoicePlay", "", true},
        {"ButtonRit", "RIT", true},          {"ButtonRitMenu", "", false},
        {"ButtonXit", "XIT", true},          {"ButtonXitMenu", "", false},
    };
    struct Slider
    {
        const char* name;
        int min, max, value;
    };
    // A row gives the range and the starting position: SliderRf runs from -20 to 120 and starts at
    // 80.
    const Slider sliders[] = {
        {"SliderRf", -20, 120, 80},
        {"SliderDrive", 0, 100, 50},
        {"SliderToneDrive", 0, 100, 10},
        {"SliderCwSpeed", 1, 60, 30},
    };
    // Each of these names is carried by two objects in the same window, so one() would fail on
    // them. Code that needs a particular one goes by its enclosing widget, its position or a
    // property.
    const char* twins[] = {"ButtonLineout", "ButtonDspNf", "ButtonVfoTx", "LabelVfo", "ComboBoxAgc",
                           "ButtonBreakInMenu", "WidgetSecondaryTools", "CbRxAntWindow", "CbTxAntWindow"};

    // The build asks nothing of the radio: the same with its capabilities and with none.
    const std::shared_ptr<FunctionsMarlet2DX> radio = FunctionsMarlet2DX::create();
    // The casts give both entries the same pointer type, without which the braced list could not
    // be deduced.
    for (DeviceFunctionsAbstract* functions : {static_cast<DeviceFunctionsAbstract*>(nullptr),
                                               static_cast<DeviceFunctionsAbstract*>(radio.get())})
    for (uint trx : {0u, 1u}) {
        // The same checks run for four builds, so the two traces tell which build a failure
        // belongs to.
        SCOPED_TRACE(trx);
        SCOPED_TRACE(functions ? "radio's capabilities" : "no capabilities");
        auto w = make(trx, functions);
        EXPECT_EQ(w->objectName(), "vtrReceiverWindow");
        // The window is not shown in this test, so isVisible would be false for its children too.
        // The checks below therefore use isHidden, which reads the widget's own flag.
        EXPECT_FALSE(w->isVisible());
        for (const Button& b : buttons) {
            auto* button = one<QAbstractButton>(*w, b.name);
            ASSERT_TRUE(button) << b.name;
            EXPECT_EQ(button->text(), b.text) << b.name;
            EXPECT_EQ(button->isCheckable(), b.checkable) << b.name;
            EXPECT_FALSE(button->isChecked()) << b.name;
        }
        for (const Slider& s : sliders) {
            auto* slider = one<VtrSlider>(*w, s.name);
            ASSERT_TRUE(slider) << s.name;
            EXPECT_EQ(slider->minimum(), s.min) << s.name;
            EXPECT_EQ(slider->maximum(), s.max) << s.name;
            EXPECT_EQ(slider->value(), s.value) << s.name;
        }
        // Searching for QObject counts objects of any class, so a pair may consist of two
        // different types.
        for (const char* name : twins)
            EXPECT_EQ(named<QObject>(*w, name).size(), 2) << name;
        for (const char* name : {"LabelRf", "LabelDrive", "LabelToneDrive", "LabelAgc", "LabelVfoStep",
                                 "LabelStackIcon", "LbRxAntInd", "LbTxAntInd"})
            EXPECT_TRUE(one<QLabel>(*w, name)) << name;
        EXPECT_EQ(one<QLabel>(*w, "LabelStackIcon")->text(), "1");

        // Hidden at creation, whatever the window does later.
        for (const char* name : {"ButtonFullScreen", "ButtonMoveIfOnly", "ButtonProffilePrev",
                                 "ButtonProffileNext", "ComboBoxProffile"})
            EXPECT_TRUE(one<QWidget>(*w, name)->isHidden()) << name;
        // The two antenna boxes share a name and differ by child order: the first is in use with
        // the single entry A2, the second is hidden. This holds without capabilities too.
        for (const char* name : {"CbRxAntWindow", "CbTxAntWindow"}) {
            const QList<QComboBox*> combos = named<QComboBox>(*w, name);
            ASSERT_EQ(combos.size(), 2);
            EXPECT_FALSE(combos[0]->isHidden());
            EXPECT_TRUE(combos[1]->isHidden());
            EXPECT_EQ(combos[0]->count(), 1);
            EXPECT_EQ(combos[0]->itemText(0), "A2");
        }

        auto* group = w->findChild<QButtonGroup*>("GroupVfoTx");
        ASSERT_TRUE(group);
        EXPECT_TRUE(group->exclusive());
        // Both transmit buttons have the same name, so each is found through the widget around it.
        auto* vfoATx = one<QWidget>(*w, "WidgetVfoATx")->findChild<QAbstractButton*>("ButtonVfoTx");
        auto* vfoBTx = one<QWidget>(*w, "WidgetVfoBTx")->findChild<QAbstractButton*>("ButtonVfoTx");
        // The id is the VFO number, 0 for A and 1 for B. QButtonGroup returns -1 for a button
        // outside the group, so a missing member fails here.
        EXPECT_EQ(group->id(vfoATx), 0);
        EXPECT_EQ(group->id(vfoBTx), 1);
        EXPECT_EQ(group->buttons().size(), 2);

        // The two boxes share only their name: the first starts empty, the second holds 20
        // entries, so index 19 is its last.
        const QList<QComboBox*> agc = named<QComboBox>(*w, "ComboBoxAgc");
        ASSERT_EQ(agc.size(), 2);
        EXPECT_EQ(agc[0]->count(), 0);
        EXPECT_EQ(agc[1]->count(), 20);
        EXPECT_EQ(agc[1]->itemText(19), "250 kHz");

        // Both band groups exist from the start but have no buttons, as no radio has been given to
        // the window through reinitGui.
        for (const char* name : {"ReceiverWindowGroupGlobalBand", "ReceiverWindowGroupGlobalBandVfoB"}) {
            auto* bands = w->findChild<QButtonGroup*>(name);
            ASSERT_TRUE(bands) << name;
            EXPECT_TRUE(bands->buttons().isEmpty()) << name;
        }

        // Titles count receivers from 1, so window 0 reads "Mixer RX1". The equalizer and
        // transmitter titles carry no number.
        const QString n = QString::number(trx + 1);
        const std::pair<const char*, QString> docks[] = {
            {"DockEq", "Equalizer"},
            {"DockMixer", "Mixer RX" + n},
            {"DockSmeterKT9", "S-Meter RX" + n},
            {"DockTransmitter", "Transmitter signal processing"},
        };
        for (const auto& [name, title] : docks) {
            auto* dock = one<QDockWidget>(*w, name);
            ASSERT_TRUE(dock) << name;
            EXPECT_EQ(dock->windowTitle(), title);
            EXPECT_TRUE(dock->isHidden()) << name;
            // A dock starts hidden but already has its content; it is not filled on first opening.
            EXPECT_TRUE(dock->widget()) << name;
        }
        // The transmit analyzer dock belongs to window 0 alone; window 1 must not create one.
        EXPECT_EQ(named<QDockWidget>(*w, "DockTxAnalyzer").size(), trx == 0 ? 1 : 0);
        int withMenu = 0;
        for (QPushButton* b : named<QPushButton>(*w, "ButtonBreakInMenu"))
            withMenu += b->menu() != nullptr;
        EXPECT_EQ(withMenu, 2); // the transmitter's menu and the second break-in menu
        // The panorama's name uses the index from 0, unlike the dock titles: window 0 has
        // "ReceiverWindow0::Panorama".
        EXPECT_EQ(named<QWidget>(*w, QString("ReceiverWindow%1::Panorama").arg(trx)).size(), 1);
    }
}

// MediatorNFM is the entry point: it reports the window's modulation and moves the other four.
TEST_F(ReceiverWindowTest, MediatorsFollowTheModulation)
{
    auto w = make(1);
    auto* nfm = w->findChild<MediatorNFM*>();
    ASSERT_TRUE(nfm);
    // The signal carries the window's index and the modulation; one change must give exactly one
    // signal, not one for each mediator it reaches.
    QSignalSpy spy(w.get(), &vtrReceiverWindow::modulationChanged);
    nfm->setModulation(Modulation::NFM);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toUInt(), 1u);
    EXPECT_EQ(spy[0][1].value<Modulation>(), Modulation::NFM);
    // Read straight after the call with no event processing between, so the other mediators must
    // be updated synchronously.
    EXPECT_EQ(w->findChild<MediatorWFM*>()->modulation(), Modulation::NFM);
    EXPECT_EQ(w->findChild<MediatorDRM*>()->modulation(), Modulation::NFM);
    EXPECT_EQ(w->findChild<MediatorMicrophone*>()->modulation(), Modulation::NFM);
    auto* dsp = w->findChild<MediatorDSP*>();
    EXPECT_EQ(dsp->modulation(), Modulation::NFM);

    // The nine DSP buttons carry the DSP mediator's flags: fresh, after a mode and a remote change.
    const auto check = [&] {
        // The flags are read anew at each call of check, so the buttons are compared with the
        // mediator's present state and not with fixed values. A mode with other flags needs no
        // change here.
        const std::pair<const char*, bool> expected[] = {
            {"ButtonDspBin", dsp->binVisible()},         {"ButtonDspNr", dsp->nrVisible()},
            {"ButtonDspNb1", dsp->nb1Visible()},         {"ButtonDspNb2", dsp->nb2Visible()},
            {"ButtonDspAnf", dsp->anfVisible()},         {"ButtonDspApf", dsp->apfVisible()},
            {"ButtonDspDse", dsp->dseVisible()},         {"ButtonRxEqEnable", dsp->rxEqVisible()},
            {"ButtonTxEqEnable", dsp->txEqVisible()},
        };
        for (const auto& [name, visible] : expected)
            EXPECT_EQ(!w->findChild<QWidget*>(name)->isHidden(), visible) << name;
    };
    check();
    nfm->setModulation(Modulation::CW);
    check();
    // The remote state enters through MediatorRemote and has to be passed on to the DSP mediator,
    // which the next line confirms before the buttons are compared again.
    w->findChild<MediatorRemote*>()->setRemote(true);
    EXPECT_TRUE(dsp->remote());
    check();
}

// Built and deleted repeatedly: every owned part goes exactly once (the address build checks it).
TEST_F(ReceiverWindowTest, BuiltAndDeletedThreeTimes)
{
    // Six windows in turn share the fixture's command, options and loader, so each one must leave
    // them usable for the next.
    for (int round = 0; round < 3; ++round)
        for (uint trx : {0u, 1u}) {
            auto w = make(trx);
            w->resize(1200, 600);
            w.reset();
        }
}

// The window's own wiring: LOCK disables the keypad button; the spot-clear button empties the spots.
TEST_F(ReceiverWindowTest, LockAndSpotClearButtons)
{
    auto w = make(0);
    auto* lock = one<QAbstractButton>(*w, "ButtonLockAll");
    auto* numPad = one<QWidget>(*w, "ButtonNumPad");
    // setChecked emits toggled but not clicked, so the lock has to act on the button's state
    // rather than on a mouse click.
    lock->setChecked(true);
    EXPECT_FALSE(numPad->isEnabled());
    lock->setChecked(false);
    EXPECT_TRUE(numPad->isEnabled());

    // The spot server is one instance for the whole process. The spot is added and confirmed
    // first, as an empty list would make the clear button's check meaningless.
    SpotServer::instance().add(Spot("SP1", "CW", 7010000, QColor(255, 80, 0), {}));
    ASSERT_FALSE(SpotServer::instance().spots().empty());
    one<QAbstractButton>(*w, "ButtonEiBi")->click();
    EXPECT_TRUE(SpotServer::instance().spots().empty());

    // NF+ switches the notch filters on; MOX locks the repeater button.
    const QList<QAbstractButton*> nf = named<QAbstractButton>(*w, "ButtonDspNf");
    ASSERT_EQ(nf.size(), 2);
    // The two NF buttons share a name, so they are told apart by behaviour: the checkable one is
    // the on/off switch, the other one adds a filter. Child order plays no part.
    QAbstractButton* add = nf[0]->isCheckable() ? nf[1] : nf[0];
    QAbstractButton* enable = nf[0]->isCheckable() ? nf[0] : nf[1];
    add->click();
    EXPECT_TRUE(enable->isChecked());
    one<QAbstractButton>(*w, "ButtonMox")->setChecked(true);
    EXPECT_FALSE(one<QWidget>(*w, "ButtonRPTREnable")->isEnabled());
}

// A dock button and its dock follow each other; closing the dock unchecks the button.
TEST_F(ReceiverWindowTest, DockButtonsFollowTheirDocks)
{
    auto w = make(0);
    for (const auto& [buttonName, dockName] : {std::pair{"ButtonEq", "DockEq"}, std::pair{"ButtonMixer", "DockMixer"}}) {
        auto* button = one<QAbstractButton>(*w, buttonName);
        auto* dock = one<QDockWidget>(*w, dockName);
        // The dock is opened through the button and then closed from its own side, which tests
        // both directions of the link in one pass.
        button->setChecked(true);
        EXPECT_FALSE(dock->isHidden()) << dockName;
        dock->close();
        EXPECT_FALSE(button->isChecked()) << buttonName;
    }
}

// The transmitter's panel, wider than the screen, opens floating on the screen and scrolls; its
// controls keep their room.
TEST_F(ReceiverWindowTest, TransmitterPanelFloatsOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window inside a main window that keeps to the screen.
    QWidget host;
    // Declared after host, so on an early return the unique_ptr deletes the window first and host
    // has no child left to delete a second time.
    auto w = make(0);
    // boundedTo takes the smaller value in each direction: an available area of 800 x 800 gives a
    // host of 800 x 560.
    host.setFixedSize(available.size().boundedTo(QSize(860, 560)));
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.get());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* dock = one<QDockWidget>(*w, "DockTransmitter");
    QWidget* transmitter = nullptr;
    // The panel is recognised by its class name through the meta-object, so its header is not
    // needed.
    for (QWidget* child : dock->findChildren<QWidget*>())
        if (child->inherits("Transmitter"))
            transmitter = child;
    ASSERT_NE(transmitter, nullptr);
    // The panel must really be wider than the screen; otherwise fitting the dock on it would not
    // show that the content scrolls.
    ASSERT_GT(transmitter->minimumSizeHint().width(), available.width());
    one<QAbstractButton>(*w, "ButtonTransmitter")->setChecked(true);
    // Lets posted layout and show events run before the dock's geometry is read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->isFloating());
    // The frame geometry of a floating dock includes its border and is in screen coordinates, the
    // same as the available area.
    EXPECT_TRUE(available.contains(dock->frameGeometry()))
        << dock->frameGeometry().x() << "," << dock->frameGeometry().y() << " " << dock->frameGeometry().width()
        << "x" << dock->frameGeometry().height();
    // The dock is kept to the screen, but the panel inside the scroll area keeps at least its
    // minimum size and is not squeezed.
    EXPECT_GE(transmitter->width(), transmitter->minimumSizeHint().width());
    EXPECT_GE(transmitter->height(), transmitter->minimumSizeHint().height());
    EXPECT_TRUE(qobject_cast<QScrollArea*>(dock->widget()));
    // Takes the window out of the layout and the host, leaving the unique_ptr as its sole owner.
    layout->removeWidget(w.get());
    w->setParent(nullptr);
    // The offscreen platform's notes on a floating window's size hints and the panorama's GL.
    qtWarnings.erase(std::remove_if(qtWarnings.begin(), qtWarnings.end(),
                                    [](const QString& t) {
                                        return t.startsWith("This plugin does not support") ||
                                               t.startsWith("composeAndFlush");
                                    }),
                     qtWarnings.end());
    // This text must match as a whole, while the two above match by their beginning. Any other
    // warning stays in the list and still fails the test in TearDown.
    qtWarnings.removeAll(QStringLiteral("QOpenGLWidget: Failed to create context"));
}

// Each drop-down button shows its own menu; the window owns them and they go with it.
TEST_F(ReceiverWindowTest, DropDownButtonsCarryTheWindowsMenus)
{
    // An empty second name means that the menu has no object name, not that the button has no
    // menu.
    const std::pair<const char*, const char*> dropDowns[] = {
        {"ButtonRNF", "MenuRNF"},       {"ButtonSpeed", "MenuBreakIn"}, {"ButtonBurstToneMenu", ""},
        {"ButtonCTCSSMenu", "MenuCTCSS"}, {"ButtonRPTRMenu", ""},         {"ButtonNumPad", ""},
        {"ButtonRitMenu", "MenuRit"},   {"ButtonXitMenu", "MenuXit"},
    };
    auto w = make(1);
    // A QPointer turns null when its object is deleted, which lets the menus be checked after the
    // window is gone without touching freed memory.
    QList<QPointer<QMenu>> menus;
    for (const auto& [buttonName, menuName] : dropDowns) {
        QMenu* menu = one<QPushButton>(*w, buttonName)->menu();
        ASSERT_TRUE(menu) << buttonName;
        EXPECT_EQ(menu->objectName(), menuName) << buttonName;
        // The parent is the window and not the button, so the menu's life ends with the window.
        EXPECT_EQ(menu->parent(), w.get()) << buttonName;
        // No two buttons may share a menu, which the names cannot show for the three unnamed ones.
        EXPECT_FALSE(menus.contains(menu)) << buttonName;
        menus << menu;
    }
    w.reset();
    for (const QPointer<QMenu>& menu : menus)
        EXPECT_TRUE(menu.isNull());
}

// The window's pictures, each spelled as the window spells it.
TEST_F(ReceiverWindowTest, EveryPicturePathLoads)
{
    auto w = make(0);
    // The spellings differ in their leading colon and slashes and are kept that way on purpose of
    // the check: a path that does not resolve gives a null pixmap rather than an error.
    for (const char* path :
         {"://resource/mainWindow/audiowave.png", "://resource/mainWindow/lineout.png",
          "://resource/spot_clear.PNG", ":resource/wave/rec_off.png", "://resource/wave/rec_disable.png",
          "://resource/mainWindow/rec_unpress.png", ":/resource/fullscreen.png",
          ":resource/mainWindow/left.png", ":resource/mainWindow/right.png"})
        EXPECT_FALSE(QPixmap(path).isNull()) << path;
    // A path that loads does not prove that a button uses it, so the icons set on the buttons are
    // checked as well.
    for (const char* name : {"ButtonEiBi", "ButtonFullScreen", "ButtonVoiceRec", "ButtonIQ"})
        EXPECT_FALSE(one<QAbstractButton>(*w, name)->icon().isNull()) << name;
    for (QAbstractButton* lineout : named<QAbstractButton>(*w, "ButtonLineout"))
        EXPECT_FALSE(lineout->icon().isNull());
}

// Capabilities of a remote or a local radio.
class RemoteFunctions : public FakeFunctions
{
public:
    // The answer is fixed at construction; everything else comes from FakeFunctions.
    explicit RemoteFunctions(bool remote) : remote(remote) {}
    bool isRemote() override { return remote; }
    bool remote;
};

// Hidden, enabled and checked state of every widget, in child order, with the S-meter's transmit
// entry and the display page's transmit controls.
QStringList snapshot(const QWidget& w, const vtrOptions& options)
{
    QStringList out;
    // The entries follow child order, so a widget that is added, removed or moved changes the list
    // just as a changed state does.
    for (const QWidget* child : w.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<const QAbstractButton*>(child);
        // The three states print as 0 or 1: a button that is not hidden, enabled and unchecked
        // reads "ButtonMox 0 1 0". A widget that is not a button counts as unchecked.
        out << QString("%1 %2 %3 %4")
                   .arg(child->objectName())
                   .arg(child->isHidden())
                   .arg(child->isEnabled())
                   .arg(button && button->isChecked());
    }
    // The display page belongs to the options dialog and not to the window, so the search above
    // does not reach it.
    const Ui_PanoramaOptions* page = options.panoramaOptions->ui;
    out << QString("tx meter %1").arg(w.findChild<SMeter*>()->txMenuAction()->isVisible())
        << QString("page %1 %2").arg(page->chbStopInTxMode->isHidden()).arg(page->gbTxFilterA->isHidden());
    return out;
}

TEST_F(ReceiverWindowTest, TxAvailabilityOnlyForARemoteDevice)
{
    RemoteFunctions local(false);
    const std::shared_ptr<FunctionsMarlet2DX> radio = FunctionsMarlet2DX::create();
    // Three cases in which the call must change nothing: no capabilities, a fake radio that says
    // it is not remote, and the FunctionsMarlet2DX object.
    for (DeviceFunctionsAbstract* functions : {static_cast<DeviceFunctionsAbstract*>(nullptr),
                                               static_cast<DeviceFunctionsAbstract*>(&local),
                                               static_cast<DeviceFunctionsAbstract*>(radio.get())}) {
        auto w = make(0, functions);
        const QStringList before = snapshot(*w, *options);
        for (bool available : {false, true})
            w->updateTxAvailability(available);
        EXPECT_EQ(snapshot(*w, *options), before);
    }

    RemoteFunctions remote(true);
    // Each round gets a new window, but the options page is the fixture's and keeps the state left
    // by the round before.
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        auto w = make(0, &remote);
        // Opens the transmitter panel and disables VAC, so that the call has something to undo:
        // afterwards the button must be unchecked, the dock hidden and VAC enabled.
        one<QAbstractButton>(*w, "ButtonTransmitter")->setChecked(true);
        named<QWidget>(*w, "ButtonVac")[0]->setEnabled(false);
        // Start from the opposite of what the call must give.
        auto* smeter = w->findChild<SMeter*>();
        smeter->txMenuAction()->setVisible(!available);
        // Calling the timeout handler by hand clears the dirty state left by the setup, so a dirty
        // meter further down comes from updateTxAvailability.
        smeter->onTimeout();
        ASSERT_FALSE(smeter->isDirty());
        Ui_PanoramaOptions* page = options->panoramaOptions->ui;
        page->chbStopInTxMode->setVisible(!available);
        page->gbTxFilterA->setVisible(!available);

        w->updateTxAvailability(available);
        EXPECT_EQ(smeter->txMenuAction()->isVisible(), available);
        EXPECT_TRUE(smeter->isDirty());
        EXPECT_EQ(!page->chbStopInTxMode->isHidden(), available);
        EXPECT_EQ(!page->gbTxFilterA->isHidden(), available);
        // Just these three buttons follow the availability. The transmitter button ends up
        // unchecked in both rounds, even where it stays shown.
        for (const char* name : {"ButtonMox", "ButtonTone", "ButtonTransmitter"})
            EXPECT_EQ(!one<QWidget>(*w, name)->isHidden(), available) << name;
        EXPECT_FALSE(one<QAbstractButton>(*w, "ButtonTransmitter")->isChecked());
        const QList<QWidget*> menus = named<QWidget>(*w, "ButtonBreakInMenu");
        ASSERT_EQ(menus.size(), 2);
        // These controls are hidden for a remote radio whether transmitting is available or not.
        for (const char* name : {"ButtonBreakInEnable", "ScaleVFOB", "ButtonVfoAToVfoB", "ButtonVfoAFromVfoB",
                                 "ButtonVfoAReplaceVfoB", "ButtonRx2", "ButtonMixer", "ButtonEq", "ButtonSql",
                                 "ButtonIQ", "ButtonVoiceRec", "ButtonVoicePlay", "ButtonRit", "ButtonRitMenu",
                                 "ButtonXit", "ButtonXitMenu"})
            EXPECT_TRUE(one<QWidget>(*w, name)->isHidden()) << name;
        EXPECT_TRUE(one<QWidget>(*w, "WidgetVfoBTx")->findChild<QWidget*>("LabelVfo")->isHidden());
        // isVisibleTo asks whether the label would show if the window were shown, so a hidden
        // widget between the two would fail it; isHidden looks at the label alone.
        EXPECT_TRUE(one<QWidget>(*w, "WidgetVfoATx")->findChild<QWidget*>("LabelVfo")->isVisibleTo(w.get()));
        EXPECT_TRUE(one<QWidget>(*w, "ButtonVac")->isEnabled());
        EXPECT_TRUE(one<QWidget>(*w, "DockTransmitter")->isHidden());
        // The flag must reach both mediators, as each keeps its own answer.
        EXPECT_EQ(w->findChild<MediatorRemote*>()->txAvalible(), available);
        EXPECT_EQ(w->findChild<MediatorDSP*>()->txAvalible(), available);
    }
}

TEST(ReceiverWindowModeNames, RpxKeywords)
{
    EXPECT_EQ(modulationFromName("USB"), 4);
    // The lookup ignores case. An unknown name gives 0, the same result as "am", so a caller
    // cannot tell the two apart.
    EXPECT_EQ(modulationFromName("am"), 0);
    EXPECT_EQ(modulationFromName("xyz"), 0);
    // Valid modes run from 0 to 10, so 11 is just past the end; it falls back to "am", as does a
    // negative mode.
    EXPECT_EQ(modulationToName(11), "am");
    EXPECT_EQ(modulationToName(-1), "am");
    // The position in this list is the mode number, for example "usb" at 4, so a new mode has to
    // be entered at its own number.
    const char* names[] = {"am", "sam", "dsb", "lsb", "usb", "cw", "nfm", "digl", "digu", "wfm", "drm"};
    for (int mode = 0; mode < modulationCount; ++mode) {
        EXPECT_EQ(modulationToName(mode), names[mode]);
        // Takes each name back to its number in upper case, so a full round trip is covered along
        // with the case rule.
        EXPECT_EQ(modulationFromName(QString(names[mode]).toUpper()), mode);
    }
}

} // namespace
