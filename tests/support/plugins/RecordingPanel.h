#pragma once

#include "CallRecorder.h"
#include "ManagerServices.h"
#include "VelkorAbstract.h"
#include "vtrCommand.h"

#include <QtPlugin>

// A panel plug-in that records what the program calls and the packed commands it is given. Its
// name is its library's base name; command() is its own command object. Tests reach its extras by
// name: takeCalls(), peekCalls(), send(QVariant) (emitted as the plug-in's own packed command)
// and keyObject() (the key control its command object holds).
class RecordingPanel : public VelkorAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")
    Q_INTERFACES(VelkorAbstract)

public:
    RecordingPanel();
    // Emits finalCalls with the calls not taken yet.
    ~RecordingPanel() override;

    Q_INVOKABLE QStringList takeCalls() { return m_calls.take(); }
    Q_INVOKABLE QStringList peekCalls() const { return m_calls.peek(); }
    Q_INVOKABLE void send(const QVariant& cmd) { emit sCommand(cmd); }
    Q_INVOKABLE QObject* keyObject() const { return m_command.cwKeyObject; }

    QString name() override { return m_name; }
    bool attach(void* services, QLayout* layout, bool debug, bool administrator) override;
    void close() override { m_calls.add("close"); }
    void writeSettings(QSettings*) override { m_calls.add("writeSettings"); }
    void readSettings(QSettings*) override { m_calls.add("readSettings"); }
    void saveProfile(QSettings*) override { m_calls.add("saveProfile"); }
    void loadProfile(QSettings*) override { m_calls.add("loadProfile"); }
    void retranslate() override;
    QObject* command() override { return &m_command; }
    void setManager(DeviceManagerAbstract* manager) override
    {
        m_calls.add("setManager", QString(manager ? "set" : "null"));
        if (manager)
            m_services = vtr::test::plugins::managerServices(*manager);
    }
    // The manager's service pointers that were set when the manager came (see managerServices).
    Q_INVOKABLE QString servicesAtSetManager() const { return m_services; }
    void setCommand(QVariant cmd) override { m_calls.add("setCommand", cmd); }
    void setChannels(uint value) override { m_calls.add("setChannels", value); }

signals:
    void finalCalls(QStringList calls);

private:
    vtr::test::plugins::CallRecorder m_calls;
    QString m_services;
    QString m_name;
    vtrCommand m_command;
};
