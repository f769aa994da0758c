#pragma once

#include "DeviceFunctionsAbstract.h"

namespace vtr::test {

// Capabilities of a radio that has nothing: one receiver, no transmitter, no rates, bands,
// modulations or filters. Only what has no default is answered; tests derive from it and
// override what they need.
class BlankFunctions : public DeviceFunctionsAbstract
{
public:
    QList<double> sampleRates() override { return {}; }
    QStringList preampNames() override { return {}; }
    double rxSampleRate() override { return 0; }
    double txSampleRate() override { return 0; }
    QList<TuningRange> tuningRanges() override { return {}; }
    QList<AmatureBand> amateurBands() override { return {}; }
    QList<ModulationName> modulations() override { return {}; }
    int defaultModulation(uint) override { return 0; }
    int receiverCount() override { return 1; }
    int transmitterCount() override { return 0; }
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
};

} // namespace vtr::test
