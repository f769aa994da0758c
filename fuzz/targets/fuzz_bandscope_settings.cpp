// The band scope's group of the settings file: whatever it holds, the zoom scale, the decimation
// exponent and both level sets come out in their ranges, and the zoom steps the main window makes
// after reading, and the display tick, end.
#include "FuzzEnv.h"
#include "PanBandScope.h"

#include <QSettings>

#include <cmath>
#include <memory>

namespace {

void checkRanges(const PanBandScope& s)
{
    FUZZ_CHECK(s.zoomScale >= 1.0f && s.zoomScale <= 8190.0f);
    FUZZ_CHECK(s.residualZoom >= 1.0f && s.residualZoom < 2.0f);
    FUZZ_CHECK(s.decimation >= 0 && s.decimation <= 12);
    for (const DragValue<float>* offset : {&s.rxOffset, &s.txOffset})
        FUZZ_CHECK(offset->value >= 0.0f && offset->value <= 220.0f);
    for (const DragValue<float>* range : {&s.rxRange, &s.txRange})
        FUZZ_CHECK(range->value >= 30.0f && range->value <= 200.0f);
    FUZZ_CHECK(s.span >= 50000);
    FUZZ_CHECK(s.spanLabel > 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    return 0;
}

namespace {

// Reads the input and steps the zoom and the display tick as the main window does after reading.
void readInput(PanBandScope& scope, const QString& path, const QByteArray& input)
{
    vtr::fuzz::writeFile(path, input);
    {
        vtr::fuzz::IniInput file(path);
        file.settings()->beginGroup("BandScope");
        scope.readSettings(file.settings());
        file.settings()->endGroup();
    }
    checkRanges(scope);
    scope.applyZoom();
    scope.onTimeout();
    checkRanges(scope);
}

vtr::fuzz::ObjectState written(PanBandScope& scope)
{
    return vtr::fuzz::writtenState([&scope](QSettings* s) { scope.writeSettings(s); });
}

// One display for all inputs: reading sets every value the checks look at.
PanBandScope* g_scope = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_scope)
        g_scope = new PanBandScope(nullptr, nullptr, nullptr);
    const QString path = vtr::fuzz::root() + "/bandscope.ini";
    const QByteArray input = vtr::fuzz::bytes(data, size);
    readInput(*g_scope, path, input);
    if (vtr::fuzz::checkReuse()) {
        const vtr::fuzz::ObjectState kept = written(*g_scope);
        delete g_scope;
        g_scope = new PanBandScope(nullptr, nullptr, nullptr);
        readInput(*g_scope, path, input);
        vtr::fuzz::expectSameState(kept, written(*g_scope));
    }
    vtr::fuzz::endInput();
    return 0;
}
