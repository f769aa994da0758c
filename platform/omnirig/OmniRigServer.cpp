/*
 * Chooses who makes the rig server: an installed factory decides alone, otherwise the one known
 * progId gets a RigctldServer.
 */
#include "OmniRigServer.h"

#include "RigctldServer.h"

#include <mutex>

namespace vtr::omnirig {

namespace {

std::mutex& factoryLock()
{
    static std::mutex m;
    return m;
}

ServerFactory& installed()
{
    static ServerFactory f;
    return f;
}

} // namespace

std::unique_ptr<Server> createServer(const QString& progId)
{
    ServerFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryLock());
        // Copied under the lock and called outside it, so a factory may itself call
        // setServerFactory() without a deadlock.
        factory = installed();
    }
    if (factory)
        return factory(progId);
    if (progId == QLatin1String("OmniRig.OmniRigX"))
        return std::make_unique<RigctldServer>(RigctldSettings::load());
    return nullptr;
}

void setServerFactory(ServerFactory factory)
{
    std::lock_guard<std::mutex> lock(factoryLock());
    installed() = std::move(factory);
}

} // namespace vtr::omnirig
