/*
 * Turns events of a hardware control panel into radio commands. Key and dial events reach the GUI
 * thread queued; the position of the checked action in that key's or dial's group is the function
 * number that selects a case in runButtonFunction or runDialFunction. The tuning dial goes its own
 * way through Enc0, ddsTimeout and onDdsValue. PTT and paddle events run directly on the panel's
 * reading thread, so they use atomic copies of the page state instead of widgets. The widgets in
 * options hold the receiver, VFO and modes, and their change signals update LEDs, copies and
 * listeners.
 */
#include "VelkorControl.h"

#include "CheckedConnect.h"
#include "ConfigDirectory.h"
#include "GuardedIni.h"
#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "PanelFunctions.h"
#include "PromptService.h"
#include "VelkorOptions.h"
#include "vtrCommand.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDial>
#include <QDir>
#include <QIODevice>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cmath>

namespace {

// Serial-port setting indices: 9600 baud, 8 data bits, no parity, one stop bit, no flow control.
constexpr int baud9600 = 3;
constexpr int data8 = 3;
constexpr int noParity = 0;
constexpr int oneStop = 0;
constexpr int noFlow = 0;

// Indices of cbPttTransfer, as onPtt and onPttTransferMode compare them. Index 0 has no constant:
// it takes the path through cwKeyControl at the end of onPtt.
constexpr int pttToRpx = 1;
constexpr int pttToPort = 2;

// The position in the group equals the order in which buildMenus added the actions, and so the
// function's number in the PanelFunctions table. The const_cast is there for indexOf, which takes
// the list's own non-const pointer type; nothing is modified.
int checkedPosition(const QActionGroup* group)
{
    const QAction* checked = group->checkedAction();
    return checked ? group->actions().indexOf(const_cast<QAction*>(checked)) : -1;
}

} // namespace

VelkorControl::VelkorControl()
{
    // Queued connections copy their arguments into an event, which needs the types registered
    // under these names. Without this the queued button, dialButton and dial signals below could
    // not be delivered.
    qRegisterMetaType<Velkor::Buttons>("Velkor::Buttons");
    qRegisterMetaType<Velkor::DialButtons>("Velkor::DialButtons");
    qRegisterMetaType<Velkor::Dials>("Velkor::Dials");
    qRegisterMetaType<QAction*>("QAction*");
    ddsTimeout.setTimeout(10);
    ddsTimeout.setValue(QVariant(int(0)));

    // This sets the line parameters alone. The port gets its name and is opened in
    // onSerialPortOpen, once the user enables it.
    SerialPortAbstract* port = pttPort.port();
    port->setBaudRate(baud9600);
    port->setDataBits(data8);
    port->setParity(noParity);
    port->setStopBits(oneStop);
    port->setFlowControl(noFlow);

    options = new VelkorOptions;
    Ui::VelkorOptions& ui = options->ui;
    CHECKED_CONNECT(ui.chbKeyLed, &QCheckBox::toggled, options, &VelkorOptions::setLedKey);
    CHECKED_CONNECT(ui.chbEncoderLed, &QCheckBox::toggled, options, &VelkorOptions::setLedEncoder);

    // The reading thread's copies follow their widgets before anything else reacts.
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { m_rx = i; });
    // Slots run in the order of connection, and chbEnableComPort depends on it. When opening
    // fails, onSerialPortOpen unchecks the box while the first toggled signal is still being
    // delivered. The copy has then been set to true and the nested signal sets it to false.
    // Connected after onSerialPortOpen, the outer call would write true last and leave
    // m_portEnabled wrong.
    CHECKED_CONNECT(ui.cbPttTransfer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { m_transferMode = i; });
    CHECKED_CONNECT(ui.chbEnableComPort, &QCheckBox::toggled, this,
                    [this](bool on) { m_portEnabled = on; });
    CHECKED_CONNECT(ui.chbDTR, &QCheckBox::toggled, this, [this](bool on) { m_dtr = on; });
    CHECKED_CONNECT(ui.chbRTS, &QCheckBox::toggled, this, [this](bool on) { m_rts = on; });
    // The connections above report changes alone, so the starting values have to be copied once by
    // hand.
    m_rx = ui.cbReceiver->currentIndex();
    m_transferMode = ui.cbPttTransfer->currentIndex();
    m_portEnabled = ui.chbEnableComPort->isChecked();
    m_dtr = ui.chbDTR->isChecked();
    m_rts = ui.chbRTS->isChecked();

    ui.cbDevice->hide();
    ui.gpPttTransfer->hide();

    command = std::make_shared<vtrCommand>();
    ui.cbPortName->addItems(port->availablePorts());

    buildMenus();
    panelThread.enumerate();

    CHECKED_CONNECT(ui.chbEnable, &QCheckBox::toggled, this, &VelkorControl::open);
    // The panel emits from its reading thread. These three handlers touch widgets, so they are
    // queued to the GUI thread.
    CHECKED_CONNECT(&panelThread, &Velkor::button, this, &VelkorControl::onButton,
                    Qt::QueuedConnection);
    CHECKED_CONNECT(&panelThread, &Velkor::dialButton, this, &VelkorControl::onDialButton,
                    Qt::QueuedConnection);
    CHECKED_CONNECT(&panelThread, &Velkor::dial, this, &VelkorControl::onDial,
                    Qt::QueuedConnection);
    CHECKED_CONNECT(&ddsTimeout, &ValueTimeout::valueChanged, this, &VelkorControl::onDdsValue);
    // Direct connections run the handlers on the reading thread itself, so keying does not wait
    // for the GUI event loop. These handlers must therefore stay away from widgets and use the
    // atomic copies.
    CHECKED_CONNECT(&panelThread, &Velkor::ptt, this, &VelkorControl::onPtt, Qt::DirectConnection);
    CHECKED_CONNECT(&panelThread, &Velkor::dash, this, &VelkorControl::KeyDash,
                    Qt::DirectConnection);
    CHECKED_CONNECT(&panelThread, &Velkor::dot, this, &VelkorControl::KeyDot, Qt::DirectConnection);
    CHECKED_CONNECT(options, &VelkorOptions::setLedKey, this, &VelkorControl::onLedButtons);
    CHECKED_CONNECT(options, &VelkorOptions::setLedEncoder, this, &VelkorControl::onLedEncoder);
    CHECKED_CONNECT(ui.chbVfoB, &QCheckBox::toggled, this, &VelkorControl::onVfoB);
    // This is connected after the m_rx copy and before the lambda that emits currentRxChanged, so
    // the copy and the LEDs are up to date when outside listeners hear of the new receiver.
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &VelkorControl::switchReceivers);
    CHECKED_CONNECT(ui.cbPttTransfer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &VelkorControl::onPttTransferMode);
    CHECKED_CONNECT(ui.chbEnableComPort, &QCheckBox::toggled, this,
                    &VelkorControl::onSerialPortOpen);
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { emit currentRxChanged(uint(i)); });
    CHECKED_CONNECT(ui.chbVfoB, &QCheckBox::toggled, this,
                    [this](bool on) { emit currentRxChannelChanged(on ? 1 : 0); });

    // Filling the list comes last so that its index change passes through the handlers connected
    // above and brings m_rx to 0.
    setChannels(1);
}

