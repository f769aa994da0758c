#pragma once

#include <QObject>

// The antenna switcher: the selected antennas as indices into the device's antenna name lists.
class AntennaSwitcherAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int rxHfIndex() = 0;
    virtual int txHfIndex(uint trx) = 0;
    virtual int rxVhfIndex() = 0;
    virtual int txVhfIndex() = 0;

signals:
    void rxHfChanged(int index);
    void rxVhfChanged(int index);
    void txVhfChanged(int index);
};
