#pragma once

#include "BlankFunctions.h"

// Capabilities of a radio with a chosen band-scope bandwidth and band list.
class FakeFunctions : public vtr::test::BlankFunctions
{
public:
    explicit FakeFunctions(double bandwidth = 80000000.0) : m_bandwidth(bandwidth) {}

    double bandScopeBandwidth() override { return m_bandwidth; }
    QList<AmatureBand> amateurBands() override { return bands; }
    double rxSampleRate() override { return 48000; }
    double txSampleRate() override { return 48000; }
    int receiverCount() override { return 2; }
    int transmitterCount() override { return 1; }

    QList<AmatureBand> bands;

private:
    double m_bandwidth;
};
