#pragma once

#include <QObject>

// The program's permission to transmit on the general-coverage band.
class FreeTx : public QObject
{
    Q_OBJECT

public:
    // The one instance, made on the first call as a child of the application object.
    static FreeTx* instance();

    bool genTx = false;

private:
    explicit FreeTx(QObject* parent);
};
