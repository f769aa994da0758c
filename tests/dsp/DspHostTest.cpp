/*
 * Exercises the DSP host through its setters, its option widgets and its block entry points, and
 * reads the outcome from the objects and rings the host exposes. Settings go in as a call or a
 * widget change and are checked on the transmitter, receivers and spectra; samples go in through
 * onTxProcess, onRxProcess or soundCardCallback and are checked by value or by ring fill. Each
 * DspHost test builds its own HostFixture, so no host state passes between them. The final test
 * drives AudioServerNotifyer with a fake hub and uses the MicrophoneMarlet2 singleton, which
 * outlives the test and has to be put back.
 */
#include "AudioServerNotifyer.h"
#include "IQNotchFilter.h"
#include "BlockTestUtil.h"
#include "DspHostFixture.h"
#include "MicrophoneMarlet2.h"
#include "PanSpectrumMarlet2.h"
#include "QRingBuffer64fc.h"
#include "StreamServerAbstract.h"
#include "TestEnv.h"
#include "TxStages.h"
#include "vtrReceiverMarlet2.h"
#include "vtrResamplerThread.h"
#include "vtrTransmitter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

using namespace blocktest;
using hosttest::HostFixture;

namespace {

double magnitude(const COMPLEX& s)
{
    return std::hypot(s.re, s.im);
}

} // namespace

TEST(DspHost, TakesItsRateFromTheOptionsAndFollowsRateChanges)
{
    {
        HostFixture f(1);
        EXPECT_DOUBLE_EQ(f.host->sampleRate(), 78125.0);
        // Rate index 1 is twice the base rate: 200 * round(78125 / 39062.5) = 400.
        EXPECT_EQ(f.host->soundCardResampler()->threshold(), 400);
        EXPECT_DOUBLE_EQ(f.host->receiver(0).lock()->inputRate(), 78125.0);
        EXPECT_DOUBLE_EQ(f.host->notchFilter(1).lock()->rate(), 78125.0);
        EXPECT_THROW(f.host->receiver(2), std::out_of_range);

        // Thresholds: clamp(200 * round(rate / 39062.5), 200, 1000).
        // While running: the receive threads follow the new rate.
        f.host->setStart(true);
        // 312500 is eight times the base rate, so 200 * 8 = 1600 is cut to the upper limit of
        // 1000. The last row returns to index 1 because the checks after the loop expect 78125.
        const struct { int index; double rate; int threshold; } rows[] = {
            {2, 156250.0, 800}, {3, 312500.0, 1000}, {0, 39062.5, 200}, {1, 78125.0, 400}};
        for (const auto& row : rows) {
            // The change goes in through the combo box alone, so this also covers the connection
            // from the option page to the host.
            f.options.ui.cbSampleRate->setCurrentIndex(row.index);
            EXPECT_DOUBLE_EQ(f.host->sampleRate(), row.rate) << row.index;
            EXPECT_EQ(f.host->soundCardResampler()->threshold(), row.threshold) << row.index;
            EXPECT_EQ(f.host->audioServerResampler()->threshold(), row.threshold) << row.index;
            EXPECT_DOUBLE_EQ(f.host->receiver(0).lock()->inputRate(), row.rate);
        }
        EXPECT_TRUE(f.host->receiver(1).lock()->isProcessing());
        f.host->setStart(false);
        // Qt reports index -1 when a combo box has no current item. A host that already has a rate
        // keeps it, whereas an index past the end throws.
        f.host->changedSampleRate(-1);
        EXPECT_DOUBLE_EQ(f.host->sampleRate(), 78125.0);
        EXPECT_THROW(f.host->changedSampleRate(4), std::out_of_range);
    }
    // An empty rate box fails the construction.
    hosttest::OptionsPage options;
    // Clearing the box leaves its current index at -1. Unlike changedSampleRate(-1) on an existing
    // host, the constructor has no earlier rate to keep, so it throws.
    options.page->ui.cbSampleRate->clear();
    vtr::test::TestBridge bridge;
    EXPECT_THROW(DspMarlet2DX(2, nullptr, nullptr, &bridge, options.page, nullptr), std::out_of_range);
}

