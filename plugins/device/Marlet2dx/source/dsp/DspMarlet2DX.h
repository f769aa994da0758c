#pragma once

#include "CircularBuffer.h"
#include "DspComplex.h"
#include "Guarded.h"
#include "StreamDspAbstract.h"

#include <QMetaObject>
#include <QObject>
#include <QVector>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioServerAbstract;
class AudioServerNotifyer;
class BridgeAbstract;
class FunctionsMarlet2DX;
class IQNotchFilter;
class IqServerAbstract;
class NoiseBlanker;
class Options;
class PanSpectrumMarlet2;
class SignalAnalyzerAbstract;
class ToneMixer;
class WorkerPool;
class voiceRecorder;
class vtrMixerMarlet2;
class vtrReceiverMarlet2;
class vtrResamplerThread;
class vtrTransmitter;

namespace Korvane {
class QRingBuffer64fc;
}
namespace kv::Marlet2 {
class vtrTone;
}

// The hub of the device plug-in's signal processing. Owns the receive threads, the transmitter,
// the tone generator, the mixer, the spectra, the notch banks, the noise blankers, the sample rings
// and the two resampler threads that bring the audio to 48 kHz; moves the stream's blocks through
// them and applies the receive and transmit settings.
class DspMarlet2DX : public QObject, public StreamDspAbstract
{
    Q_OBJECT

public:
    DspMarlet2DX(int receivers, WorkerPool* pool, SignalAnalyzerAbstract* analyzer, BridgeAbstract* bridge,
                 Options* options, std::shared_ptr<FunctionsMarlet2DX> functions);
    ~DspMarlet2DX() override;

    // Stream entry points.
    void onRxProcess(QVector<COMPLEX>* pSrc, int rxs) override;
    void onBandScopeProcess(QVector<COMPLEX>* block) override;
    void onTxProcess(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out) override;
    CircularBuffer<COMPLEX>* radioAudioRing() override { return &m_radioAudio; }

    // The sound card's callback: microphone in, receive audio out.
    bool soundCardCallback(std::vector<float>& in, std::vector<float>& out, size_t inChannels, size_t outChannels);

    // Queues a spectrum job; throws std::runtime_error("thread pool queue is full") when refused.
    void postJob(const Guarded<PanSpectrumMarlet2>& spectrum);

    void setStart(bool on);
    bool isRunning() const { return m_running.load(); }
    Guarded<vtrReceiverMarlet2> receiver(unsigned index) const { return m_receivers.at(index); }
    void setFftUpdateTime(int ms);
    void setBalance(uint receiver, uint channel, int db);
    void setAgcMode(uint receiver, uint channel, int mode);
    void setVacState(bool on) { m_vacActive.store(on); }
    bool vacState() const { return m_vacActive.load(); }
    void setCwState(bool on);
    // The host's band-scope flag and the band-scope spectrum's own, so a switch takes effect at once.
    void setBandScopeEnabled(bool on);
    bool setZone(int zone);
    int zone() const { return m_zone.load(); }
    // The stored mode of a receiver; an index outside the list throws std::out_of_range.
    unsigned modulation(unsigned receiver) const;

    // Receive side: a receiver index above 1, or a channel other than 0 and 1, changes nothing.
    void setCentreFrequency(uint receiver, double hz);
    double centreFrequency(uint receiver) const;
    void setDownConverter(uint receiver, uint channel, double offset);
    void setRit(uint receiver, uint channel, REAL hz);
    // The sub-receiver (channel 1) runs while it is enabled and its offset lies inside the band.
    void receiverChannelEnable(uint receiver, bool state);
    bool subReceiverActive(uint receiver) const;
    void setDigLOffset(int hz);
    void setDigUOffset(int hz);
    double digLOffset() const { return m_diglOffset.load(); }
    double digUOffset() const { return m_diguOffset.load(); }
    void setBin(uint receiver, bool state);
    void setNb1(uint receiver, bool state);
    void setNb2(uint receiver, bool state);
    void setNr(uint receiver, bool state);
    void setAnf(uint receiver, bool state);
    void setApf(uint receiver, bool state);
    void setDse(uint receiver, bool state);
    void setCwToneFreq(uint receiver, double hz);
    void setWaterfallFilter(bool state);
    // The band a receiver listens in (centre plus channel-0 offset), -1 outside every band.
    int bandOf(uint receiver) const;

