#include "RecordingDevice.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Two receivers, one transmitter; nothing else is asked of it by the loaders.
class RecordingFunctions : public DeviceFunctionsAbstract
{
public:
    QList<double> sampleRates() override { return {48000.0}; }
    QStringList preampNames() override { return {QStringLiteral("0 dB")}; }
    double rxSampleRate() override { return 48000.0; }
    double txSampleRate() override { return 48000.0; }
    QList<TuningRange> tuningRanges() override { return {}; }
    QList<AmatureBand> amateurBands() override { return {}; }
    QList<ModulationName> modulations() override { return {}; }
    int defaultModulation(uint) override { return 0; }
    int receiverCount() override { return 2; }
    int transmitterCount() override { return 1; }
    QList<Microphone> microphones() override { return {}; }
    bool modulationFlagA(int) override { return false; }
    int defaultAgcMode(uint) override { return 0; }
    QStringList agcNames() override { return {}; }
    int defaultFilterId(uint) override { return 0; }
    int maxFilterCount() override { return 0; }
    bool filterFlag() override { return false; }
    bool modulationFlagB(int) override { return false; }
    int filterCount(uint) override { return 0; }
    QString filterName(uint, uint) override { return {}; }
    Edges filterEdges(uint, uint) override { return {}; }
    int filterMode(uint) override { return 0; }
    bool modulationFlagC(int) override { return false; }
    bool deviceFlagA() override { return false; }
    Edges filterLimits(uint) override { return {}; }
    bool hasVox() override { return true; }
    double deviceRate() override { return 48000.0; }
};

} // namespace

namespace {
const int anchor = 0; // an address inside this library
} // namespace

RecordingDevice::RecordingDevice() : m_name(vtr::test::plugins::libraryName(&anchor)) {}

bool RecordingDevice::init(BridgeAbstract* bridge, QHBoxLayout* layout, bool debug, bool administrator)
{
    m_calls.add("init", text(bridge), text(layout), debug, administrator);
    if (layout) {
        auto* label = new QLabel(m_name);
        label->setObjectName(QStringLiteral("RecordingDeviceForm"));
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: rgb(0, 160, 80);"));
        layout->addWidget(label);
    }
    return true;
}

void RecordingDevice::setManager(DeviceManagerAbstract* manager)
{
    m_calls.add("setManager", text(manager));
}

bool RecordingDevice::open()
{
    const bool ok = m_openResult;
    m_calls.add("open");
    return ok;
}

bool RecordingDevice::start()
{
    const bool ok = m_startResult;
    m_calls.add("start");
    return ok;
}

DeviceFunctionsAbstract* RecordingDevice::functions()
{
    static RecordingFunctions functions;
    return &functions;
}

RecordingDevice::~RecordingDevice()
{
    emit finalCalls(m_calls.take());
}
