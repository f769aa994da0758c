/*
 * Declares the plug-in object that owns the panel pages and passes settings, profiles, channels,
 * key object and manager on to them. The values given by the setters are also kept here, because
 * pages added after a hot-plug need them. Panels are opened by deviceChanged() and by
 * updateDevices(), which readSettings() schedules.
 */
#pragma once

#include "Velkor.h"
#include "VelkorAbstract.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QVariant>

#include <memory>

class CwKeyControlAbstract;
class DeviceManagerAbstract;
class QTabWidget;
class VelkorControl;
class vtrCommand;

// Root object of the first control-panel plug-in: one page per connected panel (at least one),
// each shown as a tab, kept in step with the manager's per-panel receiver and VFO.
class ControlVelkor : public VelkorAbstract, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Velkor.json")
    Q_INTERFACES(VelkorAbstract)

public:
    // Wait in milliseconds between readSettings() and the reopening of the panels.
    static constexpr int restartDelayMs = 500;

    ControlVelkor();
    ~ControlVelkor() override;

    QString name() override { return QStringLiteral("Velkor"); }
    bool attach(void* services, QLayout* layout, bool, bool) override;
    void close() override;
    void writeSettings(QSettings* s) override;
    void readSettings(QSettings* s) override;
    void saveProfile(QSettings* s) override;
    void loadProfile(QSettings* s) override;
    void retranslate() override {}
    QObject* command() override;
    void setManager(DeviceManagerAbstract* m) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

public slots:
    void setCwKeyObject(QObject* p);
    void setCommand(QVariant cmd) override;
    void setChannels(uint value) override;
    // Adapts the pages to the connected panels, then reopens the enabled ones.
    void deviceChanged();
    void updateDevices();
    void onSwitchRx(uint panel, uint rx);
    void onSwitchChannel(uint panel, uint rx);
    void onSwitchRxFromVelkor(uint rx);
    void onSwitchChannelFromVelkor(uint rx);

private:
    int panelCount();
    void addPage(bool loadOptions);
    void publishState();

    uint channels = 1;
    QTabWidget* tabs = nullptr;
    // Not owned; null until readSettings() or writeSettings() gets a settings object.
    QSettings* settings = nullptr;
    CwKeyControlAbstract* cwKeyObject = nullptr;
    DeviceManagerAbstract* manager = nullptr;
    std::shared_ptr<vtrCommand> ownCommand;
    // Used for counting panels only; the pages have panels of their own.
    Velkor enumerator;
    // The position in this list is the panel number used with the manager and matches the order of
    // the tabs.
    QList<std::shared_ptr<VelkorControl>> pages;
};
