/*
 * Merges the SQL button and the CTCSS state into one smSql() signal.
 */
#include "sqlControl.h"

#include "Modulation.h"

void sqlControl::setCtcssSql(bool on)
{
    if (on == ctcssSql)
        return;
    ctcssSql = on;
    refresh();
}

void sqlControl::refresh()
{
    emit smSql(sqlButton || (ctcssSql && modulation == Modulation::NFM));
}