VelkorControl::~VelkorControl()
{
    // The reading thread has to stop before the members go away, because its direct handlers use
    // keying, pttPort and the atomics of this object.
    panelThread.stop();
    // The menus were created without a parent, and QPushButton::setMenu does not take ownership,
    // so they are deleted here. Their actions and submenus are children of the menus and go with
    // them; the action groups belong to this object.
    qDeleteAll(buttonMenus);
    qDeleteAll(dialMenus);
}

// Builds a menu and an exclusive action group for each key and dial. The actions must be added to
// the group in table order, because their position there is later used as the function number and
// as the stored setting.
void VelkorControl::buildMenus()
{
    using namespace PanelFunctions;
    Ui::VelkorOptions& ui = options->ui;
    for (int k = 0; k < buttonCount; ++k) {
        auto* menu = new QMenu;
        QList<QAction*> actions;
        for (const KeyFunction& f : keyFunctions)
            actions << menu->addAction(QString::fromLatin1(f.name));
        QList<QMenu*> submenus;
        for (const char* title : submenuTitles)
            submenus << new QMenu(tr(title), menu);
        // The submenu tables hold function numbers, which index the actions directly. The same
        // QAction is shown in the submenu and stays owned by the top menu.
        for (std::size_t s = 0; s < submenuOrders.size(); ++s)
            for (int i = 0; i < submenuOrders[s].count; ++i)
                submenus[int(s)]->addAction(actions.at(submenuOrders[s].functions[i]));
        auto* group = new QActionGroup(this);
        for (QAction* a : actions) {
            a->setCheckable(true);
            group->addAction(a);
        }
        // With entry 0 checked from the start, buttonFunction gives 0 instead of -1. Function 0
        // has no case in runButtonFunction, so an unassigned key does nothing.
        actions.first()->setChecked(true);
        CHECKED_CONNECT(group, &QActionGroup::triggered, this,
                        &VelkorControl::changedFunctionButton);
        buttonMenus << menu;
        buttonGroups << group;
        // The key buttons are numbered from 1 and the keys from 0: key 0 belongs to pbFunc1 and
        // key 16 to pbFunc17. A name without a button is skipped, and the key still works.
        if (auto* b = options->findChild<QPushButton*>(QStringLiteral("pbFunc%1").arg(k + 1))) {
            b->setMenu(menu);
            b->setToolTip(QString::fromLatin1(keyFunctions[0].name));
        }
        // Entry 0 stays at the top level and the others are reached through the submenus.
        // removeAction takes them out of this menu's display without deleting them, so the group
        // and the submenus keep valid pointers.
        for (QAction* a : actions.mid(1))
            menu->removeAction(a);
        for (QMenu* sub : submenus)
            menu->addMenu(sub);
    }
    for (int d = 0; d < dialCount; ++d) {
        auto* menu = new QMenu;
        auto* group = new QActionGroup(this);
        for (const DialFunction& f : dialFunctions) {
            QAction* a = menu->addAction(QString::fromLatin1(f.name));
            a->setCheckable(true);
            group->addAction(a);
        }
        group->actions().first()->setChecked(true);
        CHECKED_CONNECT(group, &QActionGroup::triggered, this,
                        &VelkorControl::changedFunctionDial);
        dialMenus << menu;
        dialGroups << group;
        // Unlike the key buttons, the dial buttons are numbered from 0, so the dial's number is
        // used as it is.
        if (auto* b = options->findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(d))) {
            b->setMenu(menu);
            b->setToolTip(QString::fromLatin1(dialFunctions[0].name));
            // Dial 0 is handled by Enc0, which does not look up an assigned function, so its
            // button stays hidden. Its group still exists and its position is stored with the
            // others.
            b->setVisible(d != 0);
        }
    }
    Q_UNUSED(ui);
}

// An index outside the list gives -1, the same answer as a group with nothing checked, and
// runButtonFunction ignores that number.
int VelkorControl::buttonFunction(int k) const
{
    return k >= 0 && k < buttonGroups.size() ? checkedPosition(buttonGroups.at(k)) : -1;
}

int VelkorControl::dialFunction(int d) const
{
    return d >= 0 && d < dialGroups.size() ? checkedPosition(dialGroups.at(d)) : -1;
}

