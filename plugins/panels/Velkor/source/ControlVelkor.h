#pragma once

#include <QObject>

// Root object of the first control-panel plug-in.
class ControlVelkor : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Velkor.json")

public:
    explicit ControlVelkor(QObject* parent = nullptr);
};
