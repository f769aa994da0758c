// The control core: construction, wiring of the options page and the manager, the link and the
// probe.
#include "ControlMarlet2.h"

#include "AntennaSwitcherAbstract.h"
#include "ButtonPanel.h"
#include "CheckedConnect.h"
#include "ConfigDirectory.h"
#include "GuardedIni.h"
#include "DefaultAddress.h"
#include "DeviceFilterControl.h"
#include "DeviceManagerAbstract.h"
#include "DspMarlet2DX.h"
#include "ExtControl.h"
#include "FirmwareUpdateGui.h"
#include "FirmwareUpdater.h"
#include "FunctionsMarlet2DX.h"
#include "LastWords.h"
#include "Options.h"
#include "PaFirmwareDialog.h"
#include "PromptService.h"
#include "AccessoryFirmware.h"
#include "SensorsAbstract.h"
#include "StreamMarlet2.h"
#include "SwrMeterControl.h"
#include "UdpCmd2.h"
#include "sdrSensor.h"

#include <QApplication>
#include <QSettings>
#include <QtDebug>

#include <algorithm>

namespace {

const char* const kButtonsStyle = "QWidget{background-color: rgb(17, 17, 17);}QLabel{color: rgb(255, 255, 255);}";

} // namespace

// Builds the object in a fixed order: the options page is wired first, then the link objects are
// created, and connectCore() comes last because it connects signals of those objects. The
// functions argument is moved into m_functions, so the body has to use the member; the parameter
// is empty by then. The object has no QObject parent, so whoever creates it must delete it.
ControlMarlet2::ControlMarlet2(Options* options, DspMarlet2DX* dsp, TrxControl* trx, MonControl* mon,
                               std::shared_ptr<FunctionsMarlet2DX> functions, bool admin)
    : QObject(nullptr)
    , m_options(options)
    , m_functions(std::move(functions))
    , m_dsp(dsp)
    , m_trx(trx)
    , m_mon(mon)
    , m_admin(admin)
{
    SDR::registerCwParamMetaType();
    // A queued connection can carry an argument only if its type is registered, and the
    // string-based connections look it up by this exact spelling.
    qRegisterMetaType<QVector<quint8>>("QVector<quint8>");

    // 1, 2: the protection and the tuner carry their own 20 ms ticks.

    // 3: the main window as the program publishes it, once it exists.
    const QVariant mainWindow = qApp ? qApp->property("AppMainWindow") : QVariant();
    // The property carries the window's address as an integer. Without an application or the
    // property, the invalid QVariant converts to 0 and the pointer is null.
    m_mainWindow = reinterpret_cast<QWidget*>(quintptr(mainWindow.toULongLong()));
    connectTrx();

    // 4.
    initControl(options);

    // 5.
    m_swrMeter = std::make_shared<SwrMeterControl>();
    m_path = configDirectory() + QLatin1Char('/');

    // 6.
    m_filterControl = std::make_unique<DeviceFilterControl>(m_functions.get());
    m_udp = std::make_unique<UdpCmd2>();
    m_stream = std::make_unique<StreamMarlet2>(dsp);
    // The updater is handed a raw pointer to the command channel, so m_udp has to be created
    // before it and, in the destructor, released after it.
    m_updater = std::make_unique<FirmwareUpdater>(m_udp.get());
    m_updater->setAdminMode(m_admin);
    m_extControl = std::make_unique<ExtControl>();
    m_extControl->initOpt(options);
    // Hides the boxes numbered 1 to 7. findChild gives null for a name that is not on the page,
    // and such a number is skipped.
    for (int i = 1; i <= 7; ++i) {
        if (QWidget* box = options->findChild<QWidget*>(QStringLiteral("chbExtCtrlTxGen_%1").arg(i)))
            box->hide();
    }

    // 7.
    connectCore();
}

