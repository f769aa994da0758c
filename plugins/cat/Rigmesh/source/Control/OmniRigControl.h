#pragma once

#include <QPointer>
#include <QString>
#include <QThread>

class DeviceManagerAbstract;
class OmniRig;

// Joins the program's device manager with the rig object: what the program changes becomes the
// rigs' wanted state, what a rig reports becomes calls on the manager. The thread is never
// started; everything runs on the GUI thread.
class OmniRigControl : public QThread
{
    Q_OBJECT

public:
    OmniRigControl();
    ~OmniRigControl() override;

    // The program reported at least one transmitter.
    bool txChannels = false;
    // The receiver count; two or more admit the second rig.
    uint channels = 1;
    // Transceiver 0 is rig 2 and transceiver 1 is rig 1, in both directions.
    bool swapRigs = false;
    DeviceManagerAbstract* manager = nullptr;
    OmniRig* rig = nullptr;

    void setManager(DeviceManagerAbstract* manager);
    void setChannels(uint count);

    // The rig mode of a program mode and back; -1 outside the tables.
    static int toRigMode(long long modulation);
    static int toModulation(long long rigMode);

signals:
    void visibleOptionsChanged(bool state);
    void rigStatus(quint32 receiver, QString status);

public slots:
    void setVisibleOptions(bool state);
    void setEnable(bool state);
    void setSwapRigs(bool state);

private slots:
    void changeVfo(quint32 tranceiver, quint32 channel, double value);
    void changeMode(quint32 tranceiver, quint32 index);
    void changeRit(quint32 tranceiver, bool state);
    void changeXit(quint32 tranceiver, bool state);
    void changeRitOffset(quint32 tranceiver, double value);
    void changeSplit(quint32 tranceiver, bool state);
    void changeTx(quint32 tranceiver, bool state);
    void changeStatus(quint32 rigIndex, QString status);

private:
    // Rig index <-> transceiver index: the same map both ways.
    uint mapped(uint index) const { return swapRigs && index < 2 ? 1 - index : index; }
    bool fromRig() const;
    // Copies the manager's current state of transceivers 0 and 1 into the wanted state.
    void seed();
    // A transceiver that a rig's report switched to transmit goes back to receive when that rig
    // goes away (offline, link off, plug-in gone) while it still transmits.
    void releaseRigTx(uint tranceiver);

    // Tells the operator, once in the status bar and the log, that a rig that was online went
    // away, and again when it is back.
    void announceStatus(quint32 rigIndex, const QString& status);

    bool rigKeyed[2] = {false, false};
    bool rigOnline[2] = {false, false};
    bool rigLost[2] = {false, false};
    QPointer<DeviceManagerAbstract> managerGuard;
};
