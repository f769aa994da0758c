// Calibration (.cff) files loaded into the administrator page.
#include "CalibrationFile.h"
#include "FuzzEnv.h"

#include <cmath>
#include <vector>

namespace cal = marlet2::calibration;

static QString g_path;

namespace {

// Every value of the page in one list, in a fixed order.
std::vector<double> flat(const cal::AdminCalibration& v)
{
    std::vector<double> out;
    auto add = [&](const auto& a) { out.insert(out.end(), a.begin(), a.end()); };
    add(v.preamp);
    out.push_back(v.frequency);
    add(v.powerMeter);
    add(v.power);
    add(v.swr);
    add(v.of);
    return out;
}

cal::AdminCalibration filled(double x)
{
    cal::AdminCalibration v;
    v.preamp.fill(x);
    v.frequency = x;
    v.powerMeter.fill(x);
    v.power.fill(x);
    v.swr.fill(x);
    v.of.fill(x);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_path = vtr::fuzz::root() + QStringLiteral("/Marlet2_1.cff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vtr::fuzz::writeFile(g_path, vtr::fuzz::bytes(data, size));
    const cal::AdminCalibration low = filled(-50.0), high = filled(50.0);
    const cal::AdminCalibration read = cal::readFile(g_path, low, high);
    const std::vector<double> got = flat(read);
    const std::vector<double> defaults = flat(cal::fileDefaults());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // A value is the file's when it is a number within its bounds, the default otherwise.
        FUZZ_CHECK(std::isfinite(got[i]));
        FUZZ_CHECK(got[i] == defaults[i] || (got[i] >= -50.0 && got[i] <= 50.0));
    }
    FUZZ_CHECK(read.frequency == cal::fileDefaults().frequency
               || (read.frequency >= -1.0 && read.frequency <= 1.0));
    vtr::fuzz::settle();
    return 0;
}
