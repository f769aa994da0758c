#pragma once

#include "DeviceFunctionsAbstract.h"

#include <memory>

// The radio's capabilities. One object, made when the plug-in object is constructed and shared by
// it and the radio control; only preampCommon changes after construction.
class FunctionsMarlet2DX : public DeviceFunctionsAbstract
{
public:
    // The radio's object with its lists filled: one transmitter, two receivers, 39062.5 Hz and
    // 36000 Hz for both directions, and the bands of the plug-in's band plan at this moment.
    static std::shared_ptr<FunctionsMarlet2DX> create();

    FunctionsMarlet2DX(int transmitters, int receivers, double rxSampleRate, double txSampleRate,
        double rxBandwidth, double txBandwidth);

    // Fills the seven lists; the band list from AmateurRegion::instance() (without 0.7M and
    // without the bands the plan does not enable).
    void fillLists();

    void setPreampCommon(bool state) { m_preampCommon = state; }
    // The rates and bandwidths of the sample rate the operator chose.
    void setSampleRates(double rx, double tx)
    {
        m_rxSampleRate = rx;
        m_txSampleRate = tx;
    }
    void setBandwidths(double rx, double tx)
    {
        m_rxBandwidth = rx;
        m_txBandwidth = tx;
    }

    uint flagsToIndex(bool attenuator, bool preamp) override;
    void preampFlags(uint index, bool* attenuator, bool* preamp) override;
    int functionsVersion() override { return 100; }
    QList<double> sampleRates() override { return m_sampleRates; }
    QStringList preampNames() override { return m_preampNames; }
    double rxSampleRate() override { return m_rxSampleRate; }
    double txSampleRate() override { return m_txSampleRate; }
    double rxBandwidth() override { return m_rxBandwidth; }
    double txBandwidth() override { return m_txBandwidth; }
    bool hasBandScope() override { return true; }
    QList<TuningRange> tuningRanges() override { return m_tuningRanges; }
    QList<AmatureBand> amateurBands() override { return m_amateurBands; }
    int bandOfIndex(uint) override { return 0; }
    // The first band whose edges (inclusive) hold freq, or -1.
    int bandIndex(double freq) override;
    QList<ModulationName> modulations() override { return m_modulations; }
    int defaultModulation(uint band) override;
    int receiverCount() override { return m_receiverCount; }
    int transmitterCount() override { return m_transmitterCount; }
    QList<Microphone> microphones() override { return m_microphones; }
    bool modulationFlagA(int modulation) override;
    int defaultAgcMode(uint modulation) override;
    QStringList agcNames() override { return m_agcNames; }
    int defaultFilterId(uint modulation) override;
    int maxFilterCount() override { return presetCount; }
    bool filterFlag() override { return true; }
    bool modulationFlagB(int modulation) override;
    int filterCount(uint modulation) override;
    // Empty for an unknown modulation or an index above 8.
    QString filterName(uint modulation, uint index) override;
    // {0, 0} for a modulation above 10 or an index above 8.
    Edges filterEdges(uint modulation, uint index) override;
    int filterMode(uint modulation) override;
    bool modulationFlagC(int modulation) override;
    bool deviceFlagA() override { return true; }
    Edges filterLimits(uint modulation) override;
    bool hasVox() override { return true; }
    bool hasFan() override { return true; }
    bool deviceFlagB() override { return true; }
    bool deviceFlagC() override { return true; }
    int defaultPreampIndex() override { return 2; }
    bool preampPerBand() override { return m_preampPerBand; }
    bool preampCommon() override { return m_preampCommon; }
    double deviceRate() override { return 39062.5; }
    int rxAntennaCount() override { return m_rxAntennaCount; }
    int txAntennaCount() override { return m_txAntennaCount; }
    int rxVhfAntennaCount() override { return 2; }
    int txVhfAntennaCount() override { return 2; }
    int extCtrlBitCount() override { return 7; }
    QStringList rxHfAntennas() override;
    QStringList txHfAntennas() override;
    QStringList rxVhfAntennas() override;
    QStringList txVhfAntennas() override;
    bool hasAdcIn() override { return true; }
    bool hasDacOut() override { return true; }

    static constexpr int presetCount = 9;

private:
    int m_transmitterCount;
    int m_receiverCount;
    double m_rxSampleRate;
    double m_txSampleRate;
    double m_rxBandwidth;
    double m_txBandwidth;
    bool m_preampPerBand = true;
    bool m_preampCommon = true;
    int m_rxAntennaCount = 3;
    int m_txAntennaCount = 3;
};
