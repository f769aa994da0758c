// The skimmer item's IQ output through the PortAudio provider on a private JACK server running at
// 48 kHz: the card takes the receiver's samples and the meter lights; 96 kHz cannot be opened.
#include "JackServer.h"
#include "PortAudioProvider.h"
#include "RenderArea.h"
#include "ScriptedPrompts.h"
#include "SkimmerControlItem.h"
#include "SoundDeviceManager.h"
#include "TestEnv.h"

#include "ui_SkimmerControlItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

TEST(SkimmerOnJack, PlaysTheReceiverRingAndFailsAtARateTheServerDoesNotRun)
{
    vtr::test::JackServer server;
    ASSERT_TRUE(server.start(48000, 256)) << "jackd with its dummy back end did not come up";
    SoundDeviceManager devices;
    devices.setProvider(std::make_shared<vtr::sound::PortAudioProvider>());
    SkimmerControlItem item(0, &devices);
    int jack = -1;
    for (int i = 0; i < item.ui->cbPaOut->count() && jack < 0; ++i)
        if (item.ui->cbPaOut->itemText(i).startsWith(QLatin1String("JACK Audio Connection Kit")))
            jack = i;
    ASSERT_GE(jack, 0);
    item.ui->cbPaOut->setCurrentIndex(jack);

    // The device side: a tone 3 kHz above centre written at 44100 Hz in 10 ms blocks.
    SkimmerIqOutput::ReceiverBuffer ring(1 << 15);
    item.setReceiverBuffer(&ring);
    std::atomic<bool> feeding{true};
    std::atomic<std::uint64_t> written{0};
    std::thread device([&] {
        std::vector<SkimmerIqOutput::Complex> block(441);
        std::uint64_t n = 0;
        auto next = std::chrono::steady_clock::now();
        while (feeding.load()) {
            for (auto& s : block) {
                const double phase = 2.0 * M_PI * 3000.0 * double(n++) / 44100.0;
                s = {0.5 * std::cos(phase), 0.5 * std::sin(phase)};
            }
            ring.write(block.data(), int(block.size()));
            written += block.size();
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });

    item.ui->chbEnable->setChecked(true);
    ASSERT_TRUE(item.outputRunning());
    EXPECT_TRUE(vtr::test::waitFor([&] { return item.levelMeter()->level() > -30.0; }, 5000))
        << item.levelMeter()->level();
    // The card keeps up: what the device writes is taken, no block is dropped for want of room.
    const std::uint64_t before = item.iqOutput().blocksTaken();
    EXPECT_TRUE(vtr::test::waitFor([&] { return item.iqOutput().blocksTaken() > before + 20; }, 5000));
    EXPECT_LT(ring.readable(), 2048);
    EXPECT_EQ(item.iqOutput().blocksDropped(), 0u);
    item.ui->chbEnable->setChecked(false);
    EXPECT_FALSE(item.outputRunning());

    // The server runs at 48 kHz: "96 kHz" does not open.
    item.ui->cbPaSampleRate->setCurrentIndex(1);
    item.ui->chbEnable->setChecked(true);
    EXPECT_FALSE(item.outputRunning());
    EXPECT_FALSE(item.ui->chbEnable->isChecked());
    ASSERT_EQ(vtr::test::scriptedPrompts().asked().size(), 1u);
    EXPECT_EQ(vtr::test::scriptedPrompts().asked().back().text, QStringLiteral("Failed to pen sound card for CW Skimmer!"));
    feeding.store(false);
    device.join();
}
