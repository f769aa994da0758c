/*
 * Shows the two rigs' status on the options page, puts both labels back to "disable" when the link
 * is switched off, and passes the swap box on as a signal.
 */
#include "OmniRigOptions.h"

OmniRigOptions::OmniRigOptions(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    lbRig1Status->setText(tr("disable"));
    lbRig2Status->setText(tr("disable"));
    connect(chbEnable, &QCheckBox::toggled, this, &OmniRigOptions::changedEnable);
    connect(chbRigSwap, &QCheckBox::toggled, this, &OmniRigOptions::swapChanged);
}

void OmniRigOptions::rigStatus(quint32 receiver, QString status)
{
    if (receiver == 0)
        lbRig1Status->setText(status);
    else if (receiver == 1)
        lbRig2Status->setText(status);
}

void OmniRigOptions::changedEnable(bool state)
{
    if (!state) {
        lbRig1Status->setText(tr("disable"));
        lbRig2Status->setText(tr("disable"));
    }
}
