/*
 * Builds a panel with volume and balance sliders for two channels and keeps the radio, the CAT
 * side and the manager in step with them. A slider's valueChanged signal runs a slot that calls
 * changeVolume or changeBalance with the channel number; these send the value, emit a signal and
 * update the manager if it holds another value. Requests from outside only move a slider, so they
 * take the same path. The sliders belong to the panel and may go with it, so code that loads,
 * saves or sets levels checks m_panel first.
 */
#include "vtrVolumeControl.h"

#include "CheckedConnect.h"
#include "FontManager.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "VtrSlider.h"
#include "vtrCommand.h"

#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSpacerItem>

namespace {

const char* const mixerStyle =
    "background: rgba(0, 0, 0, 255); QLabel { background: rgba(0, 0, 0, 0); color: rgb(240, 240, 240); }";

QLabel* makeValueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("LabelMixer"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

vtrVolumeControl::vtrVolumeControl(vtrCommand* command, uint trx, ManagerLoader* managerLoader)
    : m_command(command),
      m_trx(trx),
      m_managerLoader(managerLoader)
{
    setObjectName(QStringLiteral("vtrVolumeControl"));
    setStyleSheet(QLatin1String(mixerStyle));
    setFont(FontManager::instance()->fitFontHeight(font()));

    // The panel has no parent, so it inherits neither style nor font from this widget and gets
    // both by hand.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("vtrVolumeControl"));
    m_panel->setStyleSheet(styleSheet());
    m_panel->setFont(font());

    // Volume runs from -60 to 0 dB and balance from -40 to 40, where 0 is the centre; readLevels
    // checks stored values against these ranges.
    m_volumeA = makeSlider("SliderMixerVolumeA", -60, 0);
    m_balanceA = makeSlider("SliderMixerBalanceA", -40, 40);
    m_volumeB = makeSlider("SliderMixerVolumeB", -60, 0);
    m_balanceB = makeSlider("SliderMixerBalanceB", -40, 40);
    m_balanceA->setResetOnRightClick(true);
    m_balanceB->setResetOnRightClick(true);

    m_volumeLabelA = makeValueLabel(tr("Volume A:"), m_panel);
    m_balanceLabelA = makeValueLabel(tr("Balance A:"), m_panel);
    m_volumeLabelB = makeValueLabel(tr("Volume B:"), m_panel);
    m_balanceLabelB = makeValueLabel(tr("Balance B:"), m_panel);

    auto* layout = new QGridLayout(m_panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(tr("VFOA"), m_panel), 0, 0, 1, 2);
    layout->addWidget(m_volumeLabelA, 1, 0);
    layout->addWidget(m_volumeA, 1, 1);
    layout->addWidget(m_balanceLabelA, 2, 0);
    layout->addWidget(m_balanceA, 2, 1);
    layout->addWidget(new QLabel(tr("VFOB"), m_panel), 3, 0, 1, 2);
    layout->addWidget(m_volumeLabelB, 4, 0);
    layout->addWidget(m_volumeB, 4, 1);
    layout->addWidget(m_balanceLabelB, 5, 0);
    layout->addWidget(m_balanceB, 5, 1);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0, 1, 2);

    // Connecting comes last, when the sliders have their start values and the labels exist, so
    // building the panel sends nothing and no slot meets a null label.
    for (const Link& link : links())
        CHECKED_CONNECT(link.slider, link.signal, this, link.slot);
}

// An adopted panel is left to its new parent; a panel already deleted has cleared the guarded
// pointer. The sliders and labels go with the panel.
vtrVolumeControl::~vtrVolumeControl()
{
    if (m_panel && !m_panel->parent())
        delete m_panel;
}

// One table serves connecting and disconnecting, since readSettings must undo exactly the
// connections the constructor made. It copies the member pointers, so the sliders have to exist
// before the call.
QVector<vtrVolumeControl::Link> vtrVolumeControl::links() const
{
    return {
        {m_volumeA, SIGNAL(valueChanged(int)), SLOT(changeVolumeA(int))},
        {m_volumeA, SIGNAL(entered()), SLOT(enterVolumeA())},
        {m_volumeA, SIGNAL(leaved()), SLOT(leaeveVolumeA())},
        {m_volumeB, SIGNAL(valueChanged(int)), SLOT(changeVolumeB(int))},
        {m_volumeB, SIGNAL(entered()), SLOT(enterVolumeB())},
        {m_volumeB, SIGNAL(leaved()), SLOT(leaeveVolumeB())},
        {m_balanceA, SIGNAL(valueChanged(int)), SLOT(changeBalanceA(int))},
        {m_balanceA, SIGNAL(entered()), SLOT(enterBalanceA())},
        {m_balanceA, SIGNAL(leaved()), SLOT(leaeveBalanceA())},
        {m_balanceB, SIGNAL(valueChanged(int)), SLOT(changeBalanceB(int))},
        {m_balanceB, SIGNAL(entered()), SLOT(enterBalanceB())},
        {m_balanceB, SIGNAL(leaved()), SLOT(leaeveBalanceB())},
    };
}

// m_panel must exist first, as it becomes the slider's parent. The start value 0 is full volume in
// one range and the centre in the other.
VtrSlider* vtrVolumeControl::makeSlider(const char* name, int minimum, int maximum)
{
    auto* slider = new VtrSlider(m_panel);
    slider->setObjectName(QLatin1String(name));
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    return slider;
}

QString vtrVolumeControl::volumeText(int value) const
{
    return QString::number(value) + tr("dB");
}

// The attenuation of the channel away from which the balance points.
QString vtrVolumeControl::balanceText(int value)
{
    // Both sides are shown as a negative level: -10 gives "Left: -10dB" and 10 gives "Right:
    // -10dB".
    if (value < 0)
        return QStringLiteral("Left: ") + QString::number(value) + tr("dB");
    if (value > 0)
        return QStringLiteral("Right: ") + QString::number(-value) + tr("dB");
    return QStringLiteral("0 dB:");
}

// Writes the four slider values straight to the manager, bypassing changeVolume and changeBalance,
// so no signal of this class is emitted. Without a manager it does nothing and has to be called
// again once there is one.
void vtrVolumeControl::postInit()
{
    Manager* manager = m_managerLoader->manager();
    if (!manager || !m_panel)
        return;
    manager->setVolume(m_trx, 0, m_volumeA->value());
    manager->setVolume(m_trx, 1, m_volumeB->value());
    manager->setBalance(m_trx, 0, m_balanceA->value());
    manager->setBalance(m_trx, 1, m_balanceB->value());
}

// Sends the value out unconditionally, then compares it with the manager's level. If the manager
// already holds -20 and the slider arrives at -20, nothing is written back and muteDisable is not
// emitted.
void vtrVolumeControl::changeVolume(int channel, int value)
{
    (channel == 0 ? m_volumeLabelA : m_volumeLabelB)->setText(volumeText(value));
    m_command->rxVolume(m_trx, channel, value);
    emit volumeChanged(uint(channel), value);
    if (m_catCommand)
        m_catCommand->rxVolume(m_trx, channel, value);
    Manager* manager = m_managerLoader->manager();
    // volume() is asked only for a transceiver index the manager has. Otherwise the stored level
    // counts as 0, so a value of 0 then emits no muteDisable.
    const int stored = manager && m_trx < manager->tranceivers() ? int(manager->volume(m_trx, uint(channel))) : 0;
    if (value != stored) {
        if (manager)
            manager->setVolume(m_trx, uint(channel), value);
        emit muteDisable();
    }
}

// One balance is stored per transceiver: both channels compare against it.
void vtrVolumeControl::changeBalance(int channel, int value)
{
    (channel == 0 ? m_balanceLabelA : m_balanceLabelB)->setText(balanceText(value));
    m_command->rxBalance(m_trx, channel, value);
    emit balanceChanged(uint(channel), value);
    Manager* manager = m_managerLoader->manager();
    const int stored = manager ? int(manager->balance(m_trx, uint(channel))) : 0;
    if (value != stored) {
        if (manager)
            manager->setBalance(m_trx, uint(channel), value);
        emit muteDisable();
    }
}

void vtrVolumeControl::changeVolumeA(int value) { changeVolume(0, value); }
// Entering a slider shows its level in the label, and leaving puts the caption back. The captions
// here must match those given in the constructor.
void vtrVolumeControl::enterVolumeA() { m_volumeLabelA->setText(volumeText(m_volumeA->value())); }
void vtrVolumeControl::leaeveVolumeA() { m_volumeLabelA->setText(tr("Volume A:")); }
void vtrVolumeControl::changeVolumeB(int value) { changeVolume(1, value); }
void vtrVolumeControl::enterVolumeB() { m_volumeLabelB->setText(volumeText(m_volumeB->value())); }
void vtrVolumeControl::leaeveVolumeB() { m_volumeLabelB->setText(tr("Volume B:")); }
void vtrVolumeControl::changeBalanceA(int value) { changeBalance(0, value); }
void vtrVolumeControl::enterBalanceA() { m_balanceLabelA->setText(balanceText(m_balanceA->value())); }
void vtrVolumeControl::leaeveBalanceA() { m_balanceLabelA->setText(tr("Balance A:")); }
void vtrVolumeControl::changeBalanceB(int value) { changeBalance(1, value); }
void vtrVolumeControl::enterBalanceB() { m_balanceLabelB->setText(balanceText(m_balanceB->value())); }
void vtrVolumeControl::leaeveBalanceB() { m_balanceLabelB->setText(tr("Balance B:")); }

// Slot for the CAT object's sRxVolume. Requests for another transceiver are dropped; a changed
// slider then runs changeVolume like any other move.
void vtrVolumeControl::setVolume(quint32 receiver, int channel, int dB)
{
    if (receiver != m_trx || !m_panel)
        return;
    if (channel == 0)
        m_volumeA->setValue(dB);
    else if (channel == 1)
        m_volumeB->setValue(dB);
}

void vtrVolumeControl::setVolumeValue(int channel, int dB)
{
    if (!m_panel || (channel != 0 && channel != 1))
        return;
    VtrSlider* slider = channel == 0 ? m_volumeA : m_volumeB;
    if (slider->value() != dB)
        slider->setValue(dB);
}

void vtrVolumeControl::setBalanceValue(int channel, int dB)
{
    if (!m_panel || (channel != 0 && channel != 1))
        return;
    VtrSlider* slider = channel == 0 ? m_balanceA : m_balanceB;
    if (slider->value() != dB)
        slider->setValue(dB);
}

void vtrVolumeControl::setCommandCat(vtrCommand* object)
{
    // The old object is detached first, so a replaced one no longer moves the sliders and setting
    // the same object twice does not connect it twice. Null just detaches.
    if (m_catCommand)
        disconnect(m_catCommand, SIGNAL(sRxVolume(quint32, int, int)), this, SLOT(setVolume(quint32, int, int)));
    m_catCommand = object;
    if (object)
        CHECKED_CONNECT(object, SIGNAL(sRxVolume(quint32, int, int)), this, SLOT(setVolume(quint32, int, int)));
}

void vtrVolumeControl::writeLevels(QSettings* settings)
{
    if (!m_panel)
        return;
    settings->beginGroup(QStringLiteral("VolumeControl"));
    settings->setValue(QStringLiteral("VolumeA"), m_volumeA->value());
    settings->setValue(QStringLiteral("VolumeB"), m_volumeB->value());
    settings->setValue(QStringLiteral("BalanceA"), m_balanceA->value());
    settings->setValue(QStringLiteral("BalanceB"), m_balanceB->value());
    settings->endGroup();
}

void vtrVolumeControl::writeSettings(QSettings* settings) { writeLevels(settings); }
void vtrVolumeControl::writeProfile(QSettings* settings) { writeLevels(settings); }

void vtrVolumeControl::readLevels(QSettings* settings, bool current)
{
    // A value that is not a number or lies outside the range gives the slider's maximum.
    const auto read = [&](const char* key, VtrSlider* slider, int fallback) {
        // With 'current' a missing key keeps the slider where it is; otherwise it takes the
        // fallback. For the volume range -60 to 0, a stored -75 or "abc" gives 0, while -30 is
        // taken as it is.
        bool ok = false;
        const int value =
            settings->value(QLatin1String(key), current ? slider->value() : fallback).toInt(&ok);
        slider->setValue(ok && value >= slider->minimum() && value <= slider->maximum() ? value
                                                                                         : slider->maximum());
    };
    settings->beginGroup(QStringLiteral("VolumeControl"));
    read("VolumeA", m_volumeA, m_volumeA->maximum());
    read("VolumeB", m_volumeB, m_volumeB->maximum());
    read("BalanceA", m_balanceA, 0);
    read("BalanceB", m_balanceB, 0);
    settings->endGroup();
}

void vtrVolumeControl::readSettings(QSettings* settings)
{
    if (!m_panel)
        return;
    // Reading sends nothing to the radio and announces nothing.
    const QVector<Link> all = links();
    // The slots must be off before readLevels makes its first setValue, else a loaded level would
    // run its change slot.
    for (const Link& link : all)
        disconnect(link.slider, link.signal, this, link.slot);
    readLevels(settings, false);
    for (const Link& link : all)
        CHECKED_CONNECT(link.slider, link.signal, this, link.slot);
    // The change slots were detached, so the loaded values have not reached the manager yet; they
    // are passed on here.
    postInit();
}

// Every slider that changes runs its change slot, as if the operator had moved it.
void vtrVolumeControl::readProfile(QSettings* settings)
{
    if (!m_panel)
        return;
    readLevels(settings, true);
}
