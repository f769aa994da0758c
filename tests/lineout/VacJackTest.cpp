/*
 * Runs a VAC channel through PortAudio against a JACK server the test starts itself. The source
 * writes a constant as RX; the server's ports are wired from output to input, so the same source
 * later receives that constant as TX input. An atomic carries it to the test, which polls because
 * the loop takes time. The server must be up before the provider is made, and the channel open
 * before its ports can be listed and connected.
 */
#include "JackServer.h"
#include "PortAudioProvider.h"
#include "ScriptedPrompts.h"
#include "SoundDeviceManager.h"
#include "TestEnv.h"
#include "VacChannel.h"
#include "VacChannelOptions.h"

#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

const char* const kJackApi = "JACK Audio Connection Kit";

// Gives the first entry with the prefix or -1, which the caller has to rule out before selecting
// it.
int indexStartingWith(const QComboBox* box, const QString& prefix)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(prefix))
            return i;
    return -1;
}

} // namespace

// The RX block played into the server returns, looped back, as the TX block.
TEST(VacOnJack, LoopedBackChannelHearsItsRxInItsTx)
{
    vtr::test::JackServer server;
    ASSERT_TRUE(server.start(48000, 256)) << "jackd with its dummy back end did not come up";
    SoundDeviceManager devices;
    devices.setProvider(std::make_shared<vtr::sound::PortAudioProvider>());
    VacChannel channel(&devices);
    VacChannelOptions& page = *channel.options();
    const int rx = indexStartingWith(page.ui.cbDevicesRx, QLatin1String(kJackApi));
    const int tx = indexStartingWith(page.ui.cbDevicesTx, QLatin1String(kJackApi));
    ASSERT_GE(rx, 0);
    // Entry 0 of the TX box is "Unused", so a real input device starts at 1; the RX box has no
    // such entry.
    ASSERT_GE(tx, 1);
    page.ui.cbDevicesRx->setCurrentIndex(rx);
    page.ui.cbDevicesTx->setCurrentIndex(tx);

    std::atomic<float> heard{0.0f};
    channel.setSource([&](std::vector<float>& in, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        std::fill(out.begin(), out.end(), 0.5f);
        // Without input the source reports 0, which cannot be taken for the expected 0.5.
        heard.store(in.empty() ? 0.0f : in[0]);
        return true;
    });
    page.setVacEnable(true);
    ASSERT_TRUE(channel.isOpen());
    // The ports belong to the open stream, so they are looked up after the channel opened. Two
    // each way make a stereo stream.
    const QStringList outs = server.ports(QStringLiteral("^PortAudio[^:]*:out_"));
    const QStringList ins = server.ports(QStringLiteral("^PortAudio[^:]*:in_"));
    ASSERT_EQ(outs.size(), 2);
    ASSERT_EQ(ins.size(), 2);
    // Joins each output to the input of the same side; without these links nothing played would
    // come back.
    ASSERT_TRUE(server.connect(outs[0], ins[0]));
    ASSERT_TRUE(server.connect(outs[1], ins[1]));
    EXPECT_TRUE(vtr::test::waitFor([&] { return std::fabs(heard.load() - 0.5f) < 1e-4f; }, 5000)) << heard.load();

    // -6 dB RX gain, live.
    page.ui.sbRxGain->setValue(-6);
    ASSERT_TRUE(channel.isOpen());
    // 10^(-6/20) is about 0.501, so the looped value should settle near 0.2506.
    const float half = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    EXPECT_TRUE(vtr::test::waitFor([&] { return std::fabs(heard.load() - half) < 1e-4f; }, 5000)) << heard.load();
    channel.close();

    // The server runs at 48000 Hz: 22050 Hz does not open.
    page.ui.cbSampleRate->setCurrentIndex(2);
    page.setVacEnable(true);
    EXPECT_FALSE(channel.isOpen());
    // Checked first, because back() on an empty list is undefined.
    ASSERT_FALSE(vtr::test::scriptedPrompts().asked().empty());
    EXPECT_EQ(vtr::test::scriptedPrompts().asked().back().text, "Failed to open VAC device!");
}
