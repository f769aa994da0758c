#pragma once

#include "SharedPluginTag.h"

#include <QObject>

// Answers the shared plug-in identifier like a device plug-in, but not the manager interface.
// Its second virtual operation takes no manager: calling it as one would break the program.
class ForeignPluginInterface
{
public:
    virtual ~ForeignPluginInterface() = default;
    virtual QString name() const = 0;
    virtual void open(int port, double rate) = 0;
};

class ForeignPlugin : public QObject, public SharedPluginTag, public ForeignPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")
    Q_INTERFACES(SharedPluginTag)

public:
    QString name() const override { return QStringLiteral("ForeignPlugin"); }
    void open(int port, double rate) override;
};
