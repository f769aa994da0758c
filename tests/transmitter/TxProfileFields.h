/*
 * Flattens a processing profile into a list of name and value pairs and compares two profiles
 * through those lists. The values are held as QVariant, so numbers, switches and texts share one
 * loop, and a mismatch is reported with the profile and field it belongs to. Both sides come from
 * the same function, so equal positions always mean the same field. A field added to the profile
 * has to be added to the list as well, or comparisons pass over it.
 */
#pragma once

// Field-by-field comparison of processing profiles for the transmitter window's tests.
#include "TxProfiles.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Every field, named, so a failure says which one differs.
inline std::vector<std::pair<std::string, QVariant>> fields(const TxProcProfile& p)
{
    // The names are also lookup keys for the test of the built-in values, so renaming one here
    // means renaming it there.
    std::vector<std::pair<std::string, QVariant>> f{
        {"name", p.name}, {"dcBlockEnable", p.dcBlockEnable}, {"dcBlockTau", p.dcBlockTau},
        {"noiseGateEnable", p.noiseGateEnable}, {"noiseGateRatio", p.noiseGateRatio},
        {"noiseGateThreshold", p.noiseGateThreshold}, {"noiseGateAttack", p.noiseGateAttack},
        {"noiseGateRelease", p.noiseGateRelease}, {"compressorEnable", p.compressorEnable},
        {"compressorRatio", p.compressorRatio}, {"compressorThreshold", p.compressorThreshold},
        {"compressorAttack", p.compressorAttack}, {"compressorRelease", p.compressorRelease},
        {"compressorType", p.compressorType}, {"compressorKnee", p.compressorKnee}, {"limiterEnable", p.limiterEnable},
        {"limiterAttack", p.limiterAttack}, {"limiterRelease", p.limiterRelease}, {"limiterHangTime", p.limiterHangTime},
        {"limiterInputBoost", p.limiterInputBoost}, {"limiterMaxAmplitude", p.limiterMaxAmplitude},
        {"eq.name", p.equalizer.name}, {"eq.enable", p.equalizer.enable}, {"eq.gain", p.equalizer.gain},
        {"agcEnable", p.agcEnable}, {"agcAttack", p.agcAttack}, {"agcRelease", p.agcRelease},
        {"agcHangTime", p.agcHangTime}, {"agcMaxAmplitude", p.agcMaxAmplitude}, {"clipperEnable", p.clipperEnable},
        {"clipperThreshold", p.clipperThreshold}, {"clipperType", p.clipperType}, {"clipperKnee", p.clipperKnee},
        {"clipperOutGain", p.clipperOutGain}, {"rotatorEnable", p.rotatorEnable}, {"rotatorFreq", p.rotatorFreq},
        {"rotatorTaps", p.rotatorTaps}, {"reverbEnable", p.reverbEnable}, {"reverbMix", p.reverbMix},
        {"reverbDelay", p.reverbDelay}, {"reverbEarlyMix", p.reverbEarlyMix}, {"reverbRoomSize", p.reverbRoomSize},
        {"reverbDensity", p.reverbDensity}, {"reverbBand", p.reverbBand}, {"reverbDamping", p.reverbDamping},
        {"reverbDecay", p.reverbDecay}, {"reverbGain", p.reverbGain}, {"preProcEnable", p.preProcEnable},
        {"preProcAttack", p.preProcAttack}, {"preProcRelease", p.preProcRelease}, {"preProcBoost", p.preProcBoost},
        {"preProcMode", p.preProcMode}};
    // Names count from 1 while the arrays and the file keys count from 0: filterFreq[0] appears as
    // "filterFreq1" and is stored as filter_freq_0.
    for (int j = 0; j < kTxFilters; ++j) {
        const std::string n = std::to_string(j + 1);
        f.push_back({"filterEnable" + n, p.filterEnable[j]});
        f.push_back({"filterType" + n, p.filterType[j]});
        f.push_back({"filterFreq" + n, p.filterFreq[j]});
        f.push_back({"filterQuality" + n, p.filterQuality[j]});
        f.push_back({"filterGain" + n, p.filterGain[j]});
    }
    for (int k = 0; k < kTxEqualizerBands; ++k) {
        const std::string n = std::to_string(k + 1);
        // value() gives 0.0 past the end, so a band list that is too short is not read out of
        // bounds.
        f.push_back({"eq.bandGain" + n, p.equalizer.bandGains.value(k)});
        f.push_back({"eq.bandFreq" + n, p.equalizer.bandFreqs.value(k)});
        f.push_back({"eq.bandQuality" + n, p.equalizer.bandQualities.value(k)});
    }
    return f;
}

inline void expectSameProfile(const TxProcProfile& actual, const TxProcProfile& expected)
{
    const auto a = fields(actual), e = fields(expected);
    // A fatal failure leaves this helper but not the test that called it.
    ASSERT_EQ(a.size(), e.size());
    // Carries on after a mismatch, so one run names every field that differs.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].second, e[i].second) << expected.name.toStdString() << ": " << a[i].first;
}

