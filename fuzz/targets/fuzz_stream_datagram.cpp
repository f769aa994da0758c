// The radio's data-stream datagrams (receive and transmit IQ, band scope, sensors, buttons):
// each passes the receive loop's size gate and goes to the handler of its type, as the receive
// thread and its queues hand it on. The input is a run of datagrams, each led by two length
// bytes.
#include "FuzzEnv.h"
#include "StreamDatagram.h"
#include "StreamMarlet2.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstring>

using namespace marlet2::stream;

static StreamMarlet2* g_stream = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    // One stream for the run: it is built for the program's life, with a 5 MB datagram pool.
    g_stream = new StreamMarlet2(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    g_stream->resetRx();
    g_stream->resetTx();
    g_stream->setTx(false);
    // The receive buffer holds the longest datagram the stream accepts; recvfrom never writes more.
    alignas(8) std::array<char, kIqDatagram> buffer{};
    while (in.remaining_bytes() > 0) {
        const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, kIqDatagram);
        const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(n);
        const int got = int(bytes.size());
        if (got < kHeaderSize)
            continue;
        std::memcpy(buffer.data(), bytes.data(), bytes.size());
        const quint16 type = typeOf(buffer.data());
        if (got < minimumSize(type))
            continue;
        auto* d = reinterpret_cast<quint8*>(buffer.data());
        switch (type) {
        case kTypeRx:
            g_stream->processRx(d, got);
            break;
        case kTypeTx:
            g_stream->processTx(d, got);
            FUZZ_CHECK(typeOf(buffer.data()) == kTypeTx); // the answer keeps its type
            break;
        case kTypeBandScope:
            g_stream->processBandScope(d, got);
            break;
        case kTypeSensors:
            g_stream->processSensors(d, got);
            break;
        case kTypeButtons:
            g_stream->processButtons(d, got);
            break;
        default:
            break;
        }
        if (bytes[0] & 1)
            g_stream->setTx(!g_stream->tx());
    }
    vtr::fuzz::settle();
    return 0;
}
