#pragma once

// The interface identifier that device, CAT and panel plug-ins answer alike; loaders tell the
// kinds apart by the interface's class name.
#define VTR_PLUGIN_IID "Korvane.Vantrel2.plugin"