// Tears down in dependency order: the tuning cycle is ended first, then the signals of the tuner
// and the protection are cut, then the objects that use the link go, and the command channel goes
// after them.
ControlMarlet2::~ControlMarlet2()
{
    // A cycle still running ends while the channel exists; nothing reaches this object afterwards.
    abortTuning();
    // From here on, signals of the tuner no longer run this object's slots and lambdas, which
    // would otherwise reach members that are reset below.
    m_atu.disconnect(this);
    m_protection.disconnect(this);
    m_swrMeter.reset();
    m_atuMemory.setEnabled(false);
    m_filterControl.reset();
    m_extControl.reset();
    m_updater.reset();
    // The stream is closed explicitly before it is destroyed, while the command channel still
    // exists.
    if (m_stream)
        m_stream->close();
    m_stream.reset();
    m_udp.reset();
    m_protection.stop();
    // The buttons window was created without a parent, so no other widget deletes it.
    delete m_buttonsWindow;
    delete m_paDialog.data();
}

// Connects the link objects and the tuner to this object. It needs m_extControl, m_stream and
// m_filterControl to exist, so it runs at the end of the constructor. The manager may still be
// missing at that point, which is why the lambda that uses it tests the pointer at every call.
void ControlMarlet2::connectCore()
{
    CHECKED_CONNECT(m_extControl.get(), SIGNAL(extCtrl(QVector<quint8>)), this, SLOT(setExtCtrl(QVector<quint8>)));
    // receiverEnabled() removes and restores exactly this connection around a restart, so the
    // signal and slot given here and there must stay the same.
    CHECKED_CONNECT(m_stream.get(), SIGNAL(forceClose()), this, SLOT(setForceStop()));
    // A plain queued copy: a blocking connection would deadlock against close(), which waits on
    // the GUI thread for the stream's threads.
    CHECKED_CONNECT(m_stream.get(), SIGNAL(buttons(QByteArray)), this, SLOT(setButtons(QByteArray)),
                    Qt::QueuedConnection);
    CHECKED_CONNECT(m_filterControl.get(), SIGNAL(lpfEnabled(bool)), this, SLOT(setDevLpf(bool)));

    // Readings reach the tuner from the stream, not from the manager's sensors, which feed the
    // protection instead. The value is limited before it is narrowed to float, so a reading of 180
    // W arrives as 150.
    connect(m_stream.get(), &StreamMarlet2::sPower, this, [this](double value) {
        if (m_atu.isEnabled())
            m_atu.setPower(float(std::clamp(value, 0.0, 150.0)));
    });
    connect(m_stream.get(), &StreamMarlet2::sSwr, this, [this](double value) {
        if (m_atu.isEnabled())
            m_atu.setSwr(float(std::clamp(value, 1.0, 11.0)));
    });

    // The tuner does not set the drive itself: its request becomes a tone-drive call on the
    // manager and is dropped while there is none.
    connect(&m_atu, &kv::atu::AtuContext::tuneDriveChanged, this, [this](quint32 transmitter, float value) {
        if (m_manager)
            m_manager->setToneDrive(transmitter, double(value));
    });
    connect(&m_atu, &kv::atu::AtuContext::atuDefault, this, &ControlMarlet2::onAtuDefault);
    connect(&m_atu, &kv::atu::AtuContext::status, this, &ControlMarlet2::reportAtuStatus);
    // The tuner's begin and end signals are carried out by the same method, with true and false.
    connect(&m_atu, &kv::atu::AtuContext::begin, this, [this] { setAtu(true); });
    connect(&m_atu, &kv::atu::AtuContext::end, this, [this] { setAtu(false); });
    connect(&m_atu, &kv::atu::AtuContext::finish, this, &ControlMarlet2::onAtuFinish);
}

