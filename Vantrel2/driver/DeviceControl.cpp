/*
 * Loads device plugins, gives each a settings page behind a picker, and relays between the
 * selected device and a command object. Commands enter through setCmd(); the typed signals of the
 * command object reach the relay slots through kCommands, and the slots call the selected device.
 * Notifications run the other way through kWiring, which wire() keeps connected for one device at
 * a time. Many slots ask sender() which way a call is going, so calling them directly can do
 * nothing or take the other branch. The picker and the command object must exist before load(),
 * because adding the first item already runs setDevice(0).
 */
#include "DeviceControl.h"

#include "Bridge.h"
#include "CheckedConnect.h"
#include "CwKeyControl.h"
#include "DeviceAbstract.h"
#include "DeviceFunctionsAbstract.h"
#include "IqRecorder.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "PluginDirectory.h"
#include "SkimmerBuffers.h"
#include "StreamServers.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>

#include <cmath>

namespace {

// A device notification and where it goes: a relay slot (or a signal passed on) of DeviceControl,
// or a typed slot of the command object.
struct WiringRow
{
    const char* signal;
    // SIGNAL() and SLOT() put a code character in front of the signature, and connect() reads it
    // to tell the two apart. That is why the streamLost() row can hold a signal here and be passed
    // on without a slot of its own.
    const char* slot;
    // True makes m_command the receiver, false makes it this widget. wire() and unwire() must
    // choose the same receiver for a row, or the disconnect would not match.
    bool toCommand;
    bool selectionOnly; // connected by setDevice, not by the end of loading
};

// clang-format off
const WiringRow kWiring[] = {
    {SIGNAL(changedSampleRate(double)), SLOT(setSampleRate(double)), false, false},
    {SIGNAL(devClosed()), SLOT(setClose()), false, false},
    {SIGNAL(streamLost()), SIGNAL(streamLost()), false, false},
    {SIGNAL(dBmMeter(quint32,quint32,double)), SLOT(setDbmMeter(quint32,quint32,double)), false, false},
    {SIGNAL(adcMeter(quint32,quint32,double,double)), SLOT(setAdcMeter(quint32,quint32,double,double)), false, false},
    {SIGNAL(powerMeter(quint32,quint32,double)), SLOT(powerMeter(quint32,quint32,double)), false, false},
    {SIGNAL(swrMeter(quint32,quint32,double)), SLOT(swrMeter(quint32,quint32,double)), false, false},
    {SIGNAL(micMeter(quint32,quint32,double)), SLOT(micMeter(quint32,quint32,double)), false, false},
    {SIGNAL(temperatureMeter(double)), SLOT(temperatureMeter(double)), false, false},
    {SIGNAL(UpitMeter(double)), SLOT(UpitMeter(double)), false, false},
    {SIGNAL(IpitMeter(double)), SLOT(IpitMeter(double)), false, false},
    {SIGNAL(trxLock(quint32,bool)), SLOT(trxLock(quint32,bool)), false, false},
    {SIGNAL(moxChacked(quint32,bool)), SLOT(moxChacked(quint32,bool)), false, false},
    {SIGNAL(moxEnable(quint32,bool)), SLOT(moxEnable(quint32,bool)), false, false},
    {SIGNAL(txDrive(quint32,quint32)), SLOT(setDrive(quint32,quint32)), false, false},
    {SIGNAL(txToneDrive(quint32,quint32)), SLOT(setToneDrive(quint32,quint32)), false, false},
    {SIGNAL(txMicId(quint32,quint32)), SLOT(setTxMicId(quint32,quint32)), false, false},
    {SIGNAL(txMicValue(quint32,int)), SLOT(setTxMicGain(quint32,int)), false, false},
    {SIGNAL(txEqualizer(quint32,bool)), SLOT(setTxEqualizerEnable(quint32,bool)), false, false},
    {SIGNAL(txMicAgcEnable(quint32,bool)), SLOT(setTxMicAgcEnable(quint32,bool)), false, false},
    {SIGNAL(sVacEnable(quint32,bool)), SLOT(setVacEnable(quint32,bool)), false, false},
    {SIGNAL(sTxComp(quint32,bool)), SLOT(setCompressorEnable(quint32,bool)), false, false},
    {SIGNAL(sTxCompValue(quint32,int)), SLOT(setCompressorValue(quint32,int)), false, false},
    {SIGNAL(sTxCompThr(quint32,int)), SLOT(setCompressorThreshold(quint32,int)), false, false},
    {SIGNAL(txVoxEnable(quint32,bool)), SLOT(setTxVox(quint32,bool)), false, true},
    {SIGNAL(sVoicePlay(quint32,bool)), SLOT(setVoicePlay(quint32,bool)), false, false},
    {SIGNAL(sVoiceRec(quint32,bool)), SLOT(setVoiceRec(quint32,bool)), false, false},
    {SIGNAL(sTxBandFilter(quint32,int,int)), SLOT(setTxBandFilter(quint32,int,int)), false, false},
    {SIGNAL(updatePreamp()), SLOT(changedPreampMode()), false, false},
    {SIGNAL(sDigOffset(int,int)), SLOT(setDigOffset(int,int)), false, false},
    {SIGNAL(sCwKeyProg(quint32,bool)), SLOT(setProgKeyer(quint32,bool)), false, false},
    {SIGNAL(sCwKeyProgDashDot(quint32,bool,bool)), SLOT(setProgKeyer(quint32,bool,bool)), false, false},
    {SIGNAL(sWriteIQ(bool,int)), SLOT(setIqWriter(bool,int)), true, false},
    {SIGNAL(sIqFixedFreqDds(bool,double)), SLOT(setIqFixedFreq(bool,double)), true, false},
    {SIGNAL(fanEnable(bool)), SLOT(setSensorFan(bool)), true, false},
};

// The command object's typed signals and the relay slots they reach.
const std::pair<const char*, const char*> kCommands[] = {
    {SIGNAL(sOpen()), SLOT(setOpen())},
    {SIGNAL(sClose()), SLOT(setClose())},
    {SIGNAL(sStart()), SLOT(setStart())},
    {SIGNAL(sStop()), SLOT(setStop())},
    {SIGNAL(sRxAntSwitch(quint32)), SLOT(rxAntSw(quint32))},
    {SIGNAL(sTxAntSwitch(quint32)), SLOT(txAntSw(quint32))},
    {SIGNAL(sRxPream(quint32)), SLOT(setPreamp(quint32))},
    {SIGNAL(sRxOscFreq(quint32,double)), SLOT(setRxFreq(quint32,double))},
    {SIGNAL(sTxOscFreq(quint32,double)), SLOT(setTxFreq(quint32,double))},
    {SIGNAL(sRxDownConvert(quint32,quint32,double)), SLOT(setDownConverter(quint32,quint32,double))},
    {SIGNAL(sRxAgcGain(quint32,quint32,int)), SLOT(setAgcGain(quint32,quint32,int))},
    {SIGNAL(sRxAgcMode(quint32,quint32,quint32)), SLOT(setAgcMode(quint32,quint32,quint32))},
    {SIGNAL(sRxFilter(quint32,quint32,double,double)), SLOT(setBandFilter(quint32,quint32,double,double))},
    {SIGNAL(sFftSize(quint32)), SLOT(setFFtSize(quint32))},
    {SIGNAL(sFftAveragingType(quint32)), SLOT(setFftAveragingType(quint32))},
    {SIGNAL(sFftAveragingNum(quint32)), SLOT(setFftAveragingNum(quint32))},
    {SIGNAL(sFftUpdateTime(quint32)), SLOT(setFftUpdateTime(quint32))},
    {SIGNAL(sRxMode(quint32,quint32,quint32)), SLOT(setDspMode(quint32,quint32,quint32))},
    {SIGNAL(sReceiverEnable(quint32,bool)), SLOT(receiverEnabled(quint32,bool))},
    {SIGNAL(sRxSplit(quint32,bool)), SLOT(setSplit(quint32,bool))},
    {SIGNAL(sMonEnableInSsbForVac(bool)), SLOT(setMonEnableInSsbForVac(bool))},
    {SIGNAL(sMonEnableInSsbForVoiceRecorder(bool)), SLOT(setMonEnableInSsbForVoiceRecorder(bool))},
    {SIGNAL(sBurstToneEnable(quint32,bool)), SLOT(setBurstToneEnable(quint32,bool))},
    {SIGNAL(sBurstToneParam(quint32,double,double)), SLOT(setBurstToneParam(quint32,double,double))},
    {SIGNAL(sGenTX(bool)), SLOT(setGenTX(bool))},
    {SIGNAL(sLineOutEnable(quint32,bool)), SLOT(setLineOutEnable(quint32,bool))},
    {SIGNAL(sLineOutSampleRate(quint32,double)), SLOT(setLineOutSampleRate(quint32,double))},
    {SIGNAL(sTrxMode(quint32,quint32,bool)), SLOT(trxMode(quint32,quint32,bool))},
    {SIGNAL(sTonMode(quint32,quint32,bool)), SLOT(tonMode(quint32,quint32,bool))},
    // The panel's paddle contacts: the device's keyer for any caller.
    {SIGNAL(sTxKeyer(quint32,quint32,bool,bool)), SLOT(setKeyer(quint32,quint32,bool,bool))},
    {SIGNAL(sReceiverChannelEnable(quint32,quint32,bool)), SLOT(receiverChannelEnable(quint32,quint32,bool))},
    {SIGNAL(sRxVolume(quint32,int,int)), SLOT(setVolume(quint32,int,int))},
    {SIGNAL(sRxBalance(quint32,int,int)), SLOT(setBalance(quint32,int,int))},
    {SIGNAL(sRxMute(quint32,int,bool)), SLOT(setMute(quint32,int,bool))},
    {SIGNAL(sRxRit(quint32,quint32,int)), SLOT(setRit(quint32,quint32,int))},
    {SIGNAL(sRxXit(quint32,quint32,int)), SLOT(setXit(quint32,quint32,int))},
    {SIGNAL(sRxBin(quint32,bool)), SLOT(setBin(quint32,bool))},
    {SIGNAL(sRxNB1(quint32,bool)), SLOT(setNb1(quint32,bool))},
    {SIGNAL(sRxNB2(quint32,bool)), SLOT(setNb2(quint32,bool))},
    {SIGNAL(sRxNR(quint32,bool)), SLOT(setNr(quint32,bool))},
    {SIGNAL(sRxANF(quint32,bool)), SLOT(setAnf(quint32,bool))},
    {SIGNAL(sTxVox(quint32,bool)), SLOT(setTxVox(quint32,bool))},
    {SIGNAL(sRxSql(quint32,quint32,bool)), SLOT(setSqlEnable(quint32,quint32,bool))},
    {SIGNAL(sRxSqlLevel(quint32,quint32,int)), SLOT(setSqlValue(quint32,quint32,int))},
    {SIGNAL(sTxDrive(quint32,quint32)), SLOT(setDrive(quint32,quint32))},
    {SIGNAL(sTxToneDrive(quint32,quint32)), SLOT(setToneDrive(quint32,quint32))},
    {SIGNAL(sRxEqualizer(quint32,bool)), SLOT(setEqualizerEnable(quint32,bool))},
    {SIGNAL(sRxEqualizer(quint32,QList<int>)), SLOT(setEqualizerGains(quint32,QList<int>))},
    {SIGNAL(sTxEqualizer(quint32,bool)), SLOT(setTxEqualizerEnable(quint32,bool))},
    {SIGNAL(sTxEqualizer(quint32,QList<int>)), SLOT(setTxEqualizerGains(quint32,QList<int>))},
    {SIGNAL(sTxPA(quint32,bool)), SLOT(setPA(quint32,bool))},
    {SIGNAL(sScEnable(bool)), SLOT(setScEnable(bool))},
    {SIGNAL(sScSampleRate(double)), SLOT(setScSampleRate(double))},
    {SIGNAL(sTxMon(quint32,bool)), SLOT(setTxMon(quint32,bool))},
    {SIGNAL(sTxMonValue(quint32,int)), SLOT(setTxMonValue(quint32,int))},
    {SIGNAL(sTxMic(quint32,quint32)), SLOT(setTxMicId(quint32,quint32))},
    {SIGNAL(sTxMicGain(quint32,int)), SLOT(setTxMicGain(quint32,int))},
    {SIGNAL(sTxMicAgcEnable(quint32,bool)), SLOT(setTxMicAgcEnable(quint32,bool))},
    {SIGNAL(sVacEnable(quint32,bool)), SLOT(setVacEnable(quint32,bool))},
    {SIGNAL(sTxComp(quint32,bool)), SLOT(setCompressorEnable(quint32,bool))},
    {SIGNAL(sTxCompValue(quint32,int)), SLOT(setCompressorValue(quint32,int))},
    {SIGNAL(sTxCompThr(quint32,int)), SLOT(setCompressorThreshold(quint32,int))},
    {SIGNAL(sTxCompClip(quint32,int)), SLOT(setCompressorClip(quint32,int))},
    {SIGNAL(sBandScope(bool,quint64,quint32)), SLOT(setBandScope(bool,quint64,quint32))},
    {SIGNAL(sIqWriter(bool,int)), SLOT(setIqWriter(bool,int))},
    {SIGNAL(sVoicePlay(quint32,bool)), SLOT(setVoicePlay(quint32,bool))},
    {SIGNAL(sVoiceRec(quint32,bool)), SLOT(setVoiceRec(quint32,bool))},
    {SIGNAL(sCtcssEnable(quint32,bool)), SLOT(setEnableRxCTCSS(quint32,bool))},
    {SIGNAL(sCtcssTone(quint32,int)), SLOT(setToneRxCTCSS(quint32,int))},
    {SIGNAL(sCtcssTxEnable(quint32,bool)), SLOT(setEnableTxCTCSS(quint32,bool))},
    {SIGNAL(sCtcssTxTone(quint32,int)), SLOT(setToneTxCTCSS(quint32,int))},
    {SIGNAL(sWfmStereo(quint32,bool)), SLOT(setWfmStereo(quint32,bool))},
};
// clang-format on

// 2^64: the first value a 64-bit unsigned integer cannot hold.
constexpr double kUnsigned64Limit = 18446744073709551616.0;

} // namespace

