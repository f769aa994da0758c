// The device plug-in against the simulated radio: its receive spectrum handed to the panorama as
// the main window does, with a tone 1 kHz above the tuned frequency.
#include "SimRadioFixture.h"

#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QSignalSpy>

#include <algorithm>

using namespace devicetest;
using vtr::test::waitFor;

// The peak is checked twice: as a bin index while spectra arrive, then as a frequency through the
// manager's maximum search.
TEST(PanoramaDevice, TheTracePeaksAtTheSimulatedTone)
{
    Radio r("127.0.0.93", 50931);
    // Connected before the start, so the rate reported while opening is caught; the last one
    // becomes the span.
    QSignalSpy rates(r.device, &DeviceAbstract::changedSampleRate);
    r.device->setManager(&r.manager);
    ASSERT_TRUE(r.openAndStart());
    ASSERT_FALSE(rates.isEmpty());
    const double span = rates.last().at(0).toDouble();
    ASSERT_TRUE(r.device->setRxFreq(0, 7074000.0));
    r.stream.setSignal(0, {vtr::sim::SimSignal::Tone, 1000.0, 0.01});

    RpxManager::instance()->trxState()->setTrxCount(1);
    vtrCommand command(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    vtrOptions options(&command, false);
    Panorama pan(&command, &options, 0, &loader);
    pan.setSampleRate(span);
    pan.setCenterFreq(7074000.0, false);

    // As the main window: each reported spectrum goes to the panorama of its receiver.
    int expected = -1;
    // The start values differ by only 1, which the tolerance below would accept, so the wait also
    // demands expected >= 0.
    int peak = -2;
    QObject::connect(r.device, &DeviceAbstract::rxSpectrum, &pan, [&](uint receiver) {
        if (receiver != 0)
            return;
        const SpectrumView view = r.device->rxSpectrumData(0);
        pan.setRxSpectrum(view);
        const int n = int(std::min<quint64>(view.count, 8192));
        // The tuned frequency lies on bin n / 2. With a span of 48000 and n = 4096, the tone is
        // 85.3 bins higher: bin 2133.
        expected = int(std::lround(n / 2.0 + 1000.0 / span * n));
        peak = pan.indexExtremum();
    });
    EXPECT_TRUE(waitFor([&] { return expected >= 0 && std::abs(peak - expected) <= 1; }, 20000))
        << "peak " << peak << ", expected " << expected;

    QSignalSpy maxima(loader.manager(), &DeviceManagerAbstract::signalfindMaximum);
    loader.manager()->findMaximum(0);
    // Counted without waiting, so the signal has to come during the call.
    EXPECT_EQ(maxima.count(), 1);
    const QVector<double> freq = loader.manager()->getFreqVector();
    const QVector<double> amp = loader.manager()->getAmplitudeVector();
    ASSERT_FALSE(freq.isEmpty());
    ASSERT_EQ(freq.size(), amp.size());
    const double bestFreq = freq[int(std::max_element(amp.cbegin(), amp.cend()) - amp.cbegin())];
    // Tuned frequency plus 1 kHz, within two bins of a 4096-bin spectrum: 23.4 Hz at a span of
    // 48000.
    EXPECT_NEAR(bestFreq, 7075000.0, span / 4096.0 * 2.0);

    // The lambda holds references to locals, so it is detached before the device shuts down.
    QObject::disconnect(r.device, nullptr, &pan, nullptr);
    r.device->stop();
    r.device->close();
}
