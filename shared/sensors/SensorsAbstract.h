/*
 * Declares an interface of setter and getter pairs for a radio's readings, with change signals for
 * most of them. The accessors are pure virtual, so how values are stored and guarded, and when a
 * signal is emitted, is up to the implementing class. They are also slots, so Qt can invoke them
 * by name or through a connection.
 */
#pragma once

#include <QObject>

// Sensor readings of the radio: writers on any thread store the newest value, the GUI side
// announces changes through the signals. The member order is a contract between deliverables.
class SensorsAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SensorsAbstract() override;

public slots:
    virtual void setRxAdc(uint receiver, float re, float im) = 0;
    virtual void rxAdc(uint receiver, float& re, float& im) const = 0;
    virtual void setRxDbm(uint receiver, uint channel, float value) = 0;
    virtual float rxDbm(uint receiver, uint channel) const = 0;
    virtual void setPowerRms(float value) = 0;
    virtual float powerRms() const = 0;
    virtual void setPowerPeak(float value) = 0;
    virtual float powerPeak() const = 0;
    virtual void setSwr(float value) = 0;
    virtual float swr() const = 0;
    virtual void setU(float value) = 0;
    virtual float u() const = 0;
    virtual void setI(float value) = 0;
    virtual float i() const = 0;
    virtual void setTemperature(float value) = 0;
    virtual float temperature() const = 0;
    virtual void setWfmStereo(uint receiver, bool state) = 0;
    virtual bool wfmStereo(uint receiver) const = 0;
    virtual void setEnableU(bool state) = 0;
    virtual bool enableU() const = 0;
    virtual void setEnableI(bool state) = 0;
    virtual bool enableI() const = 0;
    virtual void setEnableTemperature(bool state) = 0;
    virtual bool enableTemperature() const = 0;

signals:
    void rxAdcChanged(uint receiver, float re, float im);
    void rxDbmChanged(uint receiver, uint channel, float value);
    void powerRmsChanged(float value);
    void powerPeakChanged(float value);
    void powerSwrChanged(float value);
    void wfmStereoChanged(uint receiver, bool state);
    void uChanged(float value);
    void iChanged(float value);
    void temperatureChanged(float value);
    // enableTemperature() has no such signal, so a listener learns its state by calling the
    // getter.
    void enableUChanged(bool);
    void enableIChanged(bool);

public slots:
    // Signals are not virtual, so this slot takes the virtual table entry right after
    // enableTemperature() and leaves the earlier entries where they were.
    virtual void setSwrCoeff(float value) = 0;
};