// The order is fixed: widgets, command object, devices, then the command links. As the links come
// last, signals the command object emits while load() runs reach neither the relay slots nor cmd.
DeviceControl::DeviceControl(bool debugMode, bool adminMode, ManagerLoader* managerLoader, QWidget* parent,
                             const QString& programFolder)
    : QWidget(parent), m_debugMode(debugMode), m_adminMode(adminMode), m_managerLoader(managerLoader)
{
    initGui();

    // Created without a parent, so the destructor has to delete it. load() needs it: wire() uses
    // it as a receiver, and setDevice(0) hands it the buffers of the first device.
    m_command = new vtrCommand(m_debugMode, m_adminMode);
    m_command->setObjectName(QStringLiteral("DeviceControlCommand"));
    m_command->setCWKeyObject(CwKeyControl::instance());

    // An empty 'programFolder' falls back to the folder of the executable: for a program in
    // /opt/radio, load() gets /opt/radio/device/.
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    load(folder + QStringLiteral("/device/"));

    CHECKED_CONNECT(m_command, SIGNAL(sCommand(QVariant)), this, SIGNAL(cmd(QVariant)));
    for (const auto& [signal, slot] : kCommands)
        CHECKED_CONNECT(m_command, signal, this, slot);
    // A direct connection runs trxMode() on the thread that emits, even when that is not the GUI
    // thread; trxMode() makes the change of thread itself.
    CHECKED_CONNECT(CwKeyControl::instance(), SIGNAL(trx(quint32,quint32,bool)), this,
                    SLOT(trxMode(quint32,quint32,bool)), Qt::DirectConnection);
}

