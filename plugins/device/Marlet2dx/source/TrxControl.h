#pragma once

#include "CwParam.h"
#include "Modulation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>

class CwControlAbstract;
class DspMarlet2DX;
class MonControl;
class TrxEnableControl;

// Holds back the transmit frequency reported to the radio: at once, or, while break-in keying is
// on, 40 ms after the last change.
class FreqTimeout : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 40;

    explicit FreqTimeout(QObject* parent = nullptr);

    // Nothing when x equals the stored frequency within a relative 1e-12.
    void setFrequency(double x);
    double frequency() const { return m_frequency; }
    void setImmediate(bool on) { m_immediate = on; }
    bool immediate() const { return m_immediate; }
    bool pending() const { return m_pending; }
    // Sends a pending value now.
    void flush();
    // The repeating tick that sends a pending value; it stops at a tick with none.
    QTimer& timer() { return m_timer; }

    static bool sameFrequency(double a, double b);

signals:
    void frequencyChanged(double value);

public slots:
    void update();

private:
    QTimer m_timer;
    double m_frequency = 0.0;
    bool m_immediate = true;
    bool m_pending = false;
};

// Decides when the radio transmits: one request flag per PTT source (six per transceiver, five
// global), transmission from the first request until the last one is withdrawn, the tone (tune)
// transmission, keying forwarded to the key sink, the transmit frequency, the VAC source and the
// CW state. Lives on the main thread; the serial keyer's key slots (setKeyer_SecondaryKey and
// setKeyer_SecondaryKey2) may run on the timer thread and touch only atomic state.
class TrxControl : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxTransceivers = 2;
    static constexpr quint32 kDefaultVoxTimeoutMs = 500;
    static constexpr quint32 kMaxTxToRxDelayMs = 1000;

    struct TrxState
    {
        quint32 mode = 0;
        bool toneGui = false;
        bool pttGui = false;
        bool pttCom = false;
        bool pttCom2 = false;
        bool pttVelkor = false;
        bool pttFootSw = false;
        bool pttAny = false;
        bool ssbCwMode = false;
        bool breakIn = false;
        std::atomic<bool> keyDown{false};
        bool voxAvalible = false;
        std::atomic<bool> mox{false};
        std::atomic<bool> toneActive{false};

        bool anyRequest() const { return pttGui || pttVelkor || pttCom || pttCom2 || pttFootSw || pttAny; }
    };

    TrxControl(TrxEnableControl* trxEnableControl, DspMarlet2DX* dsp, MonControl* monControl);
    ~TrxControl() override;

    // The key sink (the device control). Until it is set, keying and receive transitions key nothing.
    void setKeySink(CwControlAbstract* sink) { m_keySink.store(sink); }
    CwControlAbstract* keySink() const { return m_keySink.load(); }

    TrxEnableControl* trxEnableControl() const { return m_trxEnableControl; }

    // Drive and tone drive per transceiver (0 and 1); 0 for any other index.
    void setDrive(uint tranceiver, float value);
    float drive(uint tranceiver) const;
    void setToneDrive(uint tranceiver, float value);
    float toneDrive(uint tranceiver) const;

    // Index of the first transceiver transmitting (resp. sending a tone), -1 when none.
    int moxTranceiver() const;
    int toneTranceiver() const;
    // The transceiver VOX acts on, -1 when none qualifies.
    int voxTranceiver() const;

    const TrxState& state(uint tranceiver) const { return *m_trx.at(tranceiver); }
    uint tranceiverCount() const { return m_tranceiverCount.load(); }
    quint32 timeoutTxToRxMs() const { return m_txToRxDelay; }
    int voxTimeoutMs() const { return m_voxTimer.interval(); }
    const SDR::CwParam& cwParam() const { return m_cwParam; }
    const SDR::CwParam& cwStateSent() const { return m_cwStateSent; }
    double digLOffset() const { return m_digLOffset; }
    double digUOffset() const { return m_digUOffset; }
    FreqTimeout& freqTimeout() { return m_freqTimeout; }

signals:
    void trxLock(uint transmitter, bool state);
    void moxEnable(uint transmitter, bool state);
    void moxChacked(uint transmitter, bool state);
    void toneChacked(uint transmitter, bool state);
    void voxEnabled(uint transmitter, bool state);
    void txFreq(double value);
    void mox(bool state);
    void tone(bool state);
    void cwState(SDR::CwParam param);
    void keyerProg(uint transmitter, bool key);
    void keyerProg(uint transmitter, bool dash, bool dot);
    void startTimeout();