// Opens or stops the panel as chbEnable says. A failed attempt is repeated through restore after
// retryMs, here 1000 ms, until one succeeds or the box is unchecked.
void VelkorControl::open(bool state)
{
    if (!state) {
        panelThread.stop();
        return;
    }
    panelThread.setIndex(index);
    if (!panelThread.open()) {
        // Passing this as the context drops the pending call if the object is destroyed before the
        // time is up.
        QTimer::singleShot(retryMs, this, &VelkorControl::restore);
        return;
    }
    const Ui::VelkorOptions& ui = options->ui;
    // The LED handlers react to changes, so a panel that was just opened has to be given the
    // current state of the page once.
    panelThread.setLed(Velkor::LedKey, ui.chbKeyLed->isChecked());
    panelThread.setLed(Velkor::LedEncoder, ui.chbEncoderLed->isChecked());
    switchReceivers(ui.cbReceiver->currentIndex());
    onVfoB(ui.chbVfoB->isChecked());
}

// Stops the panel but leaves chbEnable as it is, so a later restore can open it again.
void VelkorControl::terminate()
{
    panelThread.stop();
}

// Checks the box again at the time of the call, because the user may have unchecked it while a
// retry was waiting.
void VelkorControl::restore()
{
    if (options->ui.chbEnable->isChecked())
        open(true);
}

void VelkorControl::setCommand(QVariant cmd)
{
    command->setCommand(cmd);
}

// Rebuilds the receiver list. Clearing a filled list reports index -1 to the connected handlers,
// and the first item added to an empty combo box becomes current, so the selection ends at RX 1
// whatever it was before. For value 2 the entries are RX 1 and RX 2, at indices 0 and 1.
void VelkorControl::setChannels(uint value)
{
    QComboBox* box = options->ui.cbReceiver;
    box->clear();
    for (uint i = 1; i <= value; ++i)
        box->addItem(QStringLiteral("RX %1").arg(i));
}

void VelkorControl::deviceChanged()
{
    panelThread.enumerate();
}

// Receivers count from 0, and values above 1 are ignored. If the index really changes, the combo
// box signal does the rest: the copy for the reading thread, the LEDs and currentRxChanged.
void VelkorControl::setCurrentRx(uint rx)
{
    if (rx > 1)
        return;
    options->ui.cbReceiver->setCurrentIndex(int(rx));
}

// Channel 0 unchecks chbVfoB and channel 1 checks it; higher values are ignored. The LED and
// currentRxChannelChanged follow from the toggled signal, so they stay silent when the box already
// has that state.
void VelkorControl::setCurrentChannel(uint channel)
{
    if (channel > 1)
        return;
    options->ui.chbVfoB->setChecked(channel == 1);
}

// Sends the current receiver and channel even if neither has changed. readSettings needs this,
// since widgets that already had the loaded values emit nothing.
void VelkorControl::emitState()
{
    emit currentRxChanged(uint(options->ui.cbReceiver->currentIndex()));
    emit currentRxChannelChanged(options->ui.chbVfoB->isChecked() ? 1 : 0);
}

void VelkorControl::on4K(bool)
{
    QComboBox* box = options->ui.cbReceiver;
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        // Writing the same text back would count as no change in the item model. Putting blanks in
        // between makes the combo box see two real changes, while the selected index stays where
        // it is.
        box->setItemText(i, QStringLiteral("  "));
        box->setItemText(i, text);
    }
}

void VelkorControl::onPttTransferMode(int index)
{
    options->ui.gpPttTransfer->setVisible(index == pttToPort);
}

// Routes a PTT change to one of three targets: the manager's transmit transfer, the lines of the
// serial port, or cwKeyControl. It may run on the reading thread, so it loads m_manager once and
// works with that pointer throughout.
void VelkorControl::onPtt(bool state)
{
    DeviceManagerAbstract* m = m_manager.load();
    if (!m)
        return;
    // The settings are handed over as one snapshot, and the code below uses the receiver, mode and
    // lines of the returned route instead of loading the atomics again. With no receiver selected,
    // m_rx is -1 and is passed as a wrapped uint.
    const PanelKeying::PttRoute route
        = keying.ptt(state, {m_transferMode.load(), uint(m_rx.load()), m_dtr.load(), m_rts.load()});
    const uint rx = route.receiver;
    if (route.mode == pttToRpx) {
        m->setTxTransfer(rx, state);
        return;
    }
    // m_portEnabled is read live and is not part of the route. With port mode chosen but the port
    // disabled, the call goes on to cwKeyControl below.
    if (route.mode == pttToPort && m_portEnabled.load()) {
        SerialPortAbstract* port = pttPort.port();
        if (route.dtr)
            port->setDataTerminalReady(state);
        if (route.rts)
            port->setRequestToSend(state);
        return;
    }
    if (CwKeyControlAbstract* keys = m->cwKeyControl)
        keys->setTrx(rx, 1, state);
}

void VelkorControl::KeyPtt(bool Status)
{
    onPtt(Status);
}

// dashState and dotState are plain bools because both paddle handlers run on the same reading
// thread. Each handler changes its own flag and then sends the pair.
void VelkorControl::KeyDash(bool Status)
{
    dashState = Status;
    sendPaddles();
}

void VelkorControl::KeyDot(bool Status)
{
    dotState = Status;
    sendPaddles();
}

void VelkorControl::sendPaddles()
{
    // keying is told first, even without a manager, so that it does not miss a press or release.
    // It also chooses the receiver, which therefore may differ from the one now selected on the
    // page.
    const uint rx = keying.paddles(dashState, dotState, uint(m_rx.load()));
    DeviceManagerAbstract* m = m_manager.load();
    if (m && m->cwKeyControl)
        m->cwKeyControl->setPaddles(rx, 1, dashState, dotState);
}

void VelkorControl::onLedEncoder(bool state)
{
    panelThread.setLed(Velkor::LedEncoder, state);
}

