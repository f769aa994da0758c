/*
 * Runs one panel page: it joins the form, the HID panel, the audio server, the PTT serial port and
 * the command object. Checking the enable box only starts a timer; its ticks look for the device
 * and, once it opens, send it the page's whole state. Key and knob events are queued to the page's
 * thread and become commands, while PTT and paddle events are handled directly on the emitting
 * thread from copies of the widget values. Settings are applied through the widgets, whose signals
 * carry them on to the panel, port and command object.
 */
#include "Velkor2Control.h"

#include "AudioHubAbstract.h"
#include "BridgeAbstract.h"
#include "CheckedConnect.h"
#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "HidApi.h"
#include "Link.h"
#include "PanelFunctions.h"
#include "PromptService.h"
#include "RenderArea.h"

#include <QAction>
#include <QActionGroup>
#include <QIODevice>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <stdexcept>

namespace {

// PTT port settings by index: 9600 baud, 8 data bits, no parity, one stop bit, no flow control.
constexpr int baud9600 = 3;
constexpr int data8 = 3;
constexpr int noParity = 0;
constexpr int oneStop = 0;
constexpr int noFlow = 0;

// Entries of the PTT transfer box.
constexpr int pttToRpx = 1;
// Choosing this entry also shows the port's option group. In onPtt, a mode that is neither of
// these two goes to the CW key control.
constexpr int pttToPort = 2;

// Used by moveMainDial when the form's dial has no positive maximum.
constexpr int dialMainRange = 512;
// Equal to PanelAudio::silentDb, so a reset meter and a reset peak show the same level.
constexpr double silentDb = -90.0;

// Position in the order the actions were added, which buildMenus makes the function number; -1
// when nothing is checked.
int checkedPosition(const QActionGroup* group)
{
    QAction* checked = group->checkedAction();
    return checked ? group->actions().indexOf(checked) : -1;
}

} // namespace

Velkor2Control::Velkor2Control(DeviceManagerAbstract* manager_, BridgeAbstract* bridge_,
                               const std::shared_ptr<vtrCommand>& command_)
    : manager(manager_)
    , bridge(bridge_)
    , commandBus(command_)
    , command(std::make_unique<Velkor2Command>(manager_, command_))
    , panelAudio(std::make_unique<kv::velkor2::PanelAudio>(
          [this](kv::audio::AudioSpan block) { return panel.writeHeadphones(block); },
          [this](double mic, double phone) {
              // Emitted on the panel's reader thread; the meters live on the page's thread, so the
              // automatic connections queue these values.
              emit micLevel(mic);
              emit phoneLevel(phone);
          },
          [this] {
              // Looked up for each block, so a page without a bridge or server just skips the
              // call.
              if (kv::audio::AudioServerAbstract* server = audioServer())
                  server->notifyListeners();
          }))
{
    // Button and knob events arrive through queued connections, which need their argument types
    // registered.
    qRegisterMetaType<Velkor2::Buttons>("Velkor2::Buttons");
    qRegisterMetaType<Velkor2::Knobs>("Velkor2::Knobs");
    SDR::registerCwParamMetaType();

    SerialPortAbstract* port = pttPort.port();
    port->setBaudRate(baud9600);
    port->setDataBits(data8);
    port->setParity(noParity);
    port->setStopBits(oneStop);
    port->setFlowControl(noFlow);
    retryTimer.setInterval(retryMs);
    dialThrottle.setTimeout(10);

    initVelkor2Resources();
    ui.setupUi(this);

    // The monitor can depend on transmitting, so each change of that state works it out again.
    subscribeTransmitting([this](bool) { onMonUpdate(); });

    micMeter = new RenderArea;
    micMeter->setObjectName(QStringLiteral("micMeter"));
    micMeter->setMinimumWidth(1);
    ui.layoutMicLevel->addWidget(micMeter);
    phoneMeter = new RenderArea;
    phoneMeter->setObjectName(QStringLiteral("phoneMeter"));
    phoneMeter->setMinimumWidth(1);
    ui.layoutPhoneLevel->addWidget(phoneMeter);
    CHECKED_CONNECT(this, &Velkor2Control::micLevel, micMeter, &RenderArea::setLevel);
    CHECKED_CONNECT(this, &Velkor2Control::phoneLevel, phoneMeter, &RenderArea::setLevel);
    micMeter->setLevel(silentDb);
    phoneMeter->setLevel(silentDb);

    // Taken once here because cwParamChanged only reports later changes.
    if (manager)
        cwParam = manager->cwParam();

    if (kv::audio::AudioServerAbstract* server = audioServer()) {
        server->addSource(panelAudio->source());
        server->addDestination(panelAudio->destination());
    }
    // Comes before connectForm, since setOutput(true) gives the full target only once the gain is
    // enabled.
    panelAudio->gain().enable(1.0f);
    // The listener holds a bare pointer to panelAudio, so the destructor must remove it before
    // that object goes.
    panel.setMicrophoneListener(
        [audio = panelAudio.get()](kv::audio::AudioSpan block) { audio->onMicrophone(block); });

    // Connected before the receiver box is filled, so that setReceiverCount(1) below already
    // reaches onReceiver and sets the command object's receiver to 0.
    connectForm();

    // Widget names count from 1 and list positions from 0: pbFunc1 is buttons[0], the panel's
    // button 0. A name that is not found leaves a null entry, which keeps the later positions
    // right.
    for (int i = 1; i <= buttonCount; ++i)
        buttons << findChild<QPushButton*>(QStringLiteral("pbFunc%1").arg(i));
    for (int j = 1; j <= dialCount; ++j)
        dials << findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(j));

    // The spin box signals only changes, so its starting value is sent here.
    if (kv::audio::AudioServerAbstract* server = audioServer())
        server->setLevel(float(ui.sbVoxThreshold->value()));

    buildMenus();
    ui.gpPttTransfer->hide();
    // Must be filled before readSettings, which looks up the stored port name among these entries.
    ui.cbPortName->addItems(port->availablePorts());
    setReceiverCount(1);
}