// Wires the options page and hides the controls that do not apply. It runs before m_udp, m_stream
// and the other link objects are created, so code added here may connect slots that use them later
// but must not use them itself.
void ControlMarlet2::initControl(Options* options)
{
    Ui_Options& ui = options->ui;

    // 1. Protection towards the manager (none until setManager) and its SWR limit.
    connect(&m_protection, &PaDefenderContext::driveChanged, this, [this](quint32 transmitter, float value) {
        // The manager is looked up when the signal arrives, not when the connection is made, so
        // this works for a manager set later and does nothing without one.
        if (m_manager)
            m_manager->setDrive(transmitter, double(value));
    });
    connect(&m_protection, &PaDefenderContext::tuneDriveChanged, this, [this](quint32 transmitter, float value) {
        if (m_manager)
            m_manager->setToneDrive(transmitter, double(value));
    });
    // The overload is named because valueChanged may exist in more than one form. Using
    // m_protection as context ends the connection when the protection is destroyed, even if the
    // options page lives on.
    connect(ui.sbSwrThreshold, QOverload<double>::of(&QDoubleSpinBox::valueChanged), &m_protection,
            [this](double value) { m_protection.setSwrLimit(float(value)); });
    // valueChanged fires on a change alone, so the value already in the box has to be passed on
    // once by hand; otherwise the protection would keep its own starting limit until the operator
    // edited the box.
    m_protection.setSwrLimit(float(ui.sbSwrThreshold->value()));

    // 2. The buttons window.
    m_buttonsWindow = new ButtonPanel();
    m_buttonsWindow->setWindowFlags(Qt::Tool);
    m_buttonsWindow->setWindowTitle(QStringLiteral("Marlet2 buttons"));
    m_buttonsWindow->setStyleSheet(QLatin1String(kButtonsStyle));
    CHECKED_CONNECT(ui.pbButtons, SIGNAL(clicked()), m_buttonsWindow, SLOT(show()));

    // 3, 4.
    ui.wgtAntSwitch->hide();
    if (!m_admin)
        ui.pbAmpFirmware->hide();

    // 5.
    CHECKED_CONNECT(ui.pbAtuRead, SIGNAL(clicked()), this, SLOT(onAtuReadParam()));
    CHECKED_CONNECT(ui.pbAtuWrite, SIGNAL(clicked()), this, SLOT(onAtuWriteParam()));
    CHECKED_CONNECT(ui.pbAtuReadSensors, SIGNAL(clicked()), this, SLOT(onAuReadPower()));

    // 6.
    CHECKED_CONNECT(ui.sbTxTimeDelayTxToRx, SIGNAL(valueChanged(int)), this, SLOT(changedTxToRxDelay(int)));
    CHECKED_CONNECT(ui.sbTxTimeDelayRxToTx, SIGNAL(valueChanged(int)), this, SLOT(changedRxToTxDelay(int)));

    // 7. Firmware and information buttons.
    connect(ui.pbAmpFirmware, &QPushButton::clicked, this, [this] {
        // The request to close goes out before the update begins, so directly connected receivers
        // have acted on it by the time the update runs.
        emit forceClose();
        updatePaFirmware(QString::fromLatin1(":/Merlet2DX/pa.mcu"));
    });
    connect(ui.pbAtuUpdate, &QPushButton::clicked, this, [this] {
        emit forceClose();
        updateAtuFirmware(QString::fromLatin1(":/Merlet2DX/atu.mcu"));
    });
    connect(ui.pbAmpFirmwareFromFile, &QPushButton::clicked, this, [this] {
        const QString path = vtr::prompts().getOpenFileName(optionsWindow(), tr("Open File"), QString(),
                                                            tr("Firmware (*.mcu)"));
        // An empty path means the dialog was cancelled. Returning before forceClose is emitted
        // leaves a running radio undisturbed.
        if (path.isEmpty())
            return;
        emit forceClose();
        runAccessoryUpdate(marlet2::firmware::paProcedure(), path, true);
    });
    connect(ui.pbPaInfo, &QPushButton::clicked, this, &ControlMarlet2::showPaInfo);
    connect(ui.pbAtuInfo, &QPushButton::clicked, this, &ControlMarlet2::showAtuInfo);
    ui.pbAtuUpdate->hide();

    // 8. Calibration.
    CHECKED_CONNECT(ui.pbCoeRead, SIGNAL(clicked()), this, SLOT(readUserCoeff()));
    CHECKED_CONNECT(ui.pbCoeWrite, SIGNAL(clicked()), this, SLOT(writeUserCoeff()));
    CHECKED_CONNECT(ui.pbDefault, SIGNAL(clicked()), this, SLOT(defaultUserCoeff()));
    CHECKED_CONNECT(ui.pbCoeReadMan, SIGNAL(clicked()), this, SLOT(readAdminCoeff()));
    CHECKED_CONNECT(ui.pbCoeWriteMan, SIGNAL(clicked()), this, SLOT(writeAdminCoeff()));
    CHECKED_CONNECT(ui.pbCoeDefaultMan, SIGNAL(clicked()), this, SLOT(defaultAdminCoeff()));
    CHECKED_CONNECT(ui.pbLoadAdmin, SIGNAL(clicked()), this, SLOT(readAdminCoeffFromFile()));
    CHECKED_CONNECT(ui.pbSaveAdmin, SIGNAL(clicked()), this, SLOT(writeAdminCoeffToFile()));

    // 9. VOX.
    connectVoxTimeout();
    CHECKED_CONNECT(ui.sbVoxThresholdMic1, SIGNAL(valueChanged(double)), this, SLOT(changedVoxThreshold(double)));
    CHECKED_CONNECT(ui.sbVoxThresholdMic2, SIGNAL(valueChanged(double)), this, SLOT(changedVoxThreshold(double)));

    // 10.
    CHECKED_CONNECT(ui.pbWrIpAddr, SIGNAL(clicked()), this, SLOT(setIpAddress()));
    CHECKED_CONNECT(ui.pbUpdate, SIGNAL(clicked()), this, SLOT(updateFirmware()));
    CHECKED_CONNECT(ui.pbMarlet2Info, SIGNAL(clicked()), this, SLOT(showInfo()));

    // 11.
    CHECKED_CONNECT(ui.cbSampleRate, SIGNAL(currentIndexChanged(int)), this, SLOT(changedSampleRate(int)));
    // Four boxes share one slot, which receives the new index but not the box it came from.
    for (QComboBox* box : {ui.cbRxHfAntSw, ui.cbTxHfAntSw, ui.cbRxVhfAntSw, ui.cbTxVhfAntSw})
        connect(box, SIGNAL(currentIndexChanged(int)), this, SLOT(changedAntSw(int)));

    // 12.
    CHECKED_CONNECT(ui.cbVhfLna, SIGNAL(toggled(bool)), this, SLOT(changedVhfLna(bool)));
    CHECKED_CONNECT(ui.chbSoundOut, SIGNAL(toggled(bool)), this, SLOT(changedDisableAudio(bool)));
    for (QDoubleSpinBox* box : {ui.dsbHfPreampM20, ui.dsbHfPreampM10, ui.dsbHfPreampM0, ui.dsbHfPreampP10,
                                ui.dsbVhfPreampM20, ui.dsbVhfPreampM10, ui.dsbVhfPreampM0, ui.dsbVhfPreampP10,
                                ui.dsbVhfPreampLNAM20, ui.dsbVhfPreampLNAM10, ui.dsbVhfPreampLNAM0,
                                ui.dsbVhfPreampLNAP10})
        CHECKED_CONNECT(box, SIGNAL(valueChanged(double)), this, SLOT(changedPreampCoeff(double)));

    // 13.
    CHECKED_CONNECT(ui.chbPll, SIGNAL(toggled(bool)), this, SLOT(setPll(bool)));
    CHECKED_CONNECT(ui.chbLpf, SIGNAL(toggled(bool)), this, SLOT(setLpf(bool)));
    CHECKED_CONNECT(ui.chbAuto, SIGNAL(toggled(bool)), this, SLOT(setAutoLpf(bool)));
    // While automatic mode is checked the manual box is greyed out; toggled(true) maps straight to
    // setDisabled(true).
    CHECKED_CONNECT(ui.chbAuto, SIGNAL(toggled(bool)), ui.chbLpf, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbVoxEnable, SIGNAL(toggled(bool)), this, SLOT(setVoxEnable(bool)));
    CHECKED_CONNECT(ui.chbEnablePaInTone, SIGNAL(toggled(bool)), this, SLOT(changedEnablePaInTone(bool)));

    // 14.
    for (QDoubleSpinBox* box : {ui.dsbSwrMeter160M, ui.dsbSwrMeter40M, ui.dsbSwrMeter20M, ui.dsbSwrMeter17M,
                                ui.dsbSwrMeter12M, ui.dsbSwrMeter6M, ui.dsbSwrMeter2M})
        CHECKED_CONNECT(box, SIGNAL(valueChanged(double)), this, SLOT(onSwrCorrect(double)));
}

