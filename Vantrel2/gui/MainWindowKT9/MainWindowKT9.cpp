#include "MainWindowKT9.h"

#include "AntSwitchControl.h"
#include "AtuControl.h"
#include "CentralWidgetKT9.h"
#include "CheckedConnect.h"
#include "DesktopKeys.h"
#include "FrequencyValue.h"
#include "GlobalConstants.h"
#include "KT9UtilityClient.h"
#include "KnobControl.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "MicSync.h"
#include "NumPadKT9.h"
#include "Panorama.h"
#include "PromptService.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SenderKeyToSystem.h"
#include "SettingsControlKT9/SettingsControlKT9.h"
#include "SmeterKT9.h"
#include "StyleSheetControl.h"
#include "AmateurRegion.h"
#include "vtrCommand.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QTableWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

static void initMainWindowKT9Resources()
{
    Q_INIT_RESOURCE(mainwindowkt9);
}

namespace {

constexpr int modeLsb = 3;
constexpr int modeUsb = 4;
constexpr int modeCw = 5;
constexpr int modeWfm = 9;
constexpr int modeDrm = 10;

struct FunctionEntry
{
    const char* text;
    const char* icon;
};

const FunctionEntry functionTable[MainWindowKT9::FunctionCount] = {
    {"OFF", nullptr},
    {"START", nullptr},
    {"EiBi", nullptr},
    {"<QMEM", nullptr},
    {"QMEM>", nullptr},
    {"RX ANT", nullptr},
    {"TX ANT", nullptr},
    {"RX A1", nullptr},
    {"RX A2", nullptr},
    {"RX A3", nullptr},
    {"RX A4", nullptr},
    {"SKM", nullptr},
    {"BS", nullptr},
    {nullptr, "://resource/mainWindowKT9/minikeyboard.png"},
    {nullptr, "://resource/mainWindowKT9/speaker.png"},
    {nullptr, "://resource/mainWindowKT9/sys_volume_mute.png"},
    {nullptr, "://resource/mainWindowKT9/sys_volume_add.png"},
    {nullptr, "://resource/mainWindowKT9/sys_volume_sub.png"},
    {"PROF.", nullptr},
    {"APF", nullptr},
    {"NF+", nullptr},
    {"NF-", nullptr},
    {"NF>", nullptr},
};

const char* const bandKeyNames[] = {"160M", "80M", "40M", "30M", "20M", "17M",
                                 "15M",  "12M", "10M", "6M",  "2M"};

// The buttons the window mirrors, by name.
const char* const toggleNames[] = {"BIN", "ANF", "NR",   "NB1", "NB2", "APF", "DSE", "SUB RX",
                                   "SPLIT", "RIT", "XIT", "SQL", "VOX", "MON", "MUTE", "LOCK"};

} // namespace

MainWindowKT9::MainWindowKT9(Manager* manager, vtrCommand* command, vtrOptions* options,
                             ManagerLoader* loader, Korvane::RpxTrxState* rpx, QWidget* parent)
    : QMainWindow(parent),
      m_manager(manager),
      m_command(command),
      m_options(options),
      m_loader(loader),
      m_rpx(rpx ? rpx : RpxManager::instance()->trxState())
{
    initMainWindowKT9Resources();
    setObjectName(QStringLiteral("MainWindowKT9"));
    const AmateurRegion* region = AmateurRegion::instance();
    for (int id : region->bands())
        m_bandNames << region->band(id).name;
    buildGui();
    connectObjects();
    m_meterTimer.setInterval(meterPollMs);
    CHECKED_CONNECT(&m_meterTimer, &QTimer::timeout, this, &MainWindowKT9::pollMeter);
    m_meterTimer.start();
}

MainWindowKT9::~MainWindowKT9()
{
    m_utility->close();
    // The tuner's controls belong to the tuner control, which outlives this window.
    if (m_atuWidget && m_atuWidget->window() == this) {
        m_atuWidget->hide();
        m_atuWidget->setParent(nullptr);
    }
}

QString MainWindowKT9::functionText(int id)
{
    if (id < 0 || id >= FunctionCount)
        return QStringLiteral("OFF");
    return functionTable[id].text ? QString::fromLatin1(functionTable[id].text) : QString();
}

QString MainWindowKT9::functionIcon(int id)
{
    if (id < 0 || id >= FunctionCount || !functionTable[id].icon)
        return QString();
    return QString::fromLatin1(functionTable[id].icon);
}

QString MainWindowKT9::bandName(int band)
{
    return band >= 0 && band <= B2M ? QString::fromLatin1(bandKeyNames[band]) : QString();
}

double MainWindowKT9::snapToGrid(double freq, double grid)
{
    const double rem = std::fmod(freq, grid);
    return freq - rem + (rem > grid / 2.0 ? grid : 0.0);
}

int MainWindowKT9::knobGrid(int step)
{
    switch (step) {
    case 2:
        return 100;
    case 3:
        return 500;
    case 4:
        return 1000;
    default:
        return 10;
    }
}

AntSwitchControl* MainWindowKT9::antSwitch() const
{
    return m_central->antSwitch();
}

NumPadKT9* MainWindowKT9::numPad() const
{
    return m_settings->numPad();
}

QPushButton* MainWindowKT9::button(const QString& name) const
{
    return m_buttons.value(name);
}

int MainWindowKT9::assignedFunction(int index) const
{
    QActionGroup* group = m_functionGroups.value(index);
    QAction* checked = group ? group->checkedAction() : nullptr;
    return checked ? checked->data().toInt() : -1;
}

int MainWindowKT9::secondFunction(int index) const
{
    return m_secondFunctions.value(index, OFF);
}

void MainWindowKT9::setSecondFunction(int index, FunctionID function)
{
    if (index >= 0 && index < m_secondFunctions.size())
        m_secondFunctions[index] = function;
}

