#pragma once

#include <QObject>

// The status-bar traffic indicator as the device plug-in sees it.
class TrafficExchangeAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setVisible(bool visible) = 0;
    // Rates in kilobytes per second.
    virtual void setTraffic(int received, int sent) = 0;
};
