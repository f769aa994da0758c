#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// A station label for the panoramas: frequency in hertz and name.
struct Station
{
    double frequency = 0.0;
    QString name;
};

Q_DECLARE_METATYPE(Station)