    void setTx(bool tx, bool force = false);
    bool isTx() const { return m_tx.load(); }
    void setTxReceiver(uint index);
    uint txReceiver() const { return m_txReceiver.load(); }
    void resetReceivers();
    void prepareTx();
    void setTxToneMode(bool state);
    bool isToneMode() const { return m_toneMode.load(); }
    void setMonitorEnable(bool state);
    bool isMonitorEnabled() const { return m_monitorEnabled.load(); }
    void setMonitorVoiceEnable(bool state);
    void setMonitorValue(REAL value);
    void setMicID(int index);
    uint micID() const { return m_micId.load(); }
    void setRxToTxDelay(int ms);
    int rxToTxDelaySamples() const { return m_rxToTxDelaySamples.load(); }
    void soundCardOpen();
    void soundCardClose();
    void onVoxTimeout();
    // Takes back a ramp-down armed by onVoxTimeout when the transmission goes on after all.
    void cancelTxRampDown();
    double txRampTarget() const { return m_rampTarget.load(); }

    void setIqServer(IqServerAbstract* server) { m_iqServer.store(server); }
    void setAudioServer(AudioServerAbstract* server) { m_audioServer.store(server); }
    // The device object fills this list (one recorder per transceiver) after construction.
    std::vector<std::shared_ptr<voiceRecorder>>& voiceRecorders() { return m_voiceRecorders; }

    // Owned objects, for the device object and tests.
    Guarded<vtrTransmitter> transmitter() const { return m_transmitter; }
    Guarded<kv::Marlet2::vtrTone> tone() const { return m_tone; }
    Guarded<vtrMixerMarlet2> mixer() const { return m_mixer; }
    Guarded<IQNotchFilter> notchFilter(unsigned i) const { return m_notches.at(i); }
    Guarded<NoiseBlanker> noiseBlanker(unsigned i) const { return m_blankers.at(i); }
    Guarded<PanSpectrumMarlet2> receiveSpectrum(unsigned i) const { return m_rxSpectra.at(i); }
    Guarded<PanSpectrumMarlet2> transmitSpectrum(unsigned i) const { return m_txSpectra.at(i); }
    Guarded<PanSpectrumMarlet2> bandScopeSpectrum() const { return m_bandScope; }
    Guarded<PanSpectrumMarlet2> txAnalyzerSpectrum() const { return m_txAnalyzer; }
    std::shared_ptr<Korvane::QRingBuffer64fc> audioRing(unsigned i) const { return m_audioRings.at(i); }
    std::shared_ptr<CircularBuffer<COMPLEX>> iqRing(unsigned i) const { return m_iqRings.at(i); }
    std::shared_ptr<vtrResamplerThread> soundCardResampler() const { return m_soundCardResampler; }
    std::shared_ptr<vtrResamplerThread> audioServerResampler() const { return m_audioServerResampler; }
    std::shared_ptr<AudioServerNotifyer> notifier() const { return m_notifier; }
    double sampleRate() const { return m_sampleRate.load(); }
    int startMuteCountdown() const { return m_startMute.load(); }
    double voiceVolume() const { return m_voiceVolume.load(); }

    // Failures caught inside the entry points: spectrum jobs dropped on a full queue, and
    // exceptions from the IQ and audio servers.
    std::uint64_t droppedJobs() const { return m_droppedJobs.load(); }
    std::uint64_t serverFailures() const { return m_serverFailures.load(); }