void VelkorControl::onLedButtons(bool state)
{
    panelThread.setLed(Velkor::LedKey, state);
}

// Lights the transmit LED while at least one transceiver is transmitting. The given number serves
// as a range check alone: if transceiver 0 reports false while mox(1) is true, the LED stays lit.
void VelkorControl::onTrx(uint tranceiver, bool state)
{
    if (!manager || tranceiver >= manager->tranceivers())
        return;
    bool lit = state;
    for (uint t = 0; t < manager->tranceivers(); ++t)
        lit = lit || manager->mox(t);
    panelThread.setLed(Velkor::LedTx, lit);
}

void VelkorControl::onVfoB(bool state)
{
    panelThread.setLed(Velkor::LedVfoB, state);
}

// Refreshes the transmit LED through onTrx for the new receiver, then sets the second receiver's
// LED: off for index 0 and -1, on from index 1.
void VelkorControl::switchReceivers(int index)
{
    // -1 (a cleared list) is out of range for the transmit LED.
    if (manager && index >= 0 && uint(index) < manager->tranceivers())
        onTrx(uint(index), manager->mox(uint(index)));
    panelThread.setLed(Velkor::LedRx2, index > 0);
}

void VelkorControl::onSerialPortOpen(bool state)
{
    SerialPortAbstract* port = pttPort.port();
    if (!state) {
        port->close();
        return;
    }
    Ui::VelkorOptions& ui = options->ui;
    const QString name = ui.cbPortName->currentText();
    if (name.isEmpty()) {
        // Unchecking the box emits toggled(false), which runs this method again with false and
        // closes the port. The same signal resets the m_portEnabled copy, so onPtt stops using the
        // port.
        ui.chbEnableComPort->setChecked(false);
        return;
    }
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite)) {
        vtr::prompts().critical(options, QCoreApplication::applicationName(),
                                tr("Failed to open ") + name + tr(" for PTT transfer!"));
        // The box must not stay checked over a port that did not open. As above, the nested
        // toggled signal closes the port and resets the copy.
        ui.chbEnableComPort->setChecked(false);
    }
}

void VelkorControl::setDevManager(DeviceManagerAbstract* m)
{
    // Setting the same manager again would add the two connections below a second time and run
    // on4K and onTrx twice for one signal.
    if (m == manager)
        return;
    // manager is the pointer for GUI thread code and m_manager the copy for the reading thread.
    // They have to be changed together, also when m is null.
    manager = m;
    m_manager = m;
    if (!m)
        return;
    CHECKED_CONNECT(m, SIGNAL(display4kModeChanged(bool)), this, SLOT(on4K(bool)));
    CHECKED_CONNECT(m, SIGNAL(moxChanged(uint, bool)), this, SLOT(onTrx(uint, bool)));
}

// The settings section of this page: index 0 gives Velkor1. index has to be set before settings or
// profiles are read or written, or the page uses another page's section.
QString VelkorControl::group() const
{
    return QStringLiteral("Velkor%1").arg(index + 1);
}

// Stores the checked positions. The dial keys differ between the two formats: dial 1 is
// FunctionDial0 in the settings but FunctionDial1 in a profile, and dial 0 becomes FunctionDial-1
// in the settings. readSettings and loadProfile rely on exactly these names, so change them
// together.
void VelkorControl::writeAssignments(QSettings* s, bool profile)
{
    for (int k = 0; k < buttonCount; ++k)
        s->setValue(QStringLiteral("FunctionButton%1").arg(k), buttonFunction(k));
    for (int d = 0; d < dialCount; ++d)
        s->setValue(QStringLiteral("FunctionDial%1").arg(profile ? d : d - 1), dialFunction(d));
}

void VelkorControl::writeSettings(QSettings* s)
{
    s->beginGroup(group());
    writeAssignments(s, false);
    options->writeSettings(s);
    s->endGroup();
}

void VelkorControl::saveProfile(QSettings* s)
{
    s->beginGroup(group());
    writeAssignments(s, true);
    options->saveProfile(s);
    s->endGroup();
}

// Restores the assignments and then the options. A missing, unreadable or out of range number
// falls back to function 0, so every key and dial ends up with a defined assignment.
void VelkorControl::readSettings(QSettings* s)
{
    s->beginGroup(group());
    auto apply = [s](QActionGroup* g, const QString& key, int count) {
        bool ok = false;
        int n = s->value(key, 0).toInt(&ok);
        if (!ok || n < 0 || n >= count)
            n = 0;
        QAction* a = g->actions().at(n);
        a->setChecked(true);
        // setChecked does not emit triggered, so it is emitted here for the group.
        // changedFunctionButton and changedFunctionDial then find the group through sender() and
        // update caption and tooltip.
        emit g->triggered(a);
    };
    for (int k = 0; k < buttonCount; ++k)
        apply(buttonGroups.at(k), QStringLiteral("FunctionButton%1").arg(k),
              PanelFunctions::keyFunctionCount);
    for (int d = 0; d < dialCount; ++d)
        apply(dialGroups.at(d), QStringLiteral("FunctionDial%1").arg(d - 1),
              PanelFunctions::dialFunctionCount);
    options->readSettings(s);
    s->endGroup();
    emitState();
}

// Unlike readSettings, a missing or invalid entry keeps the present assignment: the default -1
// fails the range check, and nothing is set. The dial keys count from 0 here, as saveProfile
// writes them.
void VelkorControl::loadProfile(QSettings* s)
{
    s->beginGroup(group());
    auto apply = [s](QActionGroup* g, const QString& key, int count) {
        bool ok = false;
        const int n = s->value(key, -1).toInt(&ok);
        if (ok && n >= 0 && n < count)
            g->actions().at(n)->setChecked(true);
    };
    for (int k = 0; k < buttonCount; ++k)
        apply(buttonGroups.at(k), QStringLiteral("FunctionButton%1").arg(k),
              PanelFunctions::keyFunctionCount);
    for (int d = 0; d < dialCount; ++d)
        apply(dialGroups.at(d), QStringLiteral("FunctionDial%1").arg(d),
              PanelFunctions::dialFunctionCount);
    options->loadProfile(s);
    s->endGroup();
}

