#pragma once

#include <QObject>

#include <atomic>

class SensorsAbstract;
class StendAbstract;

// Where the stream's sensor readings go: the program's sensor feed and the test stand, both set by
// the device control (null until then).
class sdrSensor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setSensors(SensorsAbstract* sensors) { m_sensors.store(sensors); }
    SensorsAbstract* sensors() const { return m_sensors.load(); }
    void setStand(StendAbstract* stand) { m_stand.store(stand); }
    StendAbstract* stand() const { return m_stand.load(); }

private:
    std::atomic<SensorsAbstract*> m_sensors{nullptr};
    std::atomic<StendAbstract*> m_stand{nullptr};
};