// Takes things down in the reverse direction of use: devices first, their pages next, the command
// object last.
DeviceControl::~DeviceControl()
{
    // Done while the command object still exists, because the wired device may emit during
    // shutdown() and the relay slots use m_command without a null test.
    for (DeviceAbstract* device : qAsConst(m_devices))
        device->shutdown();
    for (QWidget* page : qAsConst(m_pageWidgets))
        page->deleteLater();
    m_pageWidgets.clear();
    m_pageLayouts.clear();
    // Drops the pointers only. load() made the devices children of this widget, so Qt deletes them
    // with it, after this body has run.
    m_devices.clear();
    delete m_command;
    m_command = nullptr;
}

// Must run before load(), which adds pages to m_stack and items to m_comboBox; buildPicker() fills
// in all three widget pointers.
void DeviceControl::initGui()
{
    PluginDirectory::buildPicker(this, QStringLiteral("DeviceControl::"), tr("Device:"), 160, &m_label, &m_comboBox,
                                 &m_stack);
    // Connected while the picker is still empty, so that the first item load() adds is already
    // seen by setDevice().
    CHECKED_CONNECT(m_comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(setDevice(int)));
}

// Handles each plugin completely, from page to picker item, before the next one. The first device
// is therefore selected and wired while later ones are not loaded yet; the part after the loop
// gives it a second round once the list is complete.
void DeviceControl::load(const QString& path)
{
    PluginDirectory(path).forEach<DeviceAbstract>("DeviceAbstract", [this](DeviceAbstract* device, int number) {
        const PluginPage page = PluginDirectory::makePage(QStringLiteral("DeviceControl::pW"),
                                                          QStringLiteral("DeviceControl::pL"), number);
        QWidget* widget = page.widget;
        QHBoxLayout* layout = page.layout;
        m_pageLayouts.append(layout);
        m_pageWidgets.append(widget);
        // Page, m_devices entry and picker item are appended in step, because setDevice() uses one
        // index for all three: the second device loaded has entry 1 and item 1. A device skipped
        // in one list but not in the others would shift everything behind it.
        m_stack->addWidget(widget);

        // Gives this widget ownership of the device; the destructor relies on it.
        device->setParent(this);
        // The device gets its page's layout here, before the layout is set on the page and before
        // the device can be selected.
        device->init(Bridge::instance(), layout, m_debugMode, m_adminMode);
        device->setIqRecorder(IqRecorder::instance());
        device->setIqServer(IqServer::instance());
        device->setAudioServer(AudioServer::instance());

        widget->setLayout(layout);
        // Has to come before addItem(). With the list still empty, setDevice(0) would find 0 >= 0
        // in its range test and return without wiring the first device.
        m_devices.append(device);
        // The first item selects index 0, which runs setDevice(0).
        m_comboBox->addItem(device->name(), QVariant());
    });

    // Without a device the picker stays empty and selected() returns null, so the relay slots that
    // need a device drop their calls.
    if (m_devices.isEmpty())
        return;
    DeviceAbstract* first = m_devices.first();
    m_stack->setCurrentIndex(0);
    // Goes through the rows that setDevice(0) connected, so the relays already pass on what the
    // device emits here.
    first->emitInitState();
    // setDevice(0) has wired the first device already; wiring again keeps each row connected once.
    wire(first);
    CHECKED_CONNECT(first, SIGNAL(rxSpectrum(quint32)), this, SIGNAL(rxSpectrum(quint32)));
    CHECKED_CONNECT(first, SIGNAL(txSpectrum(quint32)), this, SIGNAL(txSpectrum(quint32)));
    CHECKED_CONNECT(first, SIGNAL(bsSpectrum()), this, SIGNAL(bsSpectrum()));
    first->setManager(manager());
    giveReceiverBuffers(first);
}