void MainWindowKT9::buildGui()
{
    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("widgetMainKT9"));
    setCentralWidget(root);
    auto* columns = new QHBoxLayout(root);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    m_rightColumn = right;

    // Top row: meter beside the two scales and the status labels.
    auto* top = new QHBoxLayout;
    m_meter = new SmeterKT9(root);
    top->addWidget(m_meter);
    auto* scales = new QVBoxLayout;
    m_scaleA = new Scale(root);
    m_scaleB = new Scale(root);
    m_scaleA->setEnableKT9(true);
    m_scaleB->setEnableKT9(true);
    scales->addWidget(m_scaleA);
    scales->addWidget(m_scaleB);
    auto* labels = new QGridLayout;
    m_filterLabel = new QLabel(QStringLiteral("FLTR: "), root);
    m_stepLabel = new QLabel(QStringLiteral("STEP: AUTO"), root);
    m_rfLabel = new QLabel(QStringLiteral("RF: 0 dB"), root);
    m_volumeLabel = new QLabel(QStringLiteral("VOL: 0 dB"), root);
    m_driveLabel = new QLabel(QStringLiteral("PWR: 0 %"), root);
    m_micLabel = new QLabel(QStringLiteral("MIC 1: 0 dB"), root);
    QLabel* all[] = {m_filterLabel, m_stepLabel, m_rfLabel, m_volumeLabel, m_driveLabel, m_micLabel};
    for (int i = 0; i < 6; ++i)
        labels->addWidget(all[i], i / 3, i % 3);
    scales->addLayout(labels);
    top->addLayout(scales, 1);
    left->addLayout(top);

    // Mode, AGC and preamplifier boxes, power, the RX/MOX/TUNE group and the toggles.
    auto* controls = new QGridLayout;
    m_power = new QPushButton(QStringLiteral("POWER"), root);
    m_power->setCheckable(true);
    controls->addWidget(m_power, 0, 0);
    m_modeBox = new QComboBox(root);
    for (const QString& name : modulationNames)
        m_modeBox->addItem(name.toUpper());
    m_agcBox = new QComboBox(root);
    const uint agcCount = m_manager ? std::max(1u, m_manager->agcCount()) : 5;
    for (uint i = 0; i < agcCount; ++i)
        m_agcBox->addItem(i == 0 ? QStringLiteral("AGC OFF") : QStringLiteral("AGC %1").arg(i));
    m_preampBox = new QComboBox(root);
    const uint preamps = m_manager ? std::max(1u, m_manager->preampCount()) : 1;
    for (uint i = 0; i < preamps; ++i)
        m_preampBox->addItem(QStringLiteral("ATT/PRE %1").arg(i));
    controls->addWidget(m_modeBox, 0, 1);
    controls->addWidget(m_agcBox, 0, 2);
    controls->addWidget(m_preampBox, 0, 3);
    m_trxGroup = new QButtonGroup(root);
    const char* trx[] = {"RX", "MOX", "TUNE"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(trx[i]), root);
        b->setCheckable(true);
        m_trxGroup->addButton(b, i);
        controls->addWidget(b, 0, 4 + i);
    }
    m_trxGroup->button(0)->setChecked(true);
    int n = 0;
    for (const char* name : toggleNames) {
        auto* b = new QPushButton(QString::fromLatin1(name), root);
        b->setCheckable(true);
        m_buttons.insert(QString::fromLatin1(name), b);
        controls->addWidget(b, 1 + n / 8, n % 8);
        ++n;
    }
    left->addLayout(controls);

    // The panorama when there is an options dialog; the central widget heads the right column.
    m_central = new CentralWidgetKT9(m_manager, root);
    makePanorama(left);
    if (!m_panorama)
        left->addStretch(1);

    // Right column: central widget, the settings pane (hidden until asked for), function buttons.
    m_settings = new SettingsControlKT9(m_manager, root);
    m_settings->hide();
    m_central->setSettingsPane(m_settings);
    m_memory = new MemoryPanel();
    m_settings->setMemoryPanel(m_memory);
    right->addWidget(m_central);
    right->addWidget(m_settings, 1);
    auto* functions = new QGridLayout;
    right->addLayout(functions);
    buildFunctionButtons();
    for (int i = 0; i < m_functionButtons.size(); ++i)
        functions->addWidget(m_functionButtons[i], i / 6, i % 6);

    m_popup = new MessageDialogKT9(this);
    m_popup->hide();
    m_utility = new KT9UtilityClient(this);
}

void MainWindowKT9::buildFunctionButtons()
{
    for (int i = 0; i < functionButtonCount; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("functionButtonKT9"));
        auto* menu = new QMenu(b);
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        for (int f = 0; f < FunctionCount; ++f) {
            const QString text = functionText(f);
            QAction* a = menu->addAction(text.isEmpty() ? QString::fromLatin1(
                                                              QMetaEnum::fromType<FunctionID>()
                                                                  .valueToKey(f))
                                                        : text);
            a->setCheckable(true);
            a->setData(f);
            group->addAction(a);
        }
        b->setMenu(menu);
        m_functionButtons.append(b);
        m_functionMenus.append(menu);
        m_functionGroups.append(group);
        m_secondFunctions.append(OFF);
        CHECKED_CONNECT(group, &QActionGroup::triggered, this,
                        qOverload<QAction*>(&MainWindowKT9::doFunction));
        doFunction(i, FunctionID(std::min(i + 1, int(FunctionCount) - 1)));
    }
}

void MainWindowKT9::makePanorama(QBoxLayout* into)
{
    // The panorama needs the options dialog's display page and the manager loader.
    if (!m_options || !m_loader)
        return;
    m_panorama = new Panorama(m_command, m_options, 0, m_loader, centralWidget());
    m_panorama->setMinimumHeight(240);
    into->addWidget(m_panorama, 1);
    m_scaleA->setPanorama(m_panorama);
    CHECKED_CONNECT(m_scaleA, &Scale::changedFreq, this, &MainWindowKT9::changedVfoA);
}

void MainWindowKT9::snapMarks()
{
    // Marks are kept in tenths of a hertz.
    // The knob's fixed steps 1, 10, 50 and 100 Hz are the KT9 steps 1 to 4.
    int step = 1;
    switch (KnobControl::instance()->currentStep()) {
    case 10:
        step = 2;
        break;
    case 50:
        step = 3;
        break;
    case 100:
        step = 4;
        break;
    default:
        break;
    }
    const qint64 grid = 10 * qint64(knobGrid(step));
    for (Panorama::VfoRecord* mark : {&m_panorama->vfoA, &m_panorama->vfoB}) {
        const qint64 snapped = qint64(snapToGrid(double(mark->posBase), double(grid)));
        mark->pos = mark->posBase = snapped;
        mark->posDelta = 0;
    }
    m_panorama->needsRepaint = true;
}