// Callers from outside are cut off first, while panelAudio and the panel still exist; only then
// are the port and panel closed and the menus freed.
Velkor2Control::~Velkor2Control()
{
    // Once removed, the audio server makes no further call into the page's endpoints.
    if (kv::audio::AudioServerAbstract* server = audioServer()) {
        server->removeSource(panelAudio->source());
        server->removeDestination(panelAudio->destination());
    }
    // Returns once a microphone block in progress is handled.
    panel.setMicrophoneListener({});
    pttPort.port()->close();
    if (panel.isOpen())
        panel.close();
    // The menus have no parent and QPushButton::setMenu takes no ownership, so they are deleted
    // here together with their actions. The action groups are children of the page.
    qDeleteAll(buttonMenus);
    qDeleteAll(dialMenus);
}

// Connection order is part of the behaviour: slots on one signal run in the order they were
// connected, so the copies used by onPtt and onDashDot are up to date before slots such as
// onReceiver run.
void Velkor2Control::connectForm()
{
    // The reader thread's copies follow their widgets before anything else reacts.
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { receiverIndex = i; }, Qt::DirectConnection);
    CHECKED_CONNECT(ui.cbPttTransfer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { transferMode = i; }, Qt::DirectConnection);
    CHECKED_CONNECT(ui.chbEnableComPort, &QCheckBox::toggled, this, [this](bool on) { portEnabled = on; });
    CHECKED_CONNECT(ui.chbDTR, &QCheckBox::toggled, this, [this](bool on) { portDtr = on; });
    CHECKED_CONNECT(ui.chbRTS, &QCheckBox::toggled, this, [this](bool on) { portRts = on; });
    // The signals report changes only, so the copies take their starting values here.
    receiverIndex = ui.cbReceiver->currentIndex();
    transferMode = ui.cbPttTransfer->currentIndex();
    portEnabled = ui.chbEnableComPort->isChecked();
    portDtr = ui.chbDTR->isChecked();
    portRts = ui.chbRTS->isChecked();

    CHECKED_CONNECT(ui.chbEnable, &QCheckBox::toggled, this, &Velkor2Control::onOpen);
    CHECKED_CONNECT(&retryTimer, &QTimer::timeout, this, &Velkor2Control::retryOpen);
    // Queued because the handlers for keys and knobs touch widgets, which only the page's thread
    // may do.
    CHECKED_CONNECT(&panel, &Velkor2::buttonChanged, this, &Velkor2Control::onButton,
                    Qt::QueuedConnection);
    CHECKED_CONNECT(&panel, &Velkor2::knobChanged, this, &Velkor2Control::onKnob,
                    Qt::QueuedConnection);
    // Direct, so that keying does not wait for the page's event loop. The handlers run on the
    // emitting thread and must therefore use the copied values and never read the widgets.
    CHECKED_CONNECT(&panel, &Velkor2::pttChanged, this, &Velkor2Control::onPtt,
                    Qt::DirectConnection);
    CHECKED_CONNECT(&panel, &Velkor2::dashDotChanged, this, &Velkor2Control::onDashDot,
                    Qt::DirectConnection);
    CHECKED_CONNECT(&dialThrottle, &ValueTimeout::valueChanged, this,
                    &Velkor2Control::onThrottledDial);
    CHECKED_CONNECT(ui.chbEncoderLed, &QCheckBox::toggled, this, &Velkor2Control::onEncoderLed);
    CHECKED_CONNECT(ui.chbKeyLed, &QCheckBox::toggled, this, &Velkor2Control::onBackgroundLed);
    CHECKED_CONNECT(&encoderTimer, &QTimer::timeout, this, &Velkor2Control::onEncoderTimeout);
    CHECKED_CONNECT(ui.chbEnableComPort, &QCheckBox::toggled, this,
                    &Velkor2Control::onSerialPortOpen);
    CHECKED_CONNECT(ui.cbReceiver, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &Velkor2Control::onReceiver, Qt::DirectConnection);
    CHECKED_CONNECT(ui.cbPttTransfer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { ui.gpPttTransfer->setVisible(i == pttToPort); },
                    Qt::DirectConnection);
    if (manager) {
        // By name: the manager's class is the program's own copy of the interface.
        CHECKED_CONNECT(manager, SIGNAL(cwParamChanged(SDR::CwParam)), this,
                        SLOT(setCwParam(SDR::CwParam)));
        CHECKED_CONNECT(manager, SIGNAL(moxChanged(uint, bool)), this, SLOT(onTrx(uint, bool)));
        CHECKED_CONNECT(manager, SIGNAL(monVolumeChanged(double)), this, SLOT(onMonVolume(double)));
    }

    // The form drives the key and dial functions.
    Velkor2Command* c = command.get();
    CHECKED_CONNECT(ui.chbUseIf, &QCheckBox::toggled, c, &Velkor2Command::onTuneIF);
    CHECKED_CONNECT(ui.chbUseIf_Rit, &QCheckBox::toggled, c, &Velkor2Command::onTuneIFasRIT);
    CHECKED_CONNECT(ui.chbUseIf_Xit, &QCheckBox::toggled, c, &Velkor2Command::onTuneIFasXIT);
    CHECKED_CONNECT(ui.chbVfoB, &QCheckBox::toggled, c, &Velkor2Command::onEnableVFOB);
    // The same box drives both the command object and the panel's LED, so a change from the form
    // or from a panel key updates both.
    CHECKED_CONNECT(ui.chbVfoB, &QCheckBox::toggled, this,
                    [this](bool on) { panel.setLed(Velkor2::LedVfoB, on); });
    CHECKED_CONNECT(ui.chbFine, &QCheckBox::toggled, c, &Velkor2Command::setFine);
    CHECKED_CONNECT(ui.chbAdaptive, &QCheckBox::toggled, c, &Velkor2Command::setAdaptive);
    const auto spin = QOverload<int>::of(&QSpinBox::valueChanged);
    CHECKED_CONNECT(ui.sbVolumeStep, spin, c, &Velkor2Command::setVolumeStep);
    CHECKED_CONNECT(ui.sbMicGainStep, spin, c, &Velkor2Command::setMicGainStep);
    CHECKED_CONNECT(ui.sbSqlStep, spin, c, &Velkor2Command::setSquelchStep);
    CHECKED_CONNECT(ui.sbFilterLowStep, spin, c, &Velkor2Command::setFilterLowStep);
    CHECKED_CONNECT(ui.sbFilterHighStep, spin, c, &Velkor2Command::setFilterHighStep);
    CHECKED_CONNECT(ui.sbFilterWidthStep, spin, c, &Velkor2Command::setFilterWidthStep);
    CHECKED_CONNECT(ui.sbFilterShiftStep, spin, c, &Velkor2Command::setFilterShiftStep);
    CHECKED_CONNECT(ui.sbDriveStep, spin, c, &Velkor2Command::setDriveStep);
    CHECKED_CONNECT(ui.sbRfGainStep, spin, c, &Velkor2Command::setAgcStep);

    // A panel key can flip a page setting; each goes through its widget.
    CHECKED_CONNECT(c, &Velkor2Command::swapDdsIF, ui.chbUseIf, &QCheckBox::toggle);
    // Steps to the next receiver and wraps: with two entries, index 0 goes to 1 and 1 goes to (1 +
    // 1) % 2 = 0. An empty box is skipped, since the remainder by 0 is undefined.
    CHECKED_CONNECT(c, &Velkor2Command::switchReceiver, this, [this] {
        const int n = ui.cbReceiver->count();
        if (n > 0)
            ui.cbReceiver->setCurrentIndex((ui.cbReceiver->currentIndex() + 1) % n);
    });
    CHECKED_CONNECT(c, &Velkor2Command::switchChannel, ui.chbVfoB, &QCheckBox::toggle);
    CHECKED_CONNECT(c, &Velkor2Command::switchTuneRitIF, ui.chbUseIf_Rit, &QCheckBox::toggle);
    CHECKED_CONNECT(c, &Velkor2Command::switchAdaptiveTune, ui.chbAdaptive, &QCheckBox::toggle);
    CHECKED_CONNECT(c, &Velkor2Command::switchFineTune, ui.chbFine, &QCheckBox::toggle);

    // Microphone processing, monitor and headphone output.
    CHECKED_CONNECT(ui.chbLowpass, &QCheckBox::toggled, this,
                    [this](bool on) { panel.setLowpassEnabled(on); });
    CHECKED_CONNECT(ui.sbLpf, spin, this, [this](int hz) { panel.setLowpassFrequency(hz); });
    CHECKED_CONNECT(ui.chbNoiseGate, &QCheckBox::toggled, this,
                    [this](bool on) { panel.setNoiseGateEnabled(on); });
    CHECKED_CONNECT(ui.sbNoiseGateThreshold, spin, this,
                    [this](int db) { panel.setNoiseGateThreshold(db); });
    CHECKED_CONNECT(ui.chbCompressor, &QCheckBox::toggled, this,
                    [this](bool on) { panel.setCompressorEnabled(on); });
    CHECKED_CONNECT(ui.sbCompressorRatio, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    [this](double ratio) { panel.setCompressorRatio(ratio); });
    CHECKED_CONNECT(ui.sbCompressorThreshold, spin, this,
                    [this](int db) { panel.setCompressorThreshold(db); });
    CHECKED_CONNECT(ui.chbAgc, &QCheckBox::toggled, this, [this](bool on) { panel.setAgcEnabled(on); });
    CHECKED_CONNECT(ui.sbAgcGain, spin, this, [this](int db) { panel.setAgcGain(db); });
    CHECKED_CONNECT(ui.sbVoxThreshold, spin, this, [this](int db) {
        if (kv::audio::AudioServerAbstract* server = audioServer())
            server->setLevel(float(db));
    });
    CHECKED_CONNECT(ui.chbSoundOut, &QCheckBox::toggled, this,
                    [this](bool on) { panelAudio->gain().setOutput(on); });
    // onMonUpdate is overloaded; the signal needs the form that takes a bool.
    CHECKED_CONNECT(ui.chbMonEnable, &QCheckBox::toggled, this,
                    QOverload<bool>::of(&Velkor2Control::onMonUpdate));
    CHECKED_CONNECT(ui.chbMonInTX, &QCheckBox::toggled, this,
                    QOverload<bool>::of(&Velkor2Control::onMonUpdate));
}