// Feeds each setter a value at or beyond its range and reads back what reached the transmit stage,
// which shows both the limits and the unit conversions.
TEST(DspHost, TransmitSettersClampAndConvert)
{
    HostFixture f(0);
    DspMarlet2DX& h = *f.host;
    // Takes the lock anew for each check. The temporary lives until the end of its full
    // expression, so no lock is held here while the next setter runs.
    auto tx = [&] { return f.host->transmitter().lock(); };

    h.setTxNoiseGateThreshold(0);
    EXPECT_EQ(tx()->noiseGate().threshold(), -10.0);
    h.setTxCompThreshold(10);
    EXPECT_EQ(tx()->compressor().threshold(), 0.0);
    h.setTxCompRatio(20.0);
    EXPECT_EQ(tx()->compressor().ratio(), 15.0);
    // 6 passes unchanged while -3 is raised to -2.5, so this pair pins the lower limit and leaves
    // the upper one open.
    h.setTxAgcMaxAmplitude(6);
    EXPECT_EQ(tx()->txAgc().target, 6.0);
    h.setTxAgcMaxAmplitude(-3);
    EXPECT_EQ(tx()->txAgc().target, -2.5);
    h.setTxLimiterMaxAmplitude(0);
    EXPECT_DOUBLE_EQ(tx()->limiter().ceiling(), 0.707);
    // The setting is in dB below a full scale of 0.707: 0.707 * 10^(-20/20) = 0.0707.
    h.setTxLimiterMaxAmplitude(-20);
    EXPECT_DOUBLE_EQ(tx()->limiter().ceiling(), 0.0707);
    h.setTxClipperThreshold(-20);
    // 10^-1.5 is about 0.0316, not the 0.1 that a plain amplitude conversion of -20 dB would give.
    // The clipper's scale therefore differs from the limiter's above.
    EXPECT_NEAR(tx()->clipper().threshold(), std::pow(10.0, -1.5), 1e-15);
    // The section count is held to 1..20: 0 is raised to 1 and 25 is cut to 20.
    for (const auto& [asked, sections] : {std::pair{0, 1}, {1, 1}, {2, 2}, {25, 20}}) {
        h.onTxRotatorTaps(asked);
        EXPECT_EQ(tx()->rotator().sections(), sections) << asked;
    }
    h.setTxPreProcMode(7);
    EXPECT_EQ(tx()->preProcessor().mode(), 5);
    h.setTxPreProcMode(-3);
    EXPECT_EQ(tx()->preProcessor().mode(), 0);
    h.setTxPreProcBoost(50);
    EXPECT_DOUBLE_EQ(tx()->preProcessor().boost(), 100.0);
    h.setTxCompType(7);
    EXPECT_EQ(tx()->compressor().type(), 1);

    // auto makes a copy here, so the later comparisons set the old coefficients against the live
    // ones byte for byte.
    const auto before = tx()->txFilter(0).coefficients();
    // Filter edge 5 and equalizer band 10 do not exist; both calls must leave the coefficients
    // bit-identical.
    h.onTxFilterFreq(5, 300.0);
    h.onTxEqualizerBandGain(10, 6.0);
    EXPECT_EQ(std::memcmp(&before, &tx()->txFilter(0).coefficients(), sizeof before), 0);
    // The counter-check: a valid index does change the bytes, so the equality above is not just a
    // comparison that can't fail.
    h.onTxFilterFreq(0, 300.0);
    EXPECT_NE(std::memcmp(&before, &tx()->txFilter(0).coefficients(), sizeof before), 0);

    // Microphone choice and the receive-to-transmit delay.
    h.setMicID(-1);
    EXPECT_EQ(h.micID(), 0u);
    h.setMicID(5);
    EXPECT_EQ(h.micID(), 2u);
    h.setMicID(1);
    EXPECT_EQ(h.micID(), 1u);
    h.setRxToTxDelay(10);
    // 10 ms at 39062.5 Hz is 390.625 samples, rounded to 391. The mute tests below rely on this
    // count.
    EXPECT_EQ(h.rxToTxDelaySamples(), 391);
    h.setRxToTxDelay(0);
    EXPECT_EQ(h.rxToTxDelaySamples(), 0);
    f.options.ui.sbVoiceVolumeInTx->setValue(-6);
    // Amplitude dB: -6 / 20 = -0.3, a factor of about 0.5.
    EXPECT_NEAR(h.voiceVolume(), std::pow(10.0, -0.3), 1e-12);
}