void MainWindowKT9::connectObjects()
{
    // Buttons to the radio.
    const QList<QPair<const char*, void (MainWindowKT9::*)(bool)>> toggles = {
        {"BIN", &MainWindowKT9::changedBin},     {"ANF", &MainWindowKT9::changedAnf},
        {"NR", &MainWindowKT9::changedNr},       {"NB1", &MainWindowKT9::changedNb1},
        {"NB2", &MainWindowKT9::changedNb2},     {"APF", &MainWindowKT9::changedApf},
        {"DSE", &MainWindowKT9::changedDse},     {"SUB RX", &MainWindowKT9::changedSunRX},
        {"SPLIT", &MainWindowKT9::changedSplit}, {"RIT", &MainWindowKT9::changedRit},
        {"XIT", &MainWindowKT9::changedXit},     {"SQL", &MainWindowKT9::chagedSql},
        {"VOX", &MainWindowKT9::chagedVox},      {"MON", &MainWindowKT9::changedMon},
        {"MUTE", &MainWindowKT9::setMute}};
    for (const auto& t : toggles)
        CHECKED_CONNECT(m_buttons.value(QString::fromLatin1(t.first)), &QPushButton::toggled, this,
                        t.second);
    CHECKED_CONNECT(m_buttons.value(QStringLiteral("LOCK")), &QPushButton::clicked, this,
                    [this] { switchLock(0); });
    CHECKED_CONNECT(m_central->compButton(), &QPushButton::toggled, this,
                    &MainWindowKT9::chagedComp);
    CHECKED_CONNECT(m_central->rxEqButton(), &QPushButton::toggled, this,
                    &MainWindowKT9::changedRxEq);
    CHECKED_CONNECT(m_central->txEqButton(), &QPushButton::toggled, this,
                    &MainWindowKT9::changedTxEq);
    CHECKED_CONNECT(m_power, &QPushButton::toggled, this, &MainWindowKT9::startChanged);
    CHECKED_CONNECT(m_trxGroup, &QButtonGroup::idClicked, this,
                    &MainWindowKT9::trxChanged);
    CHECKED_CONNECT(m_modeBox, qOverload<int>(&QComboBox::activated), this,
                    &MainWindowKT9::changedMode);
    CHECKED_CONNECT(m_agcBox, qOverload<int>(&QComboBox::activated), this,
                    &MainWindowKT9::changedAgc);
    CHECKED_CONNECT(m_preampBox, qOverload<int>(&QComboBox::activated), this,
                    &MainWindowKT9::changedPreamp);
    CHECKED_CONNECT(m_scaleB, &Scale::changedFreq, this, &MainWindowKT9::changedVfoB);
    CHECKED_CONNECT(m_meter, &SmeterKT9::sqlValueUpdate, this, &MainWindowKT9::onUpdateSqlLevel);

    // Central widget, pane, keypad and profiles.
    CHECKED_CONNECT(m_central, &CentralWidgetKT9::profileChanged, this,
                    &MainWindowKT9::profileChanged);
    CHECKED_CONNECT(m_central, &CentralWidgetKT9::profileAdded, this,
                    &MainWindowKT9::profileAdded);
    CHECKED_CONNECT(m_central, &CentralWidgetKT9::profileRemoved, this,
                    &MainWindowKT9::profileRemoved);
    CHECKED_CONNECT(m_central, &CentralWidgetKT9::profileUpdated, this,
                    &MainWindowKT9::profileUpdated);
    CHECKED_CONNECT(m_central, &CentralWidgetKT9::speakersEnableChanged, m_utility,
                    &KT9UtilityClient::setSpeaker);
    CHECKED_CONNECT(m_central->txAntGroup(), &QButtonGroup::idClicked,
                    m_central->antSwitch(), &AntSwitchControl::setTxAntSw);
    CHECKED_CONNECT(m_settings, &SettingsControlKT9::nextProfileSelected, m_central,
                    &CentralWidgetKT9::onNextProfileSelected);
    CHECKED_CONNECT(m_settings, &SettingsControlKT9::prevProfileSelected, m_central,
                    &CentralWidgetKT9::onPrevProfileSelected);
    NumPadKT9* pad = m_settings->numPad();
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOA, this, &MainWindowKT9::vfoAFromNumPadChanged);
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOB, this, &MainWindowKT9::vfoBFromNumPadChanged);
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFO, this, &MainWindowKT9::vfoAFromNumPadChanged);
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOA, m_central, &CentralWidgetKT9::onNumPad);
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOB, m_central, &CentralWidgetKT9::onNumPad);
    for (int b = 0; b < SettingsControlKT9::rxEqBands; ++b)
        CHECKED_CONNECT(m_settings->rxEqSlider(b), &QSlider::valueChanged, this,
                        &MainWindowKT9::rxEqValueChanged);

    // Knob.
    KnobControl* knob = KnobControl::instance();
    CHECKED_CONNECT(knob, &KnobControl::multiStep, m_settings, &SettingsControlKT9::setMultiStep);
    CHECKED_CONNECT(knob, &KnobControl::stepsCOMPChanged, this, &MainWindowKT9::onStepsCOMP);
    CHECKED_CONNECT(knob, &KnobControl::stepsNB1Changed, this, &MainWindowKT9::onStepsNB1);
    CHECKED_CONNECT(knob, &KnobControl::stepsNB2Changed, this, &MainWindowKT9::onStepsNB2);
    CHECKED_CONNECT(knob, &KnobControl::stepsVOXChanged, this, &MainWindowKT9::onStepsVOX);
    CHECKED_CONNECT(knob, &KnobControl::stepsTNFPChanged, this, &MainWindowKT9::onTNFPChanged);
    CHECKED_CONNECT(knob, &KnobControl::stepsTNFWChanged, this, &MainWindowKT9::onTNFWChanged);

    if (!m_manager)
        return;
    // The manager's changes to the mirror slots.
    Manager* m = m_manager;
    CHECKED_CONNECT(m, &DeviceManagerAbstract::binChanged, this, &MainWindowKT9::setBin);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::anfChanged, this, &MainWindowKT9::setAnf);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::nrChanged, this, &MainWindowKT9::setNr);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::nb1Changed, this, &MainWindowKT9::setNb1);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::nb2Changed, this, &MainWindowKT9::setNb2);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::apfChanged, this, &MainWindowKT9::setApf);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::dseChanged, this, &MainWindowKT9::setDse);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::subRxChanged, this, &MainWindowKT9::setSubRX);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::splitChanged, this, &MainWindowKT9::setSplit);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::ritChanged, this, &MainWindowKT9::setRit);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::xitChanged, this, &MainWindowKT9::setXit);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::sqlChanged, this,
                    qOverload<uint, bool>(&MainWindowKT9::setSql));
    CHECKED_CONNECT(m, &DeviceManagerAbstract::voxChanged, this,
                    qOverload<uint, bool>(&MainWindowKT9::setVox));
    CHECKED_CONNECT(m, &DeviceManagerAbstract::rxEqChanged, this, &MainWindowKT9::setRxEq);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::txEqChanged, this, &MainWindowKT9::setTxEq);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::compChanged, this, &MainWindowKT9::setComp);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::monChanged, this, &MainWindowKT9::setMon);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::mainMuteChanged, this, &MainWindowKT9::setMute);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::agcChanged, this,
                    [this](uint t, uint index) { setAgcMode(t, int(index)); });
    CHECKED_CONNECT(m, &DeviceManagerAbstract::modeChanged, this, &MainWindowKT9::setMode);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::preampChanged, this, &MainWindowKT9::setPreamp);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::rfChanged, this, &MainWindowKT9::setRf);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::driveChanged, this, &MainWindowKT9::setDrive);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::micGainChanged, this, &MainWindowKT9::setMicGain);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::micIdChanged, this, &MainWindowKT9::setMicId);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::mainVolumeChanged, this,
                    &MainWindowKT9::setMainVolume);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::bandFilterChanged, this,
                    &MainWindowKT9::setBandFilter);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::sqlLevelChanged, this,
                    &MainWindowKT9::setSqlLevel);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::vhfLnaChanged, this, &MainWindowKT9::setVhfLna);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::paChanged, this, &MainWindowKT9::setPa);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::lockChanged, this, &MainWindowKT9::setLock);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::recIQ, this, &MainWindowKT9::setRecIQ);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::voiceRec, this, &MainWindowKT9::setVoiceRec);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::voicePlay, this, &MainWindowKT9::setVoicePlay);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::vfoStepIdChanged, this,
                    [this](uint t, uint index) {
                        if (t == 0)
                            setCurrentVfoStep(int(index));
                    });
    CHECKED_CONNECT(m, &DeviceManagerAbstract::vfoChanged, this,
                    [this](uint t, uint channel, double value) {
                        if (t != 0)
                            return;
                        if (channel == 0)
                            setVfoA(value);
                        else
                            setVfo(t, channel, value);
                    });
    CHECKED_CONNECT(m, &DeviceManagerAbstract::volumeChanged, m_settings,
                    &SettingsControlKT9::setVolumeChanged);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::balanceChanged, m_settings,
                    &SettingsControlKT9::setBalanceChanged);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::nb1ThresholdChanged, m_settings,
                    &SettingsControlKT9::setNb1Threshold);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::nb2ThresholdChanged, m_settings,
                    &SettingsControlKT9::setNb2Threshold);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::tunerModeChanged, m_settings,
                    &SettingsControlKT9::setTunerModeFromManager);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::tunerTuneChanged, m_settings,
                    &SettingsControlKT9::setTunerTuneFromManager);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::atuEnableChanged, this,
                    &MainWindowKT9::onAtuEnable);
}

void MainWindowKT9::pollMeter()
{
    m_meter->updateData();
    if (m_meter->dirty())
        m_meter->onRender();
}

// ---- mirror slots ---------------------------------------------------------------------------

void MainWindowKT9::check(const char* name, bool state)
{
    if (QPushButton* b = m_buttons.value(QString::fromLatin1(name)))
        b->setChecked(state);
}

