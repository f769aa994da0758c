/*
 * Answers what the radio can do: its rates, bands, modulations, filters, gains and antennas.
 * create() builds the object and fills the lists that the getters hand out; the other answers come
 * from fixed tables and switches. The low-edge, high-edge and label tables share one preset index,
 * 0 to 8, and the edge tables have one row per modulation id, so a change to one table has to be
 * matched in the others.
 */
#include "FunctionsMarlet2DX.h"

#include "AmateurRegion.h"
#include "DeviceConstants.h"
#include "Modulation.h"

#include <QCoreApplication>

#include <array>

namespace {

constexpr int presets = FunctionsMarlet2DX::presetCount;
using EdgeTable = std::array<std::array<int, presets>, modulationCount>;

constexpr std::array<int, presets> amLow{-1500, -1750, -2000, -2500, -3000, -4000, -5000, -6000, -8000};
constexpr std::array<int, presets> amHigh{1500, 1750, 2000, 2500, 3000, 4000, 5000, 6000, 8000};
// Outer edge of a sideband filter; the inner edge stays at 70 Hz, so preset 0 of USB passes 70 to
// 1800 Hz and its label 1.8K names the outer edge.
constexpr std::array<int, presets> ssbWide{1800, 2000, 2200, 2500, 2700, 2900, 3000, 3300, 3500};
// Half widths: the low edge is the same value negated, so preset 2 runs from -125 to 125 Hz and is
// labelled 250.
constexpr std::array<int, presets> cwHigh{25, 50, 125, 200, 250, 325, 400, 500, 600};
constexpr std::array<int, presets> wfmHigh{25000, 40000, 55000, 60000, 75000, 90000, 120000, 140000, 155000};

constexpr std::array<int, presets> filled(int value)
{
    std::array<int, presets> row{};
    for (auto& v : row)
        v = value;
    return row;
}

constexpr std::array<int, presets> negated(const std::array<int, presets>& row)
{
    std::array<int, presets> out{};
    for (int i = 0; i < presets; ++i)
        out[i] = -row[i];
    return out;
}

// Low and high edges in Hz, by modulation and preset.
constexpr EdgeTable lowEdges{{
    amLow, amLow, amLow,                  // AM, SAM, DSB
    negated(ssbWide), filled(70),         // LSB, USB
    negated(cwHigh), amLow,               // CW, NFM
    negated(ssbWide), filled(70),         // DIGL, DIGU
    negated(wfmHigh), filled(-5000),      // WFM, DRM
}};
// Rows stand in the same order as in lowEdges; in LSB and DIGL the fixed 70 Hz edge is the high
// one.
constexpr EdgeTable highEdges{{
    amHigh, amHigh, amHigh,
    filled(-70), ssbWide,
    cwHigh, amHigh,
    filled(-70), ssbWide,
    wfmHigh, filled(5000),
}};

// Labels give the full width of a preset: amLow and amHigh at index 3 are -2500 and 2500, hence
// 5K.
const char* const amLabels[presets] = {"3K", "3.5K", "4K", "5K", "6K", "8K", "10K", "12K", "16K"};
const char* const ssbLabels[presets] = {"1.8K", "2K", "2.2K", "2.5K", "2.7K", "2.9K", "3.0K", "3.3K", "3.5K"};
const char* const cwLabels[presets] = {"50", "100", "250", "400", "500", "650", "800", "1000", "1200"};
const char* const wfmLabels[presets] = {"50K", "80K", "110K", "120K", "150K", "180K", "240K", "280K", "310K"};

// Looks texts up in the context Marlet2DX, so their translations must be filed under that name.
QString tr(const char* text)
{
    return QCoreApplication::translate("Marlet2DX", text);
}

} // namespace

std::shared_ptr<FunctionsMarlet2DX> FunctionsMarlet2DX::create()
{
    auto functions = std::make_shared<FunctionsMarlet2DX>(1, 2, 39062.5, 39062.5, 36000.0, 36000.0);
    functions->fillLists();
    return functions;
}

