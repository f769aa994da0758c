// The device plug-in's receiver ring played by a skimmer item: the simulated radio streams a
// carrier 3 kHz above centre at 39062.5 Hz and the card gets I/Q at 96 kHz with the carrier at
// +3 kHz. One plug-in root object per process: this executable holds this test alone.
#include "SimRadioFixture.h"

#include "DeviceFunctionsAbstract.h"
#include "FakeSoundProvider.h"
#include "SkimmerControlItem.h"
#include "SoundDeviceManagerAbstract.h"

#include "ui_SkimmerControlItem.h"

#include <complex>

using namespace devicetest;

namespace {

class Devices : public SoundDeviceManagerAbstract
{
public:
    void setProvider(std::shared_ptr<SoundDeviceProvider> p) override { m_provider = std::move(p); }
    std::shared_ptr<SoundDeviceProvider> provider() override { return m_provider; }

private:
    std::shared_ptr<SoundDeviceProvider> m_provider;
};

// Magnitude of the naive DFT of 'x' (Hann window) at 'hz'.
double magnitudeAt(const std::vector<std::complex<double>>& x, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        sum += x[i] * w * std::polar(1.0, -2.0 * M_PI * hz * double(i) / rate);
    }
    return std::abs(sum);
}

} // namespace

TEST(SkimmerWithDevice, ACarrierThreeKilohertzAboveCentreComesOutThere)
{
    Radio p("127.0.0.67", 50101);
    p.device->setManager(&p.manager);
    ASSERT_TRUE(p.openAndStart());
    ASSERT_DOUBLE_EQ(p.device->functions()->rxBandwidth(), 39062.5);
    p.stream.setSignal(0, {vtr::sim::SimSignal::Tone, 3000.0, 0.01});

    auto provider = std::make_shared<vtr::test::FakeSoundProvider>();
    provider->setDevices(SoundDeviceProvider::Playback, {vtr::test::fakeDevice(QStringLiteral("fake:Card"), 2)});
    Devices devices;
    devices.setProvider(provider);
    {
        SkimmerControlItem item(0, &devices);
        item.setInputRate(39062.5);
        item.setReceiverBuffer(p.device->receiverBuffer(0));
        item.ui->cbPaSampleRate->setCurrentIndex(1);
        item.ui->chbEnable->setChecked(true);
        ASSERT_TRUE(item.outputRunning());
        auto card = provider->streams().at(0);

        // The card takes blocks as they come; 16384 frames after 8192 of start-up are looked at.
        std::vector<float> recorded;
        int played = 0;
        EXPECT_TRUE(vtr::test::waitFor(
            [&] {
                while (item.iqOutput().outputAvailable() >= 1024) {
                    card->runBlock();
                    played += 1024;
                }
                return played >= 8192 + 16384;
            },
            30000));
        recorded = card->recorded();
        item.ui->chbEnable->setChecked(false);
        item.setReceiverBuffer(nullptr);
        ASSERT_GE(recorded.size(), std::size_t(2 * (8192 + 16384)));
        std::vector<std::complex<double>> iq;
        for (std::size_t i = 8192; i < 8192 + 16384; ++i)
            iq.emplace_back(recorded[2 * i], recorded[2 * i + 1]);
        const double at = magnitudeAt(iq, 3000.0, 96000.0);
        EXPECT_GT(at, 0.0);
        // The carrier is above centre, not below, and stands well out of what else there is.
        EXPECT_GT(at, 100.0 * magnitudeAt(iq, -3000.0, 96000.0));
        // Taken at 44100 Hz the carrier would show scaled, at 3387 Hz.
        for (double other : {1000.0, 3000.0 * 44100.0 / 39062.5, 5000.0, 12000.0, -12000.0})
            EXPECT_GT(at, 100.0 * magnitudeAt(iq, other, 96000.0)) << other;
    }

    p.device->stop();
}
