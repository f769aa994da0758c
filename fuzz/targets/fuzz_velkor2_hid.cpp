// Input reports of the second control panel (keys, knobs, status and the microphone's Opus
// packets), read by the panel link's own thread. The input is cut into 64-byte reports (the
// panel's fixed size; a short tail is padded with zeros). The panel stays open for the run, as
// in the program.
#include "FuzzEnv.h"
#include "HidFeed.h"
#include "Link.h"
#include "Velkor2.h"

namespace {

vtr::fuzz::HidFeed* g_hid = nullptr;
Velkor2* g_panel = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_hid = new vtr::fuzz::HidFeed(kv::velkor2::HidDevice::vendorId, kv::velkor2::HidDevice::productId);
    g_panel = new Velkor2;
    QObject::connect(g_panel, &Velkor2::buttonChanged, g_panel, [](Velkor2::Buttons b, bool) {
        FUZZ_CHECK(b >= Velkor2::Button0 && b <= Velkor2::Button17);
    }, Qt::DirectConnection);
    QObject::connect(g_panel, &Velkor2::knobChanged, g_panel, [](Velkor2::Knobs k, int steps) {
        FUZZ_CHECK(k >= Velkor2::MainKnob && k <= Velkor2::Dial3);
        FUZZ_CHECK(steps != 0);
    }, Qt::DirectConnection);
    g_panel->setMicrophoneListener([](kv::audio::AudioSpan block) {
        FUZZ_CHECK(block.count >= 0 && (block.count == 0 || block.frames));
        if (block.count > 0) {
            const kv::audio::AudioFrame last = block.frames[block.count - 1];
            (void)last;
        }
    });
    if (!g_panel->open(g_hid->path()))
        vtr::fuzz::fail("the scripted panel did not open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t report = kv::velkor2::link::reportSize;
    for (std::size_t at = 0; at < size; at += report) {
        QByteArray bytes = vtr::fuzz::bytes(data + at, std::min(report, size - at));
        bytes.append(QByteArray(int(report) - bytes.size(), '\0'));
        FUZZ_CHECK(g_hid->feed(bytes));
    }
    FUZZ_CHECK(g_panel->isOpen());
    vtr::fuzz::settle();
    return 0;
}