// The picker is the only record of the selection; no separate pointer is kept. An empty picker has
// index -1 and gives null, as does an index beyond the loaded devices, so callers must test the
// result.
DeviceAbstract* DeviceControl::selected() const
{
    const int index = m_comboBox->currentIndex();
    return m_comboBox->count() > 0 && index >= 0 && index < m_devices.size() ? m_devices.at(index) : nullptr;
}

// sender() is set only while a slot runs because of a signal, and it is null when a direct
// connection crosses threads. A plain call from outside any slot therefore gives false, and the
// relays that ask here do not treat it as a command.
bool DeviceControl::fromCommand() const
{
    return sender() == m_command;
}

// Compares with the current selection at the time of the call, so a signal from a device that is
// loaded but not selected gives false.
bool DeviceControl::fromSelected() const
{
    DeviceAbstract* device = selected();
    return device && sender() == device;
}

// Null without a loader. The static_cast makes no check at run time, so the loader's manager has
// to be a DeviceManagerAbstract; a null manager stays null.
DeviceManagerAbstract* DeviceControl::manager() const
{
    return m_managerLoader ? static_cast<DeviceManagerAbstract*>(m_managerLoader->manager()) : nullptr;
}

// Uses the same table and the same choice of receiver as wire(). Disconnecting a row that is not
// connected has no effect, so this may be called for a device that was never wired. Connections
// made outside the table stay as they are.
void DeviceControl::unwire(DeviceAbstract* device)
{
    for (const WiringRow& row : kWiring)
        QObject::disconnect(device, row.signal, row.toCommand ? static_cast<QObject*>(m_command) : this, row.slot);
}

// Keeps the rule that at most one device is wired, each row once. All loaded devices are unwired
// first, including 'device' itself: going from device 0 to device 1 removes the rows of 0 before
// those of 1 are added, and wiring device 0 twice does not deliver its signals twice.
void DeviceControl::wire(DeviceAbstract* device)
{
    for (DeviceAbstract* loaded : qAsConst(m_devices))
        unwire(loaded);
    for (const WiringRow& row : kWiring)
        CHECKED_CONNECT(device, row.signal, row.toCommand ? static_cast<QObject*>(m_command) : this, row.slot);
}

// Needs both a skimmer control and a device, which can arrive in either order; so load(),
// setDevice() and setSkimmerControl() all call it, and it returns quietly while one is missing.
void DeviceControl::giveReceiverBuffers(DeviceAbstract* device)
{
    if (!m_skimmerControl || !device)
        return;
    DeviceFunctionsAbstract* functions = device->functions();
    if (!functions)
        return;
    // With a count of 2 the buffers of receivers 0 and 1 are passed; a count of zero passes none.
    const int receivers = functions->receiverCount();
    for (int i = 0; i < receivers; ++i)
        vtr::setSkimmerReceiverBuffer(m_skimmerControl, i, device->receiverBuffer(uint(i)));
}

// Selects a device in two ways. A change made in the picker arrives with the index already moved,
// so only the rest has to follow. A call from elsewhere has to move the picker and the page
// itself, without setting off this slot again. Both ways then share the wiring below, and an index
// out of range changes nothing.
void DeviceControl::setDevice(int id)
{
    // The picker reports -1 when it has no current item.
    if (id < 0)
        return;
    if (sender() == m_comboBox) {
        if (id >= m_devices.size())
            return;
        // The picker already shows the new index, so a listener that calls deviceFunctions() gets
        // the new device. The wiring still belongs to the previous one at this point.
        emit changedDevice(m_devices.at(id)->functions());
    } else {
        // Both sizes are tested because the index is used on the picker and on the list. With two
        // devices loaded, id 2 returns here and leaves the selection alone.
        if (id >= m_comboBox->count() || id >= m_devices.size())
            return;
        // Both links are cut while the index moves. Otherwise setCurrentIndex() would call this
        // slot again from inside, and the device would be announced and wired twice.
        QObject::disconnect(m_comboBox, SIGNAL(currentIndexChanged(int)), m_stack, SLOT(setCurrentIndex(int)));
        QObject::disconnect(m_comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(setDevice(int)));
        m_comboBox->setCurrentIndex(id);
        // The page has to be switched by hand, as the link that lets it follow the picker is cut.
        m_stack->setCurrentIndex(id);
        emit changedDevice(m_devices.at(id)->functions());
        // Restores the two links for later changes by the user. The signatures must stay the same
        // as in the disconnect calls above, or a later call would leave a link in place and add
        // another.
        CHECKED_CONNECT(m_comboBox, SIGNAL(currentIndexChanged(int)), m_stack, SLOT(setCurrentIndex(int)));
        CHECKED_CONNECT(m_comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(setDevice(int)));
    }

    DeviceAbstract* device = m_devices.at(id);
    // Comes before emitInitState(): what the device emits there has to pass through its rows, and
    // would be lost if they were connected afterwards.
    wire(device);
    giveReceiverBuffers(device);
    device->emitInitState();
    // The buffers come from the device, so the command object needs the new ones after each change
    // of selection.
    m_command->scRingBuffer(device->ringBuffer());
    m_command->lineOutBuffers(device->lineOutBuffers());
    device->setManager(manager());
}

