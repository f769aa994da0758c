#pragma once

#include "CircularBuffer.h"
#include "DspComplex.h"

#include <QVector>

#include <vector>

// What the stream receiver calls of the DSP host: the receive, transmit and band-scope entry points
// and the radio-audio ring the host fills for the radio's own audio output. Each entry point may
// throw std::runtime_error when a spectrum job cannot be queued.
class StreamDspAbstract
{
public:
    virtual ~StreamDspAbstract() = default;

    // One block of 200 samples per receiver in use (rxs is 1 or 2); on the receive-IQ queue thread.
    virtual void onRxProcess(QVector<COMPLEX>* pSrc, int rxs) = 0;
    // One band-scope frame; on the sensors queue thread.
    virtual void onBandScopeProcess(QVector<COMPLEX>* block) = 0;
    // 200 transmit input samples in, 200 transmit IQ samples out; on the receive thread.
    virtual void onTxProcess(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out) = 0;
    // Audio for the radio's own output, read 200 samples at a time by the receive-IQ queue thread.
    virtual CircularBuffer<COMPLEX>* radioAudioRing() = 0;
};