FunctionsMarlet2DX::FunctionsMarlet2DX(int transmitters, int receivers, double rxSampleRate,
    double txSampleRate, double rxBandwidth, double txBandwidth)
    : m_transmitterCount(transmitters),
      m_receiverCount(receivers),
      m_rxSampleRate(rxSampleRate),
      m_txSampleRate(txSampleRate),
      m_rxBandwidth(rxBandwidth),
      m_txBandwidth(txBandwidth)
{
}

// Clears or reassigns each list, so a second call replaces the contents instead of adding to them.
void FunctionsMarlet2DX::fillLists()
{
    m_sampleRates.clear();
    for (double rate : DeviceConstants::rateValues)
        m_sampleRates << rate;

    m_microphones = {{0, tr("Mic 1")}, {1, tr("Mic 2")}, {2, tr("Mic PC")}};
    m_agcNames = QStringList{"Off", "Long", "Slow", "Med", "Fast", "User"};
    m_preampNames.clear();
    for (const char* label : DeviceConstants::preampLabels)
        m_preampNames << QString::fromLatin1(label);
    // WFM stands before DIGL.
    m_modulations = {{Modulation::AM, "AM"}, {Modulation::SAM, "SAM"}, {Modulation::DSB, "DSB"},
        {Modulation::LSB, "LSB"}, {Modulation::USB, "USB"}, {Modulation::CW, "CW"},
        {Modulation::NFM, "NFM"}, {Modulation::WFM, "WFM"}, {Modulation::DIGL, "DIGL"},
        {Modulation::DIGU, "DIGU"}, {Modulation::DRM, "DRM"}};
    m_tuningRanges = {{0, 160000000, tr("RF")}};

    m_amateurBands.clear();
    const AmateurRegion* plan = AmateurRegion::instance();
    for (int id : plan->bands()) {
        if (id == AmateurRegion::Band07M)
            continue;
        const AmateurRegion::BandInfo info = plan->band(id);
        if (info.enabled)
            m_amateurBands.append({info.lower, info.upper, info.name});
    }
}

// The index runs through the preamplifier labels, lowest gain first: attenuator alone 0 (-20dB),
// both 1 (-10dB), neither 2 (0dB), preamp alone 3 (+10dB).
uint FunctionsMarlet2DX::flagsToIndex(bool attenuator, bool preamp)
{
    if (attenuator)
        return preamp ? 1 : 0;
    return preamp ? 3 : 2;
}

// Undoes flagsToIndex(). An index above 3 clears both flags, as index 2 does, and a null pointer
// skips that output.
void FunctionsMarlet2DX::preampFlags(uint index, bool* attenuator, bool* preamp)
{
    const bool att = index == 0 || index == 1;
    const bool pre = index == 1 || index == 3;
    if (attenuator)
        *attenuator = att;
    if (preamp)
        *preamp = pre;
}

// The result is a position in m_amateurBands, which leaves out skipped bands, so it is not the
// band plan's id.
int FunctionsMarlet2DX::bandIndex(double freq)
{
    for (int i = 0; i < m_amateurBands.size(); ++i) {
        const AmatureBand& band = m_amateurBands.at(i);
        if (double(band.lower) <= freq && freq <= double(band.upper))
            return i;
    }
    return -1;
}

// Bands 0 to 4 give LSB, 5 to 8 USB, 9 to 12 NFM. The -1 of bandIndex() becomes a huge uint and so
// falls to AM.
int FunctionsMarlet2DX::defaultModulation(uint band)
{
    if (band <= 4)
        return Modulation::LSB;
    if (band <= 8)
        return Modulation::USB;
    if (band <= 12)
        return Modulation::NFM;
    return Modulation::AM;
}

bool FunctionsMarlet2DX::modulationFlagA(int modulation)
{
    return modulation != Modulation::CW;
}

// The numbers are positions in the list of AGC names: 2 is Slow, 4 is Fast, 1 is Long.
int FunctionsMarlet2DX::defaultAgcMode(uint modulation)
{
    switch (modulation) {
    case Modulation::LSB:
    case Modulation::USB:
    case Modulation::DIGL:
    case Modulation::DIGU:
        return 2;
    case Modulation::CW:
        return 4;
    default:
        return 1;
    }
}

