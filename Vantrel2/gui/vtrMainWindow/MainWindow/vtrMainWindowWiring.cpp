// The main window's wiring: the device path, the power button and the initial state of the
// selected device.
#include "vtrMainWindow.h"

#include "CheckedConnect.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "Manager.h"
#include "vtrCommand.h"

#include <QPushButton>

void vtrMainWindow::connectObjects()
{
    Manager* mgr = manager();

    CHECKED_CONNECT(m_deviceControl, SIGNAL(changedDevice(DeviceFunctionsAbstract*)), this,
                    SLOT(reinitGui(DeviceFunctionsAbstract*)));

    // The main window's command object paired with the device loader's.
    CHECKED_CONNECT(m_command, SIGNAL(sCommand(QVariant)), m_deviceControl, SLOT(setCmd(QVariant)));
    CHECKED_CONNECT(m_deviceControl, SIGNAL(cmd(QVariant)), m_command, SLOT(setCommand(QVariant)));
    CHECKED_CONNECT(m_command, SIGNAL(sMeterPower(quint32, quint32, double)), this,
                    SLOT(setPowerMeter(quint32, quint32, double)));
    CHECKED_CONNECT(m_command, SIGNAL(sSensorFan(bool)), this, SLOT(setFanEnable(bool)));
    connect(m_deviceControl, &DeviceControl::rxSpectrum, this, &vtrMainWindow::onRxSpectrum);
    connect(m_deviceControl, &DeviceControl::txSpectrum, this, &vtrMainWindow::onTxSpectrum);
    connect(m_deviceControl, &DeviceControl::bsSpectrum, this, &vtrMainWindow::onBsSpectrum);

    CHECKED_CONNECT(ButtonPower, SIGNAL(toggled(bool)), this, SLOT(changetPower(bool)));
    CHECKED_CONNECT(m_command, SIGNAL(sSampleRate(double)), this, SLOT(setSampleRate(double)));
    CHECKED_CONNECT(m_command, SIGNAL(sClose()), this, SLOT(setClose()));

    // The CAT and panel command objects, the manager's signals, the services and the window's
    // other controls join here with the rest of the wiring.

    CHECKED_CONNECT(ButtonPower, SIGNAL(toggled(bool)), mgr, SLOT(setStart(bool)));
    mgr->powerButton = ButtonPower;

    // The selected device reports its state into the connections above.
    m_deviceControl->emitInitSignals();

    // The stays-on-top box, the language signals and the RPX start and stop follow here.
}

void vtrMainWindow::reinitGui(DeviceFunctionsAbstract* functions)
{
    if (functions)
        loadSettings(functions, true);
}
