#pragma once

#include <QObject>

// Root object of the device plug-in.
class Marlet2DX : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Marlet2dx.json")

public:
    explicit Marlet2DX(QObject* parent = nullptr);
};
