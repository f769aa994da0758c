/*
 * Turns mode and enabled flag into the transceiver's tone switches, squelch and indicator.
 */
#include "CtcssControl.h"

#include "sqlControlAbstract.h"
#include "vtrCommand.h"

#include <QWidget>

CtcssControl::CtcssControl(quint32 trx, vtrCommand* command, sqlControlAbstract* sqlControl, QWidget* indicator)
    : command(command),
      indicator(indicator),
      trx(trx),
      sqlControl(sqlControl)
{
}

void CtcssControl::apply()
{
    // When enabled, RxOnly gives send off and detect on, TxOnly the reverse.
    command->ctcssTxEnable(trx, mode == RxOnly ? false : enabled);
    command->ctcssEnable(trx, mode == TxOnly ? false : enabled);
    if (sqlControl)
        sqlControl->setCtcssSql(detecting());
    if (indicator)
        indicator->setVisible(detecting());
}
