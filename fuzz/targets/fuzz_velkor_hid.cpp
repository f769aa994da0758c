// Input reports of the first control panel, read by the panel's own HID thread. The input is
// cut into 17-byte reports; a shorter tail arrives as a short report. The panel stays open for
// the run, as in the program (opening and closing one takes milliseconds).
#include "FuzzEnv.h"
#include "HidFeed.h"
#include "Velkor.h"

namespace {

vtr::fuzz::HidFeed* g_hid = nullptr;
Velkor* g_panel = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_hid = new vtr::fuzz::HidFeed(Velkor::vendorId, Velkor::productId);
    g_panel = new Velkor;
    QObject::connect(g_panel, &Velkor::button, g_panel, [](Velkor::Buttons b, bool) {
        FUZZ_CHECK(b >= Velkor::Button0 && b <= Velkor::Button14);
    }, Qt::DirectConnection);
    QObject::connect(g_panel, &Velkor::dialButton, g_panel, [](Velkor::DialButtons b, bool) {
        FUZZ_CHECK(b >= Velkor::DialButton0 && b <= Velkor::DialButton3);
    }, Qt::DirectConnection);
    QObject::connect(g_panel, &Velkor::dial, g_panel, [](Velkor::Dials d, int value) {
        FUZZ_CHECK(d >= Velkor::Dial0 && d <= Velkor::Dial3);
        FUZZ_CHECK(value != 0 && value >= -128 && value <= 127);
    }, Qt::DirectConnection);
    g_panel->enumerate();
    g_panel->setIndex(0);
    if (!g_panel->open())
        vtr::fuzz::fail("the scripted panel did not open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at < size; at += Velkor::reportSize) {
        const std::size_t n = std::min<std::size_t>(Velkor::reportSize, size - at);
        FUZZ_CHECK(g_hid->feed(vtr::fuzz::bytes(data + at, n)));
    }
    FUZZ_CHECK(g_panel->isOpen());
    vtr::fuzz::settle();
    return 0;
}
