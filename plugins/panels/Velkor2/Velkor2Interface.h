#pragma once

#include <QObject>

// Root object of the second control-panel plug-in.
class Velkor2Interface : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Velkor2.json")

public:
    explicit Velkor2Interface(QObject* parent = nullptr);
};
