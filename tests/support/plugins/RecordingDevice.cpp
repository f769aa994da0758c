/*
 * Plays a small radio for the program: its capabilities come from one RecordingFunctions object,
 * and its calls go to the recorder. Tests change the capabilities through the setters, which write
 * straight into that object and are not logged themselves. init() shows a coloured label in the
 * program's layout, while open() and start() answer what setResults() last stored. What is left in
 * the log goes out with finalCalls on destruction.
 */
#include "RecordingDevice.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// A small radio: two receivers and one transmitter until a test sets others, two amateur bands in
// one tuning range, three modulations with two filters each, three AGC modes.
class RecordingFunctions : public DeviceFunctionsAbstract
{
public:
    // The fields are what the device's setters change; the accessors read them on each call, so a
    // change shows the next time the program asks.
    int receivers = 2;
    int transmitters = 1;
    bool bandScope = false;
    QStringList preamps{QStringLiteral("0 dB")};
    double rxRate = 48000.0;
    double rxBand = 48000.0;
    double txBand = 48000.0;

    QList<double> sampleRates() override { return {48000.0}; }
    QStringList preampNames() override { return preamps; }
    bool hasBandScope() override { return bandScope; }
    double rxSampleRate() override { return rxRate; }
    double rxBandwidth() override { return rxBand; }
    double txBandwidth() override { return txBand; }
    double txSampleRate() override { return 48000.0; }
    QList<TuningRange> tuningRanges() override { return {{0, 160000000, QStringLiteral("RF")}}; }
    QList<AmatureBand> amateurBands() override
    {
        return {{3500000, 3800000, QStringLiteral("80M")}, {14000000, 14350000, QStringLiteral("20M")}};
    }
    QList<ModulationName> modulations() override
    {
        return {{0, QStringLiteral("LSB")}, {1, QStringLiteral("USB")}, {5, QStringLiteral("AM")}};
    }
    int defaultModulation(uint) override { return 0; }
    int receiverCount() override { return receivers; }
    int transmitterCount() override { return transmitters; }
    QList<Microphone> microphones() override { return {}; }
    bool modulationFlagA(int) override { return false; }
    int defaultAgcMode(uint) override { return 0; }
    QStringList agcNames() override { return {QStringLiteral("Off"), QStringLiteral("Slow"), QStringLiteral("Fast")}; }
    int defaultFilterId(uint) override { return 0; }
    int maxFilterCount() override { return 2; }
    bool filterFlag() override { return false; }
    bool modulationFlagB(int) override { return false; }
    int filterCount(uint) override { return 2; }
    QString filterName(uint, uint index) override { return QString::number(index + 1) + QLatin1Char('K'); }
    // Symmetric around zero and widening with the index: index 0, named "1K", gives -500 to 500,
    // and index 1, "2K", gives -1000 to 1000.
    Edges filterEdges(uint, uint index) override { return {-500.0 * (index + 1), 500.0 * (index + 1)}; }
    int filterMode(uint) override { return 0; }
    bool modulationFlagC(int) override { return false; }
    bool deviceFlagA() override { return false; }
    Edges filterLimits(uint) override { return {-10000, 10000}; }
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
    // text() here is the class's own helper for pointers, giving "set" or "null", so the line is
    // the same from run to run.
    m_calls.add("init", text(bridge), text(layout), debug, administrator);
    if (layout) {
        auto* label = new QLabel(m_name);
        label->setObjectName(QStringLiteral("RecordingDeviceForm"));
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: rgb(0, 160, 80);"));
        // The layout's parent widget becomes the label's owner, so it isn't deleted here.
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
    // The result is read before the call is logged: a test that sees "open" in the log and then
    // calls setResults() changes the next open(), not this one.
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

namespace {
// One object for the loaded library, made on first use and shared by its devices. Capabilities a
// test sets therefore outlast the device they were set through, until set again.
RecordingFunctions& recordingFunctions()
{
    static RecordingFunctions functions;
    return functions;
}
} // namespace

DeviceFunctionsAbstract* RecordingDevice::functions() { return &recordingFunctions(); }

void RecordingDevice::setReceiverCount(int count) { recordingFunctions().receivers = count; }
void RecordingDevice::setTransmitterCount(int count) { recordingFunctions().transmitters = count; }
void RecordingDevice::setBandScope(bool present) { recordingFunctions().bandScope = present; }
void RecordingDevice::setPreampNames(const QStringList& names) { recordingFunctions().preamps = names; }
void RecordingDevice::setRates(double rxSampleRate, double rxBandwidth, double txBandwidth)
{
    RecordingFunctions& f = recordingFunctions();
    f.rxRate = rxSampleRate;
    f.rxBand = rxBandwidth;
    f.txBand = txBandwidth;
}

RecordingDevice::~RecordingDevice()
{
    emit finalCalls(m_calls.take());
}
