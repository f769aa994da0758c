#pragma once

#include "VelkorAbstract.h"

#include <QAbstractNativeEventFilter>
#include <QVariant>

#include <memory>
#include <vector>

class CwKeyControlAbstract;
class DeviceManagerAbstract;
class QTabWidget;
class Velkor2Control;
class vtrCommand;

// Root object of the second control-panel plug-in: holds the panel page in a tab widget once
// the program hands over the manager, routes settings to it and keeps its receiver choice in
// step with the receiver count.
class Velkor2Interface : public VelkorAbstract, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Velkor2.json")
    Q_INTERFACES(VelkorAbstract)

public:
    Velkor2Interface();
    ~Velkor2Interface() override;

    QString name() override { return QStringLiteral("Velkor2"); }
    bool attach(void* services, QLayout* layout, bool, bool) override;
    void close() override {}
    void writeSettings(QSettings* settings) override;
    void readSettings(QSettings* settings) override;
    void saveProfile(QSettings*) override {}
    void loadProfile(QSettings*) override {}
    void retranslate() override {}
    QObject* command() override;
    void setManager(DeviceManagerAbstract* m) override;

    // Passes every native event on.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

public slots:
    void setCommand(QVariant cmd) override;
    void setChannels(uint value) override;

private slots:
    void deviceChanged();
    void setCwKeyObject(QObject* p);

private:
    void* services = nullptr;
    DeviceManagerAbstract* manager = nullptr;
    CwKeyControlAbstract* cwKeyObject = nullptr;
    QTabWidget* tabs = nullptr;
    std::shared_ptr<vtrCommand> ownCommand;
    std::vector<Velkor2Control*> pages;
    uint channels = 1;
};
