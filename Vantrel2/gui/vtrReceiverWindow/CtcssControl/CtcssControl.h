#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class sqlControlAbstract;
class vtrCommand;

// The CTCSS settings of one receiver window. apply() switches the transmitted tone and the
// receive-tone detection of its transceiver by mode, then lets the squelch control and the
// indicator follow. The window keeps the members and sends the tones and the level itself.
class CtcssControl : public QObject
{
    Q_OBJECT

public:
    enum Mode : int {
        RxTx = 0, // detect and send
        RxOnly = 1, // the received tone opens the squelch, no tone is sent
        TxOnly = 2, // the tone is sent, the receiver does not detect it
    };

    CtcssControl(quint32 trx, vtrCommand* command, sqlControlAbstract* sqlControl, QWidget* indicator);

    void apply();
    // Receive-tone detection is active: enabled and the mode is not TX only.
    bool detecting() const { return enabled && mode != TxOnly; }

    vtrCommand* command;
    QPointer<QWidget> indicator;
    quint32 trx;
    sqlControlAbstract* sqlControl;
    bool enabled = false;
    int mode = RxTx;
    int rxTone = 0;
    int txTone = 0;
    int level = 15;
};