// Repeats the state and buffer part of setDevice() without wiring again. During construction cmd
// was not linked to the command object yet, so listeners of cmd can use this to get the state they
// could not receive then.
void DeviceControl::emitInitSignals()
{
    DeviceAbstract* device = selected();
    if (!device)
        return;
    device->emitInitState();
    m_command->scRingBuffer(device->ringBuffer());
    m_command->lineOutBuffers(device->lineOutBuffers());
}

void DeviceControl::retranslate()
{
    // The text has to match the one in initGui(), or the label would look up a different
    // translation.
    m_label->setText(tr("Device:"));
    if (DeviceAbstract* device = selected())
        device->retranslate();
}

// Only the picker is blocked; commands still reach the selected device. Besides setUnlock(),
// closing, stopping and a failed open or start also enable it again.
void DeviceControl::setLock(bool state)
{
    m_comboBox->setEnabled(!state);
}

void DeviceControl::setUnlock()
{
    m_comboBox->setEnabled(true);
}

// Stores the control first, as giveReceiverBuffers() reads the member. The selected device's
// buffers are passed at once; later selections pass theirs from setDevice(). A null control is
// stored too and ends the passing.
void DeviceControl::setSkimmerControl(SkimmerControl* control)
{
    m_skimmerControl = control;
    giveReceiverBuffers(selected());
}

// The names are in loading order, so a position in the list is the index setDevice() takes: the
// third name belongs to setDevice(2).
QStringList DeviceControl::deviceNames() const
{
    QStringList names;
    for (DeviceAbstract* device : m_devices)
        names.append(device->name());
    return names;
}

// Null when no device is selected, so the result has to be tested before use.
DeviceFunctionsAbstract* DeviceControl::deviceFunctions() const
{
    DeviceAbstract* device = selected();
    return device ? device->functions() : nullptr;
}

// Accepts any caller. The record is not kept here: without a selected device it is dropped.
void DeviceControl::setCwParam(SDR::CwParam param)
{
    if (DeviceAbstract* device = selected())
        device->setCwParam(param);
}

// The way in for outside commands. Typed signals the command object emits come back to this object
// through kCommands, and fromCommand() is then true in the relay slots.
void DeviceControl::setCmd(QVariant str)
{
    m_command->setCommand(str);
}

// --- Commands to the selected device, only from the command object ---------------------------

#define VTR_COMMAND_ONLY(call)                                                                     \
    do {                                                                                           \
        DeviceAbstract* device = selected();                                                       \
        if (device && fromCommand())                                                               \
            device->call;                                                                          \
    } while (false)

// The relays in this group need a selected device and the command object as sender; a direct call
// does nothing. To set such a value from other code, go through setCmd().
void DeviceControl::setRxFreq(quint32 channel, double freq) { VTR_COMMAND_ONLY(setRxFreq(int(channel), freq)); }
void DeviceControl::setMonEnableInSsbForVac(bool state) { VTR_COMMAND_ONLY(setMonEnableInSsbForVac(state)); }
void DeviceControl::setMonEnableInSsbForVoiceRecorder(bool state)
{
    VTR_COMMAND_ONLY(setMonEnableInSsbForVoiceRecorder(state));
}
void DeviceControl::setGenTX(bool state) { VTR_COMMAND_ONLY(setGenTX(state)); }
void DeviceControl::receiverEnabled(quint32 receiver, bool state) { VTR_COMMAND_ONLY(receiverEnabled(receiver, state)); }
void DeviceControl::receiverChannelEnable(quint32 receiver, quint32 channel, bool state)
{
    VTR_COMMAND_ONLY(receiverChannelEnable(receiver, channel, state));
}
void DeviceControl::setSplit(quint32 tranceiver, bool state) { VTR_COMMAND_ONLY(setSplit(tranceiver, state)); }
void DeviceControl::setDownConverter(quint32 receiver, quint32 channel, double freq)
{
    VTR_COMMAND_ONLY(setDownConverter(receiver, channel, freq));
}
void DeviceControl::setDspMode(quint32 receiver, quint32 channel, quint32 value)
{
    VTR_COMMAND_ONLY(setDspMode(receiver, channel, value));
}
void DeviceControl::setAgcGain(quint32 receiver, quint32 channel, int value)
{
    VTR_COMMAND_ONLY(setAgcGain(receiver, channel, value));
}
void DeviceControl::setAgcMode(quint32 receiver, quint32 channel, quint32 value)
{
    VTR_COMMAND_ONLY(setAgcMode(receiver, channel, value));
}
void DeviceControl::setSqlEnable(quint32 receiver, quint32 channel, bool state)
{
    VTR_COMMAND_ONLY(setSqlEnable(receiver, channel, state));
}
void DeviceControl::setSqlValue(quint32 receiver, quint32 channel, int value)
{
    VTR_COMMAND_ONLY(setSqlValue(receiver, channel, value));
}
void DeviceControl::setBin(quint32 receiver, bool state) { VTR_COMMAND_ONLY(setBin(receiver, state)); }
void DeviceControl::setNb1(quint32 receiver, bool state) { VTR_COMMAND_ONLY(setNb1(receiver, state)); }
void DeviceControl::setNb2(quint32 receiver, bool state) { VTR_COMMAND_ONLY(setNb2(receiver, state)); }
void DeviceControl::setNr(quint32 receiver, bool state) { VTR_COMMAND_ONLY(setNr(receiver, state)); }
void DeviceControl::setAnf(quint32 receiver, bool state) { VTR_COMMAND_ONLY(setAnf(receiver, state)); }
void DeviceControl::setScEnable(bool state) { VTR_COMMAND_ONLY(setScEnable(state)); }
void DeviceControl::setScSampleRate(double value) { VTR_COMMAND_ONLY(setScSampleRate(value)); }
void DeviceControl::setEqualizerEnable(quint32 receiver, bool state)
{
    VTR_COMMAND_ONLY(setEqualizerEnable(receiver, state));
}
void DeviceControl::setEqualizerGains(quint32 receiver, QList<int> values)
{
    VTR_COMMAND_ONLY(setEqualizerGains(receiver, values));
}
void DeviceControl::setTxEqualizerGains(quint32 transmitter, QList<int> values)
{
    VTR_COMMAND_ONLY(setTxEqualizerGains(transmitter, values));
}
void DeviceControl::setPA(quint32 transmitter, bool state) { VTR_COMMAND_ONLY(setPA(transmitter, state)); }
void DeviceControl::setEnableTxCTCSS(quint32 receiver, bool state)
{
    VTR_COMMAND_ONLY(setEnableTxCTCSS(int(receiver), state));
}
void DeviceControl::setToneTxCTCSS(quint32 receiver, int index) { VTR_COMMAND_ONLY(setToneTxCTCSS(int(receiver), index)); }
// Reaches the device as setBandFilterIf(). The opposite direction, for the transmit filter, is
// setTxBandFilter() near the end, which takes whole numbers.
void DeviceControl::setBandFilter(quint32 receiver, quint32 channel, double low, double high)
{
    VTR_COMMAND_ONLY(setBandFilterIf(receiver, channel, low, high));
}
// The device's receive calls have no Rx in their names; the transmit pair above keeps its Tx.
void DeviceControl::setEnableRxCTCSS(quint32 receiver, bool state) { VTR_COMMAND_ONLY(setEnableCTCSS(int(receiver), state)); }
void DeviceControl::setToneRxCTCSS(quint32 receiver, int index) { VTR_COMMAND_ONLY(setToneCTCSS(int(receiver), index)); }

