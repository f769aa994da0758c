// The KT9-style main window: its construction, the function table, the layout and its wiring.
#include "MainWindowKT9.h"

#include "AntSwitchControl.h"
#include "CentralWidgetKT9.h"
#include "CheckedConnect.h"
#include "GlobalConstants.h"
#include "KT9UtilityClient.h"
#include "KnobControl.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "NumPadKT9.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SettingsControlKT9/SettingsControlKT9.h"
#include "SmeterKT9.h"
#include "AmateurRegion.h"
#include "vtrCommand.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at global scope
// instead of joining the unnamed namespace below.
static void initMainWindowKT9Resources()
{
    Q_INIT_RESOURCE(mainwindowkt9);
}

namespace {

// An entry fills one of the two fields and leaves the other null; functionText and functionIcon
// turn the null into an empty string.
struct FunctionEntry
{
    const char* text;
    const char* icon;
};

// FunctionID values index this table directly, so the order must follow the enumerators. Too few
// initialisers would still compile and leave the last entries with neither text nor icon.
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

// Indexed by band number from 0: band 4 is "20M". bandName allows indexes up to B2M, so the list
// has to reach that far.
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
    // The icons live in this resource, so it is registered before any widget is built.
    initMainWindowKT9Resources();
    setObjectName(QStringLiteral("MainWindowKT9"));
    const AmateurRegion* region = AmateurRegion::instance();
    for (int id : region->bands())
        m_bandNames << region->band(id).name;
    // The widgets must exist before connectObjects, which connects their pointers directly. The
    // meter timer starts last, since pollMeter uses the meter that buildGui creates.
    buildGui();
    connectObjects();
    m_meterTimer.setInterval(meterPollMs);
    CHECKED_CONNECT(&m_meterTimer, &QTimer::timeout, this, &MainWindowKT9::pollMeter);
    m_meterTimer.start();
}

MainWindowKT9::~MainWindowKT9()
{
    // Ends the link and its retries while the window is still whole; the client object is a child
    // and is deleted later by the base class destructor.
    m_utility->close();
    // The tuner's controls belong to the tuner control, which outlives this window.
    if (m_atuWidget && m_atuWidget->window() == this) {
        // Detaching keeps the base class destructor from deleting the widget along with the
        // window's children. The window test above leaves it alone when it has already been moved
        // elsewhere.
        m_atuWidget->hide();
        m_atuWidget->setParent(nullptr);
    }
}

// An id out of range reads as "OFF", whereas a valid id that has only an icon gives an empty
// string. buildFunctionButtons relies on that empty string to fall back to the enumerator's name.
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

// Rounds to the nearest multiple of the grid, with an exact half going down: on a grid of 100,
// 1234 gives 1200, 1250 gives 1200 and 1260 gives 1300. The grid must not be zero, because fmod
// would return NaN.
double MainWindowKT9::snapToGrid(double freq, double grid)
{
    const double rem = std::fmod(freq, grid);
    return freq - rem + (rem > grid / 2.0 ? grid : 0.0);
}

// Gives the grid in hertz for a KT9 step, ten times the knob step it belongs to: step 3, the 50 Hz
// knob step, gives 500. Step 1 and unknown steps share the default of 10.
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

// An unknown name gives a null pointer; the valid names are those in toggleNames.
QPushButton* MainWindowKT9::button(const QString& name) const
{
    return m_buttons.value(name);
}

// Reads the id that buildFunctionButtons stored in the checked menu action. The result is -1 for
// an index out of range and for a group with nothing checked.
int MainWindowKT9::assignedFunction(int index) const
{
    QActionGroup* group = m_functionGroups.value(index);
    QAction* checked = group ? group->checkedAction() : nullptr;
    return checked ? checked->data().toInt() : -1;
}