// The path does not depend on index, so pages share this one file and are told apart by the
// section that group() names.
QString VelkorControl::programOptionsFile()
{
    return configDirectory() + QStringLiteral("/Velkor/options.ini");
}

void VelkorControl::saveProgramOptions()
{
    // The directory has to exist before the file in it can be created. mkpath makes missing
    // parents too and does nothing if the path is already there.
    QDir().mkpath(configDirectory() + QStringLiteral("/Velkor"));
    GuardedIni settings(programOptionsFile(), GuardedIni::ReadWrite);
    writeSettings(&settings);
}

void VelkorControl::loadProgramOptions()
{
    GuardedIni settings(programOptionsFile());
    readSettings(&settings);
}

// Runs on the GUI thread. Button n goes to KeyN and from there to holder n - 1, so Button1 uses
// the function assigned to key 0. Button0 has no action.
void VelkorControl::onButton(Velkor::Buttons button, bool state)
{
    switch (button) {
    case Velkor::Button0: break;
    case Velkor::Button1: Key1(state); break;
    case Velkor::Button2: Key2(state); break;
    case Velkor::Button3: Key3(state); break;
    case Velkor::Button4: Key4(state); break;
    case Velkor::Button5: Key5(state); break;
    case Velkor::Button6: Key6(state); break;
    case Velkor::Button7: Key7(state); break;
    case Velkor::Button8: Key8(state); break;
    case Velkor::Button9: Key9(state); break;
    case Velkor::Button10: Key10(state); break;
    case Velkor::Button11: Key11(state); break;
    case Velkor::Button12: Key12(state); break;
    case Velkor::Button13: Key13(state); break;
    case Velkor::Button14: Key14(state); break;
    }
}

void VelkorControl::onDialButton(Velkor::DialButtons button, bool state)
{
    switch (button) {
    case Velkor::DialButton0: KeyEnc0(state); break;
    case Velkor::DialButton1: KeyEnc1(state); break;
    case Velkor::DialButton2: KeyEnc2(state); break;
    case Velkor::DialButton3: KeyEnc3(state); break;
    }
}

void VelkorControl::onDial(Velkor::Dials dial, int value)
{
    switch (dial) {
    case Velkor::Dial0: Enc0(value); break;
    case Velkor::Dial1: Enc1(value); break;
    case Velkor::Dial2: Enc2(value); break;
    case Velkor::Dial3: Enc3(value); break;
    }
}

void VelkorControl::Key1(bool Status) { pressKey(0, Status); }
void VelkorControl::Key2(bool Status) { pressKey(1, Status); }
void VelkorControl::Key3(bool Status) { pressKey(2, Status); }
void VelkorControl::Key4(bool Status) { pressKey(3, Status); }
void VelkorControl::Key5(bool Status) { pressKey(4, Status); }
void VelkorControl::Key6(bool Status) { pressKey(5, Status); }
void VelkorControl::Key7(bool Status) { pressKey(6, Status); }
void VelkorControl::Key8(bool Status) { pressKey(7, Status); }
void VelkorControl::Key9(bool Status) { pressKey(8, Status); }
void VelkorControl::Key10(bool Status) { pressKey(9, Status); }
void VelkorControl::Key11(bool Status) { pressKey(10, Status); }
void VelkorControl::Key12(bool Status) { pressKey(11, Status); }
void VelkorControl::Key13(bool Status) { pressKey(12, Status); }
void VelkorControl::Key14(bool Status) { pressKey(13, Status); }
// Presses of the dials share the key assignments: after holders 0 to 13 for the keys, dials 1 to 3
// use holders 14 to 16, which fills the 17 groups. Pressing dial 0 does nothing.
void VelkorControl::KeyEnc0(bool) {}
void VelkorControl::KeyEnc1(bool Status) { pressKey(14, Status); }
void VelkorControl::KeyEnc2(bool Status) { pressKey(15, Status); }
void VelkorControl::KeyEnc3(bool Status) { pressKey(16, Status); }
void VelkorControl::Enc1(int Val) { turnDial(1, Val); }
void VelkorControl::Enc2(int Val) { turnDial(2, Val); }
void VelkorControl::Enc3(int Val) { turnDial(3, Val); }

// Shows the key on the page and, on the press alone, runs its assigned function. A release just
// resets the button.
void VelkorControl::pressKey(int holder, bool state)
{
    auto* b = options->findChild<QPushButton*>(QStringLiteral("pbFunc%1").arg(holder + 1));
    if (!state) {
        if (b) {
            b->setChecked(false);
            b->setCheckable(false);
        }
        return;
    }
    if (b) {
        // setChecked is ignored on a button that is not checkable, so the order of these two calls
        // matters.
        b->setCheckable(true);
        b->setChecked(true);
    }
    runButtonFunction(buttonFunction(holder));
}

// Runs the dial's assigned function with the signed number of steps. dial must be an index into
// options->dialTimers as well as a dial number; the callers here pass 1 to 3.
void VelkorControl::turnDial(int dial, int steps)
{
    if (auto* b = options->findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(dial))) {
        b->setCheckable(true);
        b->setChecked(true);
    }
    QTimer* timer = options->dialTimers.at(dial);
    // Starting anew on each turn gives the timer its full 50 ms again, so during steady turning it
    // does not run out.
    timer->stop();
    timer->start(50);
    runDialFunction(dialFunction(dial), steps);
}