void MainWindowKT9::setBin(uint t, bool state) { if (t == 0) check("BIN", state); }
void MainWindowKT9::setAnf(uint t, bool state) { if (t == 0) check("ANF", state); }
void MainWindowKT9::setNr(uint t, bool state) { if (t == 0) check("NR", state); }
void MainWindowKT9::setNb1(uint t, bool state) { if (t == 0) check("NB1", state); }
void MainWindowKT9::setNb2(uint t, bool state) { if (t == 0) check("NB2", state); }
void MainWindowKT9::setApf(uint t, bool state) { if (t == 0) check("APF", state); }
void MainWindowKT9::setDse(uint t, bool state) { if (t == 0) check("DSE", state); }
void MainWindowKT9::setSubRX(uint t, bool state) { if (t == 0) check("SUB RX", state); }
void MainWindowKT9::setSplit(uint t, bool state) { if (t == 0) check("SPLIT", state); }
void MainWindowKT9::setRit(uint t, bool state) { if (t == 0) check("RIT", state); }
void MainWindowKT9::setXit(uint t, bool state) { if (t == 0) check("XIT", state); }
void MainWindowKT9::setSql(uint t, bool state) { if (t == 0) check("SQL", state); }
void MainWindowKT9::setVox(uint t, bool state) { if (t == 0) check("VOX", state); }

void MainWindowKT9::setRxEq(uint t, bool state)
{
    if (t == 0)
        m_central->rxEqButton()->setChecked(state);
}

void MainWindowKT9::setTxEq(uint t, bool state)
{
    if (t == 0)
        m_central->txEqButton()->setChecked(state);
}

void MainWindowKT9::setComp(bool state) { m_central->compButton()->setChecked(state); }
void MainWindowKT9::setMon(bool state) { check("MON", state); }
void MainWindowKT9::txEqEnable(int, bool state) { m_central->txEqButton()->setChecked(state); }

// ---- operator slots -------------------------------------------------------------------------

void MainWindowKT9::changedBin(bool state) { m_manager->setBin(0, state); }
void MainWindowKT9::changedAnf(bool state) { m_manager->setAnf(0, state); }
void MainWindowKT9::changedNr(bool state) { m_manager->setNr(0, state); }
void MainWindowKT9::changedNb1(bool state) { m_manager->setNb1(0, state); }
void MainWindowKT9::changedNb2(bool state) { m_manager->setNb2(0, state); }
void MainWindowKT9::changedSunRX(bool state) { m_manager->setSubRx(0, state); }
void MainWindowKT9::changedSplit(bool state) { m_manager->setSplit(0, state); }
void MainWindowKT9::changedRit(bool state) { m_manager->setRit(0, state); }
void MainWindowKT9::changedXit(bool state) { m_manager->setXit(0, state); }
void MainWindowKT9::chagedVox(bool state) { m_manager->setVox(0, state); }
void MainWindowKT9::changedRxEq(bool state) { m_manager->setRxEq(0, state); }
void MainWindowKT9::changedTxEq(bool state) { m_manager->setTxEq(0, state); }
void MainWindowKT9::changedVacEnable(bool state) { m_manager->setVacEnable(0, state); }
void MainWindowKT9::changedCatEnable(bool state) { m_manager->setCatEnable(0, state); }

void MainWindowKT9::changedApf(bool state)
{
    if (m_manager->tranceivers() > 0)
        emit m_manager->apfChanged(0, state);
}

void MainWindowKT9::changedDse(bool state)
{
    if (m_manager->tranceivers() > 0)
        emit m_manager->dseChanged(0, state);
}

void MainWindowKT9::changedRitOffset(int value) { m_manager->setRitOffset(0, value); }
void MainWindowKT9::changedXitOffset(int value) { m_manager->setXitOffset(0, value); }
void MainWindowKT9::changedCenterFreq(double freq) { m_manager->setOsc(0, freq); }
void MainWindowKT9::changedFilterA(double freq) { m_manager->setRxIF(0, freq); }

void MainWindowKT9::changedAgc(int index)
{
    if (index >= 0)
        m_manager->setAgc(0, uint(index));
}

void MainWindowKT9::chagedComp(bool state)
{
    if (m_manager->comp() != state)
        m_manager->setComp(state);
}

void MainWindowKT9::changedPreamp(int index)
{
    if (index >= 0 && m_manager->preamp() != index)
        m_manager->setPreamp(uint(index));
}

void MainWindowKT9::changedMon(bool state)
{
    if (m_manager->mon() != state)
        m_manager->setMon(state);
}

void MainWindowKT9::chagedSql(bool state)
{
    m_meter->setSql(state);
    m_manager->setSql(0, state);
}

void MainWindowKT9::changedMode(int value)
{
    if (value < 0)
        return;
    m_manager->setMode(0, uint(value));
    m_central->wfmStereoButton()->setVisible(value == modeWfm);
}

void MainWindowKT9::changedRX2Enable(bool state)
{
    const uint wanted = state ? 2 : 1;
    if (wanted <= m_manager->tranceivers() && wanted != m_manager->activeTranceivers())
        m_manager->setActiveTranceivers(wanted);
}

void MainWindowKT9::setMute(bool state)
{
    QPushButton* mute = m_buttons.value(QStringLiteral("MUTE"));
    if (sender() == mute) {
        if (m_manager->mainMute() != state)
            m_manager->setMainMute(state);
    } else {
        mute->setChecked(state);
    }
}

// ---- knob and panel toggles ------------------------------------------------------------------

void MainWindowKT9::switchNr(uint t) { m_manager->setNr(t, !m_manager->nr(t)); }
void MainWindowKT9::switchAnf(uint t) { m_manager->setAnf(t, !m_manager->anf(t)); }
void MainWindowKT9::switchBin(uint t) { m_manager->setBin(t, !m_manager->bin(t)); }
void MainWindowKT9::switchRit(uint t) { m_manager->setRit(t, !m_manager->rit(t)); }
void MainWindowKT9::switchXit(uint t) { m_manager->setXit(t, !m_manager->xit(t)); }
void MainWindowKT9::switchSubRx(uint t) { m_manager->setSubRx(t, !m_manager->subRx(t)); }
void MainWindowKT9::switchSplit(uint t) { m_manager->setSplit(t, !m_manager->split(t)); }
void MainWindowKT9::switchSql(uint t) { m_manager->setSql(t, !m_manager->sql(t)); }

void MainWindowKT9::switchNb1(uint t)
{
    if (paneOn(SettingsControlKT9::FrequencyEntry)) {
        numPad()->clear();
        return;
    }
    m_manager->setNb1(t, !m_manager->nb1(t));
}

void MainWindowKT9::switchNb2(uint t)
{
    if (paneOn(SettingsControlKT9::FrequencyEntry)) {
        QLineEdit* entry = numPad()->entry();
        QCoreApplication::postEvent(entry,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
        QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Backspace,
                                                         Qt::NoModifier));
        return;
    }
    m_manager->setNb2(t, !m_manager->nb2(t));
}

void MainWindowKT9::switchLock(uint t)
{
    const bool locked = !m_manager->lock(t);
    m_manager->setLock(t, locked);
    if (t == 0) {
        m_scaleA->setLock(locked);
        m_scaleB->setLock(locked);
    }
}

void MainWindowKT9::switchTxB(uint t)
{
    const bool both = m_manager->split(t) && m_manager->subRx(t);
    m_manager->setSplit(t, !both);
    m_manager->setSubRx(t, !both);
}

void MainWindowKT9::switchTnf(uint t)
{
    if (t != 0)
        emit switchNfChanged(t);
    else
        m_central->notchButton()->click();
}