// Answers OFF for an index out of range, which cannot be told apart from a button whose second
// function is OFF.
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
    // Set this early because makePanorama later asks for centralWidget() as the panorama's parent.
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
    // Three labels to a row: index 4, the drive label, lands in row 1, column 1.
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
    // Items follow the order of modulationNames, so the index that the box hands to changedMode is
    // a position in that list.
    for (const QString& name : modulationNames)
        m_modeBox->addItem(name.toUpper());
    m_agcBox = new QComboBox(root);
    // At least one entry is made even if the manager reports none, so "AGC OFF" at index 0 is
    // there in every case. Without a manager the box gets five entries.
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
    // The ids 0, 1 and 2 for RX, MOX and TUNE are what trxChanged receives through idClicked.
    m_trxGroup = new QButtonGroup(root);
    const char* trx[] = {"RX", "MOX", "TUNE"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(trx[i]), root);
        b->setCheckable(true);
        m_trxGroup->addButton(b, i);
        controls->addWidget(b, 0, 4 + i);
    }
    // RX is shown as the state at start. Checking a button in code does not emit idClicked, so
    // this would not reach trxChanged even if it were already connected.
    m_trxGroup->button(0)->setChecked(true);
    int n = 0;
    // The label is also the key in m_buttons, and connectObjects looks the buttons up by the same
    // text, so a renamed label has to change in both places. Eight go in a row: SPLIT, at position
    // 8, starts the second one.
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
    // Needs m_scaleA, which is already built at this point. It may leave m_panorama null, and then
    // the stretch below takes up the free height in its place.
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
    // Fills m_functionButtons, which the loop below lays out six to a row.
    buildFunctionButtons();
    for (int i = 0; i < m_functionButtons.size(); ++i)
        functions->addWidget(m_functionButtons[i], i / 6, i % 6);

    // The popup and the utility client are created after buildFunctionButtons, which has by then
    // called doFunction once for each button, so neither is available during that first
    // assignment.
    m_popup = new MessageDialogKT9(this);
    m_popup->hide();
    m_utility = new KT9UtilityClient(this);
}

// Grows four lists in step, so that one index finds a button's widget, menu, action group and
// second function. Each menu offers the whole function table, and the exclusive group keeps at
// most one action checked, which is what assignedFunction reads.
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
            // The id travels with the action, so the function can be recovered without depending
            // on the text or on the position in the menu.
            a->setData(f);
            group->addAction(a);
        }
        b->setMenu(menu);
        m_functionButtons.append(b);
        m_functionMenus.append(menu);
        m_functionGroups.append(group);
        m_secondFunctions.append(OFF);
        // The group's triggered signal comes from the user's choice in the menu and not from
        // checking an action in code. The QAction overload of doFunction has to be named because
        // there is another taking an index and an id.
        CHECKED_CONNECT(group, &QActionGroup::triggered, this,
                        qOverload<QAction*>(&MainWindowKT9::doFunction));
        // Button 0 starts with function 1, START, button 1 with function 2 and so on, which skips
        // OFF. The minimum holds further buttons at the last function if there are more buttons
        // than functions. The call comes after the appends, so index i is already valid in all
        // four lists.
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
    // Scale A is tied to the panorama, and its frequency signal is connected only here; scale B is
    // connected in connectObjects whether or not there is a panorama.
    m_scaleA->setPanorama(m_panorama);
    CHECKED_CONNECT(m_scaleA, &Scale::changedFreq, this, &MainWindowKT9::changedVfoA);
}

// Puts both VFO marks on the grid of the current knob step. m_panorama is used without a test, so
// the caller must make sure that it exists.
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
    // The factor 10 turns hertz into the marks' tenths: step 3 gives 500 Hz and so a grid of 5000.
    const qint64 grid = 10 * qint64(knobGrid(step));
    for (Panorama::VfoRecord* mark : {&m_panorama->vfoA, &m_panorama->vfoB}) {
        // With a grid of 5000, a mark at 71234567 has the remainder 4567, which is more than half,
        // and moves up to 71235000, that is from 7123456.7 Hz to 7123500 Hz.
        const qint64 snapped = qint64(snapToGrid(double(mark->posBase), double(grid)));
        mark->pos = mark->posBase = snapped;
        // The offset is cleared together with the new base, so that no earlier movement is left to
        // count on top of the snapped position.
        mark->posDelta = 0;
    }
    m_panorama->needsRepaint = true;
}