// Finds the key by the group that sent the signal, not by the action, so it works when the call
// comes from a signal of one of buttonGroups. Called directly, sender() is null, the index is -1
// and nothing happens.
void VelkorControl::changedFunctionButton(QAction*)
{
    const int k = buttonGroups.indexOf(qobject_cast<QActionGroup*>(sender()));
    if (k < 0)
        return;
    auto* b = options->findChild<QPushButton*>(QStringLiteral("pbFunc%1").arg(k + 1));
    const int n = buttonFunction(k);
    if (!b || n < 0)
        return;
    b->setText(QString::fromLatin1(PanelFunctions::keyFunctions[std::size_t(n)].caption));
    b->setToolTip(QString::fromLatin1(PanelFunctions::keyFunctions[std::size_t(n)].name));
}

void VelkorControl::changedFunctionDial(QAction*)
{
    const int d = dialGroups.indexOf(qobject_cast<QActionGroup*>(sender()));
    if (d < 0)
        return;
    auto* b = options->findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(d));
    const int n = dialFunction(d);
    if (!b || n < 0)
        return;
    b->setText(QString::fromLatin1(PanelFunctions::dialFunctions[std::size_t(n)].caption));
    b->setToolTip(QString::fromLatin1(PanelFunctions::dialFunctions[std::size_t(n)].name));
}

uint VelkorControl::rx() const
{
    return uint(options->ui.cbReceiver->currentIndex());
}

// With an empty list rx() gives a wrapped -1, so runButtonFunction asks this before the functions
// marked with R.
bool VelkorControl::hasReceivers() const
{
    return options->ui.cbReceiver->count() > 0;
}

// Steps through the list and starts over at its end: with two receivers, 0 goes to 1 and 1 back to
// 0. The change signal of the combo box updates the LEDs and listeners.
void VelkorControl::nextReceiver()
{
    QComboBox* box = options->ui.cbReceiver;
    const int next = box->currentIndex() + 1;
    box->setCurrentIndex(next < box->count() ? next : 0);
}

// The case numbers are positions in PanelFunctions::keyFunctions and are also what the settings
// store, so reordering either side changes what assigned keys do. Numbers without a case, such as
// 0 and -1, do nothing.
void VelkorControl::runButtonFunction(int n)
{
    Ui::VelkorOptions& ui = options->ui;
    vtrCommand* c = command.get();
    // The receiver is read once, before the switch. A case that changes the receiver, like 52, has
    // to ask the combo box again.
    const uint r = rx();
    const int volumeStep = ui.sbVolumeStep->value();
    // R: functions need a receiver, M: functions a manager.
    const bool R = hasReceivers();
    DeviceManagerAbstract* m = manager;
    switch (n) {
    case 1: c->panelBandUp(r); break;
    case 2: c->panelBandDown(r); break;
    case 3: c->panelModeUp(r); break;
    case 4: c->panelModeDown(r); break;
    case 5: c->panelVolume(r, volumeStep); break;
    case 6: c->panelVolume(r, -volumeStep); break;
    case 7: c->panelMuteChange(r); break;
    case 8: c->panelBinChange(r); break;
    case 9: c->panelNrChange(r); break;
    case 10: c->panelAnfChange(r); break;
    case 11: c->panelNb1Change(r); break;
    case 12: c->panelNb2Change(r); break;
    case 13: c->panelFilterUp(r); break;
    case 14: c->panelFilterDown(r); break;
    case 15: c->panelSqlChange(r); break;
    case 16: c->panelPaChange(r); break;
    case 17: c->panelAgcUp(r); break;
    case 18: c->panelAgcDown(r); break;
    case 19: c->panelPreampUp(); break;
    case 20: c->panelPreampDown(); break;
    case 21: c->panelStepUp(r); break;
    case 22: c->panelStepDown(r); break;
    case 23: c->panelZoomUp(r); break;
    case 24: c->panelZoomDown(r); break;
    case 25: if (R) c->panelMox(r, false); break;
    case 26: if (R) c->panelTone(r, false); break;
    case 27: if (R) c->panelWideFilter(); break;
    case 28: c->panelPowerChange(); break;
    // Toggling the checkbox is the whole function: the box itself holds the state, and onDdsValue
    // reads it at the next tuning step.
    case 29: ui.chbUseIf->toggle(); break;
    case 30: if (R) nextReceiver(); break;
    case 31: if (R) ui.chbVfoB->toggle(); break;
    case 32: if (R) c->panelEnableVFOB(r, false); break;
    case 33: if (R) c->panelRitEnable(r, 0); break;
    case 34: if (R) c->panelRitReset(r, 0); break;
    case 35: ui.chbUseIf_Rit->toggle(); break;
    case 36: if (R) c->panelXitEnable(r, 0); break;
    case 37: if (R) c->panelXitReset(r, 0); break;
    case 38: if (R) c->panelSplitSw(r); break;
    case 39: if (R) c->panelMoxVoicePlay(r); break;
    case 40: if (R) c->panelVoiceRec(r); break;
    case 41: c->panelRxAntSwitch(); break;
    case 42: if (m) m->setLock(r, !m->lock(r)); break;
    case 43: if (m) m->setVfoaToVfob(r); break;
    case 44: if (m) m->setVfobToVfoa(r); break;
    case 45: if (m) m->setVfoaSwapVfob(r); break;
    case 46: if (m) m->onSwitchApf(r); break;
    // Five neighbouring functions share one call, with the mode counted from 0: 47 gives mode 0
    // and 51 gives mode 4. Functions 54 to 58 do the same below.
    case 47: case 48: case 49: case 50: case 51:
        if (m) m->setMixerMode(n - 47);
        break;
    case 52:
        if (!R)
            break;
        // Moves on first and then mutes every receiver except the new one. From receiver 0 of two,
        // receiver 1 becomes current, 0 is muted and 1 is unmuted.
        nextReceiver();
        if (m)
            for (int i = 0; i < ui.cbReceiver->count(); ++i)
                m->setMute(uint(i), i != ui.cbReceiver->currentIndex());
        break;
    case 53: if (m) m->setSwitchRx2Enable(); break;
    case 54: case 55: case 56: case 57: case 58:
        if (m) m->setMixerVfoMode(r, n - 54);
        break;
    case 59: if (m) m->setVox(r, !m->vox(r)); break;
    case 60: if (m) m->setSwitchNF(r); break;
    case 61: ui.chbAdaptive->toggle(); break;
    case 62: ui.chbFine->toggle(); break;
    default: break;
    }
}