// Builds one menu and one exclusive action group per key and per dial. Actions are created in the
// order of the function tables, so an action's position in its group is its function number;
// checkedPosition and readSettings depend on that.
void Velkor2Control::buildMenus()
{
    using namespace PanelFunctions;
    buttonMenuActions.resize(buttonCount);
    for (int i = 0; i < buttonCount; ++i) {
        auto* menu = new QMenu;
        QVector<QAction*>& actions = buttonMenuActions[i];
        for (const KeyFunction& f : keyFunctions) {
            QAction* a = menu->addAction(QString::fromLatin1(f.name));
            // Tells onReassignButton which key the action belongs to.
            a->setProperty("button_index", i);
            actions << a;
        }
        QList<QMenu*> submenus;
        for (const char* title : submenuTitles)
            submenus << new QMenu(tr(title), menu);
        // submenuOrders holds function numbers, so it may list them in any order without changing
        // an action's number. The QAction objects are shared between menu and submenu, not copied.
        for (std::size_t s = 0; s < submenuOrders.size(); ++s)
            for (int f : submenuOrders[s])
                submenus[int(s)]->addAction(actions.at(f));
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        for (QAction* a : actions) {
            a->setCheckable(true);
            group->addAction(a);
        }
        // Function 0 is the starting choice, checked before the group is connected, so
        // onReassignButton does not run for it.
        actions.first()->setChecked(true);
        CHECKED_CONNECT(group, &QActionGroup::triggered, this, &Velkor2Control::onReassignButton);
        buttonMenus << menu;
        buttonGroups << group;
        if (auto* b = findChild<QPushButton*>(QStringLiteral("pbFunc%1").arg(i + 1))) {
            b->setMenu(menu);
            b->setToolTip(QString::fromLatin1(keyFunctions[0].name));
        }
        // Only function 0 stays at the top level. removeAction does not delete: the others remain
        // children of this menu and are reached through the submenus, which are added last to
        // stand below it.
        for (QAction* a : actions.mid(1))
            menu->removeAction(a);
        for (QMenu* sub : submenus)
            menu->addMenu(sub);
    }
    // Dials have few enough needs for a flat menu: the same group order rule applies, but there
    // are no submenus.
    for (int j = 0; j < dialCount; ++j) {
        auto* menu = new QMenu;
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        for (const DialFunction& f : dialFunctions) {
            QAction* a = menu->addAction(QString::fromLatin1(f.name));
            a->setProperty("encoder_index", j);
            a->setCheckable(true);
            group->addAction(a);
        }
        group->actions().first()->setChecked(true);
        CHECKED_CONNECT(group, &QActionGroup::triggered, this, &Velkor2Control::onReassignDial);
        dialMenus << menu;
        dialGroups << group;
        if (auto* b = findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(j + 1))) {
            b->setMenu(menu);
            b->setToolTip(QString::fromLatin1(dialFunctions[0].name));
        }
    }
}

