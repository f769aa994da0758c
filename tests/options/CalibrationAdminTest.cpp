// The Calibration and Admin tabs, the controls the page hides itself, the tuner status slot, and
// the page as it is used outside administrator mode.
#include "OptionsTestSupport.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

TEST(OptionsCalibration, PageHidesWhatItCarriesButDoesNotOffer)
{
    const char *const hidden[] = {"chbPga", "chbBps", "label_30", "label_31", "label_32", "label_33",
                                  "cbRxHfAntSw", "cbTxHfAntSw", "cbRxVhfAntSw", "cbTxVhfAntSw",
                                  "chbPredistorter", "lbPredistorterAlpha", "hsPredistorterAlpha",
                                  "label_3", "sbPredistorterPow"};
    const char *const shown[] = {"chbDITH", "chbRand", "wgtAntSwitch", "dsb160", "dsbFreqCoeffUser",
                                 "pbUpdate", "pbAmpFirmware", "pbAtuUpdate", "pbPaInfo", "pbAtuInfo",
                                 "pbButtons", "leSdrWrAddr", "pLabelKorvaneMessage", "gbTone_3"};
    auto options = makeOptions();
    auto isHidden = [&](const char *name) {
        auto *w = options->findChild<QWidget *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w && w->isHidden();
    };
    for (const char *name : hidden)
        EXPECT_TRUE(isHidden(name)) << name;
    for (const char *name : shown)
        EXPECT_FALSE(isHidden(name)) << name;

    // Hidden controls keep their values and signals: the radio control reads and sets them.
    QSignalSpy antenna(options->ui.cbTxHfAntSw, qOverload<int>(&QComboBox::currentIndexChanged));
    options->ui.cbTxHfAntSw->setCurrentIndex(2);
    EXPECT_EQ(antenna.count(), 1);
    options->ui.chbBps->setChecked(true);
    EXPECT_TRUE(options->ui.chbBps->isChecked());
}

TEST(OptionsCalibration, TabStartsWithTheDefaultCalibration)
{
    auto options = makeOptions();
    struct Text
    {
        const char *name;
        const char *text;
    };
    const Text texts[] = {
        {"pbWrIpAddr", "Set IP Address"},   {"pbUpdate", " SDR firmware "},
        {"pbAmpFirmware", " PA firmware "}, {"pbAtuUpdate", " ATU firmware "},
        {"pbPaInfo", " PA info "},          {"pbAtuInfo", " ATU info "},
        {"pbButtons", "Marlet2 buttons"},   {"pbDefault", "Default"},
        {"pbCoeRead", "Read"},              {"pbCoeWrite", "Write"},
        {"chbDITH", "DITH"},                {"chbRand", "RAND"},
        {"chbPga", "PGA"},                  {"chbBps", "BPS"},
        {"chbPredistorter", "Predistorter"}, {"lbPredistorterAlpha", "Alpha: 0.5100"},
        {"label_3", "   Beta:"},
        {"pLabelKorvaneMessage", "Push WRITE button after changing coefficients."},
    };
    for (const Text &t : texts) {
        QObject *c = options->findChild<QObject *>(t.name);
        ASSERT_NE(c, nullptr) << t.name;
        EXPECT_EQ(c->property("text").toString(), t.text) << t.name;
    }
    for (const char *name : {"chbDITH", "chbRand", "chbPga", "chbBps", "chbPredistorter"})
        EXPECT_FALSE(control<QCheckBox>(options.get(), name)->isChecked()) << name;
    EXPECT_TRUE(control<QGroupBox>(options.get(), "gbKorvane_3")->title().isEmpty());
    EXPECT_EQ(options->ui.tabWidget->indexOf(options->ui.tabCalibration_3), 5);

    auto *newAddress = control<QLineEdit>(options.get(), "leSdrWrAddr");
    ASSERT_NE(newAddress, nullptr);
    EXPECT_EQ(newAddress->inputMask().section(';', 0, 0), "000.000.000.000");
    EXPECT_EQ(newAddress->text(), options->ui.leSdrAddr->text());
}

