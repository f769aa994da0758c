// Device threads write readings while the GUI side collects them; no Qt objects involved.
#include "SensorReadings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Three writer threads run against one reader that collects as the GUI tick does. Each reading has
// a single writer, since the receiver threads use different values of r, and that makes the values
// left at the end predictable.
TEST(SensorReadingsThreads, WritersAndTheTickNeverBlockEachOtherOrTear)
{
    SensorReadings readings;
    std::atomic<bool> writing{true};
    constexpr int rounds = 20000;

    std::thread sensorStream([&] {
        for (int n = 0; n < rounds; ++n) {
            const float v = float(n % 100);
            readings.setPowerRms(v);
            readings.setPowerPeak(v + 1.0f);
            readings.setSwr(1.0f + float(n % 10));
            readings.setU(12.0f + float(n % 2));
            readings.setI(float(n % 30));
            readings.setTemperature(float(n % 60));
        }
        // Written after the loop, whose last power value is 19999 % 100 = 99, so a final 33 shows
        // that the newest write won.
        readings.setPowerRms(33.0f);
        readings.setU(13.8f);
    });
    std::vector<std::thread> receivers;
    for (uint r = 0; r < 2; ++r) {
        receivers.emplace_back([&readings, r] {
            for (int n = 0; n < rounds; ++n) {
                readings.setRxAdc(r, -float(n % 140), float(n % 7) - 3.0f);
                readings.setRxDbm(r, uint(n) % SensorReadings::channels, -float(n % 160));
                readings.setWfmStereo(r, n % 2 == 0);
            }
            readings.setRxDbm(r, 1, -55.0f);
        });
    }
    std::thread gui([&] {
        SensorReadings::Update up;
        while (writing.load()) {
            readings.collect(up);
            // Whatever is announced lies within the limits of its reading.
            ASSERT_GE(up.rmsValue, 0.0f);
            ASSERT_LE(up.rmsValue, 200.0f);
            ASSERT_GE(up.swrValue, 1.0f);
            ASSERT_LE(up.swrValue, 11.0f);
            for (uint r = 0; r < SensorReadings::receivers; ++r) {
                ASSERT_GE(up.adcRe[r], -140.0f);
                ASSERT_LE(up.adcRe[r], 10.0f);
            }
            float re = 0, im = 0;
            readings.rxAdc(0, re, im);
            ASSERT_GE(im, -140.0f);
        }
    });

    sensorStream.join();
    for (std::thread& t : receivers)
        t.join();
    // Cleared after the writers are joined, so that the reader keeps collecting until their last
    // write.
    writing.store(false);
    gui.join();

    SensorReadings::Update up;
    // The reader may already have collected the last writes, so the values are checked here and
    // not the change flags; collect() has to fill in unchanged values too.
    readings.collect(up);
    EXPECT_EQ(up.rmsValue, 33.0f);
    EXPECT_FLOAT_EQ(up.uValue, 13.8f);
    EXPECT_EQ(up.dbmValue[0][1], -55.0f);
    EXPECT_EQ(up.dbmValue[1][1], -55.0f);
    readings.collect(up);
    EXPECT_FALSE(up.rms); // announced once
}
