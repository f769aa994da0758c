/*
 * Works out which amateur bands a country gets and their edges in Hz, from fixed tables and
 * per-band rules. The constructor settles the country from the system locale or itu.ini, then
 * derives the region index and the own-60 m flag from it. band() reads these fields afresh at each
 * call, so a setter takes effect with the next query, while records stored by updateBands() stay
 * as they were built. The setters change memory only: saveSettings() must follow for a country or
 * an opt-in to outlast the process.
 */
#include "AmateurRegion.h"

#include "ConfigDirectory.h"
#include "GuardedIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMetaType>
#include <QSettings>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr int Japan = 108;
constexpr int Thailand = 211;

// Must stay in ascending order for the binary search in contains(), and the declared size must
// equal the number of entries: a larger one would append zeros and break the order.
constexpr std::array<int, 35> region3Countries{
    1, 13, 18, 25, 32, 36, 44, 72, 100, 101, 102, 108, 112, 113, 114, 130, 131, 134,
    140, 147, 149, 150, 154, 163, 167, 170, 183, 190, 193, 198, 211, 214, 220, 229, 232};

constexpr std::array<int, 109> region2Countries{
    0,   4,   7,   8,   9,   10,  12,  16,  19,  22,  24,  26,  29,  30,  31,  38,  40,  43,
    45,  46,  47,  50,  51,  52,  53,  55,  60,  61,  62,  63,  65,  70,  71,  75,  76,  77,
    78,  84,  86,  87,  88,  89,  90,  92,  93,  94,  95,  96,  97,  107, 116, 117, 126, 127,
    135, 138, 139, 143, 144, 152, 153, 155, 158, 159, 160, 164, 166, 168, 169, 171, 174, 176,
    180, 181, 182, 194, 196, 199, 200, 202, 203, 204, 208, 209, 213, 215, 218, 219, 225, 226,
    227, 228, 231, 233, 234, 235, 236, 238, 241, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253};

struct Allocation60m
{
    int country;
    quint64 lower;
    quint64 upper;
};

// Countries with their own 60 m allocation, ordered by country.
constexpr Allocation60m allocations60m[] = {
    {5, 5351500, 5366500},   {10, 5351500, 5366500},  {17, 5357500, 5363500},
    {18, 5250000, 5310000},  {19, 5250000, 5400000},  {20, 5351500, 5366500},
    {21, 5351500, 5366500},  {22, 5351500, 5366500},  {27, 5351500, 5366500},
    {30, 5351500, 5366500},  {33, 5250000, 5400000},  {38, 5332000, 5405000},
    {44, 5351500, 5366500},  {54, 5351500, 5366500},  {55, 5418000, 5430000},
    {56, 5351500, 5366500},  {57, 5351500, 5366500},  {58, 5250000, 5450000},
    {60, 5258500, 5403500},  {63, 5351500, 5366500},  {68, 5370000, 5450000},
    {71, 5250000, 5450000},  {73, 5351500, 5366500},  {74, 5351500, 5366500},
    {82, 5351500, 5366500},  {85, 5351500, 5366500},  {86, 5250000, 5450000},
    {87, 5250000, 5450000},  {96, 5332000, 5405000},  {97, 5351500, 5366500},
    {98, 5351500, 5366500},  {99, 5351500, 5366500},  {100, 5351500, 5366500},
    {101, 5351500, 5366500}, {104, 5351500, 5405000}, {105, 5298500, 5403500},
    {106, 5351500, 5366500}, {107, 5351500, 5366500}, {110, 5351500, 5366500},
    {111, 5275000, 5450000}, {115, 5351500, 5366500}, {118, 5351500, 5366500},
    {123, 5351500, 5366500}, {124, 5351500, 5366500}, {125, 5351500, 5366500},
    {127, 5250000, 5450000}, {133, 5351500, 5366500}, {139, 5351500, 5366500},
    {148, 5351500, 5366500}, {151, 5351500, 5366500}, {154, 5353000, 5366000},
    {156, 5351500, 5366500}, {161, 5260000, 5410000}, {162, 5319000, 5349000},
    {166, 5351500, 5366500}, {168, 5351500, 5366500}, {170, 5351500, 5366500},
    {172, 5351500, 5366500}, {173, 5351500, 5403500}, {177, 5363500, 5366500},
    {183, 5250000, 5450000}, {191, 5351500, 5366500}, {192, 5351500, 5366500},
    {195, 5290000, 5450000}, {197, 5351500, 5366500}, {205, 5351500, 5366500},
    {206, 5351500, 5366500}, {215, 5250000, 5400000}, {217, 5351500, 5366500},
    {223, 5351500, 5366500}, {224, 5250000, 5450000}, {225, 5330500, 5403500},
    {227, 5351500, 5366500}, {242, 5351500, 5366500},
};

