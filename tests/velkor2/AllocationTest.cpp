#include "AudioEndpoints.h"
#include "Velkor2.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <opus.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Every allocation is counted on the thread that makes it.
namespace {
thread_local long allocations = 0;
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace velkor2test;
using kv::audio::AudioSpan;

namespace {

std::vector<QByteArray> packets(int count)
{
    int error = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &error);
    opus_encoder_ctl(enc, OPUS_SET_VBR(0));
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(64000));
    std::vector<QByteArray> out;
    std::vector<float> pcm(480);
    long n = 0;
    for (int p = 0; p < count; ++p) {
        for (float& s : pcm)
            s = float(0.4 * std::sin(2.0 * 3.14159265358979 * 700.0 * double(n++) / 48000.0));
        unsigned char bytes[200];
        const int c = opus_encode_float(enc, pcm.data(), 480, bytes, sizeof(bytes));
        out.emplace_back(reinterpret_cast<const char*>(bytes), c);
    }
    opus_encoder_destroy(enc);
    return out;
}

} // namespace

// The reader thread's whole packet cycle (reads, decode, listener, headphone ring, encode, three
// writes) allocates nothing once it runs.
TEST_F(PanelTest, PacketCycleAllocatesNothingInSteadyState)
{
    auto src = std::make_shared<kv::velkor2::AudioSrc>();
    std::vector<long> seen;
    seen.reserve(64);
    velkor->setMicrophoneListener([&](AudioSpan block) {
        // The page's part: into the source's ring (read out again so it never fills).
        src->ring().write(block.frames, std::size_t(block.count));
        src->read(block);
        if (seen.size() < seen.capacity())
            seen.push_back(allocations);
    });
    panel->failWrites(65); // taken whole, not recorded: the script's own copies stay out
    ASSERT_TRUE(velkor->open(path()));

    const auto mic = packets(40);
    std::vector<kv::audio::AudioFrame> phones(480, kv::audio::AudioFrame{0.1f, -0.1f});
    for (const QByteArray& p : mic) {
        velkor->writeHeadphones({480, phones.data()});
        panel->push(inReport(17, p.left(62)));
        panel->push(inReport(17, p.mid(62)));
        ASSERT_TRUE(readerPassed(*panel));
    }
    ASSERT_EQ(seen.size(), mic.size());
    // Past the first few cycles nothing more is allocated on the reader thread.
    EXPECT_EQ(seen.back(), seen[4]);
    velkor->close();
}