// Attaches the manager, or detaches it when null. The external control, the stream's sensor and
// m_manager are updated in both cases, and the signal wiring below the null check is done for a
// real manager alone. A manager may come without sensors or an antenna switcher, so both are
// tested before use.
void ControlMarlet2::setManager(DeviceManagerAbstract* manager)
{
    // Setting the same manager again must stop here: a second pass would connect every signal
    // twice, and each change would then run its slot twice.
    if (manager == m_manager)
        return;
    m_extControl->setManager(manager);
    SensorsAbstract* sensors = manager ? manager->sensors : nullptr;
    m_stream->sensor()->setSensors(sensors);
    if (sensors) {
        sensors->setEnableTemperature(true);
        sensors->setEnableI(true);
        sensors->setEnableU(true);
    }
    // This runs for null as well, so the stream's sensor is not left with the stand of a manager
    // that has been taken away.
    m_stream->sensor()->setStand(manager ? manager->stand() : nullptr);
    m_manager = manager;
    if (!manager)
        return;

    Ui_Options& ui = m_options->ui;
    if (sensors) {
        CHECKED_CONNECT(sensors, SIGNAL(temperatureChanged(float)), this, SLOT(setTemperature(float)));
        CHECKED_CONNECT(sensors, SIGNAL(uChanged(float)), this, SLOT(setVoltage(float)));
    }
    CHECKED_CONNECT(manager, SIGNAL(rxAntChanged(bool)), this, SLOT(setRxAntFromManager(bool)));
    CHECKED_CONNECT(manager, SIGNAL(rxOnlyAntSwChanged(quint32)), this, SLOT(setRxOnlyAntSwFromManager(quint32)));
    CHECKED_CONNECT(manager, SIGNAL(rxAntSwChanged(quint32)), this, SLOT(setRxAntSwFromManager(quint32)));
    CHECKED_CONNECT(manager, SIGNAL(txAntSwChanged(quint32)), this, SLOT(setTxAntSwFromManager(quint32)));
    CHECKED_CONNECT(manager, SIGNAL(sampleRateIndexChanged(quint32)), this, SLOT(setSampleRateIndex(quint32)));
    CHECKED_CONNECT(manager, SIGNAL(wideFilterChanged(bool)), this, SLOT(setWideFilterFromManager(bool)));
    CHECKED_CONNECT(manager, SIGNAL(wideFilterAutoChanged(bool)), this, SLOT(setWideFilterAutoFromManager(bool)));
    CHECKED_CONNECT(manager, SIGNAL(vhfLnaChanged(bool)), this, SLOT(setVhfLnaFromManager(bool)));
    CHECKED_CONNECT(manager, SIGNAL(externalReferenceChanged(bool)), this, SLOT(setExternalReference(bool)));
    CHECKED_CONNECT(manager, SIGNAL(readRootCoeffChanged()), this, SLOT(readRootCoeffFromManager()));
    CHECKED_CONNECT(manager, SIGNAL(writeRootCoeffChanged()), this, SLOT(writeRootCoeffFromManager()));
    CHECKED_CONNECT(manager, SIGNAL(rootPowerCorrectionChanged(quint32, double)), this,
                    SLOT(setRootPowerCorrectionFromManager(quint32, double)));
    CHECKED_CONNECT(manager, SIGNAL(rootFreqCorrectionChanged(double)), this,
                    SLOT(setRootFreqCorrectionFromManager(double)));
    CHECKED_CONNECT(manager, SIGNAL(rootPreampCorrectionChanged(quint32, quint32, double)), this,
                    SLOT(setRootPreampCorrectionFromManager(quint32, quint32, double)));
    CHECKED_CONNECT(manager, SIGNAL(rootOfChanged(quint32, double)), this,
                    SLOT(setRootOfCorrectionFromManager(quint32, double)));
    // The box and the manager are linked both ways. This does not loop, because setChecked emits
    // toggled only when the state really changes: a true from the manager checks the box, the box
    // reports true back, and a repeated true then emits nothing.
    CHECKED_CONNECT(manager, SIGNAL(disableAudioChanged(bool)), ui.chbSoundOut, SLOT(setChecked(bool)));
    CHECKED_CONNECT(ui.chbSoundOut, SIGNAL(toggled(bool)), manager, SLOT(setDisableAudio(bool)));
    CHECKED_CONNECT(m_stream.get(), SIGNAL(sRmsPower(double)), manager, SLOT(setPowerRms(double)));
    CHECKED_CONNECT(m_stream.get(), SIGNAL(sPower(double)), manager, SLOT(setPowerPeak(double)));
    connectTrxToManagerSide();
    if (AntennaSwitcherAbstract* switcher = manager->antennaSwitcher) {
        CHECKED_CONNECT(switcher, SIGNAL(rxVhfChanged(int)), this, SLOT(onRxVhfAntChanged(int)));
        CHECKED_CONNECT(switcher, SIGNAL(txVhfChanged(int)), this, SLOT(onTxVhfAntChanged(int)));
    }
    if (sensors) {
        connect(m_swrMeter.get(), SIGNAL(coeffChanged(float)), sensors, SLOT(setSwrCoeff(float)));
        // The protection takes its power and SWR from the manager's sensors, so without sensors
        // these two inputs stay unconnected.
        CHECKED_CONNECT(sensors, SIGNAL(powerPeakChanged(float)), &m_protection, SLOT(setPower(float)));
        CHECKED_CONNECT(sensors, SIGNAL(powerSwrChanged(float)), &m_protection, SLOT(setSwr(float)));
    }
    // One signal is connected to another, so an alert is passed on as the manager's own without
    // any slot in between.
    CHECKED_CONNECT(&m_protection, SIGNAL(alert(QString)), manager, SIGNAL(paProtectionAlert(QString)));
}

