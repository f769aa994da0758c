// Input reports of the production test stand, handed to the stand's report state the way its
// HID link's signal does.
#include "FuzzEnv.h"
#include "HidControl.h"
#include "StendPrivate.h"

#include <QMetaObject>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StendPrivate stand(nullptr);
    // The link delivers 18-byte reports; the input is cut into them, a shorter tail included.
    constexpr std::size_t report = HidControl::readSize - 1;
    for (std::size_t at = 0; at < size; at += report) {
        const std::size_t n = std::min(report, size - at);
        const double voltage = stand.voltage();
        FUZZ_CHECK(QMetaObject::invokeMethod(&stand, "readState", Qt::DirectConnection,
                                             Q_ARG(QByteArray, vtr::fuzz::bytes(data + at, n))));
        if (n < report)
            FUZZ_CHECK(stand.voltage() == voltage); // a short report changes nothing
        for (uint line = 0; line < 20; ++line)
            FUZZ_CHECK(!stand.inputLine(line) || line < 16);
        FUZZ_CHECK(std::isfinite(stand.voltage()) && std::isfinite(stand.current())
                   && std::isfinite(stand.forwardVoltage()));
    }
    vtr::fuzz::settle();
    return 0;
}
