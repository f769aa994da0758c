/*
 * Saves the administrator calibration to an INI file and loads it back. forEachKey is the one list
 * of keys and fields, and writing, reading and the bounds all walk it, so a key added there takes
 * part in all three. Reading starts from fileDefaults() and replaces only the values that pass the
 * checks. saveToFile and loadFromFile put the file dialogs around this.
 */
#include "CalibrationFile.h"

#include "DeviceInformation.h"
#include "GuardedIni.h"
#include "PromptService.h"
#include "UdpCmd2.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

namespace marlet2::calibration {

namespace {

// The position is the band index used in the power arrays: 12M is 8 and 2M is 11.
const std::array<const char*, kBands> kBandKeys = {"160M", "80M", "60M", "40M", "30M", "20M",
                                                   "17M",  "15M", "12M", "10M", "6M",  "2M"};
const std::array<const char*, 7> kSwrKeys = {"160M", "40M", "20M", "17M", "12M", "6M", "2M"};
const std::array<const char*, 4> kStepKeys = {"M20", "M10", "M0", "P10"};
const std::array<const char*, 3> kPreampKeys = {"HfPreamp", "VhfPreamp", "LnaPreamp"};

QString filter()
{
    return QCoreApplication::translate("ControlMarlet2", "Calibrations (*.cff)");
}

// Visits every key with the field it stands for, in the file's order.
template <typename Values, typename Visit>
void forEachKey(Values& v, Visit visit)
{
    for (int i = 0; i < kBands; ++i)
        visit(QStringLiteral("Power") + QLatin1String(kBandKeys[size_t(i)]), v.power[size_t(i)]);
    for (int i = 0; i < kBands; ++i)
        visit(QStringLiteral("PowerMeter") + QLatin1String(kBandKeys[size_t(i)]),
              v.powerMeter[size_t(i)]);
    for (size_t i = 0; i < v.of.size(); ++i)
        visit(QStringLiteral("OF%1").arg(i), v.of[i]);
    for (size_t g = 0; g < kPreampKeys.size(); ++g) {
        // Four steps per preamplifier, stored row after row: VhfPreampM0 is row 1, step 2, so it
        // is preamp[1 * 4 + 2] = preamp[6].
        for (size_t s = 0; s < kStepKeys.size(); ++s)
            visit(QLatin1String(kPreampKeys[g]) + QLatin1String(kStepKeys[s]),
                  v.preamp[g * kStepKeys.size() + s]);
    }
    for (size_t i = 0; i < v.swr.size(); ++i)
        visit(QStringLiteral("Swr") + QLatin1String(kSwrKeys[i]), v.swr[i]);
    visit(QStringLiteral("Frequency"), v.frequency);
}

} // namespace

AdminCalibration fileDefaults()
{
    AdminCalibration v = defaultAdmin();
    // Also overwrites the 0.45 that defaultAdmin() gives 12 m, so that band reads as 0.4 when its
    // key is missing.
    v.power.fill(0.4);
    v.power[11] = 0.65;
    return v;
}

bool writeFile(const QString& path, const AdminCalibration& values)
{
    GuardedIni file(path, GuardedIni::ReadWrite);
    file.beginGroup(QStringLiteral("root"));
    forEachKey(values, [&](const QString& key, double v) { file.setValue(key, v); });
    file.endGroup();
    // Values may be held in memory until the sync, so the status shows a failed write only after
    // it.
    file.sync();
    return file.status() == QSettings::NoError;
}

AdminCalibration readFile(const QString& path, const AdminCalibration& minimum,
                          const AdminCalibration& maximum)
{
    // A key refused below simply keeps the value set here.
    AdminCalibration values = fileDefaults();
    // The three tables are visited in the same order; the bounds are taken by position.
    std::vector<double> low, high;
    forEachKey(minimum, [&](const QString&, double v) { low.push_back(v); });
    forEachKey(maximum, [&](const QString&, double v) { high.push_back(v); });

    GuardedIni file(path);
    file.beginGroup(QStringLiteral("root"));
    size_t index = 0;
    forEachKey(values, [&](const QString& key, double& v) {
        bool ok = false;
        // A missing key or a text that is no number reads as 0 with 'ok' false; 0 may lie within
        // the bounds, so the range test alone would let it in.
        const double read = file.value(key).toDouble(&ok);
        const bool inRange = read >= low[index] && read <= high[index]; // false for NaN
        // The frequency correction must lie in -1 to 1 as well as within the bounds passed in.
        const bool frequencyOk = key != QLatin1String("Frequency") || (read >= -1.0 && read <= 1.0);
        if (ok && inRange && frequencyOk)
            v = read;
        // Advances for refused keys too; otherwise every later key would be tested against its
        // neighbour's bounds.
        ++index;
    });
    file.endGroup();
    return values;
}

QString proposedFileName(const QString& folder, std::optional<quint32> serial)
{
    // Without a serial the name is "Marlet2_.cff".
    return folder + QStringLiteral("/Marlet2_") + (serial ? QString::number(*serial) : QString())
         + QStringLiteral(".cff");
}

std::optional<QString> saveToFile(UdpCmd2& udp, const QString& folder, const AdminCalibration& values)
{
    char block[DeviceInformation::kSize];
    std::optional<quint32> serial;
    // A failed read does not stop the saving; only the serial is left out of the proposed name.
    if (udp.readInfo(block))
        serial = DeviceInformation::fromBlock(block).serialSecond;
    const QString path = vtr::prompts().getSaveFileName(
        nullptr, QCoreApplication::translate("ControlMarlet2", "Save File"),
        proposedFileName(folder, serial), filter());
    if (path.isEmpty() || !writeFile(path, values))
        return std::nullopt;
    return QFileInfo(path).absolutePath();
}

std::optional<AdminCalibration> loadFromFile(const QString& folder, const AdminCalibration& minimum,
                                             const AdminCalibration& maximum)
{
    const QString path = vtr::prompts().getOpenFileName(
        nullptr, QCoreApplication::translate("ControlMarlet2", "Open File"), folder, filter());
    // Cancelling the dialog gives an empty path.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return readFile(path, minimum, maximum);
}

} // namespace marlet2::calibration