// Changing the count also resets the choice. clear() moves the index to -1 and the first addItem
// moves it to 0, so onReceiver runs for both and the first receiver ends up selected. An equal
// count returns early and keeps the current choice.
void Velkor2Control::setReceiverCount(int count)
{
    if (count == ui.cbReceiver->count())
        return;
    ui.cbReceiver->clear();
    for (int i = 1; i <= count; ++i)
        ui.cbReceiver->addItem(tr("RX ") + QString::number(i), QVariant());
}

kv::audio::AudioServerAbstract* Velkor2Control::audioServer() const
{
    return bridge ? bridge->audioServer() : nullptr;
}

// Read from the manager at each use, so a key control that is replaced there is picked up. Callers
// must expect null.
CwKeyControlAbstract* Velkor2Control::keyControl() const
{
    return manager ? manager->cwKeyControl : nullptr;
}

// Switching on does not open anything itself; retryOpen does that on a later timer tick. Switching
// off closes the panel before the peaks are reset, because resetPeaks must not run while a
// microphone block is being handled.
void Velkor2Control::onOpen(bool state)
{
    if (state) {
        retryTimer.start(retryMs);
        return;
    }
    if (panel.isOpen())
        panel.close();
    retryTimer.stop();
    if (kv::audio::AudioServerAbstract* server = audioServer())
        server->setEnable(false);
    // Queued behind the levels the reader sent before it stopped.
    QMetaObject::invokeMethod(micMeter, "setLevel", Qt::QueuedConnection, Q_ARG(double, silentDb));
    QMetaObject::invokeMethod(phoneMeter, "setLevel", Qt::QueuedConnection, Q_ARG(double, silentDb));
    setIcons(false);
    panelAudio->resetPeaks();
}