// The device takes a whole number here, while setRxFreq() passes the double on: 14074000.7 becomes
// 14074000. The range test must stay ahead of the cast, because converting a double that does not
// fit the integer type is undefined in C++. It is written as a negated condition so that NaN, for
// which both comparisons are false, is turned away as well.
void DeviceControl::setTxFreq(quint32 transmitter, double value)
{
    // Truncated toward zero; a value no 64-bit unsigned count holds (negative, NaN, infinite,
    // 2^64 or more) is not a frequency.
    if (!(value >= 0.0 && value < kUnsigned64Limit))
        return;
    VTR_COMMAND_ONLY(setTxFreq(int(transmitter), qulonglong(value)));
}

// The device takes a double; every 32-bit integer fits in one exactly, so -120 arrives as -120.0.
void DeviceControl::setRit(quint32 receiver, quint32 channel, int value)
{
    VTR_COMMAND_ONLY(setRit(receiver, channel, double(value)));
}
void DeviceControl::setXit(quint32 receiver, quint32 channel, int value)
{
    VTR_COMMAND_ONLY(setXit(receiver, channel, double(value)));
}

#undef VTR_COMMAND_ONLY

// --- Commands to the selected device from any caller -----------------------------------------

#define VTR_ANY_CALLER(call)                                                                       \
    do {                                                                                           \
        if (DeviceAbstract* device = selected())                                                   \
            device->call;                                                                          \
    } while (false)

// From here on the sender is not tested: other objects may call these slots directly, and the call
// goes to whichever device is selected at that moment. Without one it is dropped.
void DeviceControl::setBandScope(bool enable, quint64 freq, quint32 decimate)
{
    VTR_ANY_CALLER(setBandScope(enable, freq, decimate));
}
void DeviceControl::rxAntSw(quint32 index) { VTR_ANY_CALLER(rxAntSw(index)); }
void DeviceControl::txAntSw(quint32 index) { VTR_ANY_CALLER(txAntSw(index)); }
void DeviceControl::setBurstToneEnable(quint32 tranceiver, bool state) { VTR_ANY_CALLER(setBurstToneEnable(tranceiver, state)); }
void DeviceControl::setBurstToneParam(quint32 tranceiver, double freq, double deviation)
{
    VTR_ANY_CALLER(setBurstToneParam(tranceiver, freq, deviation));
}
void DeviceControl::setLineOutEnable(quint32 tranceiver, bool state) { VTR_ANY_CALLER(setLineOutEnable(tranceiver, state)); }
void DeviceControl::setLineOutSampleRate(quint32 tranceiver, double freq)
{
    VTR_ANY_CALLER(setLineOutSampleRate(tranceiver, freq));
}
void DeviceControl::setWfmStereo(quint32 receiver, bool state) { VTR_ANY_CALLER(setWfmStereo(receiver, state)); }
void DeviceControl::setCompressorClip(quint32 channel, int value) { VTR_ANY_CALLER(setCompressorClip(channel, value)); }
void DeviceControl::setBalance(quint32 receiver, int channel, int value)
{
    VTR_ANY_CALLER(setBalance(receiver, uint(channel), value));
}
void DeviceControl::setMute(quint32 receiver, int channel, bool state) { VTR_ANY_CALLER(setMute(receiver, channel, state)); }
void DeviceControl::setFftAveragingType(quint32 value) { VTR_ANY_CALLER(setFftAveragingType(value)); }
void DeviceControl::setFftAveragingNum(quint32 value) { VTR_ANY_CALLER(setFftAveragingNum(value)); }
void DeviceControl::setFftUpdateTime(quint32 value) { VTR_ANY_CALLER(setFftUpdateTime(value)); }
void DeviceControl::setKeyer(quint32 transmitter, quint32 src, bool dash, bool dot)
{
    VTR_ANY_CALLER(setKeyer(transmitter, src, dash, dot));
}
// Has no row in kCommands, so it is reached by callers outside the command object, like setCwKey()
// below.
void DeviceControl::setCwPtt(quint32 transmitter, bool state) { VTR_ANY_CALLER(setCwPtt(transmitter, state)); }