// Must run once only, since a second run would double each connection. Two directions are set up:
// controls to the window's handlers first, then the manager's signals to the slots that show its
// state.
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
    // The toggled signal fires for changes made in code as well as for clicks, so a button set by
    // a mirror slot also runs its handler.
    for (const auto& t : toggles)
        CHECKED_CONNECT(m_buttons.value(QString::fromLatin1(t.first)), &QPushButton::toggled, this,
                        t.second);
    // LOCK uses clicked instead, so only a press by the user reaches switchLock and setting the
    // button in code does not.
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
    // The activated signal reports the user's choice only, even when the same item is picked
    // again. Setting the index in code does not emit it, which keeps the three boxes from
    // answering changes that come from the manager.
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
    // The group's ids 0 to 3 arrive as the antenna index, so the button row acts directly on the
    // antenna panel without passing through the window.
    CHECKED_CONNECT(m_central->txAntGroup(), &QButtonGroup::idClicked,
                    m_central->antSwitch(), &AntSwitchControl::setTxAntSw);
    CHECKED_CONNECT(m_settings, &SettingsControlKT9::nextProfileSelected, m_central,
                    &CentralWidgetKT9::onNextProfileSelected);
    CHECKED_CONNECT(m_settings, &SettingsControlKT9::prevProfileSelected, m_central,
                    &CentralWidgetKT9::onPrevProfileSelected);
    NumPadKT9* pad = m_settings->numPad();
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOA, this, &MainWindowKT9::vfoAFromNumPadChanged);
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOB, this, &MainWindowKT9::vfoBFromNumPadChanged);
    // A plain VFO entry is treated as one for VFO A.
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFO, this, &MainWindowKT9::vfoAFromNumPadChanged);
    // Qt calls slots in the order of connection, so the frequency is handled before the settings
    // pane closes. The changeVFO signal has no such second connection and does not close the pane
    // here.
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOA, m_central, &CentralWidgetKT9::onNumPad);
    CHECKED_CONNECT(pad, &NumPadKT9::changeVFOB, m_central, &CentralWidgetKT9::onNumPad);
    // The band sliders all share one slot, which receives just the new value as its argument.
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

    // Everything above works without a radio manager; everything below needs one, so connections
    // that do not depend on it belong before this test.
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
    // The slot is overloaded, so the version taking transceiver and state has to be picked
    // explicitly; the same goes for setVox.
    CHECKED_CONNECT(m, &DeviceManagerAbstract::sqlChanged, this,
                    qOverload<uint, bool>(&MainWindowKT9::setSql));
    CHECKED_CONNECT(m, &DeviceManagerAbstract::voxChanged, this,
                    qOverload<uint, bool>(&MainWindowKT9::setVox));
    CHECKED_CONNECT(m, &DeviceManagerAbstract::rxEqChanged, this, &MainWindowKT9::setRxEq);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::txEqChanged, this, &MainWindowKT9::setTxEq);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::compChanged, this, &MainWindowKT9::setComp);
    CHECKED_CONNECT(m, &DeviceManagerAbstract::monChanged, this, &MainWindowKT9::setMon);
    // The MUTE button and the manager share this slot, unlike toggles such as BIN with separate
    // handlers for each direction, so it can be entered from either side.
    CHECKED_CONNECT(m, &DeviceManagerAbstract::mainMuteChanged, this, &MainWindowKT9::setMute);
    // The manager reports an unsigned index while setAgcMode is given an int, hence the conversion
    // in between.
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
    // Only the step of transceiver 0 is shown in this window; reports for others are dropped.
    CHECKED_CONNECT(m, &DeviceManagerAbstract::vfoStepIdChanged, this,
                    [this](uint t, uint index) {
                        if (t == 0)
                            setCurrentVfoStep(int(index));
                    });
    // Changes of other transceivers are ignored. For transceiver 0, channel 0 goes to setVfoA and
    // any other channel to setVfo: (0, 1, f) calls setVfo, while (1, 0, f) does nothing.
    CHECKED_CONNECT(m, &DeviceManagerAbstract::vfoChanged, this,
                    [this](uint t, uint channel, double value) {
                        if (t != 0)
                            return;
                        if (channel == 0)
                            setVfoA(value);
                        else
                            setVfo(t, channel, value);
                    });
    // Volume, balance, noise blanker thresholds and tuner states go straight to the settings pane,
    // which receives them even while it is hidden.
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
    // The data is refreshed first, because that is what the dirty test then judges; drawing is
    // skipped when the meter reports nothing to redraw, which keeps the regular timer cheap.
    m_meter->updateData();
    if (m_meter->dirty())
        m_meter->onRender();
}
