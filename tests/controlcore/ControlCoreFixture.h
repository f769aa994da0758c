#pragma once

#include "ControlMarlet2.h"
#include "DspHostFixture.h"
#include "Manager.h"
#include "Options.h"
#include "ScriptedPrompts.h"
#include "SimRadio.h"
#include "SimRadioPorts.h"
#include "TestEnv.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace coretest {

constexpr quint8 kRunning = vtr::sim::SimRadio::kRunning;

// A simulated radio on its own loopback address and a free port (the preferred one when free; the
// next one stays free for a stream), the options page pointing at it, a DSP host on that page, the
// program's manager, and the control core over all of them.
struct Core
{
    Core(const char* address, quint16 preferredPort, bool admin = false) : host(0)
    {
        vtr::test::scriptedPrompts().clear();
        port = vtr::test::startRadioOnFreePorts(radio, nullptr, QHostAddress(QString::fromLatin1(address)),
                                                preferredPort);
        EXPECT_NE(port, 0) << radio.bindError().toStdString();
        options.ui.leSdrAddr->setText(QString::fromLatin1(address));
        options.ui.sbPort->setValue(port);
        core = std::make_unique<ControlMarlet2>(&options, host.host.get(), nullptr, nullptr, nullptr, admin);
    }
    virtual ~Core()
    {
        core.reset();
        vtr::test::scriptedPrompts().clear();
    }

    // The payload of every request with this code, in order.
    QList<QByteArray> payloads(quint16 code) const
    {
        QList<QByteArray> list;
        for (const auto& r : radio.requests(kRunning, code))
            list.append(r.data.mid(18));
        return list;
    }
    // Waits until the radio has received 'count' requests with this code.
    bool waitRequests(quint16 code, int count, int timeoutMs = 3000) const
    {
        return vtr::test::waitFor([&] { return radio.count(kRunning, code) >= count; }, timeoutMs);
    }
    // The 32-bit values of the single-value commands with this code received so far.
    QList<quint32> values(quint16 code) const
    {
        QList<quint32> list;
        for (const auto& p : payloads(code))
            list.append(p.size() >= 4 ? qFromLittleEndian<quint32>(p.constData()) : 0xDEADBEEF);
        return list;
    }
    // Runs a slot of the core by name, as its connections do.
    template <typename... Args>
    void invoke(const char* slot, Args... args)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(core.get(), slot, Qt::DirectConnection, args...)) << slot;
    }

    hosttest::HostFixture host;
    Options& options = host.options;
    Manager manager;
    vtr::sim::SimRadio radio;
    quint16 port = 0;
    std::unique_ptr<ControlMarlet2> core;
};

} // namespace coretest