// Runs on each tick of retryTimer until the panel opens. With no device found, or a failed open,
// it returns with the timer still running, so the next tick tries again. After a successful open
// it stops the timer and brings the panel in line with the page.
void Velkor2Control::retryOpen()
{
    if (panel.isOpen())
        return;
    const QVector<vtr::HidDeviceInfo> found =
        vtr::hidApi().enumerate(kv::velkor2::HidDevice::vendorId, kv::velkor2::HidDevice::productId);
    if (found.isEmpty())
        return;
    // Key states and microphone samples left from an earlier connection are dropped before open(),
    // since new events and blocks can arrive as soon as it succeeds.
    ptt = dash = dot = false;
    panelAudio->source()->ring().reset();
    // Where several matching devices are present, the first one listed is used.
    if (!panel.open(found.first().path))
        return;
    if (kv::audio::AudioServerAbstract* server = audioServer())
        server->setEnable(true);
    // From here the panel is given the current state of the form, as the widgets' signals report
    // only changes and may have fired while it was closed.
    panel.setLed(Velkor2::LedVfoB, ui.chbVfoB->isChecked());
    const int r = ui.cbReceiver->currentIndex();
    panel.setLed(Velkor2::LedSecondRx, r >= 1);
    // Sets the transmit LED and the transmitting state from the manager's present state. An empty
    // receiver box gives -1 and is skipped.
    if (manager && r >= 0)
        onTrx(uint(r), manager->mox(uint(r)));
    panel.setLed(Velkor2::LedEncoder, ui.chbEncoderLed->isChecked());
    panel.setLed(Velkor2::LedKeyBacklight, ui.chbKeyLed->isChecked());
    retryTimer.stop();
    onMonVolume(double(monitorVolume));
    // Counts the level period from now, so the first levels are sent once more than 30 ms have
    // passed.
    panelAudio->startLevelClock();
    setIcons(true);
    sendProcessing();
    sendCwCore();
}

void Velkor2Control::setIcons(bool enabled)
{
    ui.lbHeadphone->setPixmap(QPixmap(enabled ? QStringLiteral(":/Velkor2/headphone_enable.png")
                                              : QStringLiteral(":/Velkor2/headphone_disable.png")));
    ui.lbMic->setPixmap(QPixmap(enabled ? QStringLiteral(":/Velkor2/mic_enable.png")
                                        : QStringLiteral(":/Velkor2/mic_disable.png")));
}

// Mirrors a panel key on its form button and runs its function on the press only; the release just
// restores the button.
void Velkor2Control::onButton(Velkor2::Buttons button, bool pressed)
{
    // The number comes from the panel and is used as a list index below.
    if (button < 0 || button >= buttonCount)
        return;
    QPushButton* b = buttons.at(int(button));
    if (pressed) {
        // setChecked has no effect on a button that is not checkable, so this comes first. The
        // button is checkable only while held, which is also how onEncoderTimeout recognises
        // pressed ones.
        b->setCheckable(true);
        b->setChecked(true);
        command->execute(int(button), true);
    } else {
        b->setChecked(false);
        b->setCheckable(false);
    }
}

// The main knob goes through dialThrottle and reaches the command object from onThrottledDial; the
// other knobs are passed on at once.
void Velkor2Control::onKnob(Velkor2::Knobs knob, int steps)
{
    if (knob == Velkor2::MainKnob)
        dialThrottle.setValue(QVariant(steps));
    else
        onDial(knob, steps);
}

// Handles whatever step value dialThrottle reports. The main dial is knob 0 for the command
// object.
void Velkor2Control::onThrottledDial(const QVariant& value)
{
    const int steps = value.toInt();
    moveMainDial(steps);
    command->knob(0, steps);
}

void Velkor2Control::moveMainDial(int steps)
{
    // Turning up past the end starts again from the bottom: with a maximum of 512, 510 and 5 steps
    // give 515 % 512 = 3.
    const int range = ui.dialMain->maximum() > 0 ? ui.dialMain->maximum() : dialMainRange;
    ui.dialMain->setValue((ui.dialMain->value() + steps) % range);
}

void Velkor2Control::onDial(Velkor2::Knobs dial, int steps)
{
    if (dial == Velkor2::MainKnob)
        moveMainDial(steps);
    command->knob(int(dial), steps);
}

// Runs on the thread that emits the event. keying turns the press or release and the copied
// settings into a route, and the rest follows that route's mode, receiver and lines, not the
// form's current choices.
void Velkor2Control::onPtt(bool state)
{
    ptt = state;
    // The receiver copy is -1 while the box is empty, for example during setReceiverCount; max()
    // makes that receiver 0 before the unsigned cast.
    const PanelKeying::PttRoute route = keying.ptt(
        state, {transferMode.load(), uint(std::max(0, receiverIndex.load())), portDtr.load(), portRts.load()});
    const uint r = route.receiver;
    switch (route.mode) {
    case pttToPort:
        // With the port disabled the event ends here and is not sent by another path.
        if (portEnabled.load()) {
            SerialPortAbstract* port = pttPort.port();
            // Each chosen line follows the PTT state, up on press and down on release; a line that
            // is not chosen is left untouched.
            if (route.dtr)
                port->setDataTerminalReady(state);
            if (route.rts)
                port->setRequestToSend(state);
        }
        break;
    case pttToRpx:
        if (manager)
            manager->setTxTransfer(r, state);
        break;
    default:
        if (CwKeyControlAbstract* keys = keyControl())
            keys->setTrx(r, 1, state);
        break;
    }
}

// Like onPtt, runs on the emitting thread and touches no widgets. The receiver comes from keying,
// which is given the paddle states together with the copied choice.
void Velkor2Control::onDashDot(bool dash_, bool dot_)
{
    dash = dash_;
    dot = dot_;
    const uint r = keying.paddles(dash_, dot_, uint(std::max(0, receiverIndex.load())));
    if (CwKeyControlAbstract* keys = keyControl())
        keys->setPaddles(r, 1, dash_, dot_);
}

