#pragma once

#include <QtGlobal>

// A receiver of control-panel functions, registered by an external panel driver with the key and
// knob dispatchers. The dispatchers call these operations, on the GUI thread and in list order;
// what each one does is the driver's business. Names tell the panel function (and press) that
// calls them; 'trx' is the transceiver the panel currently tunes. Not a QObject; the order of the
// operations is fixed.
class PanelReceiverAbstract
{
public:
    virtual ~PanelReceiverAbstract() = default;

    virtual void function0Long() = 0;
    virtual void function1Long() = 0;
    virtual void function5Long() = 0;
    virtual void unusedA() = 0; // declared, never called
    virtual void function10Long() = 0;
    virtual void function9Long() = 0;
    virtual void function32To37Long() = 0;
    virtual void function55Long() = 0;
    virtual void function56To57Long() = 0;
    virtual void function4Long() = 0;
    virtual void function51To52Long() = 0;
    virtual void function75Long() = 0;
    virtual void function49To50Long() = 0;
    virtual void function0(quint32 trx) = 0;
    virtual void function1(quint32 trx) = 0;
    virtual void function3(quint32 trx) = 0;
    virtual void function4(quint32 trx) = 0;
    virtual void function5() = 0;
    virtual void function6() = 0;
    virtual void function7(quint32 trx) = 0;
    virtual void function7Long(quint32 trx) = 0;
    virtual void function8() = 0;
    virtual void function9() = 0;
    virtual void function10() = 0;
    virtual void function55() = 0;
    virtual void function57() = 0;
    virtual void function60() = 0;
    virtual void function2() = 0;
    virtual void function8Long() = 0;
    virtual void function49() = 0;
    virtual void function50() = 0;
    virtual void function40(quint32 trx) = 0;
    virtual void function33(quint32 trx) = 0;
    virtual void function34(quint32 trx) = 0;
    virtual void function35(quint32 trx) = 0;
    virtual void function36(quint32 trx) = 0;
    virtual void function37(quint32 trx) = 0;
    virtual void function32(quint32 trx) = 0;
    virtual void function58(quint32 trx) = 0;
    virtual void function56(quint32 trx) = 0;
    virtual void function59(quint32 trx) = 0;
    virtual void unusedB(quint32 trx) = 0; // declared, never called
    virtual void zoomIn(quint32 trx) = 0;
    virtual void zoomOut(quint32 trx) = 0;
    virtual void function51(quint32 trx) = 0;
    virtual void function52(quint32 trx) = 0;
    virtual void function53(quint32 trx) = 0;
    virtual void function54(quint32 trx) = 0;
    virtual void function41(quint32 trx) = 0;
    virtual void function42(quint32 trx) = 0;
    virtual void function43(quint32 trx) = 0;
    virtual void function44(quint32 trx) = 0;
    virtual void function45(quint32 trx) = 0;
    virtual void function46(quint32 trx) = 0;
    virtual void ritSwitch(quint32 trx) = 0;
    virtual void xitSwitch(quint32 trx) = 0;
    // The RIT and XIT state the dispatcher stores for the transceiver.
    virtual bool ritState(quint32 trx) = 0;
    virtual bool xitState(quint32 trx) = 0;
    virtual void function38Long(quint32 trx) = 0;
    virtual void function39Long(quint32 trx) = 0;
    virtual void numberedKey(int index) = 0; // 0 to 41
    virtual void selectKey(quint32 trx, int index) = 0; // 0 to 10
    virtual void stepsVox(int value) = 0;
    virtual void stepsComp(int value) = 0;
    virtual void stepsNb1(int value) = 0;
    virtual void stepsNb2(int value) = 0;
    virtual void function75() = 0;
};
