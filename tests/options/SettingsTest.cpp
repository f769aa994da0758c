/*
 * Checks how the options page stores its controls in INI files under a Marlet2 group and brings
 * them back. writeSettings and readSettings carry the full set, writeProfile and readProfile a
 * smaller one. The two readers treat bad entries differently: the full read puts a fallback value
 * into the control, while the profile read leaves the control as it is. Port combo boxes need
 * their items before a read, because a stored port is chosen by matching its name. Each test makes
 * its own pages and files, so no state passes between tests.
 */
#include "DefaultAddress.h"
#include "OptionsTestSupport.h"

#include <QSettings>
#include <QSignalSpy>

#include "TestEnv.h"

using vtr::test::makeOptions;

namespace {

// A fresh INI file in the test's own folder, opened in a group of the caller's.
struct Ini
{
    explicit Ini(const char *name)
        : path(vtr::test::freshDir(QString::fromLatin1(name)) + "/options.ini")
        , settings(path, QSettings::IniFormat)
    {
    }
    // Must stay declared before settings: members are built in declaration order, and settings
    // opens the file that path names.
    QString path;
    QSettings settings;
};

// Builds a key such as ExtCtrlRxEnable160_7 from (true, "160", 7). With false the same arguments
// give ExtCtrlTxEnable160_7.
QString extKey(bool rx, const char *band, int n)
{
    return QString(rx ? "ExtCtrlRxEnable" : "ExtCtrlTxEnable") + band + '_' + QString::number(n);
}

} // namespace