    // One output sample per 40 input samples: the group's extreme real part.
    static void decimateForAnalyzer(const std::vector<COMPLEX>& src, std::vector<COMPLEX>& dst);
    // Input samples in a receiver's ring that wake its thread: 200 at the processing rate; with
    // decimation, as many whole 200-sample datagrams (a multiple of 200 x the factor, so the band
    // filter gets whole hops) as one transform of the decimation filter takes, at most one block.
    static int wakeUpSize(const vtrReceiverMarlet2& r);

signals:
    void clearMic();
    void rxSpectrum(uint id);
    void txSpectrum(uint id);
    void dBmMeter(uint receiver, uint channel, REAL value);
    void adcMeter(uint receiver, uint channel, REAL i, REAL q);
    void micMeter(REAL value);
    void bandscope();
    void sTxFilterBand(uint receiver, int low, int high);
    void sTxVoicePlaying(bool playing);
    void wfmStereo(uint receiver, bool state);

public slots:
    void changedSampleRate(int index);
    void onConnect();
    void onDisconnect();
    void onReadTxAnalyzeSpectrum();
    void onFftSizeTxAnalyzeSpectrum(int size);

    // Receive side.
    void changedAgcLong(REAL);
    void changedAgcSlow(REAL);
    void changedAgcMed(REAL);
    void changedAgcFast(REAL);
    void changedAgcUser(REAL);
    void changedFilterTaps39kHz(int);
    void changedNr(REAL);
    void changedAnf(REAL);
    void changedNb(REAL);
    void onApfGain(int value);
    void onApfQuality(int value);
    void onSsbApfGain(int value);
    void onSsbApfFreq(int value);
    void onSsbApfQuality(REAL value);
    void onDseTaps(int value);
    void onDseSwap(bool state);
    void onWfmUsa(bool state);
    void setDspMode(uint receiver, uint mode, bool force = false);
    void setDBmMeter(uint channel, REAL value);
    void setAdcMeter(uint channel, REAL i, REAL q);
    void onWfmStereo(bool state);
    // Manual notches of the receivers tuned to 'band'. An id beyond the bank is logged and ignored.
    void onRnfEnabled(size_t band, bool state);
    void onRnfParam(size_t band, size_t id, bool enable, double freq, double width);

    // Transmit chain.
    void setTxDcBlockEnable(bool on);
    void setTxDcBlockTau(uint ms);
    void setTxNoiseGateEnable(bool on);
    void setTxNoiseGateRatio(double ratio);
    void setTxNoiseGateThreshold(int db);
    void setTxNoiseGateAttack(uint ms);
    void setTxNoiseGateRelease(uint ms);
    void setTxCompEnable(bool on);
    void setTxCompRatio(double ratio);
    void setTxCompThreshold(int db);
    void setTxCompAttack(uint ms);
    void setTxCompRelease(uint ms);
    void setTxCompType(uint type);
    void setTxCompKnee(uint db);
    void setTxAgcEnable2(bool on);
    void setTxAgcAttack(double ms);
    void setTxAgcRelease(uint ms);
    void setTxAgcHangTime(uint ms);
    void setTxAgcMaxAmplitude(int db);
    void setTxLimiterEnable(bool on);
    void setTxLimiterAttack(double ms);
    void setTxLimiterRelease(uint ms);
    void setTxLimiterHangTime(uint ms);
    void setTxLimiterInputBoost(int db);
    void setTxLimiterMaxAmplitude(int db);
    void setTxClipperEnable(bool on);
    void setTxClipperThreshold(int value);
    void setTxClipperType(uint);
    void setTxClipperKnee(double);
    void setTxClipperOutGain(double);
    void onTxFilterEnable(uint filter, bool on);
    void onTxFilterType(uint filter, uint type);
    void onTxFilterFreq(uint filter, double hz);
    void onTxFilterQuality(uint filter, double q);
    void onTxFilterGain(uint filter, double db);
    void onTxEqualizerEnable(bool on);
    void onTxEqualizerGain(double db);
    void onTxEqualizerBandGain(uint band, double db);
    void onTxEqualizerBandFreq(uint band, double hz);
    void onTxEqualizerBandQuality(uint band, double q);
    void onTxReverbEnable(bool);
    void onTxReverbMix(double);
    void onTxReverbPreDelay(double);
    void onTxReverbEarlyMix(double);
    void onTxReverbRoomSize(double);
    void onTxReverbDensity(double);
    void onTxReverbFreqBand(double);
    void onTxReverbFreqDump(double);
    void onTxReverbDecay(double);
    void onTxReverbGain(double);
    void onTxRotatorEnable(bool on);
    void onTxRotatorTaps(int sections);
    void onTxRotatorFreq(int hz);
    void setTxPreProcEnable(bool on);
    void setTxPreProcAttack(int ms);
    void setTxPreProcRelease(int ms);
    void setTxPreProcBoost(int db);
    void setTxPreProcMode(int mode);
    void onLowlatencyMon(bool on);

