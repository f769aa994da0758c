// The transmitter's profile files: "tx_equalizer_profiles.ini" and "tx_proc_profiles.ini". The
// first input byte chooses the file, the rest is its content.
#include "FuzzEnv.h"
#include "TxProfiles.h"

#include <QSet>

#include <cmath>

// Writes each input to one scratch file, reads it back through a newly built store and checks the
// profiles that come out. Both kinds of store go through checkUnique and checkEqualizer, while
// checkEqualizerRanges applies to the equalizer store alone. The path is set once at start-up and
// reused by every input, so each run overwrites the file and ends by dropping its settings.
static QString g_path;

namespace {

void checkEqualizer(const TxEqualizerProfile& p)
{
    // The sizes come first because the loop below indexes all three lists up to kTxEqualizerBands.
    FUZZ_CHECK(p.bandGains.size() == kTxEqualizerBands);
    FUZZ_CHECK(p.bandFreqs.size() == kTxEqualizerBands);
    FUZZ_CHECK(p.bandQualities.size() == kTxEqualizerBands);
    FUZZ_CHECK(std::isfinite(p.gain));
    for (int i = 0; i < kTxEqualizerBands; ++i)
        FUZZ_CHECK(std::isfinite(p.bandGains[i]) && std::isfinite(p.bandFreqs[i])
                   && std::isfinite(p.bandQualities[i]));
}

// What the equalizer file reader limits its values to.
void checkEqualizerRanges(const TxEqualizerProfile& p)
{
    // Both ends are allowed, so a gain of exactly -20 or 20 passes.
    FUZZ_CHECK(p.gain >= -20 && p.gain <= 20);
    for (int i = 0; i < kTxEqualizerBands; ++i)
        FUZZ_CHECK(p.bandGains[i] >= -20 && p.bandGains[i] <= 20 && p.bandFreqs[i] >= 20
                   && p.bandFreqs[i] <= 20000 && p.bandQualities[i] >= 0.01 && p.bandQualities[i] <= 30);
}

template <typename List>
void checkUnique(const List& names)
{
    // A set drops repeats: names A, B, A leave 2 entries against 3 and fail the check. An empty
    // list passes.
    FUZZ_CHECK(QSet<QString>(names.begin(), names.end()).size() == names.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    g_path = vtr::fuzz::root() + QStringLiteral("/profiles.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The selector byte is left out, so a one-byte input gives an empty file.
    vtr::fuzz::writeFile(g_path, vtr::fuzz::bytes(data + 1, size - 1));
    if (data[0] & 1) {
        TxProcProfileStore store(g_path);
        store.readTxProcProfiles();
        const QStringList names = store.txProcProfileNames();
        checkUnique(names);
        for (const TxProcProfile& p : store.profiles()) {
            FUZZ_CHECK(!p.name.isEmpty());
            checkEqualizer(p.equalizer);
            FUZZ_CHECK(std::isfinite(p.noiseGateRatio) && std::isfinite(p.compressorRatio)
                       && std::isfinite(p.limiterAttack) && std::isfinite(p.agcAttack)
                       && std::isfinite(p.clipperKnee) && std::isfinite(p.clipperOutGain));
            for (int i = 0; i < kTxFilters; ++i)
                FUZZ_CHECK(std::isfinite(p.filterQuality[std::size_t(i)])
                           && std::isfinite(p.filterGain[std::size_t(i)]));
        }
    } else {
        TxEqualizerProfileStore store(g_path);
        store.readTxEqualizerProfiles();
        const QStringList names = store.txEqualizerProfileNames();
        checkUnique(names);
        // Even an empty or damaged file must yield the "Default" entry in first place; the
        // emptiness test precedes first(), which needs an element.
        FUZZ_CHECK(!names.isEmpty() && names.first() == QLatin1String("Default"));
        for (const TxEqualizerProfile& p : store.profiles()) {
            checkEqualizer(p);
            checkEqualizerRanges(p);
        }
    }
    // The store went out of scope with its branch, so none is open on the file here.
    vtr::fuzz::forgetSettingsFile(g_path);
    vtr::fuzz::endInput();
    return 0;
}