// Reads the stored path and then loads the tuner memory. The memory file is looked for in the
// configuration directory, whatever path the settings hold.
void ControlMarlet2::readAtuMemoryPath(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("ControlMarlet2"));
    const QByteArray value = settings->value(QStringLiteral("path"), configDirectory().toLatin1()).toByteArray();
    settings->endGroup();
    // A stored but empty value leaves m_path as it was; a missing key yields the configuration
    // directory instead.
    if (!value.isEmpty())
        m_path = QString::fromLatin1(value);
    GuardedIni memory(configDirectory() + QStringLiteral("/atu_base_dx.ini"));
    m_atuMemory.load(&memory);
}

QWidget* ControlMarlet2::mainWindow() const
{
    return m_manager ? m_manager->mainWindow() : nullptr;
}

QWidget* ControlMarlet2::optionsWindow() const
{
    return m_manager ? m_manager->optionsWindow() : nullptr;
}

// Opens or closes the command link. Opening can fail, and the method returns nothing, so callers
// test m_opened afterwards, as isDeviceAvalible() and receiverEnabled() do. Asking for the state
// the link is already in does nothing.
void ControlMarlet2::Open(bool open)
{
    if (open == m_opened.load())
        return;
    m_opened.store(open);
    // The remembered dash and dot states are cleared on opening and on closing, so a key held
    // during one link does not carry over into the next.
    m_lastDash = false;
    m_lastDot = false;
    if (open) {
        const quint16 port = quint16(m_options->ui.sbPort->value());
        const QHostAddress address = marlet2::parseDecimalIpv4(m_options->ui.leSdrAddr->text());
        // The address is checked first, so text that does not parse never reaches the socket and
        // takes the same failure path as an open that fails.
        if (!address.isNull() && m_udp->open(port, address)) {
            m_protection.start();
            // Should the program crash while the radio transmits, its crash handler sends this.
            vtr::prepareLastWords(single(0x06, 0), address.toIPv4Address(), port);
            return;
        }
        // The flag is taken back before forceClose is emitted, so a receiver that answers with
        // Open(false) finds the link already closed and returns at once.
        m_opened.store(false);
        qWarning().nospace() << "ControlMarlet2::Open( " << open << "): Can't open DevCmd: (" << port << ","
                             << address.toString() << ")!";
        emit forceClose();
        return;
    }
    // The prepared message is withdrawn before anything is closed, so that a crash later on does
    // not send it to a radio this program no longer holds.
    vtr::withdrawLastWords();
    // The stream is closed ahead of the command channel. Both are tested first because the link
    // may be open without a running stream, as it is during a probe.
    if (m_stream->running())
        m_stream->close();
    if (m_udp->isBound())
        m_udp->close();
    m_protection.stop();
}