// Sends the steps to RIT if it is on, otherwise to XIT, otherwise to the IF. With XIT on and the
// receiver locked the steps are dropped; they do not fall through to the IF.
void VelkorControl::tuneIf(int steps)
{
    DeviceManagerAbstract* m = manager;
    if (!m)
        return;
    const uint r = rx();
    if (m->rit(r))
        command->panelRitFromIfValue(r, 0, steps);
    else if (m->xit(r)) {
        if (!m->lock(r))
            command->panelXitFromIfValue(r, 0, steps);
    } else
        command->panelIF(r, steps);
}

// The case numbers are positions in PanelFunctions::dialFunctions. For most cases the signed steps
// are multiplied by the step size set on the page; CW speed, RIT, XIT and IF tuning take the raw
// steps.
void VelkorControl::runDialFunction(int n, int steps)
{
    Ui::VelkorOptions& ui = options->ui;
    vtrCommand* c = command.get();
    const uint r = rx();
    switch (n) {
    case 1:
        if (manager) {
            // The new volume is held between -60 and 0. At -3 with a step size of 2, two steps up
            // would give 1 and are cut to 0.
            double v = manager->mainVolume() + double(steps) * ui.sbVolumeStep->value();
            if (v > 0)
                v = 0;
            if (v < -60)
                v = -60;
            manager->setMainVolume(v);
        }
        break;
    case 2: c->panelMicGain(r, steps * ui.sbMicGainStep->value()); break;
    case 3: c->panelSql(r, steps * ui.sbSqlStep->value()); break;
    case 4: c->panelFilterLow(r, steps * ui.sbFilterLowStep->value()); break;
    case 5: c->panelFilterHigh(r, steps * ui.sbFilterHighStep->value()); break;
    case 6: c->panelFilterWidth(r, steps * ui.sbFilterWidthStep->value()); break;
    case 7: c->panelFilterShift(r, steps * ui.sbFilterShiftStep->value()); break;
    case 8: c->panelDrive(r, steps * ui.sbDriveStep->value()); break;
    case 9: tuneIf(steps); break;
    case 10: c->panelRF(r, steps * ui.sbRfGainStep->value()); break;
    case 11: c->panelCwSpeed(r, steps); break;
    case 12: c->panelRitValue(r, 0, steps); break;
    case 13: c->panelXitValue(r, 0, steps); break;
    default: break;
    }
}

// Entry of the tuning dial. It scales the steps by the fine or adaptive mode and hands them to
// ddsTimeout, whose valueChanged signal leads to onDdsValue. If both modes are checked, adaptive
// wins.
void VelkorControl::Enc0(int Val)
{
    const Ui::VelkorOptions& ui = options->ui;
    const bool adaptive = ui.chbAdaptive->isChecked();
    int steps = Val;
    if (ui.chbFine->isChecked() && !adaptive) {
        // Fine mode counts a step as a tenth and collects fractions until a whole step is reached.
        // 4 steps give 0.4 and send nothing; 7 more give 1.1, so 1 is sent and the sum starts
        // again from 0. Turning back subtracts from the sum.
        fineRest = float(double(fineRest) + double(steps) * 0.1);
        const int n = int(fineRest);
        if (n == 0)
            return;
        fineRest = 0;
        steps = n;
    }
    if (adaptive)
        steps *= tuneSpeed.multiplier(AdaptiveSpeed::speedClass(std::abs(steps)));
    ddsTimeout.setValue(QVariant(int(steps)));
}

void VelkorControl::onDdsValue(QVariant value)
{
    // sender() is set when a signal delivers the value. A direct call, or a signal from another
    // kind of object, is dropped here.
    if (!qobject_cast<ValueTimeout*>(sender()))
        return;
    const Ui::VelkorOptions& ui = options->ui;
    const int v = value.toInt();
    const uint r = rx();
    const bool adaptive = ui.chbAdaptive->isChecked();
    // IF tuning needs chbUseIf checked and VFO B off; in the other cases the VFO is tuned, on
    // channel 1 for VFO B and 0 otherwise. In both branches adaptive mode uses the manager's own
    // signals instead of the command object, and without a manager those steps are dropped.
    if (!ui.chbUseIf->isChecked() || ui.chbVfoB->isChecked()) {
        const uint channel = ui.chbVfoB->isChecked() ? 1 : 0;
        if (!adaptive)
            command->panelVFO(r, channel, v);
        else if (manager)
            emit manager->panelTuneVfo(r, channel, v);
    } else if (!adaptive) {
        tuneIf(v);
    } else if (manager) {
        emit manager->panelTuneIF(r, v);
    }
    // The dial drawn on the page follows the knob, but just while the page can be seen. With a
    // maximum of 100, a value of 98 and 5 steps give 3.
    if (options->isVisible()) {
        QDial* dial = ui.dialFunc1;
        dial->setValue((dial->value() + v) % dial->maximum());
    }
}