// Indexed by Band value, so the order and number of names must match the enumeration.
const char* const bandNames[] = {"160M", "80M", "60M", "40M", "30M", "20M", "17M",
                                 "15M",  "12M", "11M", "10M", "6M",  "2M",  "0.7M"};

template <typename Table>
bool contains(const Table& table, int value)
{
    return std::binary_search(std::begin(table), std::end(table), value);
}

AmateurRegion* s_instance = nullptr;

} // namespace

AmateurRegion* AmateurRegion::instance()
{
    if (!s_instance)
        s_instance = new AmateurRegion(QCoreApplication::instance());
    return s_instance;
}

AmateurRegion::~AmateurRegion()
{
    // Only the shared object clears the pointer; an AmateurRegion constructed directly may go
    // without disturbing it.
    if (s_instance == this)
        s_instance = nullptr;
}

AmateurRegion::AmateurRegion(QObject* parent) : QObject(parent)
{
    m_country = QLocale::system().country();
    const bool existed = QFile::exists(settingsPath());
    // With no file yet, the locale's country is written first, so that the restore below reads it
    // back.
    if (!existed)
        saveSettings();
    qRegisterMetaType<AmateurRegion::Band>("AmateurRegion::Band");
    restoreSettings();
    // Derived only after the restore, because a stored country replaces the one from the locale.
    m_country60m = ownAllocation60m(m_country);
    m_region = regionOfCountry(m_country);
    // Writes a new file again after the restore, which may have clamped the country.
    if (!existed)
        saveSettings();
}

int AmateurRegion::regionOfCountry(int country)
{
    // 108 is in this table and gives 2; 0 and 255 give 1 below; a number in neither table and
    // under 255, such as 254, gives 0.
    if (contains(region3Countries, country))
        return 2;
    if (country >= 255 || contains(region2Countries, country))
        return 1;
    return 0;
}

bool AmateurRegion::ownAllocation60m(int country, quint64* lower, quint64* upper)
{
    const auto* end = std::end(allocations60m);
    // Finds the first entry not below the country, which need not be a match: 109 stops at the
    // entry for 110 and is rejected below, and 250 runs off the end. On failure the outputs are
    // left untouched, and either pointer may be null.
    const auto* it = std::lower_bound(std::begin(allocations60m), end, country,
                                      [](const Allocation60m& a, int c) { return a.country < c; });
    if (it == end || it->country != country)
        return false;
    if (lower)
        *lower = it->lower;
    if (upper)
        *upper = it->upper;
    return true;
}