void ControlMarlet2::closeLink()
{
    Open(false);
}

// Tests whether a radio answers, opening the link for the purpose if it is closed. On success the
// link is left as it was found: closed again if opened here, open if it was open before. Without
// an answer the link is closed in either case, and the result is true only if the radio turns out
// to be in its boot loader.
bool ControlMarlet2::isDeviceAvalible()
{
    bool opened = false;
    if (!m_opened.load()) {
        Open(true);
        // Open(true) has already reported the failure and reset the flag, so there is nothing to
        // undo here.
        if (!m_opened.load())
            return false;
        opened = true;
    }
    QByteArray request = command(0x1A, 0);
    request.resize(1042);
    if (m_udp->send(request, true, 200)) {
        if (opened)
            closeLink();
        return true;
    }
    // The boot loader question is asked while the link is still open, and its answer is kept
    // because closeLink() comes before the return.
    const bool boot = isBootLoader();
    closeLink();
    return boot;
}

void ControlMarlet2::setForceStop()
{
    if (!m_started)
        return;
    // The stream is given up: the radio is told to stop as at a power-off, so that it does not go
    // on running behind a program that shows it stopped.
    setStart(false);
    // The link closes after the stop command above, which needs the open channel. The two signals
    // follow last, so their receivers see the link already down.
    Open(false);
    emit streamLost();
    emit forceClose();
}

