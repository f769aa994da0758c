// The band plan's "itu.ini" (country and the 11 m and 60 m opt-ins) read back from disk.
#include "AmateurRegion.h"
#include "FuzzEnv.h"

static QString g_path;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    // The plan is constructed without a path, so the input has to lie where the plan itself looks,
    // in the configuration directory.
    g_path = vtr::fuzz::configDir() + QStringLiteral("/itu.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Written before the plan exists, since the checks follow its construction with no separate
    // load call.
    vtr::fuzz::writeFile(g_path, vtr::fuzz::bytes(data, size));
    AmateurRegion plan;
    FUZZ_CHECK(plan.country() >= 0 && plan.country() <= AmateurRegion::MaxCountry);
    FUZZ_CHECK(plan.region() >= 0 && plan.region() <= 2);
    plan.updateBands();
    const QList<int> ids = plan.bands();
    FUZZ_CHECK(std::size_t(ids.size()) == plan.bandList().size());
    for (const AmateurRegion::BandInfo& b : plan.bandList())
        FUZZ_CHECK(b.lower <= b.upper);
    // Runs one id past either end, from -1 to Band07M + 1, so an id without a band must also give
    // ordered limits.
    for (int id = -1; id <= AmateurRegion::Band07M + 1; ++id) {
        const AmateurRegion::BandInfo b = plan.band(id);
        FUZZ_CHECK(b.lower <= b.upper);
    }
    vtr::fuzz::settle();
    return 0;
}
