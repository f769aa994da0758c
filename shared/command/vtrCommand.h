#pragma once

#include "CwKeyControlAbstract.h"
#include "vtrCommandTable.h"

#include <QList>
#include <QObject>
#include <QVariant>

#define VTR_COMMAND_DECLARE_SLOT(code, slot, params, names, signal, signalTypes) void slot params;
#define VTR_COMMAND_DECLARE_SIGNAL(code, slot, params, names, signal, signalTypes) void signal signalTypes;

// Carries commands between two paired objects over one signal and slot: a typed slot packs its
// code and arguments into a QVariantList and emits sCommand; the paired object's setCommand
// unpacks it and emits the typed signal of that code. Pair two objects by connecting each one's
// sCommand to the other's setCommand. Packed commands hold raw addresses for pointer arguments,
// so they only travel between objects of one process.
class vtrCommand : public QObject
{
    Q_OBJECT

public:
    // The plug-ins' constructor: both flags false.
    vtrCommand();
    // The program's constructor; the flags are kept but not used by the command bus.
    vtrCommand(bool debugMode, bool adminMode);

    // The CW key control, set by setCWKeyObject (before sending) and by a decoded code 184.
    CwKeyControlAbstract* cwKeyObject = nullptr;

signals:
    void sCommand(const QVariant& cmd);
    // Emitted after sOpen(bool) / sStart(bool) for code 0 / 1, by state.
    void sOpen();
    void sClose();
    void sStart();
    void sStop();
    VTR_COMMAND_TABLE(VTR_COMMAND_DECLARE_SIGNAL)

public slots:
    void setCommand(const QVariant& cmd);
    // Code 0 / 1 with state true or false.
    void open();
    void close();
    void start();
    void stop();
    VTR_COMMAND_TABLE(VTR_COMMAND_DECLARE_SLOT)

private:
    bool m_debugMode = false;
    bool m_adminMode = false;
};

#undef VTR_COMMAND_DECLARE_SLOT
#undef VTR_COMMAND_DECLARE_SIGNAL
