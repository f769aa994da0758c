#pragma once

// Temporary: the options dialog's one member the panorama reads, until the dialog lands.
#include <QObject>

class PanoramaOptions;

class vtrOptions : public QObject
{
public:
    PanoramaOptions* panoramaOptions = nullptr;
};
