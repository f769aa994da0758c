/*
 * Builds the plug-in's parts and wires them together: the command object, the options page and the
 * control that drives the rigs. Commands, channel counts and the manager are handed on to command
 * or control. Settings take effect through the page: reading them sets its check boxes, and their
 * signals carry the values to the control.
 */
#include "Rigmesh.h"

#include "CheckedConnect.h"
#include "OmniRigControl.h"
#include "OmniRigOptions.h"
#include "vtrCommand.h"

#include <QLayout>
#include <QSettings>

Rigmesh::Rigmesh()
{
    command = new vtrCommand();
    options = new OmniRigOptions();
    control = new OmniRigControl();
    options->hide();

    CHECKED_CONNECT(command, SIGNAL(sCommand(QVariant)), this, SIGNAL(sCommand(QVariant)));
    CHECKED_CONNECT(command, SIGNAL(sTxChannels(quint32)), this, SLOT(setTxChannels(quint32)));
    // The button and the server's dialog follow each other. This does not run in circles, because
    // a button emits toggled only when its state really changes.
    CHECKED_CONNECT(control, SIGNAL(visibleOptionsChanged(bool)), options->pbShowOptions, SLOT(setChecked(bool)));
    CHECKED_CONNECT(options->pbShowOptions, SIGNAL(toggled(bool)), control, SLOT(setVisibleOptions(bool)));
    CHECKED_CONNECT(options->chbEnable, SIGNAL(toggled(bool)), control, SLOT(setEnable(bool)));
    CHECKED_CONNECT(control, SIGNAL(rigStatus(quint32,QString)), options, SLOT(rigStatus(quint32,QString)));
    connect(options, &OmniRigOptions::swapChanged, control, &OmniRigControl::setSwapRigs);
    // The box signals changes only, so its initial state has to be handed over once.
    control->setSwapRigs(options->chbRigSwap->isChecked());
    // Unpaired, no transmitter count ever arrives: the flag stays on until one says otherwise.
    control->txChannels = txChannels;
}

Rigmesh::~Rigmesh()
{
    delete control;
    delete command;
    // Once attached, the page belongs to its parent widget and is deleted there. The QPointer is
    // null if that has already happened, which prevents a second delete.
    if (options && !options->parent())
        delete options;
}

QString Rigmesh::name() { return QStringLiteral("OmniRig"); }

bool Rigmesh::attach(QLayout* l, bool, bool)
{
    layout = l;
    if (layout && options) {
        layout->addWidget(options);
        // The constructor hid the page, so it has to be shown explicitly.
        options->show();
    }
    return true;
}

void Rigmesh::detach() { layout = nullptr; }

void Rigmesh::writeSettings(QSettings* settings)
{
    if (!settings || !options)
        return;
    settings->beginGroup(QStringLiteral("OmniRig"));
    settings->setValue(QStringLiteral("OmniRig_swap"), options->chbRigSwap->isChecked());
    settings->setValue(QStringLiteral("OmniRig_enable"), options->chbEnable->isChecked());
    settings->endGroup();
}

void Rigmesh::readSettings(QSettings* settings)
{
    if (!settings || !options)
        return;
    settings->beginGroup(QStringLiteral("OmniRig"));
    // The swap reaches the control before the link starts and shows the rigs' status.
    options->chbRigSwap->setChecked(settings->value(QStringLiteral("OmniRig_swap"), false).toBool());
    // A missing key reads as false. Setting a box to the state it already has emits nothing, so
    // without stored settings the link of a new page stays as it was.
    options->chbEnable->setChecked(settings->value(QStringLiteral("OmniRig_enable"), false).toBool());
    settings->endGroup();
}

void Rigmesh::saveProfile(QSettings* settings)
{
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("CAT_OmniRig"));
    settings->endGroup();
}

void Rigmesh::loadProfile(QSettings* settings)
{
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("CAT_OmniRig"));
    settings->endGroup();
}

void Rigmesh::setManager(DeviceManagerAbstract* m)
{
    manager = m;
    control->setManager(m);
}

void Rigmesh::setCommand(QVariant string) { command->setCommand(string); }

void Rigmesh::setChannels(uint value)
{
    channels = value;
    control->setChannels(value);
}

void Rigmesh::setTxChannels(quint32 count)
{
    // Only the presence of a transmitter matters: 0 clears the flag, 1 and 2 both set it.
    txChannels = count != 0;
    control->txChannels = txChannels;
}