// Applies a change of the receivers by restarting an open radio. With the link closed, it is
// opened and closed again instead. For receiver 1 an unchanged count returns early; a call for
// another receiver always goes through to the restart.
void ControlMarlet2::receiverEnabled(uint receiver, bool state)
{
    if (receiver == 1) {
        // The radio already runs with this many receivers (a power-on with the second one
        // checked): a restart would only stop and start it again.
        const int count = state ? 2 : 1;
        // exchange stores the new count and returns the old one in a single atomic step. With 2
        // stored, enabling the second receiver gives 2 == 2 and returns; disabling it gives 2
        // against 1 and restarts the radio.
        if (m_activeReceivers.exchange(count) == count)
            return;
    }
    // The stream announces a lost radio through forceClose(); it is held back while the radio
    // restarts so that the restart does not look like a loss.
    CHECKED_DISCONNECT(m_stream.get(), SIGNAL(forceClose()), this, SLOT(setForceStop()));
    if (m_opened.load()) {
        setStart(false);
        setStart(true);
    } else {
        Open(true);
        // Open(true) may have failed and cleared the flag, so the link is closed only if it was
        // really opened.
        if (m_opened.load())
            Open(false);
    }
    CHECKED_CONNECT(m_stream.get(), SIGNAL(forceClose()), this, SLOT(setForceStop()));
}

// Detaches the sample rate box, so changes to it no longer reach changedSampleRate() until
// onConnect() is called. A repeated call is harmless, since disconnect just returns false when it
// finds no such connection.
void ControlMarlet2::onDisconnect()
{
    disconnect(m_options->ui.cbSampleRate, SIGNAL(currentIndexChanged(int)), this, SLOT(changedSampleRate(int)));
}

// Removes an existing connection before making the new one: Qt allows duplicates, and with two of
// them one change of the box would run changedSampleRate() twice.
void ControlMarlet2::onConnect()
{
    // Once only, however often the device object asks.
    disconnect(m_options->ui.cbSampleRate, SIGNAL(currentIndexChanged(int)), this, SLOT(changedSampleRate(int)));
    CHECKED_CONNECT(m_options->ui.cbSampleRate, SIGNAL(currentIndexChanged(int)), this, SLOT(changedSampleRate(int)));
}

// Searches the bands in list order and returns the index of the first that contains the frequency,
// or -1 if none does or there is no functions object. The frequency must be in the same unit as
// the band limits.
int ControlMarlet2::bandIndex(double frequency) const
{
    if (!m_functions)
        return -1;
    const auto bands = m_functions->amateurBands();
    for (int i = 0; i < bands.size(); ++i) {
        // Both edges belong to the band, so if two bands share an edge, a frequency exactly on it
        // goes to the one listed first.
        if (frequency >= double(bands[i].lower) && frequency <= double(bands[i].upper))
            return i;
    }
    return -1;
}
