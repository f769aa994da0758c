// An extension plug-in for the loader tests, built twice; EXTENSION_TAG names the build (kept out
// of function-local statics, which the two builds would share). It reports what it saw of the
// program through dynamic properties, and raises a Bridge signal through its own copy of the
// interface.
#include "BridgeAbstract.h"
#include "IQRecorderConfigure.h"
#include "PluginAbstract.h"

#include <QVariant>

class ExtensionPlugin : public PluginAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.new_plugin")
    Q_INTERFACES(PluginAbstract)

public:
    ExtensionPlugin() { setObjectName(QString::fromLatin1(EXTENSION_TAG)); }

    void init(BridgeAbstract* bridge) override
    {
        const IQRecorderConfigure* iq = bridge->iqRecorderConfigure();
        setProperty("iqPath", iq->path);
        setProperty("iqFormat", static_cast<int>(iq->format));
        emit bridge->atuLock();
    }

    void shutdown() override { setProperty("shutDown", true); }
};

#include "ExtensionPlugin.moc"
