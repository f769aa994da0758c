/*
 * Records what a test's code does to a rig: writes land in the owning server's calls list and
 * change the property, while a factory installed for one scope supplies the servers.
 */
#include "ScriptedOmniRig.h"

namespace vtr::test {

void ScriptedRig::log(const char* name, int arg, int& property)
{
    m_server->calls.push_back({m_number, QString::fromLatin1(name), arg});
    property = arg;
}

void ScriptedServer::setDialogVisible(bool v)
{
    calls.push_back({0, QStringLiteral("SetDialogVisible"), int(v)});
    userSetsDialog(v);
}

void ScriptedServer::userSetsDialog(bool v)
{
    // A repeated value is still logged by setDialogVisible, but emits nothing.
    if (v == visible)
        return;
    visible = v;
    emit visibleChange();
}

ScriptedServers::ScriptedServers(std::function<void(ScriptedServer&)> setup) : m_setup(std::move(setup))
{
    omnirig::setServerFactory([this](const QString& progId) -> std::unique_ptr<omnirig::Server> {
        if (missing || progId != QLatin1String("OmniRig.OmniRigX"))
            return nullptr;
        auto server = std::make_unique<ScriptedServer>();
        if (m_setup)
            m_setup(*server);
        ++made;
        m_last = server.get();
        return server;
    });
}

// The factory captures this object, so it must not outlive it.
ScriptedServers::~ScriptedServers() { omnirig::setServerFactory({}); }

} // namespace vtr::test
