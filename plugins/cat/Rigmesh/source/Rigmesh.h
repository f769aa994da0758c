#pragma once

#include "CatAbstract.h"

#include <QPointer>
#include <QVariant>

class OmniRigControl;
class OmniRigOptions;
class vtrCommand;

// Root object of the OmniRig CAT plug-in: the program's transceivers follow up to two outside rigs
// through the rig-control server, and the other way round.
class Rigmesh : public CatAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Rigmesh.json")
    Q_INTERFACES(CatAbstract)

public:
    Rigmesh();
    ~Rigmesh() override;

    QString name() override;
    bool attach(QLayout* layout, bool, bool) override;
    void detach() override;
    void writeSettings(QSettings* settings) override;
    void readSettings(QSettings* settings) override;
    void saveProfile(QSettings* settings) override;
    void loadProfile(QSettings* settings) override;
    void setManager(DeviceManagerAbstract* manager) override;

    uint channels = 1;
    bool txChannels = true;
    vtrCommand* command = nullptr;
    OmniRigControl* control = nullptr;
    QLayout* layout = nullptr;
    DeviceManagerAbstract* manager = nullptr;
    // Made without parent; the loader's page owns it once attach has put it there.
    QPointer<OmniRigOptions> options;

public slots:
    void setCommand(QVariant string) override;
    void setChannels(uint value) override;
    void setTxChannels(quint32 count);
};