TEST(DspHost, SpectrumSettingsFollowTheUpdateTimeMonitorAndMode)
{
    HostFixture f(0);
    DspMarlet2DX& h = *f.host;
    // The update time has a floor of 10 for all these spectra, but the ceilings differ: asking for
    // 100 gives 40 on the receive and band-scope spectra and 30 on the transmit analyzer.
    h.setFftUpdateTime(5);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(h.receiveSpectrum(i).lock()->updateTime(), 10);
        EXPECT_EQ(h.transmitSpectrum(i).lock()->updateTime(), 10);
    }
    EXPECT_EQ(h.bandScopeSpectrum().lock()->updateTime(), 10);
    h.setFftUpdateTime(100);
    EXPECT_EQ(h.receiveSpectrum(1).lock()->updateTime(), 40);
    EXPECT_EQ(h.bandScopeSpectrum().lock()->updateTime(), 40);
    EXPECT_EQ(h.txAnalyzerSpectrum().lock()->updateTime(), 30);

    // A CW transceiver's transmit spectrum is off while the monitor is off.
    h.setDspMode(1, 5);
    h.setMonitorEnable(false);
    // Transceiver 0 was not put into mode 5, so the monitor switch must leave its transmit
    // spectrum alone.
    EXPECT_TRUE(h.transmitSpectrum(0).lock()->isEnabled());
    EXPECT_FALSE(h.transmitSpectrum(1).lock()->isEnabled());
    h.setMonitorEnable(true);
    EXPECT_TRUE(h.transmitSpectrum(1).lock()->isEnabled());

    // The transmitter follows the transmitting receiver's mode.
    h.setTxReceiver(1);
    EXPECT_EQ(h.transmitter().lock()->mode(), 5);
    h.setDspMode(1, 4);
    EXPECT_EQ(h.transmitter().lock()->mode(), 4);
    EXPECT_THROW(h.setTxReceiver(2), std::out_of_range);
    EXPECT_EQ(h.modulation(1), 4u);
    EXPECT_THROW(h.modulation(2), std::out_of_range);

    // Band-scope zone 1 exchanges I and Q before the spectrum sees the block.
    EXPECT_TRUE(h.setZone(1));
    // setZone returns true on a change only, so repeating the same zone gives false.
    EXPECT_FALSE(h.setZone(1));
    QVector<COMPLEX> scope(1024, COMPLEX{0.25, -0.5});
    // The exchange is done in place on the caller's block: (0.25, -0.5) becomes (-0.5, 0.25).
    h.onBandScopeProcess(&scope);
    EXPECT_EQ(scope[0].re, -0.5);
    EXPECT_EQ(scope[0].im, 0.25);
    // The block still holds the exchanged values. Another exchange would bring re back to 0.25, so
    // an unchanged -0.5 shows that zone 2 leaves the block as it is.
    h.setZone(2);
    h.onBandScopeProcess(&scope);
    EXPECT_EQ(scope[0].re, -0.5);

    // The band-scope switch reaches the spectrum at once, not only at the next start.
    h.setBandScopeEnabled(true);
    EXPECT_TRUE(h.bandScopeSpectrum().lock()->isEnabled());
    h.setBandScopeEnabled(false);
    EXPECT_FALSE(h.bandScopeSpectrum().lock()->isEnabled());
}

TEST(DspHost, TransmitBandChangesAreAnnouncedPerReceiverMode)
{
    HostFixture f(0);
    f.host->setDspMode(1, 4);
    // The spy is attached after the mode change, so it counts only the signals caused by the spin
    // box.
    QSignalSpy spy(f.host.get(), &DspMarlet2DX::sTxFilterBand);
    f.options.ui.sbDspTxSsbFreqLow->setValue(100);
    // One edit gives one signal per receiver. This must be an ASSERT, since the at() calls below
    // need both entries to exist.
    ASSERT_EQ(spy.count(), 2);
    const int high = f.options.ui.sbDspTxSsbFreqHigh->value();
    // Receiver 0 works below the carrier, so the band is mirrored: the edges change sign and swap
    // places to keep the lower one first. Receiver 1 in mode 4 gets them as entered.
    EXPECT_EQ(spy.at(0), (QList<QVariant>{0u, -high, -100}));
    EXPECT_EQ(spy.at(1), (QList<QVariant>{1u, 100, high}));
}

