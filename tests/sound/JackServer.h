#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vtr::test {

// A JACK server on its dummy back end, private to this test process (its own server name, set as
// the default for every client the process makes). Every wait is bounded.
class JackServer
{
public:
    JackServer();
    ~JackServer();

    bool start(int rate = 48000, int period = 256);
    bool isRunning() const { return m_ready; }
    const QString& name() const { return m_name; }

    // Ports of the server, as listed by its own tool; a pattern keeps only the matching ones.
    QStringList ports(const QString& pattern = QString()) const;
    bool connect(const QString& from, const QString& to) const;

private:
    bool runTool(const QString& tool, const QStringList& args, QString* output = nullptr) const;

    QString m_name;
    QProcess m_server;
    bool m_ready = false;
};

} // namespace vtr::test