public slots:
    void forceToRx();
    void setReceivers(uint value);
    void setStart(bool state);
    void setTimeoutTxToRx(uint ms);
    bool isMox() const { return moxTranceiver() >= 0; }
    bool isTone() const { return toneTranceiver() >= 0; }
    bool txFromCW() const { return m_txFromCw; }
    bool rxFromCW() const;
    int currentTranceiver() const;
    void setDigLOffset(int value);
    void setDigUOffset(int value);
    void setVoxAvalible(bool state);
    void setVoxAvalible(uint tranceiver, bool state);
    bool voxAvalible() const;
    bool voxAvalible(uint tranceiver) const;
    void setVoxTimeout(int ms);
    void setModulation(uint tranceiver, Modulation mode);
    void setCw(SDR::CwParam& param);
    void setTone_GUI(uint transmitter, bool state);
    void setPtt_CW(bool state);
    void setPtt_MH31(bool state);
    void setPtt_VOX(bool state);
    void setPtt_PB(bool state);
    void setDash(bool state);
    void setDot(bool state);
    void setPtt_GUI(uint transmitter, bool state);
    void setPtt_Velkor(uint transmitter, bool state);
    void setPtt_COM(uint transmitter, bool state);
    void setPtt_COM2(uint transmitter, bool state);
    void setPtt_FootSw(uint transmitter, bool state);
    void setPtt_ANY(uint transmitter, bool state);
    void setPtt_SecondaryKey(uint transmitter, bool state);
    void setPtt_SecondaryKey2(uint transmitter, bool state);
    void setKeyer_SecondaryKey(uint transmitter, bool key);
    void setKeyer_SecondaryKey(uint transmitter, bool dash, bool dot);
    void setKeyer_SecondaryKey2(uint transmitter, bool key);
    void setKeyer_SecondaryKey2(uint transmitter, bool dash, bool dot);
    void setKeyer_CAT(uint transmitter, bool key);
    void setKeyer_CAT(uint transmitter, bool dash, bool dot);
    void setKeyer_Velkor(uint transmitter, bool key);
    void setKeyer_Velkor(uint transmitter, bool dash, bool dot);
    double currentTxFreq() const { return m_freqTimeout.frequency(); }

private slots:
    void onStopTimeout();
    void updateToneFreqState();
    void updateTxFreqState();
    void updateCwState();
    void updateVacState();
    void voxTimeout();
    void timeoutTxToRx();

private:
    // The request flags, per transceiver and global.
    enum class Source { Gui, Velkor, Com, Com2, FootSw, Any, Pb, Mh31, Cw, Vox, SecondaryKey };

    TrxState& trx(int t) { return *m_trx[std::size_t(t)]; }
    const TrxState& trx(int t) const { return *m_trx[std::size_t(t)]; }
    bool isTxAllowed(uint t) const;
    bool anyGlobal() const { return m_pttPb || m_pttMh31 || m_pttCw || m_pttVox || m_pttSecondaryKey; }
    bool isSet(int t, Source s) const;
    // The source's request is the only one set among t's requests and the global ones.
    bool onlyRequest(int t, Source s) const;
    // No request of t and no global request is set but the listed ones.
    bool allClearBut(int t, std::initializer_list<Source> except) const;

    // Per-transceiver and global start routines: start, or join a running transmission.
    void setTxFrom(int t, Source s);
    void joinTransceiverSource(int t, Source s);
    void joinGlobalSource(int t, Source s);
    void startCw();
    void beginTxToRx();
    void clearRecords();
    void monitorModeUpdate(int t);
    void monitorToneClear();
    // Sends x at once, and only once. In receive a value the radio already has is not sent again;
    // 'resend' sends it all the same (a key-down confirms it).
    void setTxFrequencyNow(double x, bool resend);
    void keyerFrom(uint t, bool key);
    void keyerFrom(uint t, bool dash, bool dot);
    void sinkKey(bool key);
    void sinkPaddle(bool dash, bool dot);
    bool setPerTransceiverRequest(uint t, bool state, bool TrxState::*flag, Source s);
    bool setGlobalRequest(bool state, bool& flag);

    bool m_txFromCw = false;
    QElapsedTimer m_rxFromCwTimer;
    quint32 m_txToRxDelay = 0;
    std::atomic<uint> m_tranceiverCount{1};
    const int m_mainTranceiver = 0;
    SDR::CwParam m_cwParam;
    SDR::CwParam m_cwStateSent;
    std::array<std::unique_ptr<TrxState>, kMaxTransceivers> m_trx;
    TrxEnableControl* m_trxEnableControl;
    DspMarlet2DX* m_dsp;
    MonControl* m_monControl;
    bool m_pttPb = false;
    bool m_pttMh31 = false;
    bool m_pttCw = false;
    bool m_pttVox = false;
    bool m_pttSecondaryKey = false;
    bool m_dash = false;
    bool m_dot = false;
    double m_digLOffset = 0.0;
    double m_digUOffset = 0.0;
    QTimer m_voxTimer;
    std::atomic<CwControlAbstract*> m_keySink{nullptr};
    FreqTimeout m_freqTimeout;
    std::array<float, kMaxTransceivers> m_drive{};
    std::array<float, kMaxTransceivers> m_toneDrive{};
};
