/*
 * Passes drive and tone reports on to whoever is connected, storing no level. The sender's pointer
 * travels with each report, so a listener can recognise its own. Only the sync flag is kept, and
 * it is announced only when it changes.
 */
#include "DriveControl.h"

namespace {
DriveControl* g_driveControl = nullptr;
}

DriveControl* DriveControl::instance()
{
    if (!g_driveControl)
        g_driveControl = new DriveControl;
    return g_driveControl;
}

DriveControl::DriveControl() : QObject(nullptr) {}

DriveControl::~DriveControl()
{
    // Lets a later instance() build a new object instead of returning a dangling pointer.
    if (g_driveControl == this)
        g_driveControl = nullptr;
}

void DriveControl::setDrive(QObject* object, uint band, uint mode, double value)
{
    emit driveChanged(object, band, mode, value);
}

void DriveControl::setTone(QObject* object, uint band, double value)
{
    emit toneChanged(object, band, value);
}

void DriveControl::setSync(bool state)
{
    if (state == m_sync)
        return;
    m_sync = state;
    emit syncChanged(state);
}
