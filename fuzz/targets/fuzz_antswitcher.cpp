// The antenna switcher's group of the settings file and of a profile file: whatever they hold,
// every selector keeps a current item in range and RX ANT waits for its timer.
#include "AntSwitcher.h"
#include "FuzzEnv.h"

#include <QComboBox>
#include <QTimer>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

void checkSelectors(AntSwitcher& sw)
{
    QList<QComboBox*> combos{sw.rxHfCombo, sw.rxVhfCombo, sw.txVhfCombo, sw.rxAntCombo};
    combos += sw.txHfCombos;
    for (QComboBox* c : combos)
        FUZZ_CHECK(c->currentIndex() >= 0 && c->currentIndex() < c->count());
    FUZZ_CHECK(sw.rxHfIndex() < sw.rxHfCombo->count());
    FUZZ_CHECK(sw.txHfIndex(0) < sw.txHfCombos[0]->count());
}

AntSwitcher* buildSwitcher()
{
    auto* sw = new AntSwitcher;
    sw->setTrxCount(3);
    sw->rxHfAntennas = QStringList{"A2", "A3", "ADC"};
    sw->txHfAntennas = QStringList{"A2", "A3"};
    sw->rxVhfAntennas = QStringList{"V1", "V2"};
    sw->txVhfAntennas = QStringList{"V1"};
    sw->build();
    return sw;
}

// Reads the settings file, then the profile file, checking after each.
void readInput(AntSwitcher& sw, const QByteArray& settingsText, const QByteArray& profileText)
{
    const QString settingsPath = vtr::fuzz::root() + "/antswitcher.ini";
    const QString profilePath = vtr::fuzz::root() + "/antprofile.ini";
    vtr::fuzz::writeFile(settingsPath, settingsText);
    vtr::fuzz::writeFile(profilePath, profileText);
    sw.readSettings(vtr::fuzz::IniInput(settingsPath).settings());
    checkSelectors(sw);
    FUZZ_CHECK(!sw.isRxAntOn());
    sw.readProfile(vtr::fuzz::IniInput(profilePath).settings());
    checkSelectors(sw);
}

// Its timers stopped, as a switcher built for the input and deleted after it left them: the RX
// ANT restore would otherwise fire during a later input.
void stopTimers(AntSwitcher& sw)
{
    for (QTimer* timer : sw.findChildren<QTimer*>())
        timer->stop();
}

// One switcher for the run, as the program has: building it took most of an input's time. An
// empty settings file read after each input selects the first antenna everywhere, as building
// does, and clears the RX ANT state the input left; what the input made is freed within it, as
// libFuzzer's leak check wants.
AntSwitcher* g_switcher = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    g_switcher = buildSwitcher();
    readInput(*g_switcher, QByteArray(), QByteArray());
    stopTimers(*g_switcher);
    vtr::fuzz::endInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string settingsText = in.ConsumeRandomLengthString(8192);
    const std::string profileText = in.ConsumeRemainingBytesAsString();
    const QByteArray settings(settingsText.data(), int(settingsText.size()));
    const QByteArray profile(profileText.data(), int(profileText.size()));

    readInput(*g_switcher, settings, profile);
    stopTimers(*g_switcher);
    if (vtr::fuzz::checkReuse()) {
        const vtr::fuzz::ObjectState kept = vtr::fuzz::stateOf(g_switcher);
        delete g_switcher;
        g_switcher = buildSwitcher();
        readInput(*g_switcher, settings, profile);
        stopTimers(*g_switcher);
        vtr::fuzz::expectSameState(kept, vtr::fuzz::stateOf(g_switcher));
    }
    readInput(*g_switcher, QByteArray(), QByteArray());
    stopTimers(*g_switcher);
    vtr::fuzz::endInput();
    return 0;
}
