#pragma once

#include "StendAbstract.h"

#include <mutex>

class DeviceManagerAbstract;
class HidControl;
class SensorsAbstract;
class StendPrivate;

// The test stand: keying outputs through the HID link, input lines from its reports, and the
// program's own sensor readings as the figures the stand checks.
class Stend : public StendAbstract
{
    Q_OBJECT

public:
    struct Stored
    {
        double swr;
        double power;
        double current;
        double voltage;
    };

    // Writes to and listens to 'hid' (not owned). Reads the sensor hub through the 'sensors'
    // pointer of 'manager' (not owned) at each call, since the main window fills it after the
    // manager is built; without a hub the readings are those of an idle radio (0, SWR 1).
    Stend(HidControl* hid, const DeviceManagerAbstract* manager);
    ~Stend() override;

    // The values last handed to setSwr, setPwr, setIpit and setUpit.
    Stored stored() const;
    const StendPrivate* state() const { return m_private; }

public slots:
    void setPTT(bool state) override;
    void setMH31PTT(bool state) override;
    void setDASH(bool state) override;
    void setDOT(bool state) override;
    bool extCtrl(uint bit) override;
    void setGeneratorFreq(double freq) override;
    void setUpit(double value) override;
    double Upit() override;
    void setIpit(double value) override;
    double Ipit() override;
    void setSwr(double value);
    double Swr() override;
    void setPwr(double value) override;
    double Pwr() override;
    void setAtt(bool state) override;
    void setUpitIpitMode(bool enable) override;

private:
    const SensorsAbstract* sensors() const;

    StendPrivate* m_private;
    const DeviceManagerAbstract* m_manager;
    mutable std::mutex m_mutex;
    double m_swr = 1.0;
    double m_power = 0.0;
    double m_current = 0.0;
    double m_voltage = 0.0;
};
