// The loaders torn down as the main window tears them down: panels closed first, then each loader
// deleted; every plug-in object gets its last call before it goes. Run in the address-sanitizer
// build too: no leak, no use after free.
#include "ProgramAround.h"

#include "CatAbstract.h"
#include "CatLoader.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrCommand.h"

#include <QObject>

#include <memory>

using namespace loadertest;

namespace {

// Collects what each recording plug-in had not yet reported when it was destroyed.
class LastCalls : public QObject
{
    Q_OBJECT

public:
    QStringList lines;
    void watch(QObject* plugin)
    {
        ASSERT_TRUE(QObject::connect(plugin, SIGNAL(finalCalls(QStringList)), this, SLOT(take(QStringList))));
    }

public slots:
    void take(const QStringList& calls) { lines << sender()->objectName() + calls.join(QLatin1Char(' ')); }
};

} // namespace

TEST(LoaderTeardown, PanelsClosedTwiceDevicesShutDownThenDeleted)
{
    ProgramFolder program;
    program.recording("device", "RecordingDevice", "One");
    program.recording("device", "RecordingDevice", "Two");
    program.recording("cat", "RecordingCat", "CatA");
    program.recording("cat", "RecordingCat", "CatB");
    program.recording("velkor", "RecordingPanel", "PanelA");
    program.recording("velkor", "RecordingPanel", "PanelB");
    ProgramAround around;
    auto device = std::make_unique<DeviceControl>(false, false, &around.managerLoader, nullptr, program.root());
    auto cat = std::make_unique<CatLoader>(program.root());
    auto panels = std::make_unique<VelkorLoader>(program.root());
    cat->setManager(around.manager);
    panels->setManager(around.manager);
    device->setDevice(1);
    device->emitInitSignals();

    LastCalls last;
    QList<QObject*> plugins;
    for (DeviceAbstract* d : device->devices())
        plugins << d;
    for (CatAbstract* c : cat->plugins())
        plugins << c;
    for (VelkorAbstract* p : panels->plugins())
        plugins << p;
    for (QObject* plugin : plugins) {
        takeCalls(plugin);
        plugin->setObjectName(QString::fromLatin1(plugin->metaObject()->className()) + QLatin1Char(' '));
        last.watch(plugin);
    }

    for (VelkorAbstract* p : panels->plugins())
        p->close();
    panels.reset();
    cat.reset();
    device.reset();
    EXPECT_EQ(last.lines, QStringList({"RecordingPanel close close", "RecordingPanel close close",
                                       "RecordingCat detach", "RecordingCat detach",
                                       "RecordingDevice shutdown", "RecordingDevice shutdown"}));
}

#include "TeardownTest.moc"
