// A Qt plug-in of another kind, which the extension loader must pass over.
#include <QObject>

class OtherKindPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")

public:
    OtherKindPlugin() { setObjectName(QStringLiteral("other")); }
};

#include "OtherKindPlugin.moc"