// The function number indexes the table unchecked, so callers test it with isKeyFunction first. A
// key out of range or without a button is ignored, because value() then gives null.
void Velkor2Control::showKeyFunction(int key, int function)
{
    if (QPushButton* b = buttons.value(key)) {
        b->setText(QString::fromLatin1(PanelFunctions::keyFunctions[std::size_t(function)].caption));
        b->setToolTip(QString::fromLatin1(PanelFunctions::keyFunctions[std::size_t(function)].name));
    }
}

// The same rule as showKeyFunction: the caller checks the number with isDialFunction.
void Velkor2Control::showDialFunction(int dial, int function)
{
    if (QPushButton* b = dials.value(dial)) {
        b->setText(QString::fromLatin1(PanelFunctions::dialFunctions[std::size_t(function)].caption));
        b->setToolTip(QString::fromLatin1(PanelFunctions::dialFunctions[std::size_t(function)].name));
    }
}

// Reached when the user picks a menu entry. The group that sent the signal gives the key whose
// caption changes, and the action's button_index gives the key passed to the command object;
// buildMenus sets both to the same number. Called directly instead of by a signal, sender() is
// null and nothing happens.
void Velkor2Control::onReassignButton(QAction* action)
{
    auto* group = qobject_cast<QActionGroup*>(sender());
    if (!group || !action)
        return;
    const int i = buttonGroups.indexOf(group);
    if (i < 0)
        return;
    // The group is exclusive and already updated, so its checked action is the one just picked.
    const int f = checkedPosition(group);
    if (!PanelFunctions::isKeyFunction(f))
        return;
    showKeyFunction(i, f);
    bool ok = false;
    const int k = action->property("button_index").toInt(&ok);
    if (!ok)
        return; // "failed to find button contains this action"
    // An out_of_range from the command object is dropped here so that it does not leave the slot,
    // as Qt does not support exceptions passing through signal delivery.
    try {
        command->setButtonFunction(k, f);
    } catch (const std::out_of_range&) {
    }
}

// The dial counterpart of onReassignButton; here the group's position alone names the dial.
void Velkor2Control::onReassignDial(QAction* action)
{
    auto* group = qobject_cast<QActionGroup*>(sender());
    if (!group || !action)
        return;
    const int j = dialGroups.indexOf(group);
    if (j < 0 || j >= dialCount)
        return;
    const int f = checkedPosition(group);
    if (!PanelFunctions::isDialFunction(f))
        return;
    showDialFunction(j, f);
    try {
        command->setDialFunction(j, f);
    } catch (const std::out_of_range&) {
    }
}

// Nothing is lost while the panel is closed: retryOpen sends the box's state when it opens.
void Velkor2Control::onEncoderLed(bool state)
{
    if (panel.isOpen())
        panel.setLed(Velkor2::LedEncoder, state);
}

// Skipped while closed for the same reason as onEncoderLed.
void Velkor2Control::onBackgroundLed(bool state)
{
    if (panel.isOpen())
        panel.setLed(Velkor2::LedKeyBacklight, state);
}

// Releases each key button still shown as pressed, without running any command.
void Velkor2Control::onEncoderTimeout()
{
    for (QPushButton* b : qAsConst(buttons)) {
        if (b && b->isCheckable()) {
            b->setChecked(false);
            b->setCheckable(false);
        }
    }
}

// The port name is read at the moment the box is checked, so it has to be selected beforehand;
// readSettings keeps to that order.
void Velkor2Control::onSerialPortOpen(bool state)
{
    SerialPortAbstract* port = pttPort.port();
    if (!state) {
        port->close();
        return;
    }
    const QString name = ui.cbPortName->currentText();
    port->setPortName(name);
    port->setBaudRate(baud9600);
    port->setDataBits(data8);
    port->setParity(noParity);
    port->setStopBits(oneStop);
    port->setFlowControl(noFlow);
    if (port->open(QIODevice::ReadWrite)) {
        // Both lines start low, so opening the port does not leave a transmitter keyed; onPtt
        // raises them later.
        port->setDataTerminalReady(false);
        port->setRequestToSend(false);
        return;
    }
    vtr::prompts().critical(this, tr("Velkor2"),
                            tr("Failed to open ") + name + QStringLiteral(" !\n") + port->errorString());
    // Unchecking sends toggled(false), which clears portEnabled and calls this slot again to close
    // the port.
    ui.chbEnableComPort->setChecked(false);
}

// Equal parameters are not sent to the panel again.
void Velkor2Control::setCwParam(SDR::CwParam param)
{
    if (param == cwParam)
        return;
    cwParam = param;
    sendCwCore();
}

// The LED and the transmitting state stand for the whole set of transceivers. If transceiver 0
// stops while 1 still transmits, the loop finds 1 and both stay on. An event for a number the
// manager does not have is ignored.
void Velkor2Control::onTrx(uint transceiver, bool state)
{
    if (!manager || transceiver >= manager->tranceivers())
        return;
    // Starts from the reported state, so a transceiver that has just begun counts whatever mox()
    // gives for it.
    bool any = state;
    for (uint t = 0; t < manager->tranceivers(); ++t)
        any = any || manager->mox(t);
    panel.setLed(Velkor2::LedTransmit, any);
    setTransmitting(any);
}

