/*
 * Runs the cluster connections on a thread of their own. Signals from the settings page only queue
 * a text or set a flag; the thread's timer applies them in processRequests, so the connection list
 * is touched by that thread alone. At application end the thread is told to quit and is waited
 * for, and run stops what is still listed on its way out.
 */
#include "ClusterServer.h"

#include "ClusterConnect.h"
#include "SpotServer.h"
#include "SpotSettings.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
ClusterServer* living = nullptr;
} // namespace

ClusterServer& ClusterServer::instance()
{
    static ClusterServer server;
    return server;
}

ClusterServer::ClusterServer()
{
    living = this;
    // The connections end with the application, while its objects are still there.
    qAddPostRoutine(&ClusterServer::applicationEnding);
    start();
    SpotSettings* page = SpotServer::instance().settings();
    // The colour travels as a decimal number at the end of the text: QColor(62, 211, 183) adds
    // ":4282307511".
    connect(page, &SpotSettings::newConnect, this, [this](const QString& text, const QColor& color) {
        addQueue.push(text + QLatin1Char(':') + QString::number(color.rgb()));
    });
    connect(page, &SpotSettings::deleteConnect, this,
            [this](const QString& name) { removeQueue.push(name); });
    connect(page, &SpotSettings::allConnect, this, [this] { connectRequested.store(true); });
    connect(page, &SpotSettings::allDisconnect, this, [this] { connectRequested.store(false); });
}

ClusterServer::~ClusterServer()
{
    applicationEnding();
    living = nullptr;
}

void ClusterServer::applicationEnding()
{
    if (!living)
        return;
    living->quit();
    living->wait();
}

void ClusterServer::run()
{
    QTimer timer;
    // The timer is the context object because it lives in this thread; with the ClusterServer
    // itself, which lives in its creator's thread, the slot would run there.
    connect(&timer, &QTimer::timeout, &timer, [this] { processRequests(); });
    timer.start(500);
    exec();
    timer.disconnect();
    for (const auto& connection : connections)
        connection->stop();
    connections.clear();
}

void ClusterServer::processRequests()
{
    QString text;
    while (!addQueue.empty()) {
        if (!addQueue.tryPop(text, 1))
            break;
        // While the switch is off a server is only listed: it connects when the switch goes on.
        auto connection = std::make_shared<ClusterConnect>();
        if (!(connectApplied ? connection->start(text) : connection->list(text)))
            continue;
        connections.push_back(connection);
    }
    while (!removeQueue.empty()) {
        if (!removeQueue.tryPop(text, 1))
            break;
        // The search starts at the front, so when a server was deleted and added again within one
        // tick, the older of two equal names goes.
        const auto found = std::find_if(connections.begin(), connections.end(),
                                        [&text](const auto& c) { return c->name() == text; });
        if (found != connections.end()) {
            (*found)->stop();
            connections.erase(found);
        }
    }
    // Just the latest state counts: on and off again within one tick changes nothing.
    const bool requested = connectRequested.load();
    if (requested != connectApplied) {
        connectApplied = requested;
        for (const auto& connection : connections) {
            if (requested)
                connection->start(connection->entry());
            else
                connection->stop();
        }
    }
}
