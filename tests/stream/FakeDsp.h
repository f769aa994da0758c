#pragma once

#include "StreamDspAbstract.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

// The DSP host's side of the stream for tests: records what it is handed, answers transmit blocks
// with a constant, and may fill the radio-audio ring or raise the host's queue-full error.
class FakeDsp : public StreamDspAbstract
{
public:
    struct RxCall
    {
        int receivers = 0;
        std::vector<COMPLEX> first[2]; // the first two samples of each buffer
    };

    void onRxProcess(QVector<COMPLEX>* pSrc, int rxs) override
    {
        if (std::mutex* g = gate.load()) {
            // Held by the test while the host is to look busy.
            std::lock_guard<std::mutex> wait(*g);
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            RxCall call;
            call.receivers = rxs;
            for (int r = 0; r < rxs; ++r)
                call.first[r] = {pSrc[r][0], pSrc[r][1]};
            rxCalls.push_back(call);
        }
        if (audio.load()) {
            std::vector<COMPLEX> block(200, audioSample);
            ring.write(block);
        }
        if (failRx.load())
            throw std::runtime_error("thread pool queue is full");
    }

    void onBandScopeProcess(QVector<COMPLEX>* block) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        bandScope.push_back(std::vector<COMPLEX>(block->begin(), block->end()));
    }

    void onTxProcess(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            txInputs.push_back(in.front());
        }
        if (failTx.load())
            throw std::runtime_error("thread pool queue is full");
        std::fill(out.begin(), out.end(), txSample);
    }

    CircularBuffer<COMPLEX>* radioAudioRing() override { return &ring; }

    std::size_t rxCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return rxCalls.size();
    }
    std::vector<RxCall> rx()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return rxCalls;
    }
    std::size_t txCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return txInputs.size();
    }
    std::vector<std::vector<COMPLEX>> scopes()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return bandScope;
    }

    std::atomic<std::mutex*> gate{nullptr};
    std::atomic<bool> audio{false};
    std::atomic<bool> failRx{false};
    std::atomic<bool> failTx{false};
    COMPLEX audioSample{0.25, -0.5};
    COMPLEX txSample{0.5, -0.25};
    CircularBuffer<COMPLEX> ring{16384};

private:
    std::mutex mutex;
    std::vector<RxCall> rxCalls;
    std::vector<std::vector<COMPLEX>> bandScope;
    std::vector<COMPLEX> txInputs;
};