AmateurRegion::BandInfo AmateurRegion::band(int id) const
{
    BandInfo info;
    if (id < Band160M || id > Band07M)
        return info;
    info.name = QString::fromLatin1(bandNames[id]);
    info.enabled = true;

    const bool japan = m_country == Japan;
    const bool thailand = m_country == Thailand;
    // setRegion() takes any number, so everything other than 0 and 1 is treated as Region 3.
    const int r = m_region == 0 ? 0 : (m_region == 1 ? 1 : 2); // R1, R2, R3
    auto edges = [&info](quint64 lower, quint64 upper) {
        info.lower = lower;
        info.upper = upper;
    };

    switch (static_cast<Band>(id)) {
    case Band160M:
        if (japan)
            edges(1800000, 1923500);
        else
            edges(r == 0 ? 1810000 : 1800000, 2000000);
        break;
    case Band80M:
        // Japan is tested before the region, so its edges hold even after setRegion(). Thailand
        // counts here only within Region 3: 211 with region 2 gives 3500000 to 3600000, but with
        // region 0 it gets 3500000 to 3800000.
        if (japan)
            edges(3500000, 3805000);
        else if (r == 0)
            edges(3500000, 3800000);
        else if (r == 1)
            edges(3500000, 4000000);
        else
            edges(3500000, thailand ? 3600000 : 3900000);
        break;
    case Band60M: {
        quint64 lower = 0;
        quint64 upper = 0;
        // A country's own allocation wins over the opt-in. The lookup is repeated because the flag
        // can be set by hand or outlive a setCountry(); without a table entry the opt-in decides,
        // and without that the band is disabled with both edges 0.
        if (m_country60m && ownAllocation60m(m_country, &lower, &upper))
            edges(lower, upper);
        else if (m_band60m && r == 0)
            edges(5275000, 5450000);
        else if (m_band60m)
            edges(5100000, 5500000);
        else
            info.enabled = false;
        break;
    }
    case Band40M:
        if (japan || r == 0)
            edges(7000000, 7200000);
        else if (r == 1)
            edges(7000000, 7300000);
        else
            edges(7000000, thailand ? 7200000 : 7300000);
        break;
    case Band30M:
        if (japan || r != 2 || thailand)
            edges(10100000, 10150000);
        else
            edges(10100000, 10157300);
        break;
    case Band20M:
        edges(14000000, 14350000);
        break;
    case Band17M:
        edges(18068000, 18168000);
        break;
    case Band15M:
        edges(21000000, 21450000);
        break;
    case Band12M:
        edges(24890000, 24990000);
        break;
    case Band11M:
        edges(26965000, 28000000);
        // The edges are filled in even when the band is disabled, so callers must look at the
        // enabled flag rather than test for zero edges.
        info.enabled = m_band11m && !japan;
        break;
    case Band10M:
        edges(28000000, 29700000);
        break;
    case Band6M:
        edges(50000000, 54000000);
        info.enabled = !(r == 2 && thailand);
        break;
    case Band2M:
        // Both countries are tested ahead of the region here, so setRegion() does not move their 2
        // m edges.
        if (japan)
            edges(144000000, 146000000);
        else if (thailand)
            edges(144100000, 147000000);
        else
            edges(144000000, r == 0 ? 146000000 : 148000000);
        break;
    case Band07M:
        if (japan || r == 0)
            edges(430000000, 440000000);
        else
            edges(r == 1 ? 420000000 : 430000000, 450000000);
        break;
    }
    return info;
}

QList<int> AmateurRegion::bands() const
{
    QList<int> ids;
    for (int id = Band160M; id <= Band07M; ++id) {
        if (id == Band60M && !(m_country60m || m_band60m))
            continue;
        if (id == Band11M && !m_band11m)
            continue;
        ids.append(id);
    }
    return ids;
}

// Stores a record for each listed identifier, enabled or not: 6 m is listed for Thailand in Region
// 3 although band() marks it disabled.
void AmateurRegion::updateBands()
{
    for (int id : bands())
        m_bands.push_back(band(id));
}

QString AmateurRegion::settingsPath() const
{
    return configDirectory() + QLatin1String("/itu.ini");
}

void AmateurRegion::saveSettings()
{
    GuardedIni settings(settingsPath(), GuardedIni::ReadWrite);
    settings.beginGroup(QStringLiteral("ITU"));
    // The region and the own-60 m flag are not stored; the constructor derives them again from the
    // country.
    settings.setValue(QStringLiteral("Band11M"), m_band11m);
    settings.setValue(QStringLiteral("Band60M"), m_band60m);
    settings.setValue(QStringLiteral("Country"), m_country);
    settings.endGroup();
}

void AmateurRegion::restoreSettings()
{
    GuardedIni settings(settingsPath());
    settings.beginGroup(QStringLiteral("ITU"));
    // A missing opt-in key resets the flag to false, whereas a missing country keeps the current
    // one, which during construction is the locale's.
    m_band11m = settings.value(QStringLiteral("Band11M"), false).toBool();
    m_band60m = settings.value(QStringLiteral("Band60M"), false).toBool();
    // Forces the number into 0 to MaxCountry: 300 becomes 261, and text that is not a number reads
    // as 0.
    m_country = std::clamp(settings.value(QStringLiteral("Country"), m_country).toInt(), 0, MaxCountry);
    settings.endGroup();
}
