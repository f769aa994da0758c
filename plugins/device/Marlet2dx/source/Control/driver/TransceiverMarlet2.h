#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QString>

// One radio found by discovery.
struct TransceiverMarlet2
{
    bool flag = false;   // the radio's status word was 0
    QString name;        // "Marlet2DX" for records made by discovery
    QString serial;
    QHostAddress address;
    quint16 port = 0;    // command port
};

Q_DECLARE_METATYPE(TransceiverMarlet2)