// Reached from two sides: from the command object through kCommands, and from the CW key control
// through the direct connection made in the constructor. Only the second can bring another thread
// with it.
void DeviceControl::trxMode(quint32 tranceiver, quint32 ptt, bool state)
{
    // The CW key control emits trx on the caller's thread (a CAT worker, a panel reader). The
    // selection and the transmit switch belong to the GUI thread: calls from elsewhere are queued
    // there, in the order they came.
    if (QThread::currentThread() != thread()) {
        // The lambda holds copies of the three values and looks up the device when it runs, so the
        // call goes to the device selected then, not the one selected when the key control
        // emitted. With 'this' as context, Qt drops the call if the widget is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, tranceiver, ptt, state] { applyTrxMode(tranceiver, ptt, state); }, Qt::QueuedConnection);
        // The calling thread does not wait, so the switch may not have happened yet when trxMode()
        // returns.
        return;
    }
    // On the GUI thread the switch is made before returning. Such a call can overtake one from
    // another thread that is still waiting in the queue.
    applyTrxMode(tranceiver, ptt, state);
}

// GUI thread only, as it reads the picker. It must not test the sender: in a queued call sender()
// is no longer the command object, and the switch would be lost.
void DeviceControl::applyTrxMode(quint32 tranceiver, quint32 ptt, bool state)
{
    VTR_ANY_CALLER(setTrxMode(tranceiver, ptt, state));
}

// Makes no change of thread, unlike trxMode(), so direct callers have to be on the GUI thread.
void DeviceControl::tonMode(quint32 tranceiver, quint32 ptt, bool state) { VTR_ANY_CALLER(setTonMode(tranceiver, ptt, state)); }

// A negative channel means the main volume, and 'receiver' is then ignored: channel -1 with value
// 30 becomes setMainVolume(30), while channel 0 sets that channel of the receiver. The do/while
// form of the macro is needed here; a bare block followed by a semicolon would cut off the else.
void DeviceControl::setVolume(quint32 receiver, int channel, int value)
{
    if (channel < 0)
        VTR_ANY_CALLER(setMainVolume(value));
    else
        VTR_ANY_CALLER(setVolume(receiver, uint(channel), value));
}

// The slot is found at run time by the text in kCommands, so this spelling must be the same there
// and in the declaration. The compiler does not notice a mismatch; this holds for every slot named
// in the two tables.
void DeviceControl::setFFtSize(quint32 value) { VTR_ANY_CALLER(setFftSize(value)); }
// The device call has no channel, so the state applies to the device as a whole. The parameter has
// to stay: a slot may leave out only the last arguments of a signal, and the state comes second in
// sTxMon.
void DeviceControl::setTxMon(quint32 channel, bool state)
{
    Q_UNUSED(channel)
    VTR_ANY_CALLER(setMonEnable(state));
}
void DeviceControl::setTxMonValue(quint32 channel, int value)
{
    Q_UNUSED(channel)
    VTR_ANY_CALLER(setMonValue(value));
}
// Uses the device's setKeyer() with three arguments, one state for the key; setKeyer() above
// passes dash and dot separately.
void DeviceControl::setCwKey(quint32 transmitter, quint32 src, bool state) { VTR_ANY_CALLER(setKeyer(transmitter, src, state)); }
// Carries commands to the device only. The device's own sWriteIQ goes straight to the command
// object, as its row in kWiring is marked toCommand.
void DeviceControl::setIqWriter(bool state, int channel) { VTR_ANY_CALLER(writeIQ(state, channel)); }

#undef VTR_ANY_CALLER

// --- Two-way relays ---------------------------------------------------------------------------

#define VTR_TWO_WAY(deviceCall, commandCall)                                                       \
    do {                                                                                           \
        DeviceAbstract* device = selected();                                                       \
        if (!device)                                                                               \
            return;                                                                                \
        if (fromCommand())                                                                         \
            device->deviceCall;                                                                    \
        else                                                                                       \
            m_command->commandCall;                                                                \
    } while (false)

// The slots in this group serve both directions. When the command object's sTxDrive arrives, the
// value goes to the device; when the device's txDrive arrives, it goes to the command object.
// Without the sender test, a value the device reports would be written back to it. A direct call
// from other code counts as the second case, so it does not reach the device from here. Without a
// selected device neither side is called.
void DeviceControl::setDrive(quint32 transmitter, quint32 value)
{
    VTR_TWO_WAY(setDrive(transmitter, value), txDrive(transmitter, value));
}
void DeviceControl::setToneDrive(quint32 transmitter, quint32 value)
{
    VTR_TWO_WAY(setToneDrive(transmitter, value), txToneDrive(transmitter, value));
}
void DeviceControl::setCompressorEnable(quint32 transmitter, bool state)
{
    VTR_TWO_WAY(setCompressorEnable(transmitter, state), txComp(transmitter, state));
}
void DeviceControl::setCompressorValue(quint32 transmitter, int value)
{
    VTR_TWO_WAY(setCompressorValue(transmitter, value), txCompVal(transmitter, value));
}
void DeviceControl::setCompressorThreshold(quint32 transmitter, int value)
{
    VTR_TWO_WAY(setCompressorThreshold(transmitter, value), txCompThr(transmitter, value));
}
// The names differ on the two sides: setMicId() on the device, txMic() on the command object.
// Swapping the macro's arguments would not compile, as each is called on its own object.
void DeviceControl::setTxMicId(quint32 channel, quint32 index)
{
    VTR_TWO_WAY(setMicId(channel, index), txMic(channel, index));
}
void DeviceControl::setTxMicGain(quint32 channel, int value)
{
    VTR_TWO_WAY(setMicGain(channel, value), txMicValue(channel, value));
}
void DeviceControl::setTxMicAgcEnable(quint32 transmitter, bool state)
{
    VTR_TWO_WAY(setMicAgcEnable(transmitter, state), txMicAgcEnable(transmitter, state));
}
void DeviceControl::setTxEqualizerEnable(quint32 receiver, bool state)
{
    VTR_TWO_WAY(setTxEqualizerEnable(receiver, state), txEqualizer(receiver, state));
}
// On the device side this is setVoxEnable(); its report comes back as txVoxEnable.
void DeviceControl::setTxVox(quint32 transmitter, bool state)
{
    VTR_TWO_WAY(setVoxEnable(transmitter, state), txVox(transmitter, state));
}
void DeviceControl::setVacEnable(quint32 tranceiver, bool state)
{
    VTR_TWO_WAY(setVacEnable(tranceiver, state), vacEnable(tranceiver, state));
}
void DeviceControl::setVoicePlay(quint32 receiver, bool state)
{
    VTR_TWO_WAY(setVoicePlay(receiver, state), voicePlay(receiver, state));
}
void DeviceControl::setVoiceRec(quint32 receiver, bool state)
{
    VTR_TWO_WAY(setVoiceRec(receiver, state), voiceRec(receiver, state));
}

