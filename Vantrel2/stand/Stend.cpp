/*
 * Turns keying calls into output reports through StendPrivate and answers measurements from the
 * sensor hub. Values given to the voltage, current, SWR and power setters are only kept for
 * stored(), under one mutex; the matching getters do not return them but read the hub afresh.
 */
#include "Stend.h"

#include "DeviceManagerAbstract.h"
#include "SensorsAbstract.h"
#include "StendPrivate.h"

#include <algorithm>

Stend::Stend(HidControl* hid, const DeviceManagerAbstract* manager)
    : m_private(new StendPrivate(hid)), m_manager(manager)
{
}

Stend::~Stend()
{
    // Created without a QObject parent, so it must be freed here; its destruction also ends its
    // connections to the HID link.
    delete m_private;
}

const SensorsAbstract* Stend::sensors() const
{
    return m_manager ? m_manager->sensors : nullptr;
}

Stend::Stored Stend::stored() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_swr, m_power, m_current, m_voltage};
}

void Stend::setPTT(bool state)
{
    // Set before sending, as the report is built from all key flags: PTT is bit 2, so with DOT
    // (bit 0) also on the keying byte is 0x05.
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

double Stend::Upit()
{
    const SensorsAbstract* s = sensors();
    return s ? double(s->u()) : 0.0;
}

void Stend::setIpit(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = value;
}

double Stend::Ipit()
{
    const SensorsAbstract* s = sensors();
    return s ? double(s->i()) : 0.0;
}

void Stend::setSwr(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept within 1 to 11: 0.5 is stored as 1, 25 as 11.
    m_swr = std::clamp(value, 1.0, 11.0);
}

double Stend::Swr()
{
    const SensorsAbstract* s = sensors();
    // Below a peak power of 3 the hub's SWR is ignored: 2.9 answers 1, 3.0 the hub's figure.
    return !s || s->powerPeak() < 3.0f ? 1.0 : double(s->swr());
}

void Stend::setPwr(double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_power = value;
}

double Stend::Pwr()
{
    const SensorsAbstract* s = sensors();
    return s ? double(s->powerPeak()) : 0.0;
}

void Stend::setAtt(bool) {}

void Stend::setUpitIpitMode(bool) {}
