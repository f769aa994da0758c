/*
 * Builds and wires the window of one receiver: tool rows, the frequency line, the DSP line and an
 * inner main window with the panorama and its docks. The constructor makes the timers and
 * mediators first, lets initGui create the widgets and connect them, then binds the mediators and
 * pushes the first states. Later, user actions reach slots of the window, while the mediators
 * decide which controls show. updateTxAvailability rearranges the window for a remote device. The
 * destructor takes the helpers down in a fixed order before Qt deletes the child widgets.
 */
#include "vtrReceiverWindow.h"

#include "AntSwControlInd.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "CtcssControl.h"
#include "DeviceFunctionsAbstract.h"
#include "Equalizer.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "Manager.h"
#include "MixerControl.h"
#include "ManagerLoader.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "QRightClickButton.h"
#include "SMeter.h"
#include "Scale.h"
#include "SignalAnalyzerGui.h"
#include "SpotServer.h"
#include "Transmitter.h"
#include "ViewMediators.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "recIndicator.h"
#include "sqlControl.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QGuiApplication>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <iterator>

namespace {

// A spacer of no size of its own that takes up spare width, and spare height too when asked. The
// layout it is added to owns it.
QSpacerItem* expandingSpacer(QSizePolicy::Policy vertical = QSizePolicy::Minimum)
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, vertical);
}

// The layout is returned without a parent, so the caller must set it on a widget or add it to
// another layout, which then owns it. The margin applies to all four sides; rows that need uneven
// margins override it afterwards.
template<typename Layout>
Layout* makeLayout(const QString& name, int margin, int spacing)
{
    auto* layout = new Layout;
    layout->setObjectName(name);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Has no parent until a layout that is set on a widget takes it in. The object name gives style
// sheets and findChild something to match.
QWidget* makeContainer(const QString& name)
{
    auto* widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

// Takes the pointer by reference so that the member itself becomes null. Deleting a QObject
// removes it from its parent's child list, so a child of the window freed here is not deleted
// again by the base class. A null pointer is fine.
template<typename T>
void deleteNow(T*& object)
{
    delete object;
    object = nullptr;
}

// A drop-down menu owned by `owner` and shown by `button` (which does not own it).
QMenu* attachMenu(QWidget* owner, QPushButton* button, const QString& name)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    button->setMenu(menu);
    return menu;
}

} // namespace

// The device functions are the one pointer argument that is not asserted; updateTxAvailability
// tests it for null before use. The steps of the body depend on each other: initGui needs the
// band-stack timer and the view mediator, and wireMediators needs the buttons that initGui makes.
vtrReceiverWindow::vtrReceiverWindow(DeviceFunctionsAbstract* functions, vtrCommand* command,
                                     vtrOptions* options, ManagerLoader* managerLoader,
                                     unsigned int trx, QWidget* parent)
    : QWidget(parent)
    , trx(trx)
    , command(command)
    , managerLoader(managerLoader)
    , options(options)
    , deviceFunctions(functions)
{
    Q_ASSERT(command);
    Q_ASSERT(managerLoader);
    Q_ASSERT(options);
    // A resource collection linked in from a static library has to be registered by hand. It is
    // done before initGui, which loads icons by resource path.
    Q_INIT_RESOURCE(receiverwindow);

    elapsedTimer.start();
    // The timer and the mediators are children of the window, but the destructor still deletes
    // them by hand to control the order.
    bandStackTimer = new QTimer(this);
    mediatorRemote = new MediatorRemote(this);
    mediatorNfm = new MediatorNFM(this);
    mediatorWfm = new MediatorWFM(this);
    mediatorDrm = new MediatorDRM(this);
    mediatorMicrophone = new MediatorMicrophone(this);
    mediatorDsp = new MediatorDSP(this);
    connect(&guiUpdateTimer, &QTimer::timeout, this, &vtrReceiverWindow::updateGuiTimer);
    connect(&txInfoTimer, &QTimer::timeout, this, &vtrReceiverWindow::onTxInfo);

    setObjectName("vtrReceiverWindow");
    setFont(FontManager::instance()->fitFontHeight(font()));
    resize(1200, 600);

    settingsStack = std::make_unique<SettingsStack>();
    // Must exist before initGui, because connectWidgets connects the MOX and Tune buttons to it.
    trxControlViewMediator = std::make_unique<TrxControlViewMediator>();

    initGui();

    // Read from the slider that initGui has just made, so the stored value and the control start
    // out equal.
    driveValue = sliderDrive->value();

    // Comes after initGui because it binds the mediators to the DSP buttons created there.
    wireMediators();
    connectExternal();

    on4K(false);
    // Runs once, when the event loop has been going for a while. With the window as the receiver,
    // the call is dropped if the window is destroyed within the 200 ms.
    QTimer::singleShot(200, this, &vtrReceiverWindow::onUpdateControls);
    // onTxInfo runs about ten times a second from here until the destructor stops the timer.
    txInfoTimer.start(100);
    bindRpxState();

    // The modulation signal reports changes only, so the starting mode is handed over here. The
    // two calls below then apply what the mediator derives from it, as no change signal can be
    // relied on for the first state.
    trxControlViewMediator->setModulation(modulationWidget->modulation());
    onVisibleCwControls(trxControlViewMediator->visibleCwControls());
    onLockControlsInTx(trxControlViewMediator->lockControlsInTx());
    connectLineOut();
}

vtrReceiverWindow::~vtrReceiverWindow()
{
    // The shared objects outlive the window: their bindings go first. Then the window's own parts,
    // timers before the objects their slots use, the squelch control after the CTCSS control that
    // points at it, the volume control last; the widgets go with the base class.
    for (const QMetaObject::Connection& connection : qAsConst(rpxConnections))
        disconnect(connection);
    txInfoTimer.stop();
    // The mediators are parented to the window, but they go now, while the widgets their signals
    // act on still exist.
    deleteNow(mediatorDsp);
    deleteNow(mediatorMicrophone);
    deleteNow(mediatorDrm);
    deleteNow(mediatorWfm);
    deleteNow(mediatorNfm);
    deleteNow(mediatorRemote);
    // Dropping a connection handle does not disconnect anything, which is why the loop above had
    // to disconnect these bindings first.
    rpxConnections.clear();
    catConnections.clear();
    cwConnections.clear();
    // Deleting the mediator also ends its connections from the MOX and Tune buttons, which live on
    // until the base class destructor.
    trxControlViewMediator.reset();
    settingsStack.reset();
    antSwControlInd.reset();
    voiceRecIndicator.reset();
    iqRecIndicator.reset();
    bandStack.reset();
    // Deleted after the band stack, and by then no timeout can call updateBandStack any more,
    // since no events are handled during the destructor.
    deleteNow(bandStackTimer);
    ctcssControl.reset();
    squelchControl.reset();
    // This timer is a member object, so it is only stopped here and is destroyed with the other
    // members.
    guiUpdateTimer.stop();
    volumeControl.reset();
}

// The window is the first parent; a layout may move the button to another widget later. The object
// name matters beyond styling: connectWidgets finds one button by it.
QPushButton* vtrReceiverWindow::makeButton(const QString& name, const QString& text, bool checkable)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCheckable(checkable);
    return button;
}

QLabel* vtrReceiverWindow::makeLabel(const QString& name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    return label;
}

// The range is set before the value, since setValue clamps to the range in force at that moment.
// Both steps are 1, so the keys and the groove move the slider by single units. Nothing is
// connected yet, so the starting value triggers no slot.
VtrSlider* vtrReceiverWindow::makeSlider(const QString& name, int min, int max, int value)
{
    auto* slider = new VtrSlider(this);
    slider->setObjectName(name);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(min, max);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(value);
    return slider;
}

