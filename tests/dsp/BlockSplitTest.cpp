// Blocks that carry their state across calls give the same output for one long block as for the
// same samples cut into short blocks of uneven lengths.
#include "AutoNotch.h"
#include "BiQuadEqualizer.h"
#include "BiQuadFilter.h"
#include "DcBlocker.h"
#include "DemodSAM.h"
#include "DspTestUtil.h"
#include "FastFir.h"
#include "FftEqualizer.h"
#include "FftFilter.h"
#include "FrequencyShifter.h"
#include "IirFilter.h"
#include "ParametricEqualizer.h"
#include "PeakLimiter.h"
#include "SurrounfCW.h"
#include "ToneMixer.h"
#include "vtrDemodAM.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using BlockRun = std::function<void(COMPLEX*, int)>;

// One block under test. make hands the ownership to the caller's pointer, because the returned
// call doesn't keep the block alive.
struct Case {
    const char* name;
    // Makes a fresh, configured block and returns its process call.
    std::function<BlockRun(std::shared_ptr<void>&)> make;
};

// Wraps a block type, its setup and its process call into one make function that hides the type,
// so that unlike classes fit in one table. setup and process are captured by copy and outlive this
// call. Each call of make constructs a new T, so two calls give two blocks with the same settings
// and no shared state.
template <typename T, typename Setup, typename Process>
std::function<BlockRun(std::shared_ptr<void>&)> block(Setup setup, Process process)
{
    return [=](std::shared_ptr<void>& keep) {
        auto b = std::make_shared<T>();
        setup(*b);
        // shared_ptr<void> still destroys the object as a T. The returned call holds just the bare
        // pointer p, so it may be used only while keep is alive.
        keep = b;
        T* p = b.get();
        return BlockRun([=](COMPLEX* d, int n) { process(*p, d, n); });
    };
}

// The blocks with their settings. Those with a switch are turned on, since a bypassed block would
// hand its input through and pass the comparison without using its state.
std::vector<Case> cases()
{
    return {
        {"FftFilter", block<FftFilter>([](FftFilter& f) { f.init(-0.1, 0.2, 500); },
                                       [](FftFilter& f, COMPLEX* d, int n) { f.process(d, unsigned(n)); })},
        {"FftFilter 1600", block<FftFilter>(
                               [](FftFilter& f) {
                                   // 1600 is longer than any of the short pieces, 1000 at most,
                                   // but shorter than the 6000-sample run.
                                   f.setBlockLength(1600);
                                   f.init(-0.06, 0.06, 1500);
                               },
                               [](FftFilter& f, COMPLEX* d, int n) { f.process(d, unsigned(n)); })},
        {"FastFir", block<FastFir>([](FastFir& f) { f.init(0.0003, 0.08, 1537); },
                                   [](FastFir& f, COMPLEX* d, int n) { f.process(d, n); })},
        {"IirFilter", block<IirFilter>([](IirFilter& f) { f.init(1, 1, 300, 39062.5, 6, 0.5); },
                                       [](IirFilter& f, COMPLEX* d, int n) { f.process(d, unsigned(n)); })},
        {"FftEqualizer", block<FftEqualizer>(
                             [](FftEqualizer& e) {
                                 e.setSampleRate(39062.5);
                                 e.setGains({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 5, 6, 8, 10, 12, 0});
                                 e.setEnabled(true);
                             },
                             [](FftEqualizer& e, COMPLEX* d, int n) { e.process(d, unsigned(n)); })},
        {"BiQuadFilter", block<BiQuadFilter>(
                             [](BiQuadFilter& f) {
                                 f.init(BiQuadFilter::PEAK, 0.02, 2, 12);
                                 f.setEnabled(true);
                             },
                             [](BiQuadFilter& f, COMPLEX* d, int n) { f.process(d, n, 0.0); })},
        {"BiQuadEqualizer", block<BiQuadEqualizer>(
                                [](BiQuadEqualizer& e) {
                                    // Eighteen gains, one per band, with mixed signs so that
                                    // boosting and cutting sections both carry state.
                                    e.setGains({3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 6, 5, 4, 3, 2, 1, 0, -1});
                                    e.setEnable(true);
                                },
                                [](BiQuadEqualizer& e, COMPLEX* d, int n) { e.process(d, n); })},
        {"TxEqualizer", block<TxEqualizer>(
                            [](TxEqualizer& e) {
                                e.setEnabled(true);
                                e.setBandGain(2, 9);
                                // The overall gain glides to -4 dB with a 50 ms time constant,
                                // about 1953 samples. It is still moving over much of the
                                // 6000-sample run, so its position has to carry across calls too.
                                e.setGain(-4);
                            },
                            [](TxEqualizer& e, COMPLEX* d, int n) { e.process(d, unsigned(n)); })},
        {"ToneMixer", block<ToneMixer>(
                          [](ToneMixer& m) {
                              m.setFrequency(0.0123);
                              m.setSecondFrequency(-0.31);
                              // Turns on the second mixing stage as well, so two oscillators must
                              // continue their phase from one piece to the next.
                              m.setSecondStage(true);
                          },
                          [](ToneMixer& m, COMPLEX* d, int n) { m.process(d, n); })},
        {"FrequencyShifter", block<FrequencyShifter>([](FrequencyShifter& s) { s.setFrequency(700 / 39062.5); },
                                                     [](FrequencyShifter& s, COMPLEX* d, int n) { s.process(d, unsigned(n)); })},
        {"AutoNotch", block<AutoNotch>(
                          [](AutoNotch& a) {
                              a.on = 1;
                              a.mu = 0.01;
                          },
                          [](AutoNotch& a, COMPLEX* d, int n) { a.process(d, n); })},
        {"DcBlocker", block<DcBlocker>([](DcBlocker&) {}, [](DcBlocker& b, COMPLEX* d, int n) { b.process(d, n); })},
        {"DcBlockFilter", block<DcBlockFilter>([](DcBlockFilter& b) { b.setPole(0.98); },
                                               [](DcBlockFilter& b, COMPLEX* d, int n) { b.process(d, unsigned(n)); })},
        {"DemodSAM", block<DemodSAM>([](DemodSAM&) {}, [](DemodSAM& s, COMPLEX* d, int n) { s.process(d, n); })},
        {"vtrDemodAM", block<vtrDemodAM>([](vtrDemodAM&) {}, [](vtrDemodAM& a, COMPLEX* d, int n) { a.process(d, unsigned(n)); })},
        {"PeakLimiter", block<PeakLimiter>(
                            [](PeakLimiter& l) {
                                l.setEnabled(true);
                                l.setSampleRate(39062.5);
                                // 2 ms is about 78 samples at this rate, longer than the pieces of
                                // 1, 2, 7 and 64, so a hang can span several calls.
                                l.setHang(2);
                                l.setCeiling(0.3);
                            },
                            [](PeakLimiter& l, COMPLEX* d, int n) { l.process(d, unsigned(n)); })},
        {"BinauralDelay", block<BinauralDelay>(
                              [](BinauralDelay& b) {
                                  b.setRate(39062.5);
                                  b.setDelay(10);
                                  b.setOn(true);
                              },
                              [](BinauralDelay& b, COMPLEX* d, int n) { b.process(d, unsigned(n)); })},
        {"SurrounfCW", block<SurrounfCW>([](SurrounfCW& s) { s.setOn(true); },
                                         [](SurrounfCW& s, COMPLEX* d, int n) { s.process(d, n); })},
    };
}

} // namespace

