// The antenna switcher's group of the settings file and of a profile file: whatever they hold,
// every selector keeps a current item in range and RX ANT waits for its timer.
#include "AntSwitcher.h"
#include "FuzzEnv.h"

#include <QComboBox>
#include <QSettings>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string settingsText = in.ConsumeRandomLengthString(8192);
    const std::string profileText = in.ConsumeRemainingBytesAsString();
    const QString settingsPath = vtr::fuzz::root() + "/antswitcher.ini";
    const QString profilePath = vtr::fuzz::root() + "/antprofile.ini";
    vtr::fuzz::writeFile(settingsPath, QByteArray(settingsText.data(), int(settingsText.size())));
    vtr::fuzz::writeFile(profilePath, QByteArray(profileText.data(), int(profileText.size())));

    {
        AntSwitcher sw;
        sw.setTrxCount(3);
        sw.rxHfAntennas = QStringList{"A2", "A3", "ADC"};
        sw.txHfAntennas = QStringList{"A2", "A3"};
        sw.rxVhfAntennas = QStringList{"V1", "V2"};
        sw.txVhfAntennas = QStringList{"V1"};
        sw.build();

        QSettings settings(settingsPath, QSettings::IniFormat);
        sw.readSettings(&settings);
        checkSelectors(sw);
        FUZZ_CHECK(!sw.isRxAntOn());

        QSettings profile(profilePath, QSettings::IniFormat);
        sw.readProfile(&profile);
        checkSelectors(sw);
    }
    vtr::fuzz::settle();
    return 0;
}