// Creates things in order of need: service objects, the widgets of each row, the panorama with its
// docks, then the panels behind the menus. Only then are the rows filled, and connectWidgets comes
// near the end because it uses nearly everything made before. The constructor calls it once; a
// second call would leave two sets of widgets.
void vtrReceiverWindow::initGui()
{
    // Service objects.
    antSwControlInd = std::make_unique<AntSwControlInd>();
    bandStack = std::make_unique<BandStack>();
    squelchControl = std::make_unique<sqlControl>();
    // Takes the squelch control as a raw pointer, so that object has to be made first and released
    // last.
    ctcssControl = std::make_unique<CtcssControl>(trx, command, squelchControl.get(), nullptr);
    volumeControl = std::make_unique<vtrVolumeControl>(command, trx, managerLoader);
    volumeControl->setEnabled(false);
    micControl = new MicrophoneControl(managerLoader->manager());
    // The constructor is given no parent, so this line makes the window its owner.
    micControl->setParent(this);
    // Sets the period only; the timer does not run yet.
    bandStackTimer->setInterval(200);
    bandStackEnabled = false;

    // Rows and their layouts.
    auto* layoutMain = makeLayout<QVBoxLayout>("LayoutMain", 0, 0);
    widgetManageTools = makeContainer("WidgetManageTools");
    auto* layoutManageToolsMain = makeLayout<QVBoxLayout>("LayoutManageToolsMain", 0, 2);
    auto* layoutManageTools = makeLayout<QHBoxLayout>("LayoutManageTools", 0, 2);
    // Replaces the even margin of makeLayout by one pixel at the sides and none above or below, so
    // that the rows sit close together.
    layoutManageTools->setContentsMargins(1, 0, 1, 0);
    auto* layoutSliders = makeLayout<QHBoxLayout>("LayoutManageToolsSliders", 0, 2);
    layoutSliders->setContentsMargins(1, 0, 1, 0);

    // Row 1, first line.
    buttonMox = makeButton("ButtonMox", tr("MOX"), true);
    buttonTone = makeButton("ButtonTone", tr("Tune"), true);
    buttonVac = makeButton("ButtonVac", tr("VAC"), true);
    buttonSql = makeButton("ButtonSql", tr("SQL"), true);
    buttonMuteRx = makeButton("ButtonMuteRx", tr("Mute"), true);
    buttonVox = makeButton("ButtonVox", tr("VOX"), true);
    auto* buttonRnf = makeButton("ButtonRNF", tr("RNF"), false);
    menuRnf = attachMenu(this, buttonRnf, "MenuRNF");
    buttonBreakInEnable = makeButton("ButtonBreakInEnable", "BreakIn", true);
    buttonBreakInMenu = makeButton("ButtonBreakInMenu", QString(), false);
    buttonTransmitter = makeButton("ButtonTransmitter", "PROC", true);
    buttonTransmitter->setToolTip(tr("Transmitter signal processing"));
    buttonTransmitterMenu = makeButton("ButtonBreakInMenu", QString(), false);
    auto* buttonLineoutRec = makeButton("ButtonLineout", QString(), true);
    buttonLineoutRec->setIcon(QIcon("://resource/mainWindow/audiowave.png"));
    buttonLineoutRec->setIconSize(QSize(24, 24));
    auto* buttonLineout = makeButton("ButtonLineout", QString(), true);
    buttonLineout->setIcon(QIcon("://resource/mainWindow/lineout.png"));
    buttonLineout->setIconSize(QSize(24, 24));
    auto* buttonEiBi = makeButton("ButtonEiBi", QString(), false);
    buttonEiBi->setIcon(QIcon("://resource/spot_clear.PNG"));
    buttonEiBi->setToolTip(tr("Delete all spots"));
    buttonStereo = makeButton(QString(), "Stereo", true);
    buttonBurstToneEnable = makeButton("ButtonBurstToneEnable", tr("BT"), true);
    auto* buttonBurstToneMenu = makeButton("ButtonBurstToneMenu", QString(), false);
    auto* buttonCtcss = makeButton("ButtonCTCSSEnable", tr("CTCSS"), true);
    auto* buttonCtcssMenu = makeButton("ButtonCTCSSMenu", QString(), false);
    buttonRptr = makeButton("ButtonRPTREnable", tr("RPTR"), true);
    auto* buttonRptrMenu = makeButton("ButtonRPTRMenu", QString(), false);
    menuBurstTone = attachMenu(this, buttonBurstToneMenu, QString());
    menuCtcss = attachMenu(this, buttonCtcssMenu, "MenuCTCSS");
    menuRptr = attachMenu(this, buttonRptrMenu, QString());

    // Row 1, second line.
    buttonVoicePlay = new QRightClickButton;
    buttonVoicePlay->setObjectName("ButtonVoicePlay");
    // The two mouse buttons have separate meanings: connectWidgets sends rightToggled to
    // changedVoicePlay and leftToggled to changedTxVoicePlay.
    buttonVoicePlay->setCheckable(true);
    buttonVoiceRec = makeButton("ButtonVoiceRec", QString(), true);
    buttonVoiceRec->setIcon(QIcon("://resource/mainWindow/rec_unpress.png"));
    // The indicator is given a raw pointer to the button. The destructor releases it while the
    // button still exists.
    voiceRecIndicator = std::make_unique<recIndicator>(
        buttonVoiceRec, QIcon("://resource/mainWindow/rec_unpress.png"),
        QIcon("://resource/wave/rec_disable.png"));
    buttonIQ = makeButton("ButtonIQ", tr("IQ"), true);
    buttonIQ->setIcon(QIcon(":resource/wave/rec_off.png"));
    iqRecIndicator = std::make_unique<recIndicator>(buttonIQ, QIcon(":resource/wave/rec_off.png"),
                                                    QIcon("://resource/wave/rec_disable.png"));
    buttonMixer = makeButton("ButtonMixer", tr("Mixer"), true);
    buttonEq = makeButton("ButtonEq", tr("EQ"), true);
    auto* labelDrive = makeLabel("LabelDrive", tr("Drive:"));
    sliderDrive = makeSlider("SliderDrive", 0, 100, 50);
    auto* labelToneDrive = makeLabel("LabelToneDrive", tr("Tune:"));
    sliderToneDrive = makeSlider("SliderToneDrive", 0, 100, 10);
    buttonSpeed = makeButton("ButtonSpeed", tr("Speed:"), true);
    menuBreakIn = attachMenu(this, buttonSpeed, "MenuBreakIn");
    sliderCwSpeed = makeSlider("SliderCwSpeed", 1, 60, 30);
    buttonFullScreen = makeButton("ButtonFullScreen", QString(), true);
    buttonFullScreen->setIcon(QIcon(QPixmap(":/resource/fullscreen.png")));
    buttonFullScreen->hide();
    labelRf = makeLabel("LabelRf", tr("RF:"));
    sliderRf = makeSlider("SliderRf", -20, 120, 80);
    buttonMic = makeButton("ButtonMic", tr("Mic"), true);
    buttonMic->setChecked(false);

    // Row 2 and the compact selectors.
    modulationWidget = new ModulationWidget;
    bandWidget = new BandWidget;
    filtersWidget = new FiltersWidgets;
    // Only the object's widget() goes into a layout, so the object itself needs the window as its
    // owner.
    filtersWidget->setParent(this);
    widgetBandModeTools = makeContainer("WidgetBandModeTools");
    auto* layoutBandModeTools = makeLayout<QHBoxLayout>("LayoutBandModeTools", 0, 2);
    layoutBandModeTools->setContentsMargins(1, 0, 1, 0);
    auto* layoutBandMode = makeLayout<QVBoxLayout>("LayoutBandMode", 0, 0);
    // The band and mode selectors exist in two forms: these combo boxes stand beside the main
    // frequency, while the full widgets go into the band and mode row further down.
    layoutBandMode->addWidget(bandWidget->comboBox());
    layoutBandMode->addWidget(modulationWidget->comboWidget());

    // Row 3, the frequency line.
    scaleTable = makeContainer("ScaleTable");
    auto* layoutScale = makeLayout<QHBoxLayout>("LayoutScale", 0, 0);
    auto* widgetScaleLeft = makeContainer("WidgetScaleLeft");
    auto* layoutScaleLeft = makeLayout<QHBoxLayout>("LayoutScaleLeft", 0, 0);
    auto* widgetScaleRight = makeContainer("WidgetScaleRight");
    auto* layoutScaleRight = makeLayout<QHBoxLayout>("LayoutScaleRight", 0, 0);
    scaleVfoA = new Scale(this);
    scaleVfoA->setObjectName("ScaleVFOA");
    scaleVfoA->setDigitsHeight(5);
    scaleVfoA->setDigitPixelSize(55);
    scaleVfoA->setMinimumWidth(216); // wider where the row has room; the digits fit the width given
    auto* widgetScaleVfoB = makeContainer("WidgetScaleVfoB");
    auto* layoutScaleVfoB = makeLayout<QVBoxLayout>("LayoutScaleVfoB", 0, 2);
    layoutScaleVfoB->setContentsMargins(0, 3, 0, 0);
    scaleVfoB = new Scale(this);
    scaleVfoB->setObjectName("ScaleVFOB");
    scaleVfoB->hideQuickMemory();
    scaleVfoB->setDigitPixelSize(34);
    auto* widgetSplit = makeContainer("WidgetSplit");
    auto* layoutSplit = makeLayout<QHBoxLayout>("LayoutSplit", 0, 0);
    buttonRx2 = makeButton("ButtonRx2", tr("SubRX"), true);
    buttonVfoAFromVfoB = makeButton("ButtonVfoAFromVfoB", tr("B->A"), false);
    buttonVfoAToVfoB = makeButton("ButtonVfoAToVfoB", tr("A->B"), false);
    buttonVfoAReplaceVfoB = makeButton("ButtonVfoAReplaceVfoB", tr("B<->A"), false);
    for (QPushButton* b : {buttonRx2, buttonVfoAFromVfoB, buttonVfoAToVfoB, buttonVfoAReplaceVfoB})
        layoutSplit->addWidget(b);
    widgetSplit->setLayout(layoutSplit);
    layoutScaleVfoB->addWidget(scaleVfoB);
    layoutScaleVfoB->addWidget(widgetSplit);
    widgetScaleVfoB->setLayout(layoutScaleVfoB);

    auto* widgetVfoATx = makeContainer("WidgetVfoATx");
    auto* layoutVfoATx = makeLayout<QVBoxLayout>("LayoutVfoATx", 4, 2);
    auto* labelVfoA = makeLabel("LabelVfo", "A");
    labelVfoA->setAlignment(Qt::AlignCenter);
    buttonVfoATx = makeButton("ButtonVfoTx", tr("TX"), true);
    labelStackIcon = makeLabel("LabelStackIcon", "1");
    labelStackIcon->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    layoutVfoATx->addWidget(labelVfoA);
    layoutVfoATx->addWidget(buttonVfoATx);
    layoutVfoATx->addWidget(labelStackIcon);
    widgetVfoATx->setLayout(layoutVfoATx);
    auto* widgetVfoBTx = makeContainer("WidgetVfoBTx");
    auto* layoutVfoBTx = makeLayout<QVBoxLayout>("LayoutVfoBTx", 4, 2);
    labelVfoB = makeLabel("LabelVfo", "B");
    labelVfoB->setAlignment(Qt::AlignCenter);
    buttonVfoBTx = makeButton("ButtonVfoTx", tr("TX"), true);
    layoutVfoBTx->addWidget(labelVfoB);
    layoutVfoBTx->addWidget(buttonVfoBTx);
    // Under VFO B, where VFO A shows its band-stack place: "CTCSS" while the receiver detects the
    // tone. It keeps its room while hidden, so showing it moves nothing.
    auto* labelCtcss = makeLabel("LabelCtcssIndicator", tr("CTCSS"));
    labelCtcss->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QSizePolicy keepRoom = labelCtcss->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    labelCtcss->setSizePolicy(keepRoom);
    labelCtcss->hide();
    // The control reaches the label through this raw pointer. The destructor drops the control
    // before the base class deletes the label.
    ctcssControl->indicator = labelCtcss;
    layoutVfoBTx->addWidget(labelCtcss);
    widgetVfoBTx->setLayout(layoutVfoBTx);
    groupVfoTx = new QButtonGroup(this);
    groupVfoTx->setObjectName("GroupVfoTx");
    groupVfoTx->setExclusive(true);
    // The ids are the VFO numbers, 0 for A and 1 for B. The group passes the clicked id to
    // changedTxFilter, so the numbers must not change on one side only.
    groupVfoTx->addButton(buttonVfoATx, 0);
    groupVfoTx->addButton(buttonVfoBTx, 1);

    auto* wgtLock = makeContainer("WgtLock");
    auto* layoutLock = makeLayout<QVBoxLayout>("VLayoutLock", 4, 2);
    buttonLockAll = makeButton("ButtonLockAll", tr("LOCK"), true);
    layoutLock->addWidget(buttonLockAll);
    buttonAddToMem = makeButton("ButtonAddToMem", tr("SAVE"), false);
    buttonNumPad = makeButton("ButtonNumPad", tr("SET"), false);
    menuNumPad = attachMenu(this, buttonNumPad, QString());
    layoutLock->addWidget(buttonAddToMem);
    layoutLock->addWidget(buttonNumPad);
    wgtLock->setLayout(layoutLock);
    // Hidden at once and given no place in the layouts of this function.
    buttonMoveIfOnly = makeButton("ButtonMoveIfOnly", tr("IF"), true);
    buttonMoveIfOnly->hide();

    auto* widgetGlobalBand = makeContainer("ReceiverWindowWidgetGlobalBand");
    widgetGlobalBand->setLayout(makeLayout<QVBoxLayout>("ReceiverWindowWidgetpLayoutGlobalBand", 4, 2));
    auto* widgetGlobalBandVfoB = makeContainer("ReceiverWindowWidgetGlobalBandVfoB");
    widgetGlobalBandVfoB->setLayout(
        makeLayout<QVBoxLayout>("ReceiverWindowWidgetLayoutGlobalBandVfoB", 4, 2));
    // Both groups and the layouts of their containers start out empty. A button added later needs
    // an id of its own, because that id is what changedGlobalBand and changedGlobalBandB receive.
    groupGlobalBand = new QButtonGroup(this);
    groupGlobalBand->setObjectName("ReceiverWindowGroupGlobalBand");
    groupGlobalBandVfoB = new QButtonGroup(this);
    groupGlobalBandVfoB->setObjectName("ReceiverWindowGroupGlobalBandVfoB");
    // These three layouts have no parent yet and are held by the window's own pointers, outside
    // the rows built here.
    layoutBand.reset(makeLayout<QHBoxLayout>("LayoutBand", 1, 2));
    layoutMode.reset(makeLayout<QHBoxLayout>("LayoutMode", 1, 2));
    layoutScaleVfoBSplit.reset(makeLayout<QHBoxLayout>("LayoutScaleVfoBSplit", 0, 1));

    // The antenna grid: the HF selector of each line with its hidden VHF twin.
    auto* antennaWidget = new QWidget;
    auto* antennaGrid = new QGridLayout;
    antennaGrid->setContentsMargins(4, 6, 4, 6);
    antennaGrid->setSpacing(4);
    lbRxAntInd = makeLabel("LbRxAntInd", "RX HF");
    lbRxAntInd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTxAntInd = makeLabel("LbTxAntInd", "TX HF");
    lbTxAntInd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Makes one selector of an HF and VHF pair. The HF one is visible and holds a placeholder
    // entry, the VHF one starts empty and hidden. The two share a row, and a hidden widget takes
    // no room there, so either can stand in for the other without disturbing the grid.
    auto makeAntCombo = [this](const QString& name, bool placeholder) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setMaxVisibleItems(10);
        if (placeholder)
            combo->addItem("A2");
        else
            combo->hide();
        return combo;
    };
    cbRxAntHf = makeAntCombo("CbRxAntWindow", true);
    cbRxAntVhf = makeAntCombo("CbRxAntWindow", false);
    cbTxAntHf = makeAntCombo("CbTxAntWindow", true);
    cbTxAntVhf = makeAntCombo("CbTxAntWindow", false);
    auto* rxAntRow = new QHBoxLayout;
    rxAntRow->addWidget(cbRxAntHf);
    rxAntRow->addWidget(cbRxAntVhf);
    auto* txAntRow = new QHBoxLayout;
    txAntRow->addWidget(cbTxAntHf);
    txAntRow->addWidget(cbTxAntVhf);
    antennaGrid->addWidget(lbRxAntInd, 0, 0);
    antennaGrid->addWidget(lbTxAntInd, 1, 0);
    antennaGrid->addLayout(rxAntRow, 0, 1);
    antennaGrid->addLayout(txAntRow, 1, 1);
    antennaWidget->setLayout(antennaGrid);

    smeter = new SMeter;

    layoutScaleLeft->addWidget(widgetGlobalBandVfoB);
    layoutScaleLeft->addWidget(widgetScaleVfoB);
    layoutScaleLeft->addWidget(widgetVfoBTx);
    layoutScaleLeft->addItem(expandingSpacer(QSizePolicy::Expanding));
    layoutScaleLeft->addWidget(antennaWidget);
    layoutScaleLeft->addWidget(wgtLock);
    layoutScaleLeft->addWidget(widgetGlobalBand);
    widgetScaleLeft->setLayout(layoutScaleLeft);
    layoutScaleRight->addWidget(widgetVfoATx);
    layoutScaleRight->addLayout(layoutBandMode);
    layoutScaleRight->addItem(expandingSpacer(QSizePolicy::Expanding));
    layoutScaleRight->addWidget(smeter);
    widgetScaleRight->setLayout(layoutScaleRight);
    // VFO A stands between two halves that each contain an expanding spacer, so spare width goes
    // to both sides of it.
    layoutScale->addWidget(widgetScaleLeft);
    layoutScale->addWidget(scaleVfoA);
    layoutScale->addWidget(widgetScaleRight);
    scaleTable->setLayout(layoutScale);

    // Hidden profile selector.
    buttonProfilePrev = makeButton("ButtonProffilePrev", QString(), false);
    buttonProfilePrev->setIcon(QIcon(QPixmap(":resource/mainWindow/left.png")));
    buttonProfileNext = makeButton("ButtonProffileNext", QString(), false);
    buttonProfileNext->setIcon(QIcon(QPixmap(":resource/mainWindow/right.png")));
    comboBoxProfile = new QComboBox(this);
    comboBoxProfile->setObjectName("ComboBoxProffile");
    comboBoxProfile->setEditable(true);
    comboBoxProfile->setMaxCount(20);
    comboBoxProfile->setMaxVisibleItems(20);
    comboBoxProfile->setInsertPolicy(QComboBox::InsertAtBottom);
    // These are children of the window without a place in a layout; if they were visible they
    // would be drawn in its top left corner.
    for (QWidget* w : std::initializer_list<QWidget*>{buttonProfilePrev, buttonProfileNext, comboBoxProfile})
        w->hide();

    // Row 4, the DSP line with its overlay of the left and right groups.
    widgetSecondaryTools = makeContainer("WidgetSecondaryTools");
    auto* layoutSecondaryTools2 = makeLayout<QHBoxLayout>("LayoutSecondaryTools2", 1, 2);
    buttonRxEqEnable = makeButton("ButtonRxEqEnable", tr("R.EQ"), true);
    buttonTxEqEnable = makeButton("ButtonTxEqEnable", tr("T.EQ"), true);
    buttonDspBin = makeButton("ButtonDspBin", tr("BIN"), true);
    buttonDspNr = makeButton("ButtonDspNr", tr("NR"), true);
    buttonDspNb1 = makeButton("ButtonDspNb1", tr("NB1"), true);
    buttonDspNb2 = makeButton("ButtonDspNb2", tr("NB2"), true);
    buttonDspAnf = makeButton("ButtonDspAnf", tr("ANF"), true);
    buttonDspApf = makeButton("ButtonDspApf", tr("APF"), true);
    buttonDspNfEnable = makeButton("ButtonDspNf", tr("NF"), true);
    buttonDspNfEnable->setToolTip(tr("Enable notch filters"));
    buttonDspNfAdd = makeButton("ButtonDspNf", tr("NF+"), false);
    buttonDspNfAdd->setToolTip(tr("Add notch filter"));
    buttonDspDse = makeButton("ButtonDspDse", tr("DSE"), true);
    // With an equal spacer at each end the DSP buttons stay in the middle of the line.
    layoutSecondaryTools2->addItem(expandingSpacer());
    for (QPushButton* b : {buttonRxEqEnable, buttonTxEqEnable, buttonDspBin, buttonDspNr, buttonDspNb1,
                           buttonDspNb2, buttonDspAnf, buttonDspApf, buttonDspNfEnable, buttonDspNfAdd,
                           buttonDspDse})
        layoutSecondaryTools2->addWidget(b);
    layoutSecondaryTools2->addItem(expandingSpacer());
    widgetSecondaryTools->setLayout(layoutSecondaryTools2);

    // A child of the DSP row but not part of its layout, so it can cover the same area as the
    // buttons. For the same reason that layout does not give it a size.
    widgetSecondaryToolsOverlay = new QWidget(widgetSecondaryTools);
    widgetSecondaryToolsOverlay->setObjectName("WidgetSecondaryTools");
    auto* layoutSecondaryTools = makeLayout<QHBoxLayout>("LayoutSecondaryTools", 1, 2);
    auto* leftWidget = makeContainer("LeftWidget");
    auto* layoutLeft = makeLayout<QHBoxLayout>("LayoutLeftWidget", 0, 4);
    auto* widgetRit = makeContainer("WidgetRit");
    auto* widgetXit = makeContainer("WidgetXit");
    // The RIT and XIT pairs: a switch and its drop-down button.
    const auto fillPair = [](QWidget* pair, QPushButton* button, QPushButton* menuButton) {
        auto* layout = makeLayout<QHBoxLayout>(QString(), 0, 0);
        layout->addWidget(button);
        layout->addWidget(menuButton);
        pair->setLayout(layout);
    };
    buttonRit = makeButton("ButtonRit", tr("RIT"), true);
    buttonRitMenu = makeButton("ButtonRitMenu", QString(), false);
    menuRit = attachMenu(this, buttonRitMenu, "MenuRit");
    fillPair(widgetRit, buttonRit, buttonRitMenu);
    buttonXit = makeButton("ButtonXit", tr("XIT"), true);
    buttonXitMenu = makeButton("ButtonXitMenu", QString(), false);
    menuXit = attachMenu(this, buttonXitMenu, "MenuXit");
    fillPair(widgetXit, buttonXit, buttonXitMenu);
    auto* labelAgc = makeLabel("LabelAgc", tr("AGC:"));
    labelAgc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    comboBoxAgc = new QComboBox(this);
    comboBoxAgc->setObjectName("ComboBoxAgc");
    comboBoxAgc->setMaxCount(10);
    comboBoxAgc->setMaxVisibleItems(10);
    auto* labelVfoStep = makeLabel("LabelVfoStep", tr("Step:"));
    labelVfoStep->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    comboBoxStep = new QComboBox(this);
    comboBoxStep->setObjectName("ComboBoxAgc");
    comboBoxStep->setMaxCount(20);
    comboBoxStep->setMaxVisibleItems(20);
    comboBoxStep->addItems(vfoStepNames); // holds the first 20
    layoutLeft->addWidget(widgetRit);
    layoutLeft->addWidget(widgetXit);
    layoutLeft->addWidget(labelAgc);
    layoutLeft->addWidget(comboBoxAgc);
    layoutLeft->addWidget(labelVfoStep);
    layoutLeft->addWidget(comboBoxStep);
    layoutLeft->addItem(expandingSpacer());
    leftWidget->setLayout(layoutLeft);
    auto* rightWidget = makeContainer("RightWidget");
    auto* layoutRight = makeLayout<QHBoxLayout>("LayoutRightWidget", 0, 2);
    layoutRight->addItem(expandingSpacer());
    layoutRight->addWidget(filtersWidget->widget());
    rightWidget->setLayout(layoutRight);
    layoutSecondaryTools->addWidget(leftWidget);
    layoutSecondaryTools->addItem(expandingSpacer());
    layoutSecondaryTools->addWidget(rightWidget);
    widgetSecondaryToolsOverlay->setLayout(layoutSecondaryTools);
    // Below the DSP buttons, which stay visible and take their clicks.
    widgetSecondaryToolsOverlay->lower();

    // Row 5, the panorama in its own main window with the docks. Everything from here down is made
    // in its place: under a style sheet each move of a built subtree re-styles all of it.
    panoramaWindow = new QMainWindow;
    panoramaWindow->setParent(this); // while it is empty
    panoramaWindow->setObjectName("ReceiverWindowPanorama");
    panorama = new Panorama(command, options, trx, managerLoader, this);
    // The receiver number keeps the names apart when there are several windows: receiver 0 gets
    // "ReceiverWindow0::Panorama".
    panorama->setObjectName(QString("ReceiverWindow%1::Panorama").arg(trx));
    panorama->setMinimumWidth(200);
    panorama->setHeightShared(false); // its least height, whatever is docked around it
    // Its frame covers it: when a repaint of the window takes in its area, the containers behind
    // it paint nothing there.
    panorama->setAttribute(Qt::WA_OpaquePaintEvent);
    scaleVfoA->setPanorama(panorama);
    auto* central = new QWidget(panoramaWindow);
    auto* centralLayout = new QHBoxLayout;
    centralLayout->setContentsMargins(2, 0, 2, 0);
    centralLayout->addWidget(panorama);
    central->setLayout(centralLayout);
    panoramaWindow->setCentralWidget(central);

    // Making a dock and placing it are separate steps because the transmitter panel must be built
    // inside its dock, which therefore has to exist before its content. The other docks use
    // addDock, which does both.
    auto newDock = [this](const QString& name, const QString& title) {
        auto* dock = new VtrDockWidget(title, panoramaWindow);
        dock->setObjectName(name);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        return dock;
    };
    auto placeDock = [this](VtrDockWidget* dock, QWidget* content) {
        dock->setWidget(content);
        panoramaWindow->addDockWidget(Qt::BottomDockWidgetArea, dock);
        // Hidden before the connection below is made, so this change is not reported to the
        // lambda.
        dock->hide();
        // Keeps QMainWindow from opening its built-in menu of docks on a right click. That menu
        // would switch docks past the window's own buttons.
        panoramaWindow->setContextMenuPolicy(Qt::NoContextMenu);
        // The size check runs each time the dock is shown, since the room left for it depends on
        // the window size and the other docks at that moment.
        connect(dock, &QDockWidget::visibilityChanged, this, [this, dock](bool visible) {
            if (visible)
                floatDockThatCannotFit(dock);
        });
        return dock;
    };
    auto addDock = [&](const QString& name, const QString& title, QWidget* content) {
        return placeDock(newDock(name, title), content);
    };
    equalizer = new Equalizer;
    dockEq = addDock("DockEq", "Equalizer", equalizer);
    volumeControl->resize(200, 100);
    // Receivers are counted from 0 inside and from 1 in titles: receiver 0 is "Mixer RX1".
    dockMixer = addDock("DockMixer", QString("Mixer RX%1").arg(trx + 1), volumeControl->panel());
    auto* meterBox = new QWidget;
    auto* meterLayout = makeLayout<QVBoxLayout>(QString(), 0, 0);
    extMeter = new ExtMeter(smeter);
    meterLayout->addWidget(extMeter);
    // Takes the spare height below the meter, so the meter stays at the top when the dock is
    // taller.
    meterLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Maximum, QSizePolicy::Expanding));
    meterBox->setLayout(meterLayout);
    dockSmeterKT9 = addDock("DockSmeterKT9", QString("S-Meter RX%1").arg(trx + 1), meterBox);
    // The dock is as wide as the meter and cannot be stretched sideways.
    dockSmeterKT9->setFixedWidth(extMeter->width());
    // Wider than a small screen: the panel scrolls in a dock that keeps to the screen, its frame
    // and title bar included.
    dockTransmitter = newDock("DockTransmitter", "Transmitter signal processing");
    auto* transmitterArea = new QScrollArea(dockTransmitter);
    transmitterArea->setObjectName("TransmitterScroll");
    transmitterArea->setFrameShape(QFrame::NoFrame);
    transmitterArea->setWidgetResizable(true);
    // Created with the viewport as its parent, so that setWidget does not have to move the
    // finished panel, which would style it all again.
    transmitter = new Transmitter(managerLoader->manager(), trx, transmitterArea->viewport());
    buttonTransmitterMenu->setMenu(transmitter->menu()); // the transmitter keeps the menu
    transmitterArea->setWidget(transmitter);
    const QSize frameRoom(40, 40);
    // The least size is the panel's own, cut to the screen less 40 pixels each way. With 1366 by
    // 728 pixels available, a panel wanting 1500 by 600 gets 1326 by 600 and scrolls sideways.
    transmitterArea->setMinimumSize(transmitter->minimumSizeHint().boundedTo(
        QGuiApplication::primaryScreen()->availableGeometry().size() - frameRoom));
    placeDock(dockTransmitter, transmitterArea);
    // The flags come from a dock that was set up the same way, plus the one that keeps it above
    // other windows. Changing window flags hides a widget, which does no harm here because
    // placeDock has already hidden it.
    dockTransmitter->setWindowFlags(dockSmeterKT9->windowFlags() | Qt::WindowStaysOnTopHint);
    // Only the first receiver gets this dock, so code working with dockTxAnalyzer has to allow for
    // receivers without it. The analyzer itself comes from the transmitter panel, which must be
    // made first.
    if (trx == 0) {
        dockTxAnalyzer = addDock("DockTxAnalyzer", "Transmitter signal analyzer",
                                 transmitter->analyzer());
        dockTxAnalyzer->setWindowFlags(dockSmeterKT9->windowFlags() | Qt::WindowStaysOnTopHint);
    }

    // The builders come after the menus and containers made above. Several of the buttons are
    // local to this function and not members, so they have to be handed over as arguments.
    buildNotchPanel(buttonRnf);
    buildKeyerPanels();
    buildTonePanels(buttonBurstToneMenu, buttonCtcssMenu, buttonRptrMenu);
    buildKeypadPanel();
    buildRitXitPanels(widgetRit, widgetXit);
    createBreakInMenu();

    // Filling the rows.
    for (QWidget* w : std::initializer_list<QWidget*>{buttonMox, buttonTone, buttonVac, buttonSql,
                                                      buttonMuteRx, buttonVox, buttonRnf})
        layoutManageTools->addWidget(w);
    // Puts a switch and its drop-down button side by side without a gap, so that they look like
    // one control although the line itself spaces its items by two pixels.
    auto addPair = [layoutManageTools](const QString& name, QWidget* a, QWidget* b) {
        auto* pair = makeLayout<QHBoxLayout>(name, 0, 0);
        pair->addWidget(a);
        pair->addWidget(b);
        layoutManageTools->addLayout(pair);
    };
    addPair(QString(), buttonBreakInEnable, buttonBreakInMenu);
    addPair(QString(), buttonTransmitter, buttonTransmitterMenu);
    layoutManageTools->addWidget(buttonLineoutRec);
    layoutManageTools->addWidget(buttonLineout);
    layoutManageTools->addWidget(buttonEiBi);
    layoutManageTools->addWidget(buttonStereo);
    // This part of the modulation widget sits in the tool row, apart from the widget itself, which
    // goes into the band and mode row. The fixed height keeps it from making the row taller.
    modulationWidget->layoutWidget()->setFixedHeight(22);
    layoutManageTools->addWidget(modulationWidget->layoutWidget());
    addPair("LayBurstTone", buttonBurstToneEnable, buttonBurstToneMenu);
    addPair("LayCTCSS", buttonCtcss, buttonCtcssMenu);
    addPair("LayRPTR", buttonRptr, buttonRptrMenu);
    layoutManageTools->addItem(expandingSpacer());

    // Kept in a member as well, although the slider layout owns it once it has been added.
    slidersSpacer = expandingSpacer();
    for (QWidget* w : std::initializer_list<QWidget*>{buttonVoicePlay, buttonVoiceRec, buttonIQ,
                                                      buttonMixer, buttonEq})
        layoutSliders->addWidget(w);
    layoutSliders->addItem(slidersSpacer);
    for (QWidget* w : std::initializer_list<QWidget*>{labelDrive, sliderDrive, labelToneDrive,
                                                      sliderToneDrive, buttonSpeed, sliderCwSpeed,
                                                      buttonFullScreen})
        layoutSliders->addWidget(w);
    layoutManageTools->addLayout(layoutSliders);
    layoutManageToolsMain->addLayout(layoutManageTools);
    widgetManageTools->setLayout(layoutManageToolsMain);

    modulationWidget->show();
    layoutBandModeTools->addWidget(modulationWidget);
    layoutBandModeTools->addWidget(makeContainer("WidgetSplitter1"));
    layoutBandModeTools->addWidget(bandWidget);
    widgetBandModeTools->setLayout(layoutBandModeTools);

    layoutMain->addWidget(widgetManageTools);
    layoutMain->addWidget(widgetBandModeTools);
    layoutMain->addWidget(scaleTable);
    layoutMain->addWidget(widgetSecondaryTools);
    layoutMain->addWidget(panoramaWindow, 1); // the rows above keep their height
    setLayout(layoutMain);

    // The slider line becomes the second row of the tool rows.
    layoutSliders->setParent(nullptr);
    // removeItem takes the layout out without deleting it or its widgets. It must be free of its
    // old parent before the next line, as addLayout refuses a layout that already has one.
    layoutManageTools->removeItem(layoutSliders);
    layoutManageToolsMain->addLayout(layoutSliders);

    // Needs all the widgets, docks and service objects above, and finds one button by name, so it
    // cannot move further up.
    connectWidgets();
    connectCwRecord();

    buttonBurstToneEnable->setVisible(true);
    buttonBurstToneMenu->setVisible(true);
}