#undef VTR_TWO_WAY

// --- Power and preamplifier -------------------------------------------------------------------

void DeviceControl::setOpen()
{
    // Here a third sender is ignored, while the two-way relays above would pass its call to the
    // command object. The same holds for setStart() and setPreamp().
    DeviceAbstract* device = selected();
    if (!device)
        return;
    if (fromCommand()) {
        if (!device->open()) {
            // A failed open is announced and the picker enabled, so that a picker locked by
            // setLock(true) does not stay blocked and another device can be chosen. On success the
            // picker is left as it is.
            emit stop(false);
            m_comboBox->setEnabled(true);
        }
    } else if (sender() == device) {
        m_command->open();
    }
}

void DeviceControl::setClose()
{
    // Both a close command and the device's devClosed() end here; each is passed to the other
    // side.
    DeviceAbstract* device = selected();
    if (!device)
        return;
    if (fromCommand()) {
        device->close();
    } else if (sender() == device) {
        m_command->close();
    }
    // Stands outside the sender branches, so any call with a device selected frees the picker,
    // even one that is passed to nobody. Without a device the method has already returned.
    m_comboBox->setEnabled(true);
}

void DeviceControl::setStart()
{
    DeviceAbstract* device = selected();
    if (!device)
        return;
    if (fromCommand()) {
        // Handled like a failed open: listeners get stop(false) and the picker is freed.
        if (!device->start()) {
            emit stop(false);
            m_comboBox->setEnabled(true);
        }
    } else if (sender() == device) {
        m_command->start();
    }
}

void DeviceControl::setStop()
{
    DeviceAbstract* device = selected();
    if (!device)
        return;
    if (fromCommand()) {
        device->stop();
    } else if (sender() == device) {
        m_command->stop();
    }
    // As in setClose(), the picker is freed whoever called.
    m_comboBox->setEnabled(true);
}

void DeviceControl::setPreamp(quint32 index)
{
    DeviceAbstract* device = selected();
    if (!device)
        return;
    // An index goes to the device only on a command. The device's updatePreamp() carries no index
    // and takes another way, through changedPreampMode().
    if (fromCommand())
        device->setPreamp(index);
    else if (sender() == device)
        m_command->rxPreamp(index);
}

void DeviceControl::setSampleRate(double value)
{
    // Stricter than the slots below: the signal must come from the selected device itself, so a
    // direct call is ignored.
    if (fromSelected())
        m_command->sampleRate(value);
}

// --- The device's notifications out as commands -------------------------------------------------

void DeviceControl::setDigOffset(int diglOffset, int diguOffset)
{
    // Asks only that some device is selected, not that it is the sender, so a direct call gets
    // through. The next slots, down to the two setProgKeyer(), do the same.
    if (selected())
        m_command->rxDigOffset(diglOffset, diguOffset);
}
void DeviceControl::moxChacked(quint32 tranceiver, bool state)
{
    if (selected())
        m_command->moxChacked(tranceiver, state);
}
void DeviceControl::moxEnable(quint32 tranceiver, bool state)
{
    if (selected())
        m_command->moxEnable(tranceiver, state);
}
void DeviceControl::trxLock(quint32 tranceiver, bool state)
{
    if (selected())
        m_command->trxLock(tranceiver, state);
}
// Two overloads share this name; kWiring picks one by its full signature: sCwKeyProg comes here
// and sCwKeyProgDashDot goes to the one with dash and dot.
void DeviceControl::setProgKeyer(quint32 tranceiver, bool keyer)
{
    if (selected())
        m_command->cwKeyProg(tranceiver, keyer);
}
void DeviceControl::setProgKeyer(quint32 tranceiver, bool dash, bool dot)
{
    if (selected())
        m_command->cwKeyProgDashDot(tranceiver, dash, dot);
}
// The remaining slots test nothing. Through kWiring only the one wired device reaches them, and
// the command object exists before the first wire(). They use m_command directly, so they must not
// be called once the destructor has deleted it.
void DeviceControl::setDbmMeter(quint32 receiver, quint32 channel, double value)
{
    m_command->meterDbm(receiver, channel, value);
}
void DeviceControl::setAdcMeter(quint32 receiver, quint32 channel, double i, double q)
{
    m_command->meterAdc(receiver, channel, i, q);
}
void DeviceControl::powerMeter(quint32 transmitter, quint32 channel, double value)
{
    m_command->meterPower(transmitter, channel, value);
}
void DeviceControl::swrMeter(quint32 transmitter, quint32 channel, double value)
{
    m_command->meterSwr(transmitter, channel, value);
}
void DeviceControl::micMeter(quint32 transmitter, quint32 channel, double value)
{
    m_command->meterMic(transmitter, channel, value);
}
void DeviceControl::temperatureMeter(double value) { m_command->sensorTemperature(value); }
void DeviceControl::UpitMeter(double value) { m_command->sensorUpit(value); }
void DeviceControl::IpitMeter(double value) { m_command->sensorIpit(value); }
// Reports from the device to the command object only; kCommands has no row that leads here.
void DeviceControl::setTxBandFilter(quint32 tranceiver, int low, int high)
{
    m_command->txBandFilter(tranceiver, low, high);
}
// Passes on only the fact of a change, as updatePreamp() brings no value with it.
void DeviceControl::changedPreampMode() { m_command->updatePreampMode(); }