// The slot numbers are uneven: 26-30 run functions 28-32 and 31-33 run functions 25-27.
void VelkorControl::setFuncButton2() { runButtonFunction(1); }
// Outside the uneven range the slot number is the function number plus one, so slots 2 to 25 run
// functions 1 to 24. These slots run a fixed function and do not look at the key assignments.
void VelkorControl::setFuncButton3() { runButtonFunction(2); }
void VelkorControl::setFuncButton4() { runButtonFunction(3); }
void VelkorControl::setFuncButton5() { runButtonFunction(4); }
void VelkorControl::setFuncButton6() { runButtonFunction(5); }
void VelkorControl::setFuncButton7() { runButtonFunction(6); }
void VelkorControl::setFuncButton8() { runButtonFunction(7); }
void VelkorControl::setFuncButton9() { runButtonFunction(8); }
void VelkorControl::setFuncButton10() { runButtonFunction(9); }
void VelkorControl::setFuncButton11() { runButtonFunction(10); }
void VelkorControl::setFuncButton12() { runButtonFunction(11); }
void VelkorControl::setFuncButton13() { runButtonFunction(12); }
void VelkorControl::setFuncButton14() { runButtonFunction(13); }
void VelkorControl::setFuncButton15() { runButtonFunction(14); }
void VelkorControl::setFuncButton16() { runButtonFunction(15); }
void VelkorControl::setFuncButton17() { runButtonFunction(16); }
void VelkorControl::setFuncButton18() { runButtonFunction(17); }
void VelkorControl::setFuncButton19() { runButtonFunction(18); }
void VelkorControl::setFuncButton20() { runButtonFunction(19); }
void VelkorControl::setFuncButton21() { runButtonFunction(20); }
void VelkorControl::setFuncButton22() { runButtonFunction(21); }
void VelkorControl::setFuncButton23() { runButtonFunction(22); }
void VelkorControl::setFuncButton24() { runButtonFunction(23); }
void VelkorControl::setFuncButton25() { runButtonFunction(24); }
void VelkorControl::setFuncButton26() { runButtonFunction(28); }
void VelkorControl::setFuncButton27() { runButtonFunction(29); }
void VelkorControl::setFuncButton28() { runButtonFunction(30); }
void VelkorControl::setFuncButton29() { runButtonFunction(31); }
void VelkorControl::setFuncButton30() { runButtonFunction(32); }
void VelkorControl::setFuncButton31() { runButtonFunction(25); }
void VelkorControl::setFuncButton32() { runButtonFunction(26); }
void VelkorControl::setFuncButton33() { runButtonFunction(27); }
// From here to slot 63 the function is again one below the slot number: 34 runs 33 and 63 runs 62.
void VelkorControl::setFuncButton34() { runButtonFunction(33); }
void VelkorControl::setFuncButton35() { runButtonFunction(34); }
void VelkorControl::setFuncButton36() { runButtonFunction(35); }
void VelkorControl::setFuncButton37() { runButtonFunction(36); }
void VelkorControl::setFuncButton38() { runButtonFunction(37); }
void VelkorControl::setFuncButton39() { runButtonFunction(38); }
void VelkorControl::setFuncButton40() { runButtonFunction(39); }
void VelkorControl::setFuncButton41() { runButtonFunction(40); }
void VelkorControl::setFuncButton42() { runButtonFunction(41); }
void VelkorControl::setFuncButton43() { runButtonFunction(42); }
void VelkorControl::setFuncButton44() { runButtonFunction(43); }
void VelkorControl::setFuncButton45() { runButtonFunction(44); }
void VelkorControl::setFuncButton46() { runButtonFunction(45); }
void VelkorControl::setFuncButton47() { runButtonFunction(46); }
void VelkorControl::setFuncButton48() { runButtonFunction(47); }
void VelkorControl::setFuncButton49() { runButtonFunction(48); }
void VelkorControl::setFuncButton50() { runButtonFunction(49); }
void VelkorControl::setFuncButton51() { runButtonFunction(50); }
void VelkorControl::setFuncButton52() { runButtonFunction(51); }
void VelkorControl::setFuncButton53() { runButtonFunction(52); }
void VelkorControl::setFuncButton54() { runButtonFunction(53); }
void VelkorControl::setFuncButton55() { runButtonFunction(54); }
void VelkorControl::setFuncButton56() { runButtonFunction(55); }
void VelkorControl::setFuncButton57() { runButtonFunction(56); }
void VelkorControl::setFuncButton58() { runButtonFunction(57); }
void VelkorControl::setFuncButton59() { runButtonFunction(58); }
void VelkorControl::setFuncButton60() { runButtonFunction(59); }
void VelkorControl::setFuncButton61() { runButtonFunction(60); }
void VelkorControl::setFuncButton62() { runButtonFunction(61); }
void VelkorControl::setFuncButton63() { runButtonFunction(62); }
// For the dials, slot and function numbers are the same. value is the signed number of steps, as
// turnDial passes it.
void VelkorControl::setFuncDial1(int value) { runDialFunction(1, value); }
void VelkorControl::setFuncDial2(int value) { runDialFunction(2, value); }
void VelkorControl::setFuncDial3(int value) { runDialFunction(3, value); }
void VelkorControl::setFuncDial4(int value) { runDialFunction(4, value); }
void VelkorControl::setFuncDial5(int value) { runDialFunction(5, value); }
void VelkorControl::setFuncDial6(int value) { runDialFunction(6, value); }
void VelkorControl::setFuncDial7(int value) { runDialFunction(7, value); }
void VelkorControl::setFuncDial8(int value) { runDialFunction(8, value); }
void VelkorControl::setFuncDial9(int value) { runDialFunction(9, value); }
void VelkorControl::setFuncDial10(int value) { runDialFunction(10, value); }
void VelkorControl::setFuncDial11(int value) { runDialFunction(11, value); }
void VelkorControl::setFuncDial12(int value) { runDialFunction(12, value); }
void VelkorControl::setFuncDial13(int value) { runDialFunction(13, value); }
