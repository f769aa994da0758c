/*
 * Stands in for the sensor feed and the test stand so that a test can see which values the stream
 * passes on and in what order. Both fakes append selected setter calls, as a name and a value, to
 * a CallLog that the test owns. Given the same log, they produce one interleaved sequence, so
 * order across the two is checkable as well as within each. Other setters do nothing, and getters
 * return constants instead of what was set.
 */
#pragma once

#include "SensorsAbstract.h"
#include "StendAbstract.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

// Records, in order, the calls the stream makes of the sensor feed and the test stand.
class CallLog
{
public:
    // Makes its own QString from the name, so the entry does not depend on the caller's buffer.
    // The lock lets the stream's threads add while the test thread reads.
    void add(const char* name, double value)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_calls.emplace_back(QString::fromLatin1(name), value);
    }
    // Returns a copy made under the lock, so the caller can walk it while later calls are still
    // being added.
    std::vector<std::pair<QString, double>> calls() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_calls;
    }

private:
    // Mutable because the const calls() must lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::pair<QString, double>> m_calls;
};

class FakeSensors : public SensorsAbstract
{
public:
    explicit FakeSensors(CallLog& log) : m_log(log) {}

    void setRxAdc(uint, float, float) override {}
    // Writes neither reference, so the caller's variables keep what they held.
    void rxAdc(uint, float&, float&) const override {}
    void setRxDbm(uint, uint, float) override {}
    float rxDbm(uint, uint) const override { return 0; }
    void setPowerRms(float value) override { m_log.add("setPowerRms", double(value)); }
    float powerRms() const override { return 0; }
    void setPowerPeak(float value) override { m_log.add("setPowerPeak", double(value)); }
    float powerPeak() const override { return 0; }
    void setSwr(float value) override { m_log.add("setSwr", double(value)); }
    float swr() const override { return 0; }
    // Widening keeps the float's rounding: 13.6f is logged as about 13.60000038, so compare with
    // 13.6f or a tolerance. The call is logged even though enableU() returns false.
    void setU(float value) override { m_log.add("setU", double(value)); }
    float u() const override { return 0; }
    void setI(float value) override { m_log.add("setI", double(value)); }
    float i() const override { return 0; }
    void setTemperature(float value) override { m_log.add("setTemperature", double(value)); }
    float temperature() const override { return 0; }
    void setWfmStereo(uint, bool) override {}
    bool wfmStereo(uint) const override { return false; }
    void setEnableU(bool) override {}
    bool enableU() const override { return false; }
    void setEnableI(bool) override {}
    bool enableI() const override { return false; }
    void setEnableTemperature(bool) override {}
    bool enableTemperature() const override { return false; }
    void setSwrCoeff(float) override {}

private:
    // Held by reference: the log must outlive this object.
    CallLog& m_log;
};

class FakeStand : public StendAbstract
{
public:
    explicit FakeStand(CallLog& log) : m_log(log) {}

    void setPTT(bool) override {}
    void setMH31PTT(bool) override {}
    void setDASH(bool) override {}
    void setDOT(bool) override {}
    bool extCtrl(uint) override { return false; }
    void setGeneratorFreq(double) override {}
    // Logged under a name distinct from the feed's setU, which keeps the two apart in a shared
    // log.
    void setUpit(double value) override { m_log.add("setUpit", value); }
    double Upit() override { return 0; }
    void setIpit(double value) override { m_log.add("setIpit", value); }
    double Ipit() override { return 0; }
    double Swr() override { return 0; }
    void setPwr(double value) override { m_log.add("setPwr", value); }
    double Pwr() override { return 0; }
    void setAtt(bool) override {}
    void setUpitIpitMode(bool) override {}

private:
    CallLog& m_log;
};
