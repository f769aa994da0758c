#pragma once

#include <QtPlugin>

// Lets a test plug-in answer the shared plug-in identifier, as every real plug-in does.
class SharedPluginTag
{
public:
    virtual ~SharedPluginTag() = default;
};

Q_DECLARE_INTERFACE(SharedPluginTag, "Korvane.Vantrel2.plugin")
