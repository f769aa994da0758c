#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a radio can do, as the program adapts its windows to it: receivers and transmitters,
// bands, modulations, filter presets, sample rates, preamplifier steps, AGC modes, microphones,
// antennas and a number of flags and defaults. Not a QObject. The device plug-in and the program
// compile this one declaration, so the order of the virtual operations is a binary contract.
class DeviceFunctionsAbstract
{
public:
    // One band of the band list.
    struct AmatureBand
    {
        quint64 lower = 0; // Hz
        quint64 upper = 0; // Hz
        QString name; // "160M" ... "2M"
    };
    struct Microphone
    {
        int id = 0;
        QString name;
    };
    struct ModulationName
    {
        int modulation = 0; // a Modulation value
        QString name;
    };
    struct TuningRange
    {
        quint64 lower = 0; // Hz
        quint64 upper = 0; // Hz
        QString name;
    };
    // A pass band or a range of edges, in Hz relative to the carrier: {low, high}.
    using Edges = QPair<double, double>;

    DeviceFunctionsAbstract() = default;
    virtual ~DeviceFunctionsAbstract();

    virtual uint flagsToIndex(bool attenuator, bool preamp)
    {
        Q_UNUSED(attenuator)
        Q_UNUSED(preamp)
        return 0;
    }
    // Either pointer may be null.
    virtual void preampFlags(uint index, bool* attenuator, bool* preamp);
    virtual int functionsVersion() { return 30; }
    virtual bool hasCwTone() { return true; }
    virtual bool hasIqRecorder() { return true; }
    virtual double bandScopeBandwidth() { return 80000000.0; }
    virtual QList<double> sampleRates() = 0;
    virtual QStringList preampNames() = 0;
    virtual bool hasPreampValue() { return false; }
    virtual float preampValueLevel() { return -30.0f; }
    virtual int preampValueDefault() { return 0; }
    virtual float preampValueFactor() { return 0.5f; }
    virtual double rxSampleRate() = 0;
    virtual double txSampleRate() = 0;
    virtual double rxBandwidth() { return rxSampleRate(); }
    virtual double txBandwidth() { return txSampleRate(); }
    virtual bool hasBandScope() { return false; }
    virtual QList<TuningRange> tuningRanges() = 0;
    virtual QList<AmatureBand> amateurBands() = 0;
    virtual int bandOfIndex(uint value)
    {
        Q_UNUSED(value)
        return 0;
    }
    virtual int bandIndex(double freq)
    {
        Q_UNUSED(freq)
        return 0;
    }
    virtual QList<ModulationName> modulations() = 0;
    virtual int defaultModulation(uint band) = 0;
    virtual int receiverCount() = 0;
    virtual int transmitterCount() = 0;
    virtual QList<Microphone> microphones() = 0;
    virtual bool modulationFlagA(int modulation) = 0;
    virtual int defaultAgcMode(uint modulation) = 0;
    virtual QStringList agcNames() = 0;
    virtual int defaultFilterId(uint modulation) = 0;
    virtual int maxFilterCount() = 0;
    virtual bool filterFlag() = 0;
    virtual bool modulationFlagB(int modulation) = 0;
    virtual int filterCount(uint modulation) = 0;
    virtual QString filterName(uint modulation, uint index) = 0;
    virtual Edges filterEdges(uint modulation, uint index) = 0;
    virtual int filterMode(uint modulation) = 0;
    virtual bool modulationFlagC(int modulation) = 0;
    virtual bool deviceFlagA() = 0;
    virtual Edges filterLimits(uint modulation) = 0;
    virtual bool hasVox() = 0;
    virtual bool hasFan() { return false; }
    virtual bool deviceFlagB() { return false; }
    virtual bool deviceFlagC() { return false; }
    virtual bool deviceFlagD() { return false; }
    virtual int defaultPreampIndex() { return 0; }
    virtual bool preampPerBand() { return true; }
    virtual bool preampCommon() { return false; }
    virtual double deviceRate() = 0;
    virtual int rxAntennaCount() { return 1; }
    virtual int txAntennaCount() { return 1; }
    virtual int rxVhfAntennaCount() { return 0; }
    virtual int txVhfAntennaCount() { return 0; }
    virtual int extCtrlBitCount() { return 0; }
    virtual bool deviceFlagE() { return false; }
    virtual QStringList rxHfAntennas() { return {}; }
    virtual QStringList txHfAntennas() { return {}; }
    virtual QStringList rxVhfAntennas() { return {}; }
    virtual QStringList txVhfAntennas() { return {}; }
    virtual QStringList extraListA() { return {}; }
    virtual QStringList extraListB() { return {}; }
    // The two extra flags of the receiver window's antenna indicator.
    virtual bool hasAdcIn() { return false; }
    virtual bool hasDacOut() { return false; }
    virtual bool isRemote() { return false; }
    virtual bool deviceFlagF() { return false; }
    virtual bool deviceFlagG() { return true; }

protected:
    QList<double> m_sampleRates;
    QList<Microphone> m_microphones;
    QList<ModulationName> m_modulations;
    QList<AmatureBand> m_amateurBands;
    QList<TuningRange> m_tuningRanges;
    QStringList m_preampNames;
    QStringList m_agcNames;
};
