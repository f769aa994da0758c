// Plan warm-up and the planner's wisdom file: after the warm-up no transform set-up plans again,
// and the wisdom written to a configuration folder is what a fresh planner reloads.
#include "DspFft.h"
#include "DspTestUtil.h"
#include "Spectrum.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace vtr::dsp;

namespace {

// Whether the planner can make a 4096-point plan of each precision from wisdom alone.
bool wisdomCovers4096()
{
    const int n = 4096;
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    fftw_plan d = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, fftPlannerFlags() | FFTW_WISDOM_ONLY);
    fftwf_complex* inf = fftwf_alloc_complex(n);
    fftwf_complex* outf = fftwf_alloc_complex(n);
    fftwf_plan f = fftwf_plan_dft_1d(n, inf, outf, FFTW_FORWARD, fftPlannerFlags() | FFTW_WISDOM_ONLY);
    const bool both = d && f;
    if (d)
        fftw_destroy_plan(d);
    if (f)
        fftwf_destroy_plan(f);
    fftw_free(in);
    fftw_free(out);
    fftwf_free(inf);
    fftwf_free(outf);
    return both;
}

std::string planner(char* (*exportWisdom)(), void (*release)(void*))
{
    char* raw = exportWisdom();
    std::string text = raw ? raw : "";
    release(raw);
    return text;
}

// inverse(forward(impulse at k)) gives the impulse back.
template <typename R>
bool roundTrips(FftC<R>& fft, int k)
{
    using C = typename FftC<R>::C;
    std::vector<C> x(fft.size()), y(fft.size());
    x[k].re = 1;
    if (fft.forward(x.data(), y.data()) != StsOk || fft.inverse(y.data(), y.data()) != StsOk)
        return false;
    for (int i = 0; i < fft.size(); ++i)
        if (std::abs(y[i].re - (i == k ? 1 : 0)) > 1e-4 || std::abs(y[i].im) > 1e-4)
            return false;
    return true;
}

} // namespace

// With no wisdom for a size, a set-up measures it, unless measuring is deferred: then it makes an
// estimated plan and measures nothing, and the warm-up measures the size on its own thread, puts
// the measured plan in the cache for later set-ups and keeps the wisdom in the folder. Objects set
// up before keep working across the swap.
TEST(FftPlans, SetUpWithoutWisdomEstimatesOnceDeferredAndTheWarmUpMeasuresInItsPlace)
{
    // What the test process imported at start, put back once the set-ups below planned without it.
    const std::string shared = planner(fftw_export_wisdom_to_string, fftw_free);
    const std::string sharedF = planner(fftwf_export_wisdom_to_string, fftwf_free);
    fftw_forget_wisdom();
    fftwf_forget_wisdom();

    Fft32fc small;
    ASSERT_EQ(StsOk, small.init(5));
    EXPECT_EQ(2, fftPlansMeasured()); // both directions, before deferring

    deferFftMeasuring();
    Fft32fc f;
    Fft64fc d;
    ASSERT_EQ(StsOk, f.init(12));
    ASSERT_EQ(StsOk, d.init(12));
    EXPECT_EQ(2, fftPlansMeasured());
    EXPECT_FALSE(wisdomCovers4096()) << "a set-up measured";
    EXPECT_TRUE(roundTrips(f, 5));
    EXPECT_TRUE(roundTrips(d, 4000));

    ASSERT_TRUE(fftw_import_wisdom_from_string(shared.c_str()));
    ASSERT_TRUE(fftwf_import_wisdom_from_string(sharedF.c_str()));
    const QString dir = vtr::test::freshDir(QStringLiteral("measured"));
    std::thread warmUp([folder = dir.toStdString()] { prepareFftPlans(folder); });
    for (int i = 0; i < 20; ++i) { // set-ups meanwhile
        Fft32fc g;
        EXPECT_EQ(StsOk, g.init(4 + i % 11));
    }
    warmUp.join();

    EXPECT_EQ(2 + 4, fftPlansMeasured()); // and the estimated size, both precisions and directions
    const int plans = fftPlansMade();
    Fft32fc later;
    ASSERT_EQ(StsOk, later.init(12));
    EXPECT_EQ(plans, fftPlansMade());
    EXPECT_TRUE(roundTrips(later, 7));
    EXPECT_TRUE(roundTrips(f, 5));
    EXPECT_TRUE(roundTrips(d, 4000));

    // The folder holds what was measured.
    fftw_forget_wisdom();
    fftwf_forget_wisdom();
    ASSERT_FALSE(wisdomCovers4096());
    ASSERT_TRUE(loadFftWisdom(dir.toStdString()));
    EXPECT_TRUE(wisdomCovers4096());
}

