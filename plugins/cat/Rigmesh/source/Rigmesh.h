#pragma once

#include <QObject>

// Root object of the OmniRig CAT plug-in.
class Rigmesh : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Rigmesh.json")

public:
    explicit Rigmesh(QObject* parent = nullptr);
};