// Tone mode sends a unit carrier shifted to +700 Hz; the transmit spectrum gets the carrier.
TEST(DspHost, ToneModeTransmitsAUnitToneAt700Hz)
{
    HostFixture f(0);
    f.host->setTxToneMode(true);
    f.host->setTx(true);
    std::vector<COMPLEX> in(200), out(200), all;
    for (int b = 0; b < 10; ++b) {
        f.host->onTxProcess(in, out);
        all.insert(all.end(), out.begin(), out.end());
    }
    // The level is 1 from the very first sample, so the tone needs no input signal and the fixture
    // starts with no mute delay set.
    for (const COMPLEX& s : all)
        ASSERT_NEAR(magnitude(s), 1.0, 1e-9);
    EXPECT_NEAR(std::abs(project(all, 700.0 / kRate, 0, 2000)), 1.0, 1e-6);
    EXPECT_LT(std::abs(project(all, -700.0 / kRate, 0, 2000)), 0.01); // window leakage only
}

// The first 391 samples after switching (10 ms) are zero, then the gain rises 0, 0.02, 0.0396...
TEST(DspHost, TransmitStartIsMutedForTheDelayThenRampedIn)
{
    HostFixture f(0);
    f.host->setRxToTxDelay(10);
    f.host->setTxToneMode(true);
    f.host->setTx(true);
    std::vector<COMPLEX> in(200), out(200), all;
    // Three blocks give 600 samples. The mute ends at 391, inside the second block, so the count
    // has to carry over from one call to the next.
    for (int b = 0; b < 3; ++b) {
        f.host->onTxProcess(in, out);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (int k = 0; k < 391; ++k)
        ASSERT_EQ(magnitude(all[std::size_t(k)]), 0.0) << k;
    double g = 0.0;
    for (int k = 391; k < 600; ++k) {
        ASSERT_NEAR(magnitude(all[std::size_t(k)]), g, 1e-12) << k;
        // The gain approaches 1 as 1 - 0.98^n, with n counted from the end of the mute: 0, 0.02,
        // then 0.98 * 0.02 + 0.02 = 0.0396.
        g = 0.98 * g + 0.02;
    }
    // Switching again re-arms the mute; a repeated setTx changes nothing.
    f.host->setTx(true);
    f.host->onTxProcess(in, out);
    // 209 ramp steps have passed by this sample, so the gain is about 0.985. Had the repeated
    // setTx(true) re-armed the mute, it would be 0.
    EXPECT_GT(magnitude(out[0]), 0.9);
    f.host->setTx(false);
    f.host->setTx(true);
    f.host->onTxProcess(in, out);
    // Sample 199 is the last of the block and still well short of 391, so the whole mute was armed
    // again.
    EXPECT_EQ(magnitude(out[199]), 0.0);
}

// A worker queue that refuses every job costs the spectra, never the start mute.
TEST(DspHost, AFullJobQueueOnTransmitStillMutesTheStart)
{
    WorkerPool pool(1, 2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    // Parks the pool's single worker on a future that the test controls, so nothing leaves the
    // queue until release is set.
    ASSERT_TRUE(pool.tryPost([released, &busy] {
        busy.set_value();
        released.wait();
    }));
    // Waits until the worker has really taken the job. Otherwise it could fetch it after the queue
    // was filled, which would free a slot and let a host job in.
    busy.get_future().wait();
    int queued = 0;
    // Fills the queue until a post is refused; the limit of 16 keeps the loop finite, and the
    // ASSERT below confirms that a refusal ended it.
    while (queued < 16 && pool.tryPost([released] { released.wait(); }))
        ++queued;
    ASSERT_LT(queued, 16);

    {
        HostFixture f(0, &pool);
        f.host->setRxToTxDelay(10);
        f.host->setTx(true);
        std::vector<COMPLEX> in(200, COMPLEX{0.5, 0.5}), out(200), all;
        for (int b = 0; b < 2; ++b) {
            ASSERT_NO_THROW(f.host->onTxProcess(in, out));
            all.insert(all.end(), out.begin(), out.end());
        }
        for (int k = 0; k < 391; ++k)
            ASSERT_EQ(magnitude(all[std::size_t(k)]), 0.0) << k;
        EXPECT_GE(f.host->droppedJobs(), 2u);
        // A direct postJob reports the full queue by throwing, while onTxProcess absorbs the same
        // condition and counts it in droppedJobs.
        EXPECT_THROW(f.host->postJob(f.host->txAnalyzerSpectrum()), std::runtime_error);
    }
    // The shared future wakes the parked job and the queued ones together, so they can finish
    // before the pool is destroyed.
    release.set_value();
}

// The servers' exceptions stay inside the entry points; the block's other work goes on.
TEST(DspHost, ServerExceptionsAreCaughtAtTheCallSites)
{
    // Claims to have clients and a transmit request, so that the host has reason to call the
    // methods that throw.
    struct ThrowingIq : IqServerAbstract
    {
        void writeIq(quint32, const Sample*, int) override { throw std::out_of_range("receiver"); }
        bool hasClients() override { return true; }
        void setTxRequest(bool) override {}
        bool txRequest() override { return true; }
        void setTxSource(int) override {}
        int txSource() override { return 0; }
    } iq;
    struct ThrowingAudio : AudioServerAbstract
    {
        void setSampleRate(double) override {}
        bool isRxAudioActive(quint32) override { throw std::runtime_error("thread pool queue is full"); }
        void writeRxAudio(quint32, const Frame*, int) override {}
        bool readTxAudio(quint32, Frame*, int) override { throw std::out_of_range("trx"); }
        void requestTxAudio() override {}
        void advanceTxClock(quint32, float) override { throw std::out_of_range("trx"); }
    } audio;

    // Built after the two servers and therefore destroyed before them: the host is handed their
    // plain addresses.
    HostFixture f(0);
    f.host->setIqServer(&iq);
    f.host->setAudioServer(&audio);
    QVector<COMPLEX> blocks[1] = {QVector<COMPLEX>(200, COMPLEX{0.1, 0.0})};
    EXPECT_NO_THROW(f.host->onRxProcess(blocks, 1));
    // The block still reached the IQ ring in full, although the servers threw during the same
    // call.
    EXPECT_EQ(f.host->iqRing(0)->readable(), 200);
    std::vector<COMPLEX> in(200, COMPLEX{0.5, 0.5}), out(200);
    f.host->setTx(true);
    EXPECT_NO_THROW(f.host->onTxProcess(in, out));
    EXPECT_GE(f.host->serverFailures(), 3u);
}

TEST(DspHost, SoundCardCallbackReadsWholeFramesOrGivesSilence)
{
    HostFixture f(0);
    // 512 floats are 256 interleaved stereo frames. The buffer is filled with 1.0 before each
    // check of silence, so zeros must have been written by the callback.
    std::vector<float> in, out(512, 1.0f);
    EXPECT_TRUE(f.host->soundCardCallback(in, out, 0, 2)); // stopped: silence
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);

    f.host->setStart(true);
    const auto ring = f.host->soundCardResampler()->outputRing();
    const std::vector<COMPLEX> frames = audio(300, 0.01, 0.5);
    ring->write(frames.data(), 300);
    std::fill(out.begin(), out.end(), 1.0f);
    EXPECT_TRUE(f.host->soundCardCallback(in, out, 0, 2));
    EXPECT_EQ(ring->readable(), 44); // 256 frames read
    for (int k = 0; k < 256; ++k) {
        // Left is taken from re and right from im, both scaled by 0.8.
        ASSERT_FLOAT_EQ(out[std::size_t(2 * k)], float(frames[std::size_t(k)].re * 0.8));
        ASSERT_FLOAT_EQ(out[std::size_t(2 * k + 1)], float(frames[std::size_t(k)].im * 0.8));
    }
    std::fill(out.begin(), out.end(), 1.0f);
    // A partial read would give a block that is part audio and part gap; instead the 44 frames
    // stay in the ring for a later callback.
    EXPECT_TRUE(f.host->soundCardCallback(in, out, 0, 2)); // 44 < 256: silence, nothing read
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    EXPECT_EQ(ring->readable(), 44);
    std::vector<float> none;
    EXPECT_TRUE(f.host->soundCardCallback(in, none, 0, 0)); // no outputs: nothing, no crash
    std::vector<float> mic(64, 0.25f);
    EXPECT_TRUE(f.host->soundCardCallback(mic, out, 1, 0));
    f.host->setStart(false);
}

// Blocks shorter than 200 change nothing; the mix takes the smallest fill and caps it at the
// block's length.
TEST(DspHost, ReceiveMixTakesTheSmallestFillAndNeverMoreThanTheBlock)
{
    HostFixture f(0);
    // One sample short of the 200 minimum, so not even the IQ ring may receive it.
    QVector<COMPLEX> shortBlock[1] = {QVector<COMPLEX>(199, COMPLEX{1.0, 0.0})};
    f.host->onRxProcess(shortBlock, 1);
    EXPECT_EQ(f.host->iqRing(0)->readable(), 0);

    const std::vector<COMPLEX> a(600, COMPLEX{0.1, 0.0}), b(120, COMPLEX{0.2, 0.0});
    f.host->audioRing(0)->write(a.data(), 300);
    f.host->audioRing(1)->write(b.data(), 120);
    QVector<COMPLEX> blocks[2] = {QVector<COMPLEX>(200), QVector<COMPLEX>(200)};
    // The fills are 300 and 120 and the block is 200 long, so 120 are mixed: ring 0 keeps 180,
    // ring 1 is emptied and the radio ring gets 120.
    f.host->onRxProcess(blocks, 2);
    EXPECT_EQ(f.host->audioRing(0)->readable(), 180);
    EXPECT_EQ(f.host->audioRing(1)->readable(), 0);
    EXPECT_EQ(f.host->radioAudioRing()->readable(), 120);

    // 4000 waiting in one ring, blocks of 200: at most 200 per call.
    f.host->audioRing(1)->write(a.data(), 600);
    f.host->audioRing(0)->write(a.data(), 600);
    // Ring 0 now holds 180 + 600 = 780 and ring 1 holds 600, so the block length decides: 200
    // more, 320 in the radio ring.
    f.host->onRxProcess(blocks, 2);
    EXPECT_EQ(f.host->radioAudioRing()->readable(), 320);
}

// The first 17 mixes after a start reach the radio and the sound card as silence.
TEST(DspHost, SeventeenMixesAfterTheStartAreSilent)
{
    HostFixture f(0);
    f.host->setStart(true);
    // Only the mix is under test here: no receive thread adds its own audio.
    for (unsigned i = 0; i < 2; ++i)
        f.host->receiver(i).object()->stopProcessing();
    const std::vector<COMPLEX> level(200, COMPLEX{0.1, -0.1});
    std::vector<COMPLEX> radio(200);
    QVector<COMPLEX> blocks[2] = {QVector<COMPLEX>(200), QVector<COMPLEX>(200)};
    for (int mix = 1; mix <= 20; ++mix) {
        f.host->audioRing(0)->write(level.data(), 200);
        f.host->audioRing(1)->write(level.data(), 200);
        f.host->onRxProcess(blocks, 2);
        // Muted mixes still deliver 200 samples, as zeros. Reading them out each round leaves the
        // ring empty, so the peak belongs to this mix alone.
        ASSERT_TRUE(f.host->radioAudioRing()->read(radio.data(), 200)) << mix;
        const double peak = maxAbs(radio, 0, 200);
        if (mix <= 17)
            EXPECT_EQ(peak, 0.0) << mix;
        else
            EXPECT_GT(peak, 0.01) << mix;
    }
    // The countdown stops at 0; the three audible mixes do not take it below.
    EXPECT_EQ(f.host->startMuteCountdown(), 0);
    f.host->setStart(false);
}

TEST(DspHost, StartsAndStopsRepeatedlyWithinBounds)
{
    HostFixture f(0);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        f.host->setStart(true);
        // Start and stop are each called twice to show that a repeat is harmless.
        f.host->setStart(true);
        EXPECT_TRUE(f.host->receiver(0).lock()->isProcessing());
        // No blocks are processed here, so the countdown stays at the value that each start sets
        // again.
        EXPECT_EQ(f.host->startMuteCountdown(), 17);
        f.host->setStart(false);
        f.host->setStart(false);
        EXPECT_FALSE(f.host->receiver(1).lock()->isProcessing());
    }
    EXPECT_LT(timer.elapsed(), 20000);
}

