// The panorama's group "Panorama" of the settings file: whatever it holds, every value read is a
// finite number within its range.
#include "FuzzEnv.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QSettings>

#include <cmath>
#include <memory>

// Reaches the values the reader sets.
class PanoramaPeer
{
public:
    static void check(Panorama& p)
    {
        for (float level : {p.dbmOffset, p.dbmOffsetBase, p.dbmOffsetTarget, p.dbmOffsetTx})
            FUZZ_CHECK(std::isfinite(level) && level >= 0.0f && level <= 220.0f);
        for (float range : {p.scaleOffset, p.scaleOffsetBase, p.scaleOffsetTarget, p.scaleOffsetTx})
            FUZZ_CHECK(std::isfinite(range) && range >= 30.0f && range <= 200.0f);
        FUZZ_CHECK(p.rulePos == p.rulePosBase && p.rulePosDelta == 0);
        FUZZ_CHECK(p.rulePos >= p.scaleBarHeight + 10 && p.rulePos <= 2048);
        for (float zoom : {p.zoomScale, p.zoomScaleBase, p.zoomScaleTarget})
            FUZZ_CHECK(zoom >= 1.0f && zoom <= 32.0f);
        FUZZ_CHECK(p.cursorMode >= 0 && p.cursorMode <= 3);
        FUZZ_CHECK(std::isfinite(p.wfBottomLevel) && std::isfinite(p.wfTopLevel));
        FUZZ_CHECK(p.wfTopLevel > p.wfBottomLevel);
    }
};

namespace {

struct Fixture
{
    vtrCommand command{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<Panorama> panorama;

    Fixture()
    {
        loader.setManager(new Manager);
        options = std::make_unique<vtrOptions>(&command, false);
        buildPanorama();
    }

    void buildPanorama()
    {
        panorama.reset();
        panorama = std::make_unique<Panorama>(&command, options.get(), 0, &loader);
    }

    void read(const QString& path, const QByteArray& input)
    {
        vtr::fuzz::writeFile(path, input);
        // Read as the program reads its options file: values Qt cannot read safely left out.
        vtr::fuzz::IniInput file(path);
        file.settings()->beginGroup(QStringLiteral("Receiver0"));
        panorama->readSettings(file.settings());
        file.settings()->endGroup();
    }

    vtr::fuzz::ObjectState written()
    {
        return vtr::fuzz::writtenState([this](QSettings* s) { panorama->writeSettings(s); });
    }
};

// One panorama for the run: reading sets every value the checks look at.
Fixture* fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    fixture = new Fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = vtr::fuzz::root() + "/panorama.ini";
    const QByteArray input = vtr::fuzz::bytes(data, size);
    fixture->read(path, input);
    PanoramaPeer::check(*fixture->panorama);
    if (vtr::fuzz::checkReuse()) {
        const vtr::fuzz::ObjectState kept = fixture->written();
        fixture->buildPanorama();
        fixture->read(path, input);
        vtr::fuzz::expectSameState(kept, fixture->written());
    }
    vtr::fuzz::endInput();
    return 0;
}