void MainWindowKT9::switchAtoB(uint t) { emit m_manager->vfoaToVfob(t); }
void MainWindowKT9::switchBtoA(uint t) { emit m_manager->vfobToVfoa(t); }
void MainWindowKT9::switchAswapB(uint t) { emit m_manager->vfoaSwapVfob(t); }
void MainWindowKT9::switchZoomAdd(uint t) { emit m_manager->zoomAddChanged(t); }
void MainWindowKT9::switchZoomSub(uint t) { emit m_manager->zoomSubChanged(t); }
void MainWindowKT9::switchModDown(uint t) { emit m_manager->modDownChanged(t); }
void MainWindowKT9::switchModUp(uint t) { emit m_manager->modUpChanged(t); }
void MainWindowKT9::switchFilterDown(uint t) { emit m_manager->filterDownChanged(t); }
void MainWindowKT9::switchFilterUp(uint t) { emit m_manager->filterUpChanged(t); }
void MainWindowKT9::resetRit(uint t) { emit ritChanged(t, 0); }
void MainWindowKT9::resetXit(uint t) { emit xitChanged(t, 0); }
bool MainWindowKT9::getRitEnable(uint t) { return m_manager->rit(t); }
bool MainWindowKT9::getXitEnable(uint t) { return m_manager->xit(t); }
void MainWindowKT9::enableRxEqChanged(uint t) { m_manager->setRxEq(t, !m_manager->rxEq(t)); }
void MainWindowKT9::enableTxEqChanged(uint t) { m_manager->setTxEq(t, !m_manager->txEq(t)); }

void MainWindowKT9::switchIQ(uint t)
{
    if (m_power->isChecked())
        emit m_manager->recIQtoGUI(t, false);
}

void MainWindowKT9::switchMute() { m_manager->setMainMute(!m_manager->mainMute()); }
void MainWindowKT9::switchMon() { m_manager->setMon(!m_manager->mon()); }

void MainWindowKT9::switchAtt()
{
    const uint count = m_manager->preampCount();
    const uint next = uint(m_manager->preamp()) + 1;
    m_manager->setPreamp(count == 0 || next >= count ? 0 : next);
}

void MainWindowKT9::switchPa() { m_manager->setPA(!m_manager->pa()); }
void MainWindowKT9::switchCmp() { setComp(!m_manager->comp()); }
void MainWindowKT9::switchVox() { m_manager->setVox(0, !m_manager->vox(0)); }
void MainWindowKT9::switchWF() { m_manager->setWideFilter(!m_manager->wideFilter()); }
void MainWindowKT9::switchMic() { emit m_manager->micSw(); }
void MainWindowKT9::switchVhfLna() { m_central->vhfLnaButton()->toggle(); }

void MainWindowKT9::setStart(bool state)
{
    if (state)
        m_power->toggle();
}

void MainWindowKT9::setSql(bool state)
{
    if (state)
        m_buttons.value(QStringLiteral("SQL"))->toggle();
}

void MainWindowKT9::setVox(bool state)
{
    if (state)
        m_buttons.value(QStringLiteral("VOX"))->toggle();
}

// ---- AGC ------------------------------------------------------------------------------------

void MainWindowKT9::setAgcMode(uint t, int index)
{
    if (t == 0 && index >= 0 && index < m_agcBox->count())
        m_agcBox->setCurrentIndex(index);
}

void MainWindowKT9::switchAgc(uint t)
{
    const uint count = m_manager->agcCount();
    uint next = uint(std::max(0, m_manager->agc(t))) + 1;
    if (next >= count)
        next = 1;
    m_manager->setAgc(t, next);
}

void MainWindowKT9::switchOffAgc(uint t)
{
    if (m_manager->agc(t) > 0)
        m_manager->setAgc(t, 0);
    else
        m_manager->setAgc(t, m_manager->mode(t) == modeCw ? 4 : 1);
}

// ---- transmit -------------------------------------------------------------------------------

bool MainWindowKT9::moxOrTune() const
{
    return m_trxGroup->button(1)->isChecked() || m_trxGroup->button(2)->isChecked();
}

void MainWindowKT9::setMeterTransmit(bool state)
{
    m_meter->setTrxMode(state); // leaving transmit clears the warning and its phase
}

void MainWindowKT9::trxChanged(int index)
{
    if (index == 2) {
        if (!m_manager->tone(0))
            m_manager->setTone(0, true);
    } else if (index == 1) {
        if (m_rpx && !m_rpx->trx(0))
            m_rpx->setTrx(0, true);
    } else if (index == 0) {
        if (m_manager->tone(0))
            m_manager->setTone(0, false);
        else if (m_rpx && m_rpx->trx(0))
            m_rpx->setTrx(0, false);
    } else {
        return;
    }
    setLockTx(index != 0);
    setMeterTransmit(index != 0);
}

void MainWindowKT9::switchMox(uint)
{
    QAbstractButton* mox = m_trxGroup->button(1);
    if (!m_power->isChecked() || !mox->isEnabled())
        return;
    if (m_central->trxButton()->isChecked() && !mox->isChecked()) {
        if (m_rpx && !m_rpx->trx(0))
            m_rpx->setTrx(0, true);
        mox->setChecked(true);
        setLockTx(true);
        setMeterTransmit(true);
        return;
    }
    if (m_manager->tone(0))
        m_manager->setTone(0, false);
    else if (m_rpx && m_rpx->trx(0))
        m_rpx->setTrx(0, false);
    m_trxGroup->button(0)->setChecked(true);
    setLockTx(false);
    setMeterTransmit(false);
}

void MainWindowKT9::switchTune(uint)
{
    QAbstractButton* tune = m_trxGroup->button(2);
    if (!m_power->isChecked() || !tune->isEnabled())
        return;
    if (m_central->trxButton()->isChecked() && !tune->isChecked()) {
        if (!m_manager->tone(0))
            m_manager->setTone(0, true);
        tune->setChecked(true);
        setLockTx(true);
        setMeterTransmit(true);
        return;
    }
    if (m_manager->tone(0))
        m_manager->setTone(0, false);
    else if (m_rpx && m_rpx->trx(0))
        m_rpx->setTrx(0, false);
    m_trxGroup->button(0)->setChecked(true);
    setLockTx(false);
    setMeterTransmit(false);
}

void MainWindowKT9::setTrx(uint t, bool state)
{
    if (t != 0)
        return;
    m_trxGroup->button(state ? 1 : 0)->setChecked(true);
    setLockTx(state);
    setMeterTransmit(state);
}

void MainWindowKT9::setTune(uint t, bool state)
{
    if (t != 0)
        return;
    m_trxGroup->button(state ? 2 : 0)->setChecked(true);
    setLockTx(state);
    setMeterTransmit(state);
}

void MainWindowKT9::setLockTx(bool state)
{
    m_scaleA->setEnabled(!state);
    m_scaleB->setEnabled(!state);
    m_modeBox->setEnabled(!state);
    m_agcBox->setEnabled(!state);
    m_central->tuningControl(0)->setEnabled(!state);
    m_central->tuningControl(1)->setEnabled(!state);
}

void MainWindowKT9::moxLockChanged(uint t, bool state)
{
    if (t == 0)
        m_trxGroup->button(1)->setEnabled(state);
}

void MainWindowKT9::tunLockChanged(uint t, bool state)
{
    if (t == 0)
        m_trxGroup->button(2)->setEnabled(state);
}