// The hub reports silence as data without a source: one notification takes a bounded number of
// blocks, then hands every whole 256-frame block of the resampled audio to the hub.
TEST(AudioServerNotifyer, BoundsTheSourceLoopAndSendsWholeBlocks)
{
    // Stands in for the audio hub: write keeps the first left sample of each block, and read
    // delivers a fixed level and reports data for the first dataBlocks calls.
    struct Hub : kv::audio::AudioServerAbstract
    {
        bool write(kv::audio::AudioSpan span) override
        {
            written.push_back(span.frames[0].left);
            return true;
        }
        bool read(kv::audio::AudioSpan span) override
        {
            ++reads;
            std::fill(span.frames, span.frames + span.count, kv::audio::AudioFrame{0.25f, -0.25f});
            // The count is raised before the comparison, so the read that reports no data is
            // counted too.
            return reads <= dataBlocks;
        }
        void setEnable(bool) override {}
        void setLevel(float) override {}
        void notifyListeners() override {}
        void addListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract>) override {}
        void addDestination(std::shared_ptr<kv::audio::AudioDstAbstract>) override {}
        void addSource(std::shared_ptr<kv::audio::AudioSrcAbstract>) override {}
        void removeListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract>) override {}
        void removeDestination(std::shared_ptr<kv::audio::AudioDstAbstract>) override {}
        void removeSource(std::shared_ptr<kv::audio::AudioSrcAbstract>) override {}
        int reads = 0;
        // Far above the notifier's own bound, so in the first run only kMaxSourceBlocks can end
        // the loop.
        int dataBlocks = 1000000;
        std::vector<float> written;
    } hub;
    vtr::test::TestBridge bridge;
    bridge.audioHub = &hub;
    auto resampler = std::make_shared<vtrResamplerThread>();
    AudioServerNotifyer notifier(&bridge, resampler);

    MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
    mic->setMicId(3);
    // The microphone is a process-wide singleton, so its ring may hold samples from earlier tests
    // that would upset the counts.
    mic->resampler().inputRing().clear();
    const auto out = resampler->outputRing();
    const std::vector<COMPLEX> frames(600, COMPLEX{0.5, 0.0});
    out->write(frames.data(), 600);
    notifier.onNotify();
    EXPECT_EQ(hub.reads, AudioServerNotifyer::kMaxSourceBlocks);
    EXPECT_EQ(mic->resampler().inputRing().readable(), 256 * AudioServerNotifyer::kMaxSourceBlocks);
    EXPECT_EQ(hub.written, (std::vector<float>{0.5f, 0.5f}));
    // 600 frames hold two whole blocks of 256; the remaining 88 wait for the next notification.
    EXPECT_EQ(out->readable(), 88);

    // Three source blocks, then no data: three to the microphone, then the destinations.
    mic->resampler().inputRing().clear();
    hub.reads = 0;
    hub.dataBlocks = 3;
    notifier.onNotify();
    // Three reads with data plus the one that ends the loop. That last block is not passed on,
    // although the hub filled it: 3 * 256 = 768.
    EXPECT_EQ(hub.reads, 4);
    EXPECT_EQ(mic->resampler().inputRing().readable(), 768);
    // Puts the shared microphone back to id 0 with an empty ring for whichever test runs next.
    mic->setMicId(0);
    mic->resampler().inputRing().clear();

    // Level: limited to -70..-5, announced on a change only.
    QSignalSpy level(&notifier, &AudioServerNotifyer::voxThresholdChanged);
    notifier.onLevelChanged(0.0f);
    EXPECT_EQ(notifier.level(), -5.0f);
    notifier.onLevelChanged(-80.0f);
    EXPECT_EQ(notifier.level(), -70.0f);
    notifier.onLevelChanged(-70.0f);
    // 0 becomes -5 and -80 becomes -70, two changes; the final -70 equals the stored level and
    // emits nothing.
    EXPECT_EQ(level.count(), 2);

    // Enable starts the resampler, disable stops it.
    notifier.onEnableChanged(true);
    EXPECT_TRUE(resampler->running());
    notifier.onEnableChanged(false);
    EXPECT_FALSE(resampler->running());
}
