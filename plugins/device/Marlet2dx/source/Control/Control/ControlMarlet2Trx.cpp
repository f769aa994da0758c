// What the control core reads from and tells the transmit control and the monitor control. Without
// them (null) there is no transmitting transceiver and nothing to tell.
#include "ControlMarlet2.h"

#include "Options.h"

int ControlMarlet2::trxMoxTransceiver() const
{
    return -1;
}

int ControlMarlet2::trxToneTransceiver() const
{
    return -1;
}

double ControlMarlet2::trxTxFrequency() const
{
    return 0.0;
}

int ControlMarlet2::trxDrive(int) const
{
    return 0;
}

int ControlMarlet2::trxToneDrive(int) const
{
    return 0;
}

bool ControlMarlet2::trxTxFromCw() const
{
    return false;
}

void ControlMarlet2::trxSetTxPermitted(bool) {}

void ControlMarlet2::trxStart(bool) {}

void ControlMarlet2::trxStatusWord(quint32, bool) {}

void ControlMarlet2::trxSetVoxAvalible(bool) {}

void ControlMarlet2::trxSetTimeoutTxToRx(uint) {}

void ControlMarlet2::monSetTx(bool) {}

void ControlMarlet2::monReapply() {}

void ControlMarlet2::connectTrx() {}

void ControlMarlet2::connectVoxTimeout() {}
