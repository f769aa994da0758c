#pragma once

#include "VelkorAbstract.h"

#include <QObject>

// A panel plug-in that overrides only the pure operations; everything else is the interface's
// base behaviour. The command it was handed is kept in its "lastCommand" property.
class TestPanel : public VelkorAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")
    Q_INTERFACES(VelkorAbstract)

public:
    void writeSettings(QSettings* settings) override;
    void readSettings(QSettings* settings) override;
    QObject* command() override { return this; }
    void setCommand(QVariant string) override;
};
