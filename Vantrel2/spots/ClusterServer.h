#pragma once

#include "RequestQueue.h"

#include <QThread>

#include <atomic>
#include <list>
#include <memory>

class ClusterConnect;

// The thread of the DX-cluster connections. The settings page's requests (add, remove, connect
// all, disconnect all) reach it through two queues and a flag and are applied every 500 ms.
class ClusterServer : public QThread
{
    Q_OBJECT
public:
    static ClusterServer& instance();

protected:
    void run() override;

private:
    ClusterServer();
    ~ClusterServer() override;

    static void applicationEnding();
    void processRequests();

    std::list<std::shared_ptr<ClusterConnect>> connections;
    RequestQueue addQueue;
    RequestQueue removeQueue;
    std::atomic<bool> connectRequested{false};
    bool connectApplied = false;
};