void MainWindowKT9::setPower(bool state)
{
    QObject::disconnect(m_power, &QPushButton::toggled, this, &MainWindowKT9::startChanged);
    m_power->setChecked(state);
    CHECKED_CONNECT(m_power, &QPushButton::toggled, this, &MainWindowKT9::startChanged);
    if (!state)
        return;
    const bool comp = m_central->compButton()->isChecked();
    if (m_manager->comp() != comp)
        m_manager->setComp(comp);
    m_manager->setRxEq(0, m_central->rxEqButton()->isChecked());
    m_manager->setTxEq(0, m_central->txEqButton()->isChecked());
}

void MainWindowKT9::startChanged(bool state)
{
    m_central->trxButton()->setChecked(state);
    emit switchStart();
}

// ---- frequency ------------------------------------------------------------------------------

void MainWindowKT9::setVfoA(double freq)
{
    if (std::isnan(freq))
        return;
    m_scaleA->setFreq(freq);
    const bool vhf = freq >= vhfFrom;
    if (vhf != m_meter->vhf())
        m_meter->setVhf(vhf);
    antSwitch()->onRxVhfMode(0, vhf);
    antSwitch()->onTxVhfMode(0, vhf);
}

void MainWindowKT9::setVfoB(double freq)
{
    qint64 hz = 0;
    if (!kt9::toWholeHz(freq, &hz))
        return;
    m_scaleB->setFreq(freq);
    if (m_rpx)
        m_rpx->setVfo(0, 1, hz);
}

void MainWindowKT9::setVfo(uint, uint channel, double value)
{
    if (channel != 1 || std::isnan(value))
        return;
    if (!qFuzzyCompare(value, double(m_scaleB->frequency())))
        m_scaleB->setFreq(value);
}

void MainWindowKT9::changedVfoA(double freq)
{
    if (m_panorama && std::isfinite(freq))
        m_panorama->setVfoA(freq);
}

void MainWindowKT9::changedVfoB(double freq)
{
    qint64 hz = 0;
    if (m_rpx && kt9::toWholeHz(freq, &hz))
        m_rpx->setVfo(0, 1, hz);
}

void MainWindowKT9::switchStep(uint t)
{
    const uint step = m_manager->vfoStepId(t);
    uint next = 1;
    int hz = 1;
    if (step == 1 || step == 2) {
        next = 3;
        hz = 1;
    } else if (step == 3 || step == 4) {
        next = 5;
        hz = 10;
    } else if (step == 5) {
        next = 6;
        hz = 50;
    }
    m_manager->setVfoStepId(t, next);
    emit vfoStepChanged(hz);
}

void MainWindowKT9::setCurrentVfoStep(int index)
{
    static const char* const texts[] = {"STEP: AUTO", "STEP: 1 Hz", "STEP: 10 Hz", "STEP: 50 Hz",
                                        "STEP: 100 Hz"};
    if (index >= 0 && index <= 4)
        m_stepLabel->setText(QString::fromLatin1(texts[index]));
    if (m_panorama)
        snapMarks();
}

// ---- labels ---------------------------------------------------------------------------------

void MainWindowKT9::setRf(uint t, double value)
{
    if (t == 0 && std::isfinite(value))
        m_rfLabel->setText(QStringLiteral("RF: ") + QString::number(qint64(value))
                           + QStringLiteral(" dB"));
}

void MainWindowKT9::setMainVolume(double value)
{
    if (std::isfinite(value))
        m_volumeLabel->setText(QStringLiteral("VOL: ") + QString::number(qint64(value))
                               + QStringLiteral(" dB"));
}

void MainWindowKT9::setDrive(uint t, double value)
{
    if (t == 0 && std::isfinite(value))
        m_driveLabel->setText(QStringLiteral("PWR: ") + QString::number(std::lround(value * 100.0))
                              + QStringLiteral(" %"));
}

void MainWindowKT9::setMicGain(uint t, double value)
{
    if (t != 0)
        return;
    m_micGain = value;
    const MicSync* mic = MicSync::instance();
    static const char* const suffix[] = {" 1", " 2", " PC"};
    const uint current = mic->currentIndex();
    m_micLabel->setText(QStringLiteral("MIC")
                        + QString::fromLatin1(current <= 2 ? suffix[current] : " VK")
                        + QStringLiteral(": ") + QString::number(mic->value(current))
                        + QStringLiteral(" dB"));
}

void MainWindowKT9::setMicId(uint t, uint index)
{
    if (t != 0)
        return;
    m_micIndex = index;
    setMicGain(0, m_micGain);
}

void MainWindowKT9::setMode(uint t, uint index)
{
    if (t == 0 && int(index) < m_modeBox->count())
        m_modeBox->setCurrentIndex(int(index));
}

void MainWindowKT9::setPreamp(uint index)
{
    if (int(index) < m_preampBox->count())
        m_preampBox->setCurrentIndex(int(index));
}

void MainWindowKT9::setBandFilter(uint t, double low, double high)
{
    if (t != 0 || (qFuzzyIsNull(low) && qFuzzyIsNull(high)))
        return;
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    const int mode = m_modeBox->currentIndex();
    const bool oneSided = mode == modeLsb || mode == modeUsb || mode == modeWfm || mode == modeDrm;
    const double width = oneSided ? std::max(std::fabs(low), std::fabs(high))
                                  : std::fabs(low) + std::fabs(high);
    const QString prefix = m_manager->userFilter(0) ? tr("FLTR U: ") : tr("FLTR: ");
    if (width < 1000.0)
        m_filterLabel->setText(prefix + QString::number(qint64(width)) + tr(" Hz"));
    else
        m_filterLabel->setText(prefix + QStringLiteral("%1").arg(width / 1000.0) + tr(" kHz"));
}

void MainWindowKT9::changedBandFilter(double low, double high)
{
    m_manager->setFilter(0, low, high);
    setBandFilter(0, low, high);
}

// ---- meter feeds ----------------------------------------------------------------------------

void MainWindowKT9::setDbmMeter(uint receiver, uint channel, double value)
{
    if (receiver == 0 && channel == 0)
        m_meter->setSmeter(value);
}

void MainWindowKT9::setMeterMic(uint, uint, double value)
{
    const double level = m_micLevelSource ? m_micLevelSource() : value;
    if (!std::isnan(level))
        m_meter->setMic(std::clamp(level, -40.0, 10.0));
}

void MainWindowKT9::setSqlLevel(uint t, double value)
{
    if (t == 0)
        m_meter->setSqlLevel(value);
}

void MainWindowKT9::setVhfLna(bool state) { m_meter->setVhfLna(state); }
void MainWindowKT9::setPa(bool state) { m_meter->setPa(state); }

void MainWindowKT9::setLock(uint t, bool state)
{
    if (t == 0)
        m_meter->setLock(state);
}

void MainWindowKT9::setRecIQ(uint t, bool state)
{
    if (t == 0)
        m_meter->setRecIQ(state);
}

void MainWindowKT9::showBothPowerMeters(bool state) { m_meter->showBothPowerMeters(state); }

void MainWindowKT9::needRepaint()
{
    if (!m_meter->trxMode())
        m_meter->setSmeter(-140.0);
}

void MainWindowKT9::setVoiceRec(uint t, bool state)
{
    if (t != 0)
        return;
    if (!(state && m_meter->play()))
        m_meter->setRec(state);
    emit m_manager->voiceRecInd(state);
}

void MainWindowKT9::setVoicePlay(uint t, bool state)
{
    if (t == 0 && !(state && m_meter->rec()))
        m_meter->setPlay(state);
}

void MainWindowKT9::onUpdateSqlLevel()
{
    const double level = m_manager->tranceivers() > 0 ? m_manager->sqlLevel(0) : -120.0;
    setSqlLevel(0, level + 0.01);
}

