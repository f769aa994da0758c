#pragma once

#include "CallRecorder.h"
#include "ManagerServices.h"
#include "CatAbstract.h"

#include <QtPlugin>

// A CAT plug-in that records what the program calls and the packed commands it is given. Its
// name is its library's base name. Tests reach its extras by name: takeCalls(), peekCalls(), and
// send(QVariant), which emits the packed command as the plug-in's own.
class RecordingCat : public CatAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")
    Q_INTERFACES(CatAbstract)

public:
    RecordingCat();
    // Emits finalCalls with the calls not taken yet.
    ~RecordingCat() override;

    Q_INVOKABLE QStringList takeCalls() { return m_calls.take(); }
    Q_INVOKABLE QStringList peekCalls() const { return m_calls.peek(); }
    Q_INVOKABLE void send(const QVariant& cmd) { emit sCommand(cmd); }

    QString name() override { return m_name; }
    bool attach(QLayout* layout, bool debug, bool administrator) override;
    void detach() override { m_calls.add("detach"); }
    void writeSettings(QSettings*) override { m_calls.add("writeSettings"); }
    void readSettings(QSettings*) override { m_calls.add("readSettings"); }
    void saveProfile(QSettings*) override { m_calls.add("saveProfile"); }
    void loadProfile(QSettings*) override { m_calls.add("loadProfile"); }
    void setManager(DeviceManagerAbstract* manager) override
    {
        m_calls.add("setManager", QString(manager ? "set" : "null"));
        if (manager)
            m_services = vtr::test::plugins::managerServices(*manager);
    }
    // The manager's service pointers that were set when the manager came (see managerServices).
    Q_INVOKABLE QString servicesAtSetManager() const { return m_services; }
    void setCommand(QVariant cmd) override { m_calls.add("setCommand", cmd); }
    void setChannels(uint receivers) override { m_calls.add("setChannels", receivers); }

signals:
    void finalCalls(QStringList calls);

private:
    vtr::test::plugins::CallRecorder m_calls;
    QString m_services;
    QString m_name;
};
