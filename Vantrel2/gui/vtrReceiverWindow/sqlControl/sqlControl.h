#pragma once

#include "sqlControlAbstract.h"

// Whether the S-meter shows the squelch as active: the SQL button is on, or CTCSS decoding
// squelches the receiver in NFM. The window writes sqlButton and modulation and then refreshes.
class sqlControl : public sqlControlAbstract
{
    Q_OBJECT

public:
    sqlControl() = default;

    void setCtcssSql(bool on) override;
    void refresh() override;

    bool ctcssSql = false;
    bool sqlButton = false;
    int modulation = 0; // a Modulation value

signals:
    void smSql(bool);
};
