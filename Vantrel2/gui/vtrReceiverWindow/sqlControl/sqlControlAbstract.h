#pragma once

#include <QObject>

// What the receiver window and its CTCSS control see of the squelch control.
class sqlControlAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // CTCSS decoding squelches the receiver.
    virtual void setCtcssSql(bool on) = 0;
    // Announces the squelch state again.
    virtual void refresh() = 0;
};
