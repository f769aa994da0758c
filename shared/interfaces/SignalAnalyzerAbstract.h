#pragma once

#include <QObject>

#include <vector>

namespace Korvane {
template <typename T>
struct complex;
}

// The transmit signal analyser's store: the device plug-in writes the transmit spectrum and
// samples into it; the analyser window reads them.
class SignalAnalyzerAbstract : public QObject
{
    Q_OBJECT

public:
    // The capture point in the transmit chain.
    enum SpectrumSource {
        BeforeModulator = 0,
        AfterModulator = 1,
    };
    Q_ENUM(SpectrumSource)

    using Sample = Korvane::complex<double>; // real part first, 16 bytes

    using QObject::QObject;

    virtual void setSource(SpectrumSource source) = 0;
    virtual SpectrumSource source() = 0;
    virtual void setTxSampleRate(double hz) = 0;
    virtual double txSampleRate() = 0;
    virtual void setTxFftSize(int size) = 0;
    virtual int txFftSize() = 0;
    virtual void setTxSpectrum(const std::vector<float>& spectrum) = 0;
    virtual void txSpectrum(std::vector<float>& spectrum) = 0;
    virtual void writeTxSignal(const std::vector<Sample>& samples) = 0;
    virtual void readTxSignal(std::vector<Sample>& samples) = 0;

signals:
    void sourceChanged(SignalAnalyzerAbstract::SpectrumSource source);
    void txSampleRateChanged(double hz);
    void txSpectrumReadyRead();
    void txSignalReadyRead(); // declared; not emitted
    void txFftSizeChanged(int size);
};
