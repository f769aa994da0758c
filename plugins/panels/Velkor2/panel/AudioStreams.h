#pragma once

#include "AudioHubAbstract.h"
#include "Commands.h"

#include <opus.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace kv::velkor2 {

constexpr int audioSampleRate = 48000;
constexpr int audioBlockSamples = 480; // 10 ms

// The panel microphone: Opus packets arrive in pieces of up to 62 bytes without boundary marks;
// every 80 or more gathered bytes are decoded as one packet into a 480-sample block that goes
// to the listener with both channels equal. Runs on the link's reader thread.
template <std::uint8_t Id>
class command_mic_stream final : public cmd_abstract
{
public:
    using listener_t = std::function<void(kv::audio::AudioSpan)>;
    static constexpr std::size_t packetBytes = 80;

    command_mic_stream(link_abstract& link, listener_t listener)
        : cmd_abstract(link, Id), m_listener(std::move(listener))
    {
        int error = OPUS_OK;
        m_decoder = opus_decoder_create(audioSampleRate, 1, &error);
        if (!m_decoder)
            m_error.store(error, std::memory_order_relaxed);
    }
    ~command_mic_stream()
    {
        if (m_decoder)
            opus_decoder_destroy(m_decoder);
    }

    bytes buffer() override { return {}; }
    std::uint8_t id() const override { return Id; }

    void onReport(const report_t& report) override
    {
        const std::size_t length = report[1];
        if (length > maxPayload)
            return; // would reach past the report
        std::memcpy(&m_packet[m_held], &report[2], length);
        m_held += length;
        if (m_held < packetBytes)
            return;
        const int k = m_decoder ? opus_decode_float(m_decoder, m_packet.data(), opus_int32(m_held),
                                                    m_pcm.data(), audioBlockSamples, 0)
                                : OPUS_ALLOC_FAIL;
        m_held = 0;
        if (k <= 0) {
            m_error.store(k, std::memory_order_relaxed);
            return;
        }
        for (int i = 0; i < k; ++i)
            m_block[std::size_t(i)] = {m_pcm[std::size_t(i)], m_pcm[std::size_t(i)]};
        // A short packet leaves silence behind it, never the end of the previous one.
        std::fill(m_block.begin() + k, m_block.end(), kv::audio::AudioFrame{0.0f, 0.0f});
        if (m_listener)
            m_listener({audioBlockSamples, m_block.data()});
    }

    // Drops a partly gathered packet; only while no report is being handled.
    void reset() { m_held = 0; }
    std::size_t held() const { return m_held; }
    int error() const { return m_error.load(std::memory_order_relaxed); }

private:
    OpusDecoder* m_decoder = nullptr;
    // Up to 79 held bytes plus one full payload.
    std::array<std::uint8_t, packetBytes - 1 + maxPayload> m_packet{};
    std::size_t m_held = 0;
    std::array<float, audioBlockSamples> m_pcm{};
    std::array<kv::audio::AudioFrame, audioBlockSamples> m_block{};
    std::atomic<int> m_error{0};
    listener_t m_listener;
};

// The panel headphones: each block is encoded as one constant-rate Opus packet (160 bytes for
// 480 samples) and sent in reports of up to 62 bytes. Runs on the link's reader thread.
template <std::uint8_t Id>
class command_phone_stream final : public cmd_abstract
{
public:
    static constexpr int bitRate = 128000;
    static constexpr std::size_t encodedBytes = 200;
    static constexpr std::size_t stagingBytes = 800;

    explicit command_phone_stream(link_abstract& link) : cmd_abstract(link, Id)
    {
        m_out[1] = Id;
        m_pcm.reserve(2 * audioBlockSamples);
        int error = OPUS_OK;
        m_encoder = opus_encoder_create(audioSampleRate, 2, OPUS_APPLICATION_AUDIO, &error);
        if (m_encoder) {
            opus_encoder_ctl(m_encoder, OPUS_SET_VBR(0));
            opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(bitRate));
        } else {
            m_error.store(error, std::memory_order_relaxed);
        }
    }
    ~command_phone_stream()
    {
        if (m_encoder)
            opus_encoder_destroy(m_encoder);
    }

    bytes buffer() override { return {m_out.data(), m_out.size()}; }
    std::uint8_t id() const override { return Id; }
    void onReport(const report_t&) override {}

    // Encodes the block and writes what the staging ring holds.
    void send(kv::audio::AudioSpan block)
    {
        const std::size_t n = std::size_t(block.count);
        m_pcm.resize(2 * n); // within the reserve for blocks up to 480
        if (n)
            std::memcpy(m_pcm.data(), block.frames, n * sizeof(kv::audio::AudioFrame));
        const int c = m_encoder ? opus_encode_float(m_encoder, m_pcm.data(), int(n), m_encoded.data(),
                                                    opus_int32(m_encoded.size()))
                                : OPUS_ALLOC_FAIL;
        if (c > 0) {
            if (std::size_t(c) <= m_free)
                stage(std::size_t(c));
        } else {
            m_error.store(c, std::memory_order_relaxed);
        }
        while (m_count > 0) {
            const std::size_t take = std::min(maxPayload, m_count);
            for (std::size_t i = 0; i < take; ++i) {
                m_out[3 + i] = m_staging[m_readPos];
                m_readPos = (m_readPos + 1) % stagingBytes;
            }
            m_count -= take;
            m_free += take;
            m_out[2] = std::uint8_t(take);
            m_link->write(*this);
        }
    }

    int error() const { return m_error.load(std::memory_order_relaxed); }

private:
    void stage(std::size_t c)
    {
        for (std::size_t i = 0; i < c; ++i) {
            m_staging[m_writePos] = m_encoded[i];
            m_writePos = (m_writePos + 1) % stagingBytes;
        }
        m_count += c;
        m_free -= c;
    }

    OpusEncoder* m_encoder = nullptr;
    std::vector<float> m_pcm; // interleaved left, right
    std::array<std::uint8_t, encodedBytes> m_encoded{};
    std::array<std::uint8_t, stagingBytes> m_staging{};
    std::size_t m_readPos = 0;
    std::size_t m_writePos = 0;
    std::size_t m_count = 0;
    std::size_t m_free = stagingBytes;
    std::array<std::uint8_t, bufferSize> m_out{};
    std::atomic<int> m_error{0};
};

} // namespace kv::velkor2