// ---- settings pane --------------------------------------------------------------------------

bool MainWindowKT9::paneOn(int page) const
{
    return !m_settings->isHidden() && m_settings->currentIndex() == page;
}

void MainWindowKT9::showPage(int page)
{
    m_settings->setCurrentIndex(page);
    m_settings->show();
    m_settings->resetFocus();
}

void MainWindowKT9::togglePage(int page)
{
    emit hideTxProc();
    if (!m_settings->isHidden() && m_settings->currentIndex() == page) {
        m_settings->hide();
    } else {
        m_settings->setCurrentIndex(page);
        m_settings->show();
    }
    if (!m_settings->isHidden())
        m_settings->resetFocus();
}

void MainWindowKT9::showRxEqChanged() { togglePage(SettingsControlKT9::RxEqualizer); }
void MainWindowKT9::showMixerChanged() { togglePage(SettingsControlKT9::Mixer); }
void MainWindowKT9::showReceiverChanged() { togglePage(SettingsControlKT9::Receiver); }
void MainWindowKT9::showDspOptChanged() { togglePage(SettingsControlKT9::DspOptions); }
void MainWindowKT9::showMicCwOptChanged() { togglePage(SettingsControlKT9::MicCw); }
void MainWindowKT9::showVoxCmpOptChanged() { togglePage(SettingsControlKT9::VoxComp); }
void MainWindowKT9::showTunerOptChanged() { togglePage(SettingsControlKT9::Tuner); }

void MainWindowKT9::showModulationOptChanged()
{
    togglePage(SettingsControlKT9::ModulationOptions);
}

void MainWindowKT9::showSetFreqOptChanged()
{
    togglePage(SettingsControlKT9::FrequencyEntry);
    if (!m_settings->isHidden())
        numPad()->entry()->setFocus();
}

void MainWindowKT9::showMemoryOptChanged() { togglePage(SettingsControlKT9::Memory); }

void MainWindowKT9::showProfiles()
{
    togglePage(SettingsControlKT9::Profiles);
    m_central->profileName()->setFocus();
    KnobControl::instance()->setShowSettings(!m_settings->isHidden());
}

void MainWindowKT9::showTxEqChanged()
{
    m_settings->hide();
    emit showTxProc();
}

void MainWindowKT9::showAgcChanged() {}
void MainWindowKT9::showTransmitterChanged() {}

void MainWindowKT9::showEQ(bool state)
{
    if (!state)
        return;
    if (m_settings->isHidden())
        showPage(SettingsControlKT9::RxEqualizer);
    else if (m_settings->currentIndex() == SettingsControlKT9::RxEqualizer)
        showPage(SettingsControlKT9::TxEqualizer);
    else
        m_settings->hide();
}

void MainWindowKT9::onEnterFreq()
{
    if (m_settings->isHidden())
        showPage(SettingsControlKT9::FrequencyEntry);
    else if (m_settings->currentIndex() == SettingsControlKT9::FrequencyEntry)
        numPad()->setVFOA();
}

void MainWindowKT9::switchMemIn()
{
    showPage(SettingsControlKT9::Memory);
    KnobControl::instance()->setShowSettings(true);
    m_memory->save(0);
    activateWindow();
}

void MainWindowKT9::switchMemRead()
{
    if (!m_settings->isHidden())
        m_memory->recallSelected();
    else
        showPage(SettingsControlKT9::Memory);
}

void MainWindowKT9::setCurrentMic(uint index)
{
    m_settings->micIdChanged(0, int(index));
}

void MainWindowKT9::postInit()
{
    setDrive(0, m_manager->tranceivers() > 0 ? m_manager->drive(0) : 0.0);
    setCurrentMic(MicSync::instance()->currentIndex());
}

// ---- knob steps -----------------------------------------------------------------------------

void MainWindowKT9::onStepsCOMP(int value)
{
    QSlider* s = m_central->compSlider();
    s->setValue(s->value() + value);
}

void MainWindowKT9::onStepsNB1(int value)
{
    QSlider* s = m_settings->nb1Slider();
    s->setValue(s->value() + 5 * value);
}

void MainWindowKT9::onStepsNB2(int value)
{
    QSlider* s = m_settings->nb2Slider();
    s->setValue(s->value() + 5 * value);
}

void MainWindowKT9::onStepsVOX(int value)
{
    QSlider* s = m_central->voxSlider(m_central->micGroup()->checkedId());
    if (s)
        s->setValue(s->value() + value);
}

// ---- profiles -------------------------------------------------------------------------------

void MainWindowKT9::addProfile(const QString& name)
{
    QTableWidget* table = m_central->profileTable();
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(name));
    m_central->profileName()->clear();
}

void MainWindowKT9::removeProfile(const QString& name)
{
    QTableWidget* table = m_central->profileTable();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->text() == name) {
            table->removeRow(row);
            return;
        }
    }
}

void MainWindowKT9::setActiveProfile(const QString& name) { m_central->markActiveProfile(name); }
void MainWindowKT9::selectProfile(const QString& name) { m_central->markActiveProfile(name); }

// ---- functions and panel --------------------------------------------------------------------

void MainWindowKT9::relabel(int index, int function)
{
    QPushButton* b = m_functionButtons.value(index);
    if (!b)
        return;
    b->setText(QString());
    b->setIcon(QIcon());
    const QString icon = functionIcon(function);
    if (icon.isEmpty())
        b->setText(functionText(function));
    else
        b->setIcon(QIcon(icon));
}

void MainWindowKT9::doFunction(QAction* action)
{
    const int index = m_functionGroups.indexOf(action ? action->actionGroup() : nullptr);
    if (index >= 0)
        relabel(index, action->data().toInt());
}

void MainWindowKT9::doFunction(int groupId, FunctionID function)
{
    QActionGroup* group = m_functionGroups.value(groupId);
    if (!group || function < 0 || function >= FunctionCount)
        return;
    group->actions().at(function)->setChecked(true);
    relabel(groupId, function);
}

void MainWindowKT9::setFunctionFromKt9Panel(uint id, bool state)
{
    if (id < uint(functionButtonCount))
        runFunction(assignedFunction(int(id)), state);
    else if (id < 2 * uint(functionButtonCount))
        runFunction(secondFunction(int(id) - functionButtonCount), state);
}

void MainWindowKT9::executeFunction(CustomFunction index)
{
    setFunctionFromKt9Panel(index, true);
}

void MainWindowKT9::runFunction(int function, bool state)
{
    const uint knobTrx = 0; // the transceiver the knob serves
    switch (function) {
    case START:
        if (state && !moxOrTune())
            emit switchStart();
        break;
    case EIBI:
        showEiBi(state);
        break;
    case QMEM_UNDO:
        if (!moxOrTune())
            qmemUndo(state);
        break;
    case QMEM_REDO:
        if (!moxOrTune())
            qmemRedo(state);
        break;
    case RX_ANT:
        if (!moxOrTune())
            rxAntSw(state);
        break;
    case TX_ANT:
        if (!moxOrTune())
            txAntSw(state);
        break;
    case RX_A1:
        if (state)
            setRxA1();
        break;
    case RX_A2:
        if (state)
            setRxA2();
        break;
    case RX_A3:
        if (state)
            setRxA3();
        break;
    case RX_A4:
        if (state)
            setRxA4();
        break;
    case BS:
        if (state)
            emit m_manager->bandScopeSw();
        break;
    case KEYBOARD:
        if (state) {
            QString why;
            if (!vtr::toggleTouchKeyboard(&why))
                vtr::prompts().warning(this, QCoreApplication::applicationName(),
                                       tr("The touch keyboard is not available!"));
        }
        break;
    case SPEAKER:
        if (state)
            switchSpeaker();
        break;
    case SYS_MUTE:
        if (state)
            vtr::sendVolumeKey(173);
        break;
    case SYS_VOLUME_UP:
        if (state)
            vtr::sendVolumeKey(175);
        break;
    case SYS_VOLUME_DOWN:
        if (state)
            SenderKeyToSystem::instance()->sendMediaKey(Qt::Key_VolumeDown);
        break;
    case PROFILES:
        if (state)
            showProfiles();
        break;
    case APF:
        if (state)
            emit switchApfChanged(knobTrx);
        break;
    case NF_ADD:
        if (state)
            emit nfAddChanged(knobTrx);
        break;
    case NF_REMOVE:
        if (state)
            emit nfRemoveChanged(knobTrx);
        break;
    case NF_SWITCH:
        if (state)
            emit nfSwitchChanged(knobTrx);
        break;
    default: // OFF, SKM
        break;
    }
}