// The subscriber is not called with the present state, only on later changes. The returned id is
// unique because the counter only goes up.
quint64 Velkor2Control::subscribeTransmitting(std::function<void(bool)> subscriber)
{
    const quint64 id = nextSubscriber++;
    transmitSubscribers.emplace(id, std::move(subscriber));
    return id;
}

void Velkor2Control::setTransmitting(bool state)
{
    // Subscribers hear about changes only, so repeated events for the same state cost nothing.
    if (state == transmitting)
        return;
    // Stored before the calls, because onMonUpdate reads this member instead of taking the new
    // state as an argument.
    transmitting = state;
    for (const auto& entry : transmitSubscribers)
        entry.second(state);
}

// The argument is ignored: two boxes share this slot, and the result depends on both of them.
void Velkor2Control::onMonUpdate(bool)
{
    onMonUpdate();
}

void Velkor2Control::onMonUpdate()
{
    // The monitor is on with "MonEnable" at any time, or with "MonInTX" only while transmitting.
    const bool on = (ui.chbMonInTX->isChecked() && transmitting) || ui.chbMonEnable->isChecked();
    panel.setMonitor(on);
}

void Velkor2Control::onMonVolume(double val)
{
    // Stored first, since sendCwCore reads it, and retryOpen sends it again after the next open.
    monitorVolume = float(val);
    panel.setMonitorVolume(val);
    sendCwCore();
}

// The panel takes the CW settings as one record, so a change in the volume or in a keying
// parameter sends them all.
void Velkor2Control::sendCwCore()
{
    Velkor2::CwCoreParams p;
    p.speed = std::uint8_t(cwParam.speed & 0xFF);
    const float volume = monitorVolume * 127.0f;
    // Scales a volume of 0 to 1 to 0 to 127, dropping the fraction: 0.5 gives 63.5 and is sent as
    // 63. A value above 1 is held at 127, and 0, a negative or NaN gives 0, so the cast stays in
    // range.
    p.monitorVolume = volume > 0.0f ? std::uint8_t(std::min(volume, 127.0f)) : 0;
    p.dot = cwParam.dot;
    p.dash = cwParam.dash;
    p.ratio = cwParam.panelRatio;
    p.ramp = cwParam.ramp;
    p.pitch = cwParam.pitch;
    p.mode = cwParam.typeB ? 0 : 30;
    p.reversePaddle = cwParam.revPaddle ? 1 : 0;
    panel.setCwCoreParams(p);
}

// Sends every microphone processing value to a panel that has just opened. A new processing
// control needs a line here as well as its connection in connectForm, or the panel misses its
// value until the user changes it.
void Velkor2Control::sendProcessing()
{
    onMonUpdate();
    panel.setLowpassEnabled(ui.chbLowpass->isChecked());
    panel.setLowpassFrequency(ui.sbLpf->value());
    panel.setNoiseGateEnabled(ui.chbNoiseGate->isChecked());
    panel.setNoiseGateThreshold(ui.sbNoiseGateThreshold->value());
    panel.setCompressorEnabled(ui.chbCompressor->isChecked());
    panel.setCompressorRatio(ui.sbCompressorRatio->value());
    panel.setCompressorThreshold(ui.sbCompressorThreshold->value());
    panel.setAgcEnabled(ui.chbAgc->isChecked());
    panel.setAgcGain(ui.sbAgcGain->value());
}

// Also called with -1 while setReceiverCount empties the box. The command object then keeps its
// receiver and the second receiver LED goes off.
void Velkor2Control::onReceiver(int index)
{
    if (index >= 0)
        command->setCurrentReceiver(index);
    panel.setLed(Velkor2::LedSecondRx, index >= 1);
    if (index >= 0 && manager)
        onTrx(uint(index), manager->mox(uint(index)));
}

// Writes into a "Velkor2" group inside the one the caller has opened. The keys must match those in
// readSettings.
void Velkor2Control::writeSettings(QSettings* s)
{
    if (!s)
        return;
    s->beginGroup(QStringLiteral("Velkor2"));
    s->setValue("Enable", ui.chbEnable->isChecked());
    s->setValue("UseIF", ui.chbUseIf->isChecked());
    s->setValue("UseIFasRIT", ui.chbUseIf_Rit->isChecked());
    s->setValue("UseIFasXIT", ui.chbUseIf_Xit->isChecked());
    s->setValue("EnableVFOB", ui.chbVfoB->isChecked());
    s->setValue("KeyLed", ui.chbKeyLed->isChecked());
    s->setValue("EncoderLed", ui.chbEncoderLed->isChecked());
    s->setValue("SoundOut", ui.chbSoundOut->isChecked());
    s->setValue("Adaptive", ui.chbAdaptive->isChecked());
    s->setValue("Fine", ui.chbFine->isChecked());
    s->setValue("PttTransfer", ui.cbPttTransfer->currentIndex());
    s->setValue("SerialPortEnable", ui.chbEnableComPort->isChecked());
    s->setValue("SerialPortDtr", ui.chbDTR->isChecked());
    s->setValue("SerialPortRts", ui.chbRTS->isChecked());
    // Stored as UTF-8 bytes and decoded the same way on reading.
    s->setValue("SerialPortName", ui.cbPortName->currentText().toUtf8());
    s->setValue("VoxThreshold", ui.sbVoxThreshold->value());
    s->setValue("MonEnable", ui.chbMonEnable->isChecked());
    s->setValue("MonInTx", ui.chbMonInTX->isChecked());
    s->setValue("LpfEnable", ui.chbLowpass->isChecked());
    s->setValue("LpfFreq", ui.sbLpf->value());
    s->setValue("NoiseGateEnable", ui.chbNoiseGate->isChecked());
    s->setValue("NoiseGateThreshold", ui.sbNoiseGateThreshold->value());
    s->setValue("CompressorEnable", ui.chbCompressor->isChecked());
    s->setValue("CompressorRatio", ui.sbCompressorRatio->value());
    s->setValue("CompressorThreshold", ui.sbCompressorThreshold->value());
    s->setValue("AgcEnable", ui.chbAgc->isChecked());
    s->setValue("AgcGain", ui.sbAgcGain->value());
    // Taken from the command object, which holds the assignments in force, not from the menus.
    // Numbers start at 0 here, so "Button0" belongs to pbFunc1.
    for (int i = 0; i < buttonCount; ++i)
        s->setValue(QStringLiteral("Button%1").arg(i), command->buttonFunction(i));
    for (int j = 0; j < dialCount; ++j)
        s->setValue(QStringLiteral("Dial%1").arg(j), command->dialFunction(j));
    s->endGroup();
}

