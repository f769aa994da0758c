#pragma once

// The second panel's page form (Ui::Velkor2Options) and the plug-in's pictures.
#include "ui_Velkor2Options.h"

// Makes the plug-in's pictures (":/Velkor2/...") available; call before building the form.
void initVelkor2Resources();
