/*
 * Builds a button whose drop-down menu holds volume and monitor sliders and five check boxes, and
 * decides when that button is needed. init() creates the widgets and has to run before the setters
 * have any effect. Changes made by the operator and by the setters take the same path: the widget
 * changes, its signal fires, and this object emits its own. The two visibility flags and the
 * receive-only flag together decide whether the button is shown.
 */
#include "VolumeMenu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QWidgetAction>

static void initVolumeMenuResources()
{
    Q_INIT_RESOURCE(statuswidgets);
}

namespace {

// The value is set before anything is connected, so the starting position is not reported. The
// slider has no parent until the grid's addWidget() gives it to the panel.
QSlider* makeSlider(const QString& name, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setMinimumWidth(180);
    return slider;
}

} // namespace

VolumeMenu::VolumeMenu(QObject* parent) : QObject(parent)
{
    initVolumeMenuResources();
}

// Deleting the button also deletes the menu, its action and the panel. A placed button is left to
// its parent.
VolumeMenu::~VolumeMenu()
{
    // A button the main window never placed is ours.
    if (m_button && !m_button->parent())
        delete m_button.data();
}

void VolumeMenu::init()
{
    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("ButtonVolumeMenu"));
    m_button->setIcon(QIcon(QStringLiteral("://resource/mainWindow/menu.png")));
    m_button->hide();
    // Each object hangs on the one before: menu on button, action on menu, and the panel goes to
    // the action through setDefaultWidget().
    m_menu = new QMenu(m_button);
    m_button->setMenu(m_menu);
    m_action = new QWidgetAction(m_menu);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("WidgetVolumeMenu"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(6);

    auto* volumeCaption = new QLabel(tr("Volume:"));
    volumeCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_volume = makeSlider(QStringLiteral("SliderVolumeMenu"), -60, 0, -10);
    m_volumeLabel = new QLabel(tr("0 dB"));
    m_volumeLabel->setMinimumWidth(80);
    grid->addWidget(volumeCaption, 0, 0);
    grid->addWidget(m_volume, 0, 1);
    grid->addWidget(m_volumeLabel, 0, 2);

    auto* monitorCaption = new QLabel(tr("Monitor:"));
    monitorCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_monitor = makeSlider(QStringLiteral("SliderMonitorMenu"), 0, 100, 100);
    m_monitorLabel = new QLabel(tr("100 %"));
    m_monitorLabel->setMinimumWidth(80);
    grid->addWidget(monitorCaption, 1, 0);
    grid->addWidget(m_monitor, 1, 1);
    grid->addWidget(m_monitorLabel, 1, 2);

    m_mute = new QCheckBox(tr("MUTE"));
    m_monitorEnable = new QCheckBox(tr("MON"));
    m_monInVac = new QCheckBox(tr("Always enabled MON in SSB for VAC"));
    m_monForRecorder = new QCheckBox(tr("Always enabled MON for Voice Recorder"));
    m_disableSaveDrive = new QCheckBox(tr("Don't save drive by band and mode"));
    int row = 2;
    // The boxes fill rows 2 to 6 below the two sliders, each spanning all three columns.
    for (QCheckBox* box : {m_mute, m_monitorEnable, m_monInVac, m_monForRecorder, m_disableSaveDrive})
        grid->addWidget(box, row++, 0, 1, 3);
    m_action->setDefaultWidget(panel);
    m_menu->addAction(m_action);

    connect(m_mute, &QCheckBox::toggled, this, &VolumeMenu::muteChanged);
    connect(m_monitorEnable, &QCheckBox::toggled, this, &VolumeMenu::monitorEnableChanged);
    connect(m_monInVac, &QCheckBox::toggled, this, &VolumeMenu::monInVacChanged);
    connect(m_monForRecorder, &QCheckBox::toggled, this, &VolumeMenu::monForRecorderChanged);
    connect(m_disableSaveDrive, &QCheckBox::toggled, this, &VolumeMenu::disableSaveDriveChanged);
    // The label is written before the signal goes out, so a listener finds the menu already
    // showing the new value.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        m_volumeLabel->setText(QString::number(value) + QStringLiteral(" dB"));
        emit volumeChanged(value);
    });
    connect(m_monitor, &QSlider::valueChanged, this, [this](int value) {
        m_monitorLabel->setText(QString::number(value) + QStringLiteral(" %"));
        emit monitorChanged(value);
    });
}

void VolumeMenu::updateButton()
{
    // The button is offered when the volume or the monitor control is not visible outside the
    // menu, unless receive-only is set. Volume visible and monitor not gives a visible button;
    // receive-only then hides it.
    if (m_button)
        m_button->setVisible(!((m_volumeVisible && m_monitorVisible) || m_receiveOnly));
}

void VolumeMenu::setVolumeVisible(bool state)
{
    if (state == m_volumeVisible)
        return;
    m_volumeVisible = state;
    updateButton();
    emit volumeVisibleChanged(m_volumeVisible);
}

void VolumeMenu::setMonitorVisible(bool state)
{
    if (state == m_monitorVisible)
        return;
    m_monitorVisible = state;
    updateButton();
    // What is reported is the effective visibility: with receive-only set, making the monitor
    // visible still reports false.
    emit monitorVisibleChanged(m_monitorVisible && !m_receiveOnly);
}

void VolumeMenu::setReceiveOnly(bool enable)
{
    if (enable == m_receiveOnly)
        return;
    m_receiveOnly = enable;
    updateButton();
    // The stored wish in m_monitorVisible is untouched, so leaving receive-only brings the monitor
    // back if it was visible before. If it was not, false is reported both times.
    emit monitorVisibleChanged(m_monitorVisible && !m_receiveOnly);
}

void VolumeMenu::setVolume(int dB)
{
    if (m_volume)
        m_volume->setValue(dB);
}

void VolumeMenu::setMonitor(int value)
{
    if (m_monitor)
        m_monitor->setValue(value);
}

void VolumeMenu::setMute(bool enable)
{
    if (m_mute)
        m_mute->setChecked(enable);
}

void VolumeMenu::setMonitorEnable(bool enable)
{
    if (m_monitorEnable)
        m_monitorEnable->setChecked(enable);
}

void VolumeMenu::setMonInVac(bool enable)
{
    if (m_monInVac)
        m_monInVac->setChecked(enable);
}

void VolumeMenu::setMonForRecorder(bool enable)
{
    if (m_monForRecorder)
        m_monForRecorder->setChecked(enable);
}

void VolumeMenu::setDisableSaveDrive(bool disable)
{
    if (m_disableSaveDrive)
        m_disableSaveDrive->setChecked(disable);
}
