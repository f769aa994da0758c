#pragma once

#include "ScriptedHid.h"

#include <QByteArray>

#include <memory>

namespace vtr::fuzz {

// One scripted HID device whose reader thread is the product's own. feed() queues one input
// report and returns once the reader has taken it and come back for the next one, so everything
// the report caused on the reader thread has happened.
class HidFeed
{
public:
    HidFeed(quint16 vendorId, quint16 productId)
    {
        vtr::setHidApi(&m_api);
        m_script = m_api.addDevice(vendorId, productId, QStringLiteral("fuzz panel"), QStringLiteral("1"));
    }
    ~HidFeed() { vtr::setHidApi(nullptr); }
    HidFeed(const HidFeed&) = delete;
    HidFeed& operator=(const HidFeed&) = delete;

    QString path() const { return m_api.devices.first().info.path; }

    // False when the reader did not come back within a few seconds (a hang is a finding).
    bool feed(const QByteArray& report)
    {
        int before = 0;
        {
            std::lock_guard<std::mutex> lock(m_script->mutex);
            before = m_script->reads;
            m_script->written.clear();
            m_script->writeTimes.clear();
            m_script->reports.push_back(report);
            m_script->wake.notify_all();
        }
        return m_script->waitUntil(
            [&] { return m_script->reports.empty() && m_script->readers > 0 && m_script->reads > before; },
            5000);
    }

private:
    ScriptedHidApi m_api;
    std::shared_ptr<HidScript> m_script;
};

} // namespace vtr::fuzz
