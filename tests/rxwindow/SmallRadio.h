/*
 * Answers the device queries with one small, fixed radio. The constants need no setup, while
 * ranges, bands, receiver and transmitter counts, microphones, antennas and the remote flag are
 * read from public fields on each call, so a test can change a field and the next query returns
 * the new value.
 */
#pragma once

#include "DeviceFunctionsAbstract.h"
#include "Modulation.h"
#include "vtrReceiverWindow.h"

// A small radio: three amateur bands in one tuning range, eleven modulations, nine filter presets
// of 1 kHz steps around the carrier, six AGC modes.
class SmallRadio : public DeviceFunctionsAbstract
{
public:
    QList<double> sampleRates() override { return {48000}; }
    QStringList preampNames() override { return {"0", "10"}; }
    double rxSampleRate() override { return 192000; }
    double txSampleRate() override { return 48000; }
    QList<TuningRange> tuningRanges() override { return ranges; }
    QList<AmatureBand> amateurBands() override { return bands; }
    QList<ModulationName> modulations() override
    {
        // The loop index is both the modulation's id and its place in the list, 0 to 10, so the
        // two agree.
        QList<ModulationName> list;
        for (int m = 0; m < 11; ++m)
            list << ModulationName{m, modulationToName(m)};
        return list;
    }
    // The index follows the order of the bands field: 2 is 20M and gets USB, while 160M and 80M
    // get LSB. Reordering bands changes which band this picks.
    int defaultModulation(uint band) override { return band == 2 ? USB : LSB; }
    int receiverCount() override { return receivers; }
    int transmitterCount() override { return transmitters; }
    QList<Microphone> microphones() override { return mics; }
    bool modulationFlagA(int) override { return false; }
    // 1 is the position of "Long" in agcNames().
    int defaultAgcMode(uint) override { return 1; }
    QStringList agcNames() override { return {"Off", "Long", "Slow", "Med", "Fast", "User"}; }
    int defaultFilterId(uint) override { return 0; }
    int maxFilterCount() override { return 9; }
    bool filterFlag() override { return true; }
    bool modulationFlagB(int) override { return false; }
    int filterCount(uint) override { return 9; }
    QString filterName(uint, uint index) override { return QString::number(index + 1) + "K"; }
    // Index 2 gives -1500 to 1500, 3 kHz wide, matching its name "3K". The widest, index 8,
    // reaches 4500 each way and so stays inside filterLimits().
    Edges filterEdges(uint, uint index) override { return {-500.0 * (index + 1), 500.0 * (index + 1)}; }
    int filterMode(uint) override { return 0x101; }
    bool modulationFlagC(int) override { return false; }
    bool deviceFlagA() override { return false; }
    Edges filterLimits(uint) override { return {-10000, 10000}; }
    bool hasVox() override { return true; }
    double deviceRate() override { return 0; }
    bool isRemote() override { return remote; }
    QStringList rxHfAntennas() override { return rxHf; }
    QStringList txHfAntennas() override { return txHf; }

    // In hertz, like bands; the single range has to span every band listed below.
    QList<TuningRange> ranges{{0, 160000000, "RF"}};
    QList<AmatureBand> bands{{1800000, 2000000, "160M"}, {3500000, 3800000, "80M"}, {14000000, 14350000, "20M"}};
    int receivers = 2;
    int transmitters = 1;
    bool remote = false;
    QList<Microphone> mics{{0, "Mic 1"}, {1, "Mic 2"}};
    QStringList rxHf{"A1", "A2", "A3"};
    QStringList txHf{"A1", "A2"};
};