// Restores functions first and then the form. The boxes act through their signals, which fire only
// when a value really changes, so a setting equal to the current one triggers nothing.
void Velkor2Control::readSettings(QSettings* s)
{
    if (!s)
        return;
    s->beginGroup(QStringLiteral("Velkor2"));
    for (int i = 0; i < buttonCount; ++i) {
        bool ok = false;
        // A missing key reads as function 0. Text that is not a number, or a number outside the
        // table, leaves the present assignment, and the check also guards the indexing below.
        const int v = s->value(QStringLiteral("Button%1").arg(i), 0).toInt(&ok);
        if (!ok || !PanelFunctions::isKeyFunction(v))
            continue;
        // setChecked does not emit the group's triggered signal, so onReassignButton is not called
        // and the caption and command object are updated by hand.
        buttonMenuActions[i][v]->setChecked(true);
        showKeyFunction(i, v);
        command->setButtonFunction(i, v);
    }
    for (int j = 0; j < dialCount; ++j) {
        bool ok = false;
        const int v = s->value(QStringLiteral("Dial%1").arg(j), 0).toInt(&ok);
        if (!ok || !PanelFunctions::isDialFunction(v))
            continue;
        // The group lists its actions in function order, so the checked number v is the position
        // of its action.
        dialGroups[j]->actions().at(v)->setChecked(true);
        showDialFunction(j, v);
        command->setDialFunction(j, v);
    }
    // A missing key sets the box to the fallback, not to its present state.
    auto check = [s](QCheckBox* box, const char* key, bool fallback = false) {
        box->setChecked(s->value(QLatin1String(key), fallback).toBool());
    };
    // A missing key keeps the present number, unlike the boxes above. QSpinBox limits a stored
    // number to its own range.
    auto spin = [s](QSpinBox* box, const char* key) {
        box->setValue(s->value(QLatin1String(key), box->value()).toInt());
    };
    // Can stand first because checking it only starts the retry timer; the panel is opened from a
    // later tick and then gets the state of the form at that time.
    check(ui.chbEnable, "Enable");
    check(ui.chbUseIf, "UseIF");
    check(ui.chbUseIf_Rit, "UseIFasRIT");
    check(ui.chbUseIf_Xit, "UseIFasXIT");
    check(ui.chbVfoB, "EnableVFOB");
    check(ui.chbKeyLed, "KeyLed");
    check(ui.chbEncoderLed, "EncoderLed");
    // The one box here that defaults to on, so the headphones are heard without any stored
    // settings.
    check(ui.chbSoundOut, "SoundOut", true);
    check(ui.chbAdaptive, "Adaptive");
    check(ui.chbFine, "Fine");
    const int transfer = s->value("PttTransfer", 0).toInt();
    // An index the box does not have is ignored, and the present entry stays.
    if (transfer >= 0 && transfer < ui.cbPttTransfer->count())
        ui.cbPttTransfer->setCurrentIndex(transfer);
    // The stored name must match an entry exactly, including case; a port that is not listed
    // leaves the selection as it is.
    const int port = ui.cbPortName->findText(QString::fromUtf8(s->value("SerialPortName").toByteArray()),
                                             Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (port >= 0)
        ui.cbPortName->setCurrentIndex(port);
    check(ui.chbDTR, "SerialPortDtr");
    check(ui.chbRTS, "SerialPortRts");
    // Comes after the port name and line choices, because checking it opens the port at once with
    // the name then selected.
    check(ui.chbEnableComPort, "SerialPortEnable");
    check(ui.chbMonEnable, "MonEnable");
    check(ui.chbMonInTX, "MonInTx");
    check(ui.chbLowpass, "LpfEnable");
    check(ui.chbNoiseGate, "NoiseGateEnable");
    check(ui.chbCompressor, "CompressorEnable");
    check(ui.chbAgc, "AgcEnable");
    spin(ui.sbLpf, "LpfFreq");
    spin(ui.sbNoiseGateThreshold, "NoiseGateThreshold");
    // Handled apart from the spin helper because this box holds a double.
    ui.sbCompressorRatio->setValue(s->value("CompressorRatio", ui.sbCompressorRatio->value()).toDouble());
    spin(ui.sbCompressorThreshold, "CompressorThreshold");
    spin(ui.sbAgcGain, "AgcGain");
    spin(ui.sbVoxThreshold, "VoxThreshold");
    s->endGroup();
}