// Every control of the full set gets a value away from its default, goes through a file and
// comes back on a new page.
TEST(OptionsSettings, FullSetRoundTripsThroughAFile)
{
    Ini ini("roundtrip");
    {
        auto page = makeOptions();
        Ui_Options &ui = page->ui;
        for (QComboBox *box : {ui.cbPortNameAdd, ui.cbPortNameSecond, ui.cbPortNameAdd_2, ui.cbPortNameSecond_2})
            box->addItems({"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyACM2"});
        ui.leSdrAddr->setText("10.20.30.40");
        ui.sbPort->setValue(50123);
        ui.cbSampleRate->setCurrentIndex(3);
        // Flipping each box, rather than checking it, moves it off its default whichever state it
        // started in.
        for (QCheckBox *box : {ui.chbSoundOut, ui.chbLpf, ui.chbAuto, ui.cbVhfLna, ui.chbPll, ui.chbLowLatencyMon,
                               ui.chbDspDseSwap, ui.chbDspWfmUsa, ui.chbSynchDigl, ui.chbSynchDigu, ui.chbEnablePaInTone,
                               ui.chbExtCtrlEnable, ui.chbExtCtrlRx160_7, ui.chbExtCtrlRxGen_1, ui.chbExtCtrlTx2_6})
            box->setChecked(!box->isChecked());
        // Every spin box and double spin box one step up (or down at the top of its range).
        for (QAbstractSpinBox *box : page->findChildren<QAbstractSpinBox *>()) {
            // sbPort keeps the 50123 set above. sbWrPort is not part of the stored set and is left
            // out of the comparison below.
            if (box == ui.sbPort || box == ui.sbWrPort)
                continue;
            box->stepBy(1);
        }
        // These come after the loop on purpose, as the loop would step them away from the exact
        // values that are checked later, such as 4.2 in the file.
        ui.sbDspRxAgcAttackLong->setValue(0.7);
        ui.sbSwrThreshold->setValue(4.2);
        ui.hsPredistorterAlpha->setValue(3333);
        ui.sbPredistorterPow->setValue(50);
        ui.cbDashDotMode->setCurrentIndex(1);
        ui.cbPttLine->setCurrentIndex(2);
        ui.cbKeyLine_2->setCurrentIndex(1);
        ui.cbPortNameAdd->setCurrentIndex(1);
        ui.cbPortNameSecond_2->setCurrentIndex(2);
        ui.chbEnableAddKey->setChecked(true);
        ui.chbEnableSecondKey_2->setChecked(true);

        // An outer group shows that the page nests its keys below whatever the caller has open,
        // giving Device/Marlet2/... in the file.
        ini.settings.beginGroup("Device");
        page->writeSettings(&ini.settings);
        // The caller's own group is open again.
        ini.settings.setValue("own", 1);
        ini.settings.endGroup();
        // Writes pending changes out before the file is opened again by path.
        ini.settings.sync();

        // The new page gets the same port items before it reads, or the stored port names would
        // have nothing to match.
        auto fresh = makeOptions();
        for (QComboBox *box : {fresh->ui.cbPortNameAdd, fresh->ui.cbPortNameSecond, fresh->ui.cbPortNameAdd_2,
                               fresh->ui.cbPortNameSecond_2})
            box->addItems({"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyACM2"});
        QSettings reader(ini.path, QSettings::IniFormat);
        reader.beginGroup("Device");
        fresh->readSettings(&reader);
        EXPECT_EQ(reader.group(), "Device");

        // Compare every control the full set stores.
        const auto values = [](const Options *p) {
            // Collects name=value texts in object tree order. Two pages built the same way give
            // the same order, so entries can be compared by position.
            QStringList out;
            // Leaves out boxes that a full read does not bring back. chbVoxEnable is one of them
            // although its key is written to the file.
            for (auto *b : p->findChildren<QCheckBox *>())
                if (b != p->ui.chbVoxEnable && b != p->ui.chbPredistorter && !b->objectName().startsWith("chbExtCtrlTxGen")
                    && !b->objectName().startsWith("chbDITH") && !b->objectName().startsWith("chbRand")
                    && !b->objectName().startsWith("chbPga") && !b->objectName().startsWith("chbBps")
                    && !b->objectName().startsWith("chbAtu") && b->objectName() != "chbToneEnable"
                    && b->objectName() != "chbTone2Enable")
                    out << b->objectName() + '=' + QString::number(b->isChecked());
            for (auto *s : p->findChildren<QSpinBox *>())
                out << s->objectName() + '=' + QString::number(s->value());
            // QString::number keeps six significant digits, which hides rounding noise but still
            // shows the small steps: 0.000011 becomes 1.1e-05. QDoubleSpinBox does not derive from
            // QSpinBox, so it needs a loop of its own.
            for (auto *s : p->findChildren<QDoubleSpinBox *>())
                out << s->objectName() + '=' + QString::number(s->value());
            for (auto *c : p->findChildren<QComboBox *>())
                out << c->objectName() + '=' + QString::number(c->currentIndex());
            out << p->ui.leSdrAddr->text() << QString::number(p->ui.hsPredistorterAlpha->value());
            return out;
        };
        QStringList expected = values(page.get());
        QStringList actual = values(fresh.get());
        // Controls outside the key table keep their form values on the fresh page.
        const QStringList unstored = {"sbAtu", "sbWrPort", "dsb", "sbTone", "cbDspMode", "cbRxHfAntSw", "cbTxHfAntSw",
                                      "cbRxVhfAntSw", "cbTxVhfAntSw"};
        // Matches by the start of the name and minds case, so "dsb" covers dsb160 and dsbManuf160
        // but not sbDspRxNrTaps. A new control whose name starts with one of these prefixes would
        // silently drop out of the comparison.
        const auto stored = [&](const QString &entry) {
            for (const QString &prefix : unstored)
                if (entry.startsWith(prefix))
                    return false;
            return true;
        };
        // Fatal, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(expected.size(), actual.size());
        for (int i = 0; i < expected.size(); ++i) {
            if (stored(expected[i])) {
                EXPECT_EQ(actual[i], expected[i]);
            }
        }
        // The label follows the slider on a read: 3333 is shown as 0.3333, the slider value
        // divided by 10000.
        EXPECT_EQ(fresh->ui.lbPredistorterAlpha->text(), "Alpha:0.3333");
        EXPECT_EQ(fresh->ui.cbPortNameAdd->currentText(), "/dev/ttyUSB1");
        EXPECT_EQ(fresh->ui.sbSwrThreshold->value(), 4.2);
        EXPECT_EQ(fresh->ui.leSdrAddr->text(), "10.20.30.40");
    }

    // Opened at the top level, so the full paths show exactly where each key went.
    QSettings check(ini.path, QSettings::IniFormat);
    EXPECT_EQ(check.value("Device/own").toInt(), 1);
    EXPECT_FALSE(check.contains("Device/Marlet2/own"));
    EXPECT_EQ(check.value("Device/Marlet2/swr_threasholld").toDouble(), 4.2);
    // The port is stored by its name and not by its index, so the choice survives a change in the
    // order of the list.
    EXPECT_EQ(check.value("Device/Marlet2/PortName_Additional").toByteArray(), QByteArray("/dev/ttyUSB1"));
    EXPECT_TRUE(check.contains("Device/Marlet2/VoxEnable"));
    EXPECT_TRUE(check.contains("Device/Marlet2/Predistorter"));
    EXPECT_TRUE(check.contains("Device/Marlet2/ExtCtrlRxEnableGen_1"));
    // The general row for transmit has boxes on the page but no keys, unlike its receive
    // counterpart in the line above.
    EXPECT_FALSE(check.contains("Device/Marlet2/ExtCtrlTxEnableGen_1"));
    check.beginGroup("Device/Marlet2");
    // childKeys lists only the keys directly in this group, 265 in all. The profile test takes 16
    // off the same sum, so a new stored key changes both places.
    EXPECT_EQ(check.childKeys().size(), 90 + 175);
}