    // Transmit bands, filter lengths, tone and voice volume from the options page.
    void changedFilterTxSsb(int);
    void changedFilterTxDigl(int);
    void changedFilterTxDigu(int);
    void changedFilterTxAm(int);
    void changedFilterTxNfm(int);
    void changedNfmTxDiviation(int);
    void changedTxFilterTaps(int);
    void setToneEnable(bool on);
    void setTone2Enable(bool on);
    void setTone1Freq(int hz);
    void setTone2Freq(int hz);
    void changedTxVoiceVolume(int db);

private:
    struct AgcRecord
    {
        int mode = 1;
        double attack = 0.0;
        double decay = 0.0;
        unsigned hang = 0;
        bool enabled = true;
    };
    struct FilterRecord
    {
        int taps;
        int delay;
        double gain;
        double leak;
        bool operator==(const FilterRecord& o) const
        {
            return taps == o.taps && delay == o.delay && gain == o.gain && leak == o.leak;
        }
    };

    struct TxFilterSetting
    {
        int type = 4;
        double frequency = 1000.0;
        double quality = 1.0;
        double gain = 0.0;
    };

    int txSource();
    void readTxInput(int code, std::vector<COMPLEX>& block);
    void processTxBlock(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out, int code);
    void monitorTx(std::vector<COMPLEX>& block);
    void postSpectrum(const Guarded<PanSpectrumMarlet2>& spectrum);
    void serverFailed(const char* where, const std::exception& e);
    void applyAgcPreset(int mode);
    AgcRecord presetOf(int mode) const;
    int rxTapsFor(unsigned mode) const;
    void setThresholds(double rate);
    static void feedResampler(vtrResamplerThread& r, const COMPLEX* x, int n);
    Guarded<PanSpectrumMarlet2> makeSpectrum(int id);
    int receiverIndexOf(QObject* sender) const;
    bool validReceiver(uint receiver) const { return receiver < 2 && receiver < m_receivers.size(); }
    // Flips one per-receiver switch under the receiver's lock; false when it already had that state.
    bool flip(std::vector<char>& bits, uint receiver, bool state, void (vtrReceiverMarlet2::*apply)(bool));

    const int m_receiverCount;
    WorkerPool* m_pool;
    SignalAnalyzerAbstract* m_analyzer;
    BridgeAbstract* m_bridge;
    Options* m_options;
    std::shared_ptr<FunctionsMarlet2DX> m_functions;
    QMetaObject::Connection m_rateConnection;

    std::vector<Guarded<vtrReceiverMarlet2>> m_receivers;
    std::vector<Guarded<IQNotchFilter>> m_notches;
    std::vector<Guarded<PanSpectrumMarlet2>> m_rxSpectra;
    std::vector<Guarded<PanSpectrumMarlet2>> m_txSpectra;
    std::vector<std::shared_ptr<Korvane::QRingBuffer64fc>> m_audioRings;
    std::vector<std::shared_ptr<CircularBuffer<COMPLEX>>> m_iqRings;
    std::vector<Guarded<NoiseBlanker>> m_blankers;
    Guarded<vtrTransmitter> m_transmitter;
    Guarded<kv::Marlet2::vtrTone> m_tone;
    Guarded<vtrMixerMarlet2> m_mixer;
    Guarded<PanSpectrumMarlet2> m_bandScope;
    Guarded<PanSpectrumMarlet2> m_txAnalyzer;
    std::shared_ptr<vtrResamplerThread> m_soundCardResampler;
    std::shared_ptr<vtrResamplerThread> m_audioServerResampler;
    std::shared_ptr<AudioServerNotifyer> m_notifier;
    std::unique_ptr<ToneMixer> m_toneShifter;
    std::unique_ptr<ToneMixer> m_diglShifter;
    std::unique_ptr<ToneMixer> m_diguShifter;
    std::unique_ptr<ToneMixer> m_cwLsbShifter;
    std::unique_ptr<ToneMixer> m_cwUsbShifter;
    std::vector<std::shared_ptr<voiceRecorder>> m_voiceRecorders;
    std::vector<COMPLEX> m_mix;
    CircularBuffer<COMPLEX> m_radioAudio;
    std::vector<float> m_txLine1, m_txLine2;