void MainWindowKT9::showUnavailableFunction()
{
    m_popup->showMessage(tr("This function will soon be available."));
}

void MainWindowKT9::switchXvtr()
{
    showUnavailableFunction();
}

void MainWindowKT9::showDialog(const QString& message)
{
    m_popup->showMessage(message);
}

// ---- others ---------------------------------------------------------------------------------

void MainWindowKT9::switchBand(uint t, BandID band)
{
    if (!m_central || m_manager->lock(t) || band < B160M || band > B2M)
        return;
    if (paneOn(SettingsControlKT9::FrequencyEntry)) {
        numPad()->entry()->setFocus();
        const int id = band <= B10M ? int(band) + 1 : band == B6M ? 10 : 0;
        numPad()->buttons().at(id)->click();
        return;
    }
    const int index = getBandId(bandName(band));
    if (index < 0)
        return;
    emit m_manager->switchBand(t, uint(index));
    int antenna = savedTxAntenna();
    if (antenna > 20)
        antenna = 0;
    if (QPushButton* b = m_central->txAntButton(antenna))
        b->click();
}

int MainWindowKT9::getBandId(const QString& name)
{
    return m_bandNames.indexOf(name);
}

void MainWindowKT9::switchBandScope() { emit m_manager->bandScopeSw(); }

void MainWindowKT9::switchBandScopeControl()
{
    m_manager->setBandScopeControl(!m_manager->bandScopeControl());
}

void MainWindowKT9::showEiBi(bool state)
{
    if (!state)
        return;
    emit m_manager->eibiShow(0, m_eibiShown);
    m_eibiShown = !m_eibiShown;
}

void MainWindowKT9::qmemUndo(bool state)
{
    if (state && !m_manager->lock(0))
        emit m_manager->qMemUndo(0);
}

void MainWindowKT9::qmemRedo(bool state)
{
    if (state && !m_manager->lock(0))
        emit m_manager->qMemRedo(0);
}

void MainWindowKT9::rxAntSw(bool state)
{
    if (state && !moxOrTune())
        antSwitch()->stepRx();
}

void MainWindowKT9::selectTxAntenna(bool fromCurrent)
{
    AntSwitchControl* ant = antSwitch();
    if (ant->txRange() == AntSwitchControl::Vhf) {
        ant->setTxVhfAntSw(ant->checkedTx() == 1 ? 0 : 1);
        return;
    }
    const int current = std::max(0, ant->checkedTx());
    for (int k = fromCurrent ? 0 : 1; k <= 4; ++k) {
        const int i = (current + k) % 4;
        if (m_central->txAntButton(i)->isEnabled()) {
            ant->setTxAntSw(i);
            m_central->txAntButton(i)->setChecked(true);
            return;
        }
    }
}

void MainWindowKT9::txAntSw(bool state)
{
    if (state)
        selectTxAntenna(false);
}

void MainWindowKT9::switchAnt()
{
    if (moxOrTune())
        return;
    antSwitch()->stepRx();
    selectTxAntenna(true);
}

void MainWindowKT9::setRxA1() { antSwitch()->selectRx(0); }
void MainWindowKT9::setRxA2() { antSwitch()->selectRx(1); }

void MainWindowKT9::setRxA3()
{
    if (antSwitch()->rxRange() == AntSwitchControl::Hf)
        antSwitch()->selectRx(2);
}

void MainWindowKT9::setRxA4()
{
    if (antSwitch()->rxRange() == AntSwitchControl::Hf)
        antSwitch()->selectRx(3);
}

void MainWindowKT9::switchSpeaker()
{
    QPushButton* speaker = m_central->speakerButton();
    if (speaker->isEnabled())
        speaker->toggle();
}

void MainWindowKT9::recIQ(bool state)
{
    if (state)
        emit m_manager->recIQtoGUI(0, true);
}

void MainWindowKT9::onRxAfterTune(bool state) { emit m_manager->rxAfterTune(state); }

void MainWindowKT9::onAtuEnable(bool state)
{
    m_central->atuControls()->setVisible(state);
    m_central->atuHiddenControl()->setVisible(!state);
    QWidget* atu = AtuControl::instance()->widget();
    if (!atu->parentWidget()) { // first use: the tuner's own controls join the right column
        m_rightColumn->insertWidget(1, atu);
        m_atuWidget = atu;
    }
    atu->setVisible(state);
}

void MainWindowKT9::onTNFPChanged(uint t, int value) { emit nfTuneChanged(t, value); }
void MainWindowKT9::onTNFWChanged(uint t, int value) { emit nfWidthChanged(t, value); }
void MainWindowKT9::onStyle() { setStyleSheet(StyleSheetControl::kt9StyleSheet()); }

void MainWindowKT9::retranslate()
{
    // The band-scope window belongs to the main window; this one has none to retitle.
}

void MainWindowKT9::switchFullScreenMode() { emit switchFullscreenMode(); }
void MainWindowKT9::setSwGui() { emit switchGui(false); }

void MainWindowKT9::rxEqValueChanged(int value)
{
    for (int b = 0; b < SettingsControlKT9::rxEqBands; ++b) {
        if (sender() == m_settings->rxEqSlider(b)) {
            m_manager->setRxEqLevel(0, uint(b), value);
            return;
        }
    }
}

void MainWindowKT9::setRxEqLevel(uint t, uint index, double level)
{
    QSlider* s = m_settings->rxEqSlider(int(index));
    if (t == 0 && s && std::isfinite(level))
        s->setValue(int(std::lround(level)));
}

void MainWindowKT9::txEqValues(int tranceiver, QList<int> values)
{
    if (m_command && tranceiver >= 0)
        m_command->txEqualizer(quint32(tranceiver), values);
}

void MainWindowKT9::cwSkimmer(bool state)
{
    if (state)
        emit m_manager->micSw();
}

void MainWindowKT9::micSw(bool state)
{
    if (state)
        emit m_manager->micSw();
}

void MainWindowKT9::setSampleRate(uint, double) {}
void MainWindowKT9::setOscChanged(uint, double) {}
void MainWindowKT9::setIfChanged(uint, double) {}
void MainWindowKT9::setVfoStep(uint, uint) {}
void MainWindowKT9::setTxBandFilter(uint, double, double) {}
void MainWindowKT9::setRitOffset(uint, double) {}
void MainWindowKT9::setXitOffset(uint, double) {}
void MainWindowKT9::setRX2Enable(bool) {}
void MainWindowKT9::setVacEnableChanged(bool) {}
void MainWindowKT9::wpmAdd() {}
void MainWindowKT9::wpmSub() {}
