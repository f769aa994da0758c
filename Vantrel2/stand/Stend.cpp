#include "Stend.h"

#include "SensorsControl.h"
#include "StendPrivate.h"

#include <algorithm>

Stend::Stend(HidControl* hid, SensorsAbstract* sensors)
    : m_private(new StendPrivate(hid)), m_sensors(sensors)
{
}

Stend::~Stend()
{
    delete m_private;
}

SensorsAbstract* Stend::sensors() const
{
    return m_sensors ? m_sensors : SensorsControl::instance();
}

Stend::Stored Stend::stored() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_swr, m_power, m_current, m_voltage};
}

void Stend::setPTT(bool state)
{
    m_private->setKey(StendPrivate::Ptt, state);
    m_private->sendState();
}

void Stend::setMH31PTT(bool state)
{
    m_private->setKey(StendPrivate::Mh31Ptt, state);
    m_private->sendState();
}

void Stend::setDASH(bool state)
{
    m_private->setKey(StendPrivate::Dash, state);
    m_private->sendState();
}

void Stend::setDOT(bool state)
{
    m_private->setKey(StendPrivate::Dot, state);
    m_private->sendState();
}

bool Stend::extCtrl(uint bit)
{
    return m_private->inputLine(bit);
}

void Stend::setGeneratorFreq(double)
{
    // The report has no agreed field for the frequency; the current state is sent again.
    m_private->sendState();
}

void Stend::setUpit(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voltage = value;
}

double Stend::Upit() { return double(sensors()->u()); }

void Stend::setIpit(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = value;
}

double Stend::Ipit() { return double(sensors()->i()); }

void Stend::setSwr(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_swr = std::clamp(value, 1.0, 11.0);
}

double Stend::Swr()
{
    const SensorsAbstract* s = sensors();
    return s->powerPeak() < 3.0f ? 1.0 : double(s->swr());
}

void Stend::setPwr(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_power = value;
}

double Stend::Pwr() { return double(sensors()->powerPeak()); }

void Stend::setAtt(bool) {}

void Stend::setUpitIpitMode(bool) {}
