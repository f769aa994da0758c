#pragma once

#include <QObject>

// Root object of the TS-480 CAT plug-in.
class KenwoodTS480 : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Sorrelv1.json")

public:
    explicit KenwoodTS480(QObject* parent = nullptr);
};