// The window's own wiring of its widgets, the band stack, the mixer mode and the spots.
void vtrReceiverWindow::connectWidgets()
{
    // The string form of connect matches signals and slots by their text at run time. Renaming a
    // slot therefore compiles without complaint even if its entry here is forgotten.
    CHECKED_CONNECT(bandStackTimer, SIGNAL(timeout()), this, SLOT(updateBandStack()));
    CHECKED_CONNECT(bandStack.get(), SIGNAL(state(BandStackParam)), this, SLOT(popBandStack(BandStackParam)));
    CHECKED_CONNECT(bandStack.get(), SIGNAL(currentId(int)), this, SLOT(setBandStackId(int)));
    CHECKED_CONNECT(MixerControl::instance(), SIGNAL(modeChanged(MixerControl::MixerMode)), this,
                    SLOT(onMixerMode(MixerControl::MixerMode)));
    // The button is a local variable of initGui, so it is found by its object name. A changed name
    // there would leave this connection without a sender.
    connect(findChild<QPushButton*>("ButtonEiBi"), &QPushButton::clicked, &SpotServer::instance(),
            &SpotServer::clear);
    connect(bandWidget, &BandWidget::switchStack, bandStack.get(), &BandStack::onSwitchStack);
    // Slots in one thread run in the order they were connected, so the band stack learns of the
    // new band before changedBand acts on it. Swapping the two lines would reverse that.
    connect(bandWidget, &BandWidget::bandChanged, bandStack.get(), &BandStack::onBandChanged);
    connect(bandWidget, &BandWidget::bandChanged, this, [this](int index) { changedBand(index, false); });
    // One mode change goes three ways: changedMode handles it first, then the view mediator gets
    // it, and last the visibility of the controls follows. The constructor hands the first mode to
    // the mediator separately, because this runs on changes only.
    connect(modulationWidget, &ModulationWidget::modulationChanged, this, [this](Modulation mode) {
        changedMode(mode);
        trxControlViewMediator->setModulation(mode);
        onControlsVisible(mode);
    });

    CHECKED_CONNECT(buttonIQ, SIGNAL(toggled(bool)), this, SLOT(setIQWrite(bool)));
    CHECKED_CONNECT(buttonStereo, SIGNAL(toggled(bool)), this, SLOT(onWfmStereo(bool)));
    CHECKED_CONNECT(buttonVoicePlay, SIGNAL(rightToggled(bool)), this, SLOT(changedVoicePlay(bool)));
    CHECKED_CONNECT(buttonVoicePlay, SIGNAL(leftToggled(bool)), this, SLOT(changedTxVoicePlay(bool)));
    CHECKED_CONNECT(buttonVoiceRec, SIGNAL(toggled(bool)), this, SLOT(changedVoiceRec(bool)));
    CHECKED_CONNECT(buttonFullScreen, SIGNAL(toggled(bool)), this, SLOT(setFullScreen(bool)));
    CHECKED_CONNECT(buttonLockAll, SIGNAL(toggled(bool)), this, SLOT(setLockDDS(bool)));
    // The checked state is passed straight to setDisabled, so direct frequency entry is closed
    // while the lock is on and open again when it is released.
    CHECKED_CONNECT(buttonLockAll, SIGNAL(toggled(bool)), buttonNumPad, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(buttonAddToMem, SIGNAL(clicked()), this, SLOT(saveToMem()));

    // Transmit buttons and docks.
    CHECKED_CONNECT(buttonMox, SIGNAL(toggled(bool)), this, SLOT(changedTx(bool)));
    CHECKED_CONNECT(buttonTone, SIGNAL(toggled(bool)), this, SLOT(changedTone(bool)));
    CHECKED_CONNECT(buttonMuteRx, SIGNAL(toggled(bool)), this, SLOT(setMute(bool)));
    CHECKED_CONNECT(buttonVox, SIGNAL(toggled(bool)), this, SLOT(changedVox(bool)));
    // MOX reaches both the window, through changedTx, and the mediator that locks controls during
    // transmission. Tune is connected the same way below.
    connect(buttonMox, &QPushButton::toggled, trxControlViewMediator.get(),
            &TrxControlViewMediator::setLockControlsInTx);
    connect(buttonTone, &QPushButton::toggled, trxControlViewMediator.get(),
            &TrxControlViewMediator::setLockControlsInTx);
    // The repeater switch cannot be changed while MOX is down.
    CHECKED_CONNECT(buttonMox, SIGNAL(toggled(bool)), buttonRptr, SLOT(setDisabled(bool)));
    // Only the button is changed here; its toggled signal then calls setMute(false), so the mute
    // state follows by the usual path.
    connect(volumeControl.get(), &vtrVolumeControl::muteDisable, this, [this] { buttonMuteRx->setChecked(false); });
    const std::pair<QPushButton*, VtrDockWidget*> dockButtons[] = {
        {buttonEq, dockEq}, {buttonMixer, dockMixer}, {buttonTransmitter, dockTransmitter}};
    // A button shows or hides its dock. The dock reports back so that the button is right even
    // when something else changed the dock. This does not run in circles, since setChecked emits
    // toggled only when the state really changes.
    for (const auto& [button, dock] : dockButtons) {
        CHECKED_CONNECT(button, SIGNAL(toggled(bool)), dock, SLOT(setVisible(bool)));
        // The transmitter dock is left out of the visibility link; its button is released by the
        // closed signal below.
        if (dock != dockTransmitter)
            CHECKED_CONNECT(dock, SIGNAL(visibilityChanged(bool)), button, SLOT(setChecked(bool)));
        // C++17 does not let a lambda capture a structured binding by name, so the capture makes a
        // plain copy of the pointer.
        connect(dock, &VtrDockWidget::closed, this, [button = button] { button->setChecked(false); });
    }
    // The button and the transmitter panel set each other. The round trip ends at setChecked,
    // which emits nothing when the state is unchanged.
    CHECKED_CONNECT(buttonTxEqEnable, SIGNAL(toggled(bool)), transmitter, SLOT(setEqualizerEnable(bool)));
    CHECKED_CONNECT(transmitter, SIGNAL(equalizerEnableChanged(bool)), buttonTxEqEnable, SLOT(setChecked(bool)));

    // Receive equalizer.
    CHECKED_CONNECT(equalizer, SIGNAL(changedEnableRxEq(bool)), this, SLOT(changedRxEqEnable(bool)));
    CHECKED_CONNECT(equalizer, SIGNAL(changedValueRxEq(QList<int>)), this, SLOT(changedRxEqValue(QList<int>)));
    CHECKED_CONNECT(buttonRxEqEnable, SIGNAL(toggled(bool)), equalizer, SLOT(setRxEqEnable(bool)));
    // The button informs both the equalizer and the window, and the equalizer's own signal leads
    // to the same slot. changedRxEqEnable can thus run twice for one click and has to accept a
    // repeated value.
    CHECKED_CONNECT(buttonRxEqEnable, SIGNAL(toggled(bool)), this, SLOT(changedRxEqEnable(bool)));
    CHECKED_CONNECT(equalizer, SIGNAL(changedEnableRxEq(bool)), buttonRxEqEnable, SLOT(setChecked(bool)));

    // Level sliders.
    CHECKED_CONNECT(sliderRf, SIGNAL(valueChanged(int)), this, SLOT(changeRf(int)));
    CHECKED_CONNECT(sliderRf, SIGNAL(entered()), this, SLOT(enterRf()));
    // The unusual spellings are the real names of the signal and the slot. They are compared as
    // text, so correct them in the declarations and here together or not at all.
    CHECKED_CONNECT(sliderRf, SIGNAL(leaved()), this, SLOT(leaeveRf()));
    CHECKED_CONNECT(sliderDrive, SIGNAL(valueChanged(int)), this, SLOT(changeDrive(int)));
    CHECKED_CONNECT(sliderDrive, SIGNAL(entered()), this, SLOT(enterDrive()));
    CHECKED_CONNECT(sliderDrive, SIGNAL(leaved()), this, SLOT(leaeveDrive()));
    CHECKED_CONNECT(sliderToneDrive, SIGNAL(valueChanged(int)), this, SLOT(changeToneDrive(int)));
    CHECKED_CONNECT(sliderToneDrive, SIGNAL(entered()), this, SLOT(enterToneDrive()));
    CHECKED_CONNECT(sliderToneDrive, SIGNAL(leaved()), this, SLOT(leaeveToneDrive()));
    CHECKED_CONNECT(sliderCwSpeed, SIGNAL(entered()), this, SLOT(enterSpeed()));
    CHECKED_CONNECT(sliderCwSpeed, SIGNAL(leaved()), this, SLOT(leaeveSpeed()));

    // Panorama, scales and VFO.
    CHECKED_CONNECT(panorama, SIGNAL(changedVfoA(double)), this, SLOT(changedVfoA(double)));
    CHECKED_CONNECT(scaleVfoA, SIGNAL(changedFreq(double)), this, SLOT(changedVfoA(double)));
    CHECKED_CONNECT(panorama, SIGNAL(panOffsetChanged(float)), this, SLOT(changedPanoffset(float)));
    CHECKED_CONNECT(panorama, SIGNAL(panScaleChanged(float)), this, SLOT(changedPanScale(float)));
    CHECKED_CONNECT(panorama, SIGNAL(zoomPosChanged(qlonglong)), this, SLOT(changedPanZoomPos(qlonglong)));
    CHECKED_CONNECT(panorama, SIGNAL(zoomScaleChanged(float)), this, SLOT(changedPanZoomScale(float)));
    // The panorama is given the new step first, and changedVfoStep of the window is connected
    // further down. Both receive the index in the combo box, not a step in hertz.
    CHECKED_CONNECT(comboBoxStep, SIGNAL(currentIndexChanged(int)), panorama, SLOT(setStepFreqIndex(int)));
    CHECKED_CONNECT(groupGlobalBand, SIGNAL(buttonClicked(int)), this, SLOT(changedGlobalBand(int)));
    CHECKED_CONNECT(groupGlobalBandVfoB, SIGNAL(buttonClicked(int)), this, SLOT(changedGlobalBandB(int)));
    CHECKED_CONNECT(comboBoxAgc, SIGNAL(currentIndexChanged(int)), this, SLOT(changedAgcMode(int)));
    CHECKED_CONNECT(comboBoxStep, SIGNAL(currentIndexChanged(int)), this, SLOT(changedVfoStep(int)));
    CHECKED_CONNECT(buttonRx2, SIGNAL(toggled(bool)), this, SLOT(changeRxB(bool)));
    // buttonClicked answers to clicks by the user and not to setChecked. Code can therefore mark
    // the transmitting VFO on the buttons without starting changedTxFilter again.
    CHECKED_CONNECT(groupVfoTx, SIGNAL(buttonClicked(int)), this, SLOT(changedTxFilter(int)));
    CHECKED_CONNECT(panorama, SIGNAL(changedTxFilter(int)), this, SLOT(changedTxFilter(int)));
    CHECKED_CONNECT(buttonVfoAToVfoB, SIGNAL(clicked()), this, SLOT(setVfoA_To_VfoB()));
    CHECKED_CONNECT(buttonVfoAFromVfoB, SIGNAL(clicked()), this, SLOT(setVfoA_From_VfoB()));
    CHECKED_CONNECT(buttonVfoAReplaceVfoB, SIGNAL(clicked()), this, SLOT(replaceVfo()));
    CHECKED_CONNECT(scaleVfoA, SIGNAL(changedFreq2(double)), this, SLOT(setFrZone(double)));
    CHECKED_CONNECT(panorama, SIGNAL(changedSkimmerFreq(uint,double)), this, SLOT(setSkimmerFreq(uint,double)));

    // Receive DSP.
    CHECKED_CONNECT(buttonDspNb1, SIGNAL(toggled(bool)), this, SLOT(changedNb1(bool)));
    CHECKED_CONNECT(buttonDspNb2, SIGNAL(toggled(bool)), this, SLOT(changedNb2(bool)));
    CHECKED_CONNECT(buttonDspAnf, SIGNAL(toggled(bool)), this, SLOT(changedAnf(bool)));
    CHECKED_CONNECT(buttonDspApf, SIGNAL(toggled(bool)), this, SLOT(changedApf(bool)));
    CHECKED_CONNECT(buttonDspDse, SIGNAL(toggled(bool)), this, SLOT(changedDse(bool)));
    CHECKED_CONNECT(buttonDspNr, SIGNAL(toggled(bool)), this, SLOT(changedNr(bool)));
    CHECKED_CONNECT(buttonDspBin, SIGNAL(toggled(bool)), this, SLOT(changedBin(bool)));
    connect(buttonDspNfAdd, &QPushButton::clicked, this, &vtrReceiverWindow::onNotchFilterAdd);
    // Runs after onNotchFilterAdd: adding a notch also switches the notch filters on, so that the
    // new one takes effect.
    connect(buttonDspNfAdd, &QPushButton::clicked, this, [this] { buttonDspNfEnable->setChecked(true); });
    connectMoreWidgets();
}

// MediatorNFM takes the modulation and the transmit availability and passes them to the others.
void vtrReceiverWindow::wireMediators()
{
    // Passes the signal on with the receiver number added, so a listener to several windows can
    // tell them apart. The direct connection makes this happen inside the emitting call.
    connect(
        mediatorNfm, &ModulationMediator::modulationChanged, this,
        [this](Modulation mode) { emit modulationChanged(trx, mode); }, Qt::DirectConnection);
    connect(mediatorMicrophone, &MediatorMicrophone::visibleChanged, this, &vtrReceiverWindow::onMicVisible);
    connect(mediatorRemote, &MediatorRemote::visibleRemoteControlsChanged, this,
            &vtrReceiverWindow::onRemoteDspControlsVisible);
    // The mediators that take both the modulation and the transmit availability from mediatorNfm.
    // A new one of this kind belongs in this list. mediatorRemote and trxControlViewMediator are
    // not in it and get the transmit availability directly in updateTxAvailability.
    const std::initializer_list<ModulationMediator*> followers{mediatorWfm, mediatorDrm,
                                                               mediatorMicrophone, mediatorDsp};
    for (ModulationMediator* follower : followers)
        connect(mediatorNfm, &ModulationMediator::modulationChanged, follower,
                &ModulationMediator::setModulation);
    for (ModulationMediator* follower : followers)
        connect(mediatorNfm, &ModulationMediator::txAvalibleChanged, follower,
                &ModulationMediator::setTxAvalible);
    connect(mediatorRemote, &MediatorRemote::remoteChanged, mediatorDsp, &MediatorDSP::setRemote);

    // Pairs each visibility signal with the button it shows or hides. A new DSP button needs an
    // entry here and a line in the block of first values below.
    const std::pair<void (MediatorDSP::*)(bool), QPushButton*> dspButtons[] = {
        {&MediatorDSP::binVisibleChanged, buttonDspBin},   {&MediatorDSP::nrVisibleChanged, buttonDspNr},
        {&MediatorDSP::nb1VisibleChanged, buttonDspNb1},   {&MediatorDSP::nb2VisibleChanged, buttonDspNb2},
        {&MediatorDSP::anfVisibleChanged, buttonDspAnf},   {&MediatorDSP::apfVisibleChanged, buttonDspApf},
        {&MediatorDSP::dseVisibleChanged, buttonDspDse},   {&MediatorDSP::rxEqVisibleChanged, buttonRxEqEnable},
        {&MediatorDSP::txEqVisibleChanged, buttonTxEqEnable},
    };
    for (const auto& [signal, button] : dspButtons)
        connect(mediatorDsp, signal, button, &QWidget::setVisible);
    // The signals report changes only, so the starting visibility is read from the mediator once.
    buttonDspBin->setVisible(mediatorDsp->binVisible());
    buttonDspNr->setVisible(mediatorDsp->nrVisible());
    buttonDspNb1->setVisible(mediatorDsp->nb1Visible());
    buttonDspNb2->setVisible(mediatorDsp->nb2Visible());
    buttonDspAnf->setVisible(mediatorDsp->anfVisible());
    buttonDspApf->setVisible(mediatorDsp->apfVisible());
    buttonDspDse->setVisible(mediatorDsp->dseVisible());
    buttonRxEqEnable->setVisible(mediatorDsp->rxEqVisible());
    buttonTxEqEnable->setVisible(mediatorDsp->txEqVisible());
}

// Adapts the window to a remote device whose right to transmit comes or goes; without device
// functions, or with a local device, it does nothing. Some controls follow the argument, others
// are hidden in either case. The mediators are updated first because the last lines read the
// visibility and lock states they derive from it.
void vtrReceiverWindow::updateTxAvailability(bool available)
{
    if (!deviceFunctions || !deviceFunctions->isRemote())
        return;
    // Reaches the microphone, DSP, WFM and DRM mediators as well, through the connections made in
    // wireMediators.
    mediatorNfm->setTxAvalible(available);
    mediatorRemote->setTxAvalible(available);
    trxControlViewMediator->setTxAvalible(available);
    for (QWidget* w : std::initializer_list<QWidget*>{buttonMox, buttonTone, buttonTransmitter,
                                                      buttonTransmitterMenu})
        w->setVisible(available);
    smeter->txMenuAction()->setVisible(available);
    smeter->markDirty();
    // The meter takes the opposite sense: no transmission means receive mode.
    extMeter->setRxMode(!available);
    transmitter->setVisible(available);
    // The dock is closed and its button released whether or not transmission is available, so
    // after a change the user opens the panel again.
    dockTransmitter->hide();
    buttonTransmitter->setChecked(false);
    // The options page is reached through a pointer that may be null, in which case its transmit
    // settings are left alone.
    if (PanoramaOptions* page = options->panoramaOptions) {
        page->ui->chbStopInTxMode->setVisible(available);
        page->ui->gbTxFilterA->setVisible(available);
    }
    setBreakInMenuEnabled(available);
    // These are hidden whatever the argument says, and this function has no step that brings them
    // back.
    for (QWidget* w : std::initializer_list<QWidget*>{
             buttonBreakInEnable, buttonBreakInMenu, buttonRit, buttonRitMenu, buttonXit, buttonXitMenu,
             scaleVfoB, buttonVfoAToVfoB, buttonVfoAFromVfoB,
             buttonVfoAReplaceVfoB, buttonRx2, labelVfoB, buttonMixer, buttonEq, buttonSql, buttonIQ,
             buttonStereo, buttonVoiceRec, buttonVoicePlay})
        w->hide();
    buttonVac->setEnabled(true);
    // The speed controls depend on the mediator, which weighs more than this argument, so its
    // answer is used. It is already up to date, having been given the new availability above.
    buttonSpeed->setVisible(trxControlViewMediator->visibleCwControls());
    sliderCwSpeed->setVisible(trxControlViewMediator->visibleCwControls());
    onLockControlsInTx(trxControlViewMediator->lockControlsInTx());
    // Applied by hand, because the mediator signals only a change and the buttons handled above
    // may have to be matched to an unchanged state.
    onMicVisible(mediatorMicrophone->visible());
}

void vtrReceiverWindow::retranslateRfLabel()
{
    // tr looks the text up in the language installed at the time of the call, so the label follows
    // a language switch.
    labelRf->setText(tr("RF:"));
}

// The index is the modulation number, so the order must stay as it is: 9 gives "wfm". Zero and
// anything outside the table give "am", for example 11 or -1. This differs from
// memoryModes::modulationName, which uses capitals and returns an empty text for an unknown
// number.
QString modulationToName(int mode)
{
    static const char* const names[] = {"am",  "sam",  "dsb",  "lsb", "usb", "cw",
                                        "nfm", "digl", "digu", "wfm", "drm"};
    return QString::fromLatin1(mode > 0 && mode < int(std::size(names)) ? names[mode] : names[0]);
}

// The reverse of modulationToName, ignoring case: "WFM" gives 9. Each entry carries its number, so
// the order of the table does not matter. "am" has no entry because it shares the result 0 with
// every unknown text. memoryModes::modulationFromName differs: it minds the case and falls back to
// LSB.
int modulationFromName(const QString& name)
{
    static const std::pair<const char*, int> names[] = {
        {"sam", 1}, {"dsb", 2}, {"lsb", 3}, {"usb", 4}, {"cw", 5},
        {"nfm", 6}, {"wfm", 9}, {"digl", 7}, {"digu", 8}, {"drm", 10},
    };
    const QString lower = name.toLower();
    for (const auto& [text, mode] : names)
        if (lower == QLatin1String(text))
            return mode;
    return 0;
}

void vtrReceiverWindow::onShowTxProc()
{
}

void vtrReceiverWindow::onHideTxProc()
{
}

void vtrReceiverWindow::onKnobStepChanged(int)
{
}

void vtrReceiverWindow::onMainVolume(double)
{
}

void vtrReceiverWindow::onTxAntHfChanged(int)
{
}

void vtrReceiverWindow::onAntChanged(int, bool)
{
}

void vtrReceiverWindow::addUserProfile(QString)
{
}

void vtrReceiverWindow::changedUserProfile(int)
{
}

void vtrReceiverWindow::changedFilter(int)
{
}

void vtrReceiverWindow::setPowerRms(float)
{
}

// A dock shown where the panel's window has no room for it next to the panorama's least size
// opens floating instead of crushing the panorama or pushing the window off the screen.
void vtrReceiverWindow::floatDockThatCannotFit(QDockWidget* dock)
{
    // A floating dock takes no room from the panorama. While the inner window is not visible its
    // size says nothing about the room there will be.
    if (dock->isFloating() || !panoramaWindow->isVisible())
        return;
    // The dock is already shown at this point, so the least size of the inner window includes it.
    // If 520 pixels are needed and the window is 450 high, the dock has to float; equal sizes
    // still fit.
    const QSize needed = panoramaWindow->minimumSizeHint();
    if (needed.height() <= panoramaWindow->height() && needed.width() <= panoramaWindow->width())
        return;
    const QRect available = window()->screen()->availableGeometry();
    // Floated before it is placed, as the main window's layout decides the geometry of a docked
    // one.
    dock->setFloating(true);
    // The wanted size is cut first to the window and then to the free area of the screen, which
    // leaves out task bars.
    const QSize size = dock->sizeHint().boundedTo(window()->size()).boundedTo(available.size());
    // Lines the dock up with the top right corner of the panorama area: with a width of 1200 and a
    // dock of 400 it starts 800 pixels in. The position is turned into screen coordinates because
    // a floating dock is a window of its own.
    const QPoint corner = panoramaWindow->mapToGlobal(QPoint(panoramaWindow->width() - size.width(), 0));
    dock->setGeometry(QRect(corner, size));
    // Its least size may have made it larger than asked: moved onto the screen as it now is.
    QRect placed = dock->frameGeometry();
    // Right and bottom are corrected before left and top, so a dock larger than the screen ends
    // with its top left corner and title bar in view. On a screen ending at 1919, a frame 600 wide
    // at 1500 reaches 2099 and is moved to 1320.
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    // move takes the position of the frame, matching the frame rectangle used above; setGeometry
    // would place the inner area there and push the title bar out.
    dock->move(placed.topLeft());
}