// The numbers are preset indices: 3 is the 5K filter, 6 the 3.0K one, 1 the 100 Hz CW one; WFM
// gets its narrowest, 50K.
int FunctionsMarlet2DX::defaultFilterId(uint modulation)
{
    switch (modulation) {
    case Modulation::AM:
    case Modulation::SAM:
    case Modulation::DSB:
    case Modulation::NFM:
        return 3;
    case Modulation::LSB:
    case Modulation::USB:
    case Modulation::DIGL:
    case Modulation::DIGU:
        return 6;
    case Modulation::CW:
        return 1;
    default:
        return 0;
    }
}

bool FunctionsMarlet2DX::modulationFlagB(int modulation)
{
    return modulation != Modulation::DRM;
}

// DRM offers one filter although its table rows hold nine equal entries, which keeps the tables
// rectangular.
int FunctionsMarlet2DX::filterCount(uint modulation)
{
    return modulation == Modulation::DRM ? 1 : presets;
}

QString FunctionsMarlet2DX::filterName(uint modulation, uint index)
{
    if (index >= uint(presets))
        return {};
    switch (modulation) {
    case Modulation::AM:
    case Modulation::SAM:
    case Modulation::DSB:
    case Modulation::NFM:
        return QString::fromLatin1(amLabels[index]);
    case Modulation::LSB:
    case Modulation::USB:
    case Modulation::DIGL:
    case Modulation::DIGU:
        return QString::fromLatin1(ssbLabels[index]);
    case Modulation::CW:
        return QString::fromLatin1(cwLabels[index]);
    case Modulation::WFM:
        return QString::fromLatin1(wfmLabels[index]);
    case Modulation::DRM:
        return QStringLiteral("10K");
    default:
        return {};
    }
}

// The modulation id is used directly as the table row, so the row order must follow the ids. The
// CW row with index 2 gives -125 and 125.
DeviceFunctionsAbstract::Edges FunctionsMarlet2DX::filterEdges(uint modulation, uint index)
{
    if (modulation >= uint(modulationCount) || index >= uint(presets))
        return {0.0, 0.0};
    return {double(lowEdges[modulation][index]), double(highEdges[modulation][index])};
}

int FunctionsMarlet2DX::filterMode(uint modulation)
{
    switch (modulation) {
    case Modulation::LSB:
    case Modulation::USB:
    case Modulation::DIGL:
    case Modulation::DIGU:
        return 1536;
    default:
        // An id above DRM joins the sideband group, as does a negative id that was converted to
        // uint.
        return modulation > uint(Modulation::DRM) ? 1536 : 1537;
    }
}

bool FunctionsMarlet2DX::modulationFlagC(int modulation)
{
    return modulation == Modulation::DRM;
}

// Outer range per modulation; each preset of filterEdges() lies within it, such as 155000 Hz for
// WFM inside 156000.
DeviceFunctionsAbstract::Edges FunctionsMarlet2DX::filterLimits(uint modulation)
{
    switch (modulation) {
    case Modulation::AM:
    case Modulation::SAM:
    case Modulation::DSB:
    case Modulation::NFM:
        return {-18000.0, 18000.0};
    case Modulation::LSB:
        return {-10000.0, 0.0};
    case Modulation::USB:
        return {0.0, 10000.0};
    case Modulation::CW:
        return {-10000.0, 10000.0};
    case Modulation::DIGL:
        return {-15000.0, 0.0};
    case Modulation::DIGU:
        return {0.0, 15000.0};
    case Modulation::DRM:
        return {-5000.0, 5000.0};
    default:
        return {-156000.0, 156000.0};
    }
}

// Must keep as many names as rxAntennaCount() reports, 3; the VHF lists below have 2, as their
// counts do.
QStringList FunctionsMarlet2DX::rxHfAntennas()
{
    return {QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("ADC")};
}

QStringList FunctionsMarlet2DX::txHfAntennas()
{
    return {QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("DAC")};
}

QStringList FunctionsMarlet2DX::rxVhfAntennas()
{
    return {QStringLiteral("A1"), QStringLiteral("ADC")};
}

QStringList FunctionsMarlet2DX::txVhfAntennas()
{
    return {QStringLiteral("A1"), QStringLiteral("DAC")};
}
