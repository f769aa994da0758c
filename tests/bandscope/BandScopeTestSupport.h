#pragma once

#include "DeviceFunctionsAbstract.h"

// Capabilities of a radio with a chosen band-scope bandwidth and band list.
class FakeFunctions : public DeviceFunctionsAbstract
{
public:
    explicit FakeFunctions(double bandwidth = 80000000.0) : m_bandwidth(bandwidth) {}

    double bandScopeBandwidth() override { return m_bandwidth; }
    QList<AmatureBand> amateurBands() override { return bands; }
    QList<double> sampleRates() override { return {}; }
    QStringList preampNames() override { return {}; }
    double rxSampleRate() override { return 48000; }
    double txSampleRate() override { return 48000; }
    QList<TuningRange> tuningRanges() override { return {}; }
    QList<ModulationName> modulations() override { return {}; }
    int defaultModulation(uint) override { return 0; }
    int receiverCount() override { return 2; }
    int transmitterCount() override { return 1; }
    QList<Microphone> microphones() override { return {}; }
    bool modulationFlagA(int) override { return false; }
    int defaultAgcMode(uint) override { return 0; }
    QStringList agcNames() override { return {}; }
    int defaultFilterId(uint) override { return 0; }
    int maxFilterCount() override { return 0; }
    bool filterFlag() override { return false; }
    bool modulationFlagB(int) override { return false; }
    int filterCount(uint) override { return 0; }
    QString filterName(uint, uint) override { return {}; }
    Edges filterEdges(uint, uint) override { return {}; }
    int filterMode(uint) override { return 0; }
    bool modulationFlagC(int) override { return false; }
    bool deviceFlagA() override { return false; }
    Edges filterLimits(uint) override { return {}; }
    bool hasVox() override { return false; }
    double deviceRate() override { return 0; }

    QList<AmatureBand> bands;

private:
    double m_bandwidth;
};