TEST(FftPlans, AfterTheWarmUpNoSetUpPlans)
{
    const int made = warmUpFftPlans();
    EXPECT_GE(made, 0);
    const int plans = fftPlansMade();
    EXPECT_EQ(0, warmUpFftPlans());

    for (int order = Fft32fc::kMinOrder; order <= Fft32fc::kMaxOrder; ++order) {
        Fft32fc f;
        Fft64fc d;
        EXPECT_EQ(StsOk, f.init(order));
        EXPECT_EQ(StsOk, d.init(order));
    }
    Spectrum s;
    Spectrum32f s32;
    for (int size = 16; size <= 16384; size *= 2) {
        EXPECT_TRUE(s.init(size));
        EXPECT_TRUE(s32.init(size, true, Window::BLACKMAN_NUTTALL));
    }
    EXPECT_EQ(plans, fftPlansMade());

    // A cancelled warm-up stops before its first plan.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(0, warmUpFftPlans(&cancel));
}

TEST(FftPlans, WisdomIsWrittenToTheFolderAndReloaded)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("wisdom")) + QStringLiteral("/config");
    Fft32fc f;
    Fft64fc d;
    ASSERT_EQ(StsOk, f.init(12));
    ASSERT_EQ(StsOk, d.init(12));
    ASSERT_TRUE(wisdomCovers4096());

    ASSERT_TRUE(saveFftWisdom(dir.toStdString())); // creates the folder
    for (const char* name : {"/fftw3.wisdom", "/fftw3f.wisdom"}) {
        QFile file(dir + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(file.readAll().startsWith("(fftw-3")) << name;
    }
    EXPECT_EQ(QStringList({QStringLiteral("fftw3.wisdom"), QStringLiteral("fftw3f.wisdom")}),
              QDir(dir).entryList(QDir::Files, QDir::Name)); // no temporary file left

    fftw_forget_wisdom();
    fftwf_forget_wisdom();
    ASSERT_FALSE(wisdomCovers4096());
    ASSERT_TRUE(loadFftWisdom(dir.toStdString()));
    EXPECT_TRUE(wisdomCovers4096());

    // Nothing learnt since the load: a save writes nothing.
    QFile::remove(dir + QStringLiteral("/fftw3.wisdom"));
    QFile::remove(dir + QStringLiteral("/fftw3f.wisdom"));
    EXPECT_TRUE(saveFftWisdom(dir.toStdString()));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());

    // A damaged file is refused and the planner keeps what it knows; the next save replaces it.
    {
        QFile bad(dir + QStringLiteral("/fftw3.wisdom"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("(fftw-3 not wisdom at all");
    }
    EXPECT_FALSE(loadFftWisdom(dir.toStdString()));
    EXPECT_TRUE(wisdomCovers4096());
    EXPECT_TRUE(saveFftWisdom(dir.toStdString()));
    fftw_forget_wisdom();
    fftwf_forget_wisdom();
    EXPECT_TRUE(loadFftWisdom(dir.toStdString()));
    EXPECT_TRUE(wisdomCovers4096());
}