// The defaults of a settings read are not the start values of the form. The long attack goes to
// 2.2 where the form has 1.0, the alpha slider to 5100 where it has 5200, and the NR leak to
// 0.00002 where it has 0.0001. An empty group must therefore write to the controls, not just leave
// them.
TEST(OptionsSettings, EmptyGroupGivesEveryDefault)
{
    Ini ini("empty");
    auto page = makeOptions();
    Ui_Options &ui = page->ui;
    // Move a few controls so that the defaults must really be set.
    ui.sbPort->setValue(1);
    ui.cbSampleRate->setCurrentIndex(2);
    ui.sbDspRxAgcAttackLong->setValue(0.5);
    ui.sbVoxTimeouToRX->setValue(20);
    ui.hsPredistorterAlpha->setValue(4000);
    ui.chbLpf->setChecked(false);
    ui.chbExtCtrlRx160_7->setChecked(true);
    // Turned on so that the last check can tell a box that was left alone from one that was reset
    // to off.
    ui.chbVoxEnable->setChecked(true);
    page->readSettings(&ini.settings);

    EXPECT_EQ(ui.leSdrAddr->text(), marlet2::defaultDeviceAddressText());
    EXPECT_EQ(ui.sbPort->value(), 50001);
    EXPECT_EQ(ui.cbSampleRate->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(ui.sbDspRxAgcAttackLong->value(), 2.2);
    EXPECT_DOUBLE_EQ(ui.sbDspRxAgcAttack_User->value(), 2.2);
    EXPECT_EQ(ui.sbDspRxAgcHangTime_User->value(), 1000);
    EXPECT_EQ(ui.sbVoxTimeouToRX->value(), 500);
    EXPECT_EQ(ui.hsPredistorterAlpha->value(), 5100);
    EXPECT_EQ(ui.lbPredistorterAlpha->text(), "Alpha:0.5100");
    EXPECT_TRUE(ui.chbLpf->isChecked());
    EXPECT_TRUE(ui.chbLowLatencyMon->isChecked());
    EXPECT_FALSE(ui.chbExtCtrlRx160_7->isChecked());
    EXPECT_DOUBLE_EQ(ui.sbDspRxNrLeak->value(), 0.00002);
    EXPECT_DOUBLE_EQ(ui.sbSwrThreshold->value(), 3.5);
    // Not restored: stays as it is.
    EXPECT_TRUE(ui.chbVoxEnable->isChecked());
}

// Stored value -> control value after a full read.
TEST(OptionsSettings, MalformedValuesFallBack)
{
    // One key with a stored value and the number its control must show after the read. A combo box
    // is judged by its index, so a double fits every kind of control.
    struct Case
    {
        const char *key;
        QVariant stored;
        const char *control;
        double expected;
    };
    // An unusable value need not give the default of a missing key: a long attack of 2.6 gives
    // 2.4, while no key at all gives 2.2. The integer fields also differ in when they drop the
    // fraction. A hang time of 5000.5 is refused before cutting and gives 250, whereas a VOX
    // timeout of 1000.7 is cut to 1000 first and accepted. In the same way 9.9 becomes 9, falls
    // below the minimum of 10 and gives 500.
    const Case cases[] = {
        {"agc_long_Attack", 2.6, "sbDspRxAgcAttackLong", 2.4},
        {"agc_user_Attack", 0.05, "sbDspRxAgcAttack_User", 2.0},
        {"agc_slow_Attack", "fast", "sbDspRxAgcAttackSlow", 2.0},
        {"agc_med_Attack", "nan", "sbDspRxAgcAttackMed", 1.5},
        {"agc_med_hangTime", 4999.9, "sbDspRxAgcHangTimeMed", 4999},
        {"agc_med_hangTime", 5000.5, "sbDspRxAgcHangTimeMed", 250},
        {"agc_long_hangTime", 750.9, "sbDspRxAgcHangTimeLong", 750},
        {"agc_fast_hangTime", "inf", "sbDspRxAgcHangTimeFast", 100},
        {"VoxThreshold1", -25.5, "sbVoxThresholdMic1", -25.5},
        {"VoxThreshold", -30.5, "sbVoxThresholdMicPC", -30.5},
        {"VoxTimeoutToRx", 1000.7, "sbVoxTimeouToRX", 1000},
        {"VoxTimeoutToRx", 9.9, "sbVoxTimeouToRX", 500},
        {"VoxTimeoutToRx", "1e300", "sbVoxTimeouToRX", 500},
        {"port", "fifty", "sbPort", 50001},
        {"port", 65536, "sbPort", 50001},
        {"port", 0, "sbPort", 0},
        {"port", "50001.5", "sbPort", 50001},
        {"sample_rate", 4, "cbSampleRate", 0},
        {"sample_rate", -1, "cbSampleRate", 0},
        {"sample_rate", 3, "cbSampleRate", 3},
        {"swr_threasholld", 6.0, "sbSwrThreshold", 3.5},
        {"swr_threasholld", 4.2, "sbSwrThreshold", 4.2},
        {"dsp_nr_taps", 300, "sbDspRxNrTaps", 98},
        {"tx_voice_vol", -61, "sbVoiceVolumeInTx", 0},
        {"tx_voice_vol", -60, "sbVoiceVolumeInTx", -60},
        {"PttLineSecondary", 3, "cbPttLine", 0},
        {"DashDotModeAdditional2", 1, "cbDashDotMode_2", 1},
        {"PredistorterA", 6001, "hsPredistorterAlpha", 5100},
        {"PredistorterB", 2, "sbPredistorterPow", 11},
    };
    // Each case starts with a new folder and a new page, so neither a key nor a control value is
    // carried over from the case before.
    for (const Case &c : cases) {
        Ini ini("malformed");
        ini.settings.setValue(QString("Marlet2/") + c.key, c.stored);
        auto page = makeOptions();
        page->readSettings(&ini.settings);
        QObject *control = page->findChild<QObject *>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        // Combo boxes have no value property, so their index is read instead. Spin boxes and
        // sliders both answer to "value".
        const char *property = qobject_cast<QComboBox *>(control) ? "currentIndex" : "value";
        EXPECT_DOUBLE_EQ(control->property(property).toDouble(), c.expected)
            << c.key << " = " << c.stored.toString().toStdString();
    }
}

// Only four decimal parts 0 to 255 are an address; leading zeros stay decimal.
TEST(OptionsSettings, StoredAddressMustBeDottedDecimal)
{
    const QString fallback = marlet2::defaultDeviceAddressText();
    // Pairs the stored text with the text the field must show. The zero-padded row matters because
    // 010 has to be read as 10 and not as octal 8. Shortened, hexadecimal, IPv6 and host name
    // forms all give the fallback.
    const struct { const char *stored; QString shown; } cases[] = {
        {"10.0.0.1", "10.0.0.1"},
        {"192.168.001.010", "192.168.1.10"},
        {"255.255.255.255", "255.255.255.255"},
        {"256.1.1.1", fallback},
        {"999.999.999.999", fallback},
        {"127.1", fallback},
        {"0x7f.0.0.1", fallback},
        {"::1", fallback},
        {"fe80::1", fallback},
        {"radio.local", fallback},
        {"1.2.3.4.5", fallback},
        {"1..2.3", fallback},
        {" 1.2.3.4", fallback},
        {"...", fallback},
        {"", fallback},
    };
    for (const auto &c : cases) {
        Ini ini("address");
        ini.settings.setValue("Marlet2/ip_addr", c.stored);
        auto page = makeOptions();
        // A text that matches none of the expected results, so a read that left the field
        // untouched would fail in every row, the fallback rows included.
        page->ui.leSdrAddr->setText("1.1.1.1");
        page->readSettings(&ini.settings);
        EXPECT_EQ(page->ui.leSdrAddr->text(), c.shown) << c.stored;
        // The same reader turns the field back into the address the link uses.
        EXPECT_EQ(marlet2::deviceAddressOrDefault(page->ui.leSdrAddr->text()), QHostAddress(c.shown)) << c.stored;
    }
    // A field whose mask let an octet above 255 through gives no address.
    auto page = makeOptions();
    page->ui.leSdrAddr->setText("300.1.2.3");
    // The strict parser reports failure as a null address. It does not fall back to the default as
    // deviceAddressOrDefault does.
    EXPECT_TRUE(marlet2::parseDecimalIpv4(page->ui.leSdrAddr->text()).isNull());
    EXPECT_EQ(marlet2::parseDecimalIpv4(u"010.000.000.009"), QHostAddress("10.0.0.9"));
}

// The keyer needs a serial input's port shown before its enable flag turns on.
TEST(OptionsSettings, PortNameIsSetBeforeItsEnableFlag)
{
    Ini ini("ports");
    ini.settings.setValue("Marlet2/PortName_Additional", QByteArray("/dev/ttyUSB1"));
    ini.settings.setValue("Marlet2/EnableAdditionalKey", true);
    ini.settings.setValue("Marlet2/PortName_Secondary", QByteArray("/dev/ttyusb1"));  // case counts: no match
    ini.settings.setValue("Marlet2/EnableSecondaryKey", true);
    auto page = makeOptions();
    Ui_Options &ui = page->ui;
    // The first item becomes current as soon as the items are added, so /dev/ttyS0 is what a box
    // shows if no stored name matches.
    ui.cbPortNameAdd->addItems({"/dev/ttyS0", "/dev/ttyUSB1"});
    ui.cbPortNameSecond->addItems({"/dev/ttyS0", "/dev/ttyUSB1"});

    // Records the port shown at the moment each flag turns on. Reading only the final state would
    // not reveal a wrong order.
    QStringList portAtEnable;
    QObject::connect(ui.chbEnableAddKey, &QCheckBox::toggled, [&] { portAtEnable << ui.cbPortNameAdd->currentText(); });
    QObject::connect(ui.chbEnableSecondKey, &QCheckBox::toggled,
                     [&] { portAtEnable << ui.cbPortNameSecond->currentText(); });
    page->readSettings(&ini.settings);
    // Had the first flag been set before its port, its entry would read /dev/ttyS0. The second
    // entry is /dev/ttyS0 because its stored name differs in case and matches no item. The list
    // also fixes that each flag toggles once, the additional key first.
    EXPECT_EQ(portAtEnable, QStringList({"/dev/ttyUSB1", "/dev/ttyS0"}));
}

TEST(OptionsSettings, ProfileHoldsItsSubsetAndLeavesTheRestAlone)
{
    Ini ini("profile");
    auto page = makeOptions();
    Ui_Options &ui = page->ui;
    // Values to be found again at the end of the test, after another profile has been read in
    // between.
    ui.sbDspRxNrTaps->setValue(120);
    ui.chbAuto->setChecked(true);
    ui.chbVoxEnable->setChecked(true);
    page->writeProfile(&ini.settings);
    ini.settings.beginGroup("Marlet2");
    const QStringList keys = ini.settings.childKeys();
    ini.settings.endGroup();
    // The full set of 265 keys less the 16 named below leaves 249.
    EXPECT_EQ(keys.size(), 90 + 175 - 16);
    for (const char *outside : {"ip_addr", "port", "sample_rate", "lowLatencyMon", "dsp_apf_gain", "dsp_apf_quolity",
                                "dsp_ssb_apf_gain", "dsp_ssb_apf_quolity", "dsp_ssb_apf_freq", "dsp_dse_taps",
                                "dsp_dse_swap", "dsp_wfm_usa", "swr_threasholld", "Predistorter", "PredistorterA",
                                "PredistorterB"})
        EXPECT_FALSE(keys.contains(outside)) << outside;
    // The key is written to the profile, yet reading one does not apply it: further down, a stored
    // false leaves the box checked.
    EXPECT_TRUE(keys.contains("VoxEnable"));

    // A profile full of other values, including keys it must not touch.
    Ini other("profile-other");
    other.settings.beginGroup("Marlet2");
    // Mixes keys that a profile must ignore with two usable ones, dsp_nr_delay and rxLpfAuto, and
    // an attack of 9.0, which is out of range. dsp_nr_taps is missing on purpose, to show that a
    // missing key brings no default.
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"ip_addr", "10.0.0.1"}, {"port", 1234}, {"sample_rate", 2}, {"lowLatencyMon", false},
             {"dsp_apf_gain", 40}, {"dsp_ssb_apf_quolity", 2.0}, {"dsp_dse_taps", 30}, {"dsp_wfm_usa", true},
             {"swr_threasholld", 4.5}, {"PredistorterA", 4000}, {"PredistorterB", 20}, {"Predistorter", true},
             {"VoxEnable", false}, {"dsp_nr_delay", 30}, {"rxLpfAuto", false}, {"agc_long_Attack", 9.0}})
        other.settings.setValue(key, value);
    other.settings.endGroup();

    const QString addressBefore = ui.leSdrAddr->text();
    const QString alphaLabel = ui.lbPredistorterAlpha->text();
    const int alpha = ui.hsPredistorterAlpha->value();
    const int power = ui.sbPredistorterPow->value();
    const double attackBefore = ui.sbDspRxAgcAttackLong->value();
    // The spies are attached after the setup changes and just before the read, so they count only
    // what readProfile causes.
    QSignalSpy nrTaps(ui.sbDspRxNrTaps, qOverload<int>(&QSpinBox::valueChanged));
    QSignalSpy attack(ui.sbDspRxAgcAttackLong, qOverload<double>(&QDoubleSpinBox::valueChanged));
    page->readProfile(&other.settings);
    EXPECT_EQ(ui.leSdrAddr->text(), addressBefore);
    EXPECT_EQ(ui.sbPort->value(), 50001);
    EXPECT_EQ(ui.cbSampleRate->currentIndex(), 0);
    EXPECT_TRUE(ui.chbLowLatencyMon->isChecked());
    EXPECT_EQ(ui.sbDspApfSupression->value(), 30);
    EXPECT_DOUBLE_EQ(ui.sbDspSsbApfQuality->value(), 1.0);
    EXPECT_EQ(ui.sbDspDseQuality->value(), 140);
    EXPECT_FALSE(ui.chbDspWfmUsa->isChecked());
    EXPECT_DOUBLE_EQ(ui.sbSwrThreshold->value(), 3.5);
    EXPECT_EQ(ui.hsPredistorterAlpha->value(), alpha);
    EXPECT_EQ(ui.sbPredistorterPow->value(), power);
    EXPECT_EQ(ui.lbPredistorterAlpha->text(), alphaLabel);
    EXPECT_TRUE(ui.chbVoxEnable->isChecked());
    // What it holds is applied; a missing or unusable entry leaves the control and emits nothing.
    EXPECT_EQ(ui.sbDspRxNrDelay->value(), 30);
    EXPECT_FALSE(ui.chbAuto->isChecked());
    EXPECT_EQ(ui.sbDspRxNrTaps->value(), 120);
    EXPECT_EQ(nrTaps.count(), 0);
    EXPECT_DOUBLE_EQ(ui.sbDspRxAgcAttackLong->value(), attackBefore);
    EXPECT_EQ(attack.count(), 0);

    Ini bad("profile-bad");
    // 300 is above the box's maximum of 257. A full read turns the same entry into 98, but a
    // profile read must keep the 120 already set and emit nothing.
    bad.settings.setValue("Marlet2/dsp_nr_taps", 300);
    page->readProfile(&bad.settings);
    EXPECT_EQ(ui.sbDspRxNrTaps->value(), 120);
    EXPECT_EQ(nrTaps.count(), 0);

    // And the profile written first brings its own values back.
    ui.sbDspRxNrTaps->setValue(50);
    // The first file still holds 120 taps and the automatic box turned on, so this read undoes
    // both the 50 just set and the false from the other profile.
    page->readProfile(&ini.settings);
    EXPECT_EQ(ui.sbDspRxNrTaps->value(), 120);
    EXPECT_TRUE(ui.chbAuto->isChecked());
}