    // Work buffers of the transmit path and the sound card (grown once to the block size).
    std::vector<COMPLEX> m_txSpectrumInput;
    std::vector<COMPLEX> m_analyzerBuffer;
    std::vector<COMPLEX> m_analyzerDecimated;
    std::vector<COMPLEX> m_scratch;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_tx{false};
    std::atomic<bool> m_toneMode{false};
    std::atomic<bool> m_monitorEnabled{false};
    std::atomic<bool> m_monitorVoiceEnabled{false};
    std::atomic<bool> m_vacActive{false};
    std::atomic<bool> m_bandScopeEnabled{false};
    std::atomic<unsigned> m_txReceiver{0};
    std::atomic<int> m_startMute{0};
    std::atomic<int> m_rxToTxDelay{0};
    std::atomic<int> m_rxToTxDelaySamples{0};
    unsigned m_txMuteCounter = 0; // transmit path only, re-armed by setTx
    double m_txStartGain = 0.0;
    std::atomic<bool> m_txStartRearm{false};
    std::atomic<double> m_sampleRate{39062.5};
    std::atomic<double> m_voiceVolume{1.0};
    std::atomic<double> m_monitorValue{1.0};
    std::atomic<double> m_diglOffset{-2200.0};
    std::atomic<double> m_diguOffset{1500.0};
    double m_diglShown = -2200.0, m_diguShown = 1500.0; // the display shifters' tuning (transmit path)
    double m_nfmDeviation = 6250.0;
    double m_ssbLow = 60.0, m_ssbHigh = 2700.0;
    double m_diglLow = 60.0, m_diglHigh = 2700.0;
    double m_diguLow = 60.0, m_diguHigh = 2700.0;
    double m_amBand = 2700.0, m_nfmBand = 8500.0;
    std::atomic<unsigned> m_micId{0};
    std::atomic<bool> m_voicePlaying{false};
    int m_fftSize = 4096, m_averagingCount = 12, m_averagingType = 0, m_updateTime = 16;
    std::atomic<int> m_zone{0};
    const double m_rampCoefficient;
    std::atomic<double> m_rampCurrent{1.0};
    std::atomic<double> m_rampTarget{1.0};
    std::atomic<IqServerAbstract*> m_iqServer{nullptr};
    std::atomic<AudioServerAbstract*> m_audioServer{nullptr};
    mutable std::mutex m_dspLock;

    std::unique_ptr<std::atomic<unsigned>[]> m_modes;
    std::vector<double> m_centres;
    std::vector<AgcRecord> m_agc;
    std::vector<FilterRecord> m_nr, m_anf;
    // Per-receiver switches, each written under its receiver's lock (bytes, not packed bits, so
    // two receivers' entries never share a word).
    std::vector<char> m_binaural, m_nrOn, m_anfOn, m_subEnabled, m_subInRange;
    std::array<TxFilterSetting, 5> m_txFilterSettings;
    int m_ssbApfGain = 20, m_ssbApfFreq = 700;
    double m_ssbApfQuality = 1.0;

    std::atomic<std::uint64_t> m_droppedJobs{0};
    std::atomic<std::uint64_t> m_serverFailures{0};
};