TEST(OptionsAdmin, AtuStatusTicksOnBitZeroAndShowsTheWord)
{
    struct Case
    {
        uint status;
        bool ticked;
        const char *text;
    };
    const Case cases[] = {
        {5, true, "5"}, {4, false, "4"}, {0, false, "0"}, {1, true, "1"}, {0xFFFFFFFFu, true, "4294967295"},
    };
    auto options = makeOptions();
    QCheckBox *indicator = control<QCheckBox>(options.get(), "chbAtuIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->text(), "Indicator");
    for (const Case &c : cases) {
        ASSERT_TRUE(QMetaObject::invokeMethod(options.get(), "setAtuStatus", Q_ARG(uint, c.status)));
        EXPECT_EQ(indicator->isChecked(), c.ticked) << c.status;
        EXPECT_EQ(indicator->text(), c.text) << c.status;
    }
    // The indicator only shows a state.
    EXPECT_FALSE(indicator->isEnabled());
    const bool before = indicator->isChecked();
    indicator->click();
    EXPECT_EQ(indicator->isChecked(), before);
}

TEST(OptionsAdmin, AtuGroupAndButtons)
{
    auto options = makeOptions();
    EXPECT_EQ(control<QGroupBox>(options.get(), "groupBox_3")->title(), "ATU");
    EXPECT_TRUE(control<QDoubleSpinBox>(options.get(), "dsbAtuPower")->isReadOnly());
    EXPECT_TRUE(control<QDoubleSpinBox>(options.get(), "dsbAtuSwr")->isReadOnly());
    EXPECT_EQ(options->ui.dsbAtuPower->suffix(), " watts");
    EXPECT_TRUE(options->ui.dsbAtuSwr->suffix().isEmpty());
    EXPECT_TRUE(control<QCheckBox>(options.get(), "chbAtuDirection")->text().isEmpty());
    struct Text
    {
        const char *name;
        const char *text;
    };
    const Text texts[] = {
        {"pbAtuReadSensors", "Read sensors"}, {"pbAtuRead", "Read"}, {"pbAtuWrite", "Write"},
        {"pbAmpFirmwareFromFile", " AMP firmware from file "}, {"pbSaveAdmin", "Save"},
        {"pbLoadAdmin", "Load"}, {"pbCoeDefaultMan", "Default"}, {"pbCoeReadMan", "Read"},
        {"pbCoeWriteMan", "Write"},
    };
    for (const Text &t : texts)
        EXPECT_EQ(control<QPushButton>(options.get(), t.name)->text(), t.text) << t.name;
    for (const char *name : {"line_5", "line_6", "line_7"})
        control(options.get(), name, "QFrame");
}

// What the device plug-in does outside administrator mode: close and remove the Admin page and
// hide the second tone group. Everything on them keeps holding and reporting values.
TEST(OptionsAdmin, ControlsSurviveTheRemovalOfTheAdminTab)
{
    QWidget host;
    auto options = makeOptions();
    options->setParent(&host);
    QTabWidget *tabs = options->ui.tabWidget;
    QWidget *admin = tabs->widget(6);
    ASSERT_EQ(admin->objectName(), "tabKorvane_3");
    EXPECT_EQ(tabs->tabText(6), "Admin");
    admin->close();
    tabs->removeTab(6);
    options->ui.gbTone_3->hide();
    host.show();

    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(5), "Korvane");
    EXPECT_EQ(options->findChild<QWidget *>("tabKorvane_3"), admin);
    EXPECT_FALSE(admin->isVisible());
    EXPECT_FALSE(options->ui.sbTone1Freq_5->isVisibleTo(options->ui.tabRxTx_3));
    EXPECT_TRUE(options->ui.sbTone1Freq->isVisibleTo(options->ui.tabRxTx_3));

    // Values the radio control writes into the hidden page arrive and are reported.
    const char *const boxes[] = {"dsbManuf160", "dsbManuf2", "dsbOF3", "dsbPowerMeter2", "dsbSwrMeter6M",
                                 "dsbAdminFreqCorrect", "dsbHfPreampM20", "dsbVhfPreampLNAP10"};
    for (const char *name : boxes) {
        auto *box = control<QDoubleSpinBox>(options.get(), name);
        ASSERT_NE(box, nullptr) << name;
        QSignalSpy changed(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
        box->setValue(box->maximum());
        EXPECT_EQ(changed.count(), 1) << name;
    }
    QSignalSpy read(options->ui.pbCoeReadMan, &QPushButton::clicked);
    options->ui.pbCoeReadMan->click();
    EXPECT_EQ(read.count(), 1);
    QMetaObject::invokeMethod(options.get(), "setAtuStatus", Q_ARG(uint, 3u));
    EXPECT_TRUE(options->ui.chbAtuIndicator->isChecked());

    QSignalSpy tone(options->ui.sbTone1Freq_6, qOverload<int>(&QSpinBox::valueChanged));
    options->ui.sbTone1Freq_6->setValue(1500);
    EXPECT_EQ(tone.count(), 1);
}

} // namespace