TEST(OptionsSettings, ExtControlKeysFollowTheirBoxesAndSkipTheTransmitGeneralRow)
{
    Ini ini("extctrl");
    {
        auto page = makeOptions();
        page->ui.chbExtCtrlRx160_7->setChecked(true);
        page->ui.chbExtCtrlRxGen_1->setChecked(true);
        page->ui.chbExtCtrlTx2_6->setChecked(true);
        // All seven are turned on so that storing this row by mistake would show: the count below
        // would be 10 instead of 3.
        for (int n = 1; n <= 7; ++n)
            page->findChild<QCheckBox *>("chbExtCtrlTxGen_" + QString::number(n))->setChecked(true);
        page->writeSettings(&ini.settings);
    }
    ini.settings.beginGroup("Marlet2");
    // Counts the row keys that are on. ExtCtrlEnable shares their prefix but belongs to no row, so
    // it is left out.
    int on = 0;
    for (const QString &key : ini.settings.childKeys())
        if (key.startsWith("ExtCtrl") && key != "ExtCtrlEnable" && ini.settings.value(key).toBool())
            ++on;
    EXPECT_EQ(on, 3);
    EXPECT_TRUE(ini.settings.value(extKey(true, "160", 7)).toBool());
    EXPECT_TRUE(ini.settings.value(extKey(true, "Gen", 1)).toBool());
    EXPECT_TRUE(ini.settings.value(extKey(false, "2", 6)).toBool());
    ini.settings.endGroup();

    // A new page is needed here, as the boxes of the first one were set by hand and would prove
    // nothing about the read.
    auto page = makeOptions();
    page->readSettings(&ini.settings);
    EXPECT_TRUE(page->ui.chbExtCtrlRx160_7->isChecked());
    EXPECT_TRUE(page->ui.chbExtCtrlRxGen_1->isChecked());
    EXPECT_TRUE(page->ui.chbExtCtrlTx2_6->isChecked());
    // This box was on when the first page was written. It is off here because its row never
    // reaches the file.
    EXPECT_FALSE(page->ui.chbExtCtrlTxGen_3->isChecked());
}