// Runs two equally configured blocks over the same input, one in a single call and one in pieces,
// and compares the outputs sample by sample. A block that loses or restarts part of its state at a
// call boundary shows up as a difference.
TEST(BlockSplit, ShortBlocksEqualOneLongBlock)
{
    const int n = 6000;
    const auto input = dsptest::randomSignal(n, 11);
    // Uneven on purpose: single samples, odd and even lengths, and lengths on both sides of 200.
    // One round adds up to 2319 samples, so 6000 takes two full rounds and part of a third.
    const int lengths[] = {1, 7, 200, 199, 333, 1, 512, 1000, 64, 2};
    for (const Case& c : cases()) {
        // Declared before the two calls so that the blocks are destroyed after them. Separate
        // owners keep both alive for the whole comparison.
        std::shared_ptr<void> keepLong, keepShort;
        BlockRun whole = c.make(keepLong);
        BlockRun pieces = c.make(keepShort);
        // Processing is in place, so each run needs its own copy and input stays intact for the
        // next case.
        auto a = input, b = input;
        whole(reinterpret_cast<COMPLEX*>(a.data()), n);
        int done = 0;
        // The 10 is the number of entries in lengths and has to change with it.
        for (int i = 0; done < n; i = (i + 1) % 10) {
            // Trims the last piece to what is left: after 5891 samples the next length is 1000,
            // but only 109 remain.
            const int len = std::min(lengths[i], n - done);
            pieces(reinterpret_cast<COMPLEX*>(b.data()) + done, len);
            done += len;
        }
        double worst = 0.0, scale = 0.0;
        for (int k = 0; k < n; ++k) {
            worst = std::max(worst, std::abs(a[k] - b[k]));
            // The largest output of the single long run, used both to scale the tolerance and to
            // detect silence.
            scale = std::max(scale, std::abs(a[k]));
        }
        // Two silent outputs would agree perfectly, so a block that mutes its input must not count
        // as a pass.
        EXPECT_GT(scale, 0.0) << c.name;
        // Not an exact match, since rounding may differ with the split. The limit is 1e-9 for
        // outputs up to 1 and grows with louder ones: a peak of 250 allows 2.5e-7.
        EXPECT_LT(worst, 1e-9 * std::max(1.0, scale)) << c.name;
    }
}
