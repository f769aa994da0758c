#include "Options.h"

#include <QSignalBlocker>

#include <initializer_list>

namespace {

// Where a failed string-form connection is reported: the assertion names the function, this
// source and the line, and stops the program in every build type.
constexpr char kSourceFile[] = "plugins/device/Marlet2dx/source/Options/Options";
constexpr char kConstructor[] = "__cdecl Options::Options(class QWidget *)";

void checked(bool ok, const char *what, const char *function, int line)
{
    if (!ok)
        qt_assert_x(function, what, kSourceFile, line);
}

// AGC values restored by the Default button of each mode page: attack, decay, hang time.
struct AgcDefaults
{
    double attack;
    double decay;
    int hangTime;
};
constexpr AgcDefaults kAgcLong{2.5, 800, 800};
constexpr AgcDefaults kAgcSlow{2.0, 500, 500};
constexpr AgcDefaults kAgcMed{1.7, 250, 250};
constexpr AgcDefaults kAgcFast{1.2, 100, 100};

// A VOX threshold is shown twice: the spin box holds tenths of a decibel, its slider whole
// decibels. The box moves its slider silently, so a typed or loaded value is never rounded by
// the slider coming back; a moved slider sets its box to the whole number.
void followSpinBox(QSlider *slider, double value)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(static_cast<int>(value));
}

} // namespace

#define CHECKED_CONNECT(function, ...) \
    checked(bool(QObject::connect(__VA_ARGS__)), "CHECKED_CONNECT failed", function, __LINE__)
#define CHECKED_DISCONNECT(function, ...) \
    checked(QObject::disconnect(__VA_ARGS__), "CHECKED_DISCONNECT failed", function, __LINE__)

Options::Options(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);

    ui.tabWidget_6->setCurrentIndex(0);
    ui.swDsp->setCurrentIndex(0);
    ui.tabWidget->setCurrentIndex(0);

    // Controls the page carries but does not offer. The antenna combo boxes keep working hidden.
    ui.chbPga->setVisible(false);
    ui.chbBps->setVisible(false);
    const std::initializer_list<QWidget *> antennaRow{ui.label_30, ui.label_32, ui.label_31, ui.label_33,
                                                      ui.cbRxHfAntSw, ui.cbRxVhfAntSw, ui.cbTxHfAntSw,
                                                      ui.cbTxVhfAntSw};
    for (QWidget *w : antennaRow)
        w->setVisible(false);

    connect(ui.chbVoxEnable, &QCheckBox::toggled, this, &Options::voxEnableChanged);
    connect(ui.sbVoxTimeouToRX, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit voxTimeoutChanged(value); });
    connect(ui.sbVoxThresholdMicPC, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Options::voxThreasholdPcChanged);

    // An enabled key locks its port and line choices.
    CHECKED_CONNECT(kConstructor, ui.chbEnableAddKey, SIGNAL(toggled(bool)), ui.cbPortNameAdd, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableAddKey, SIGNAL(toggled(bool)), ui.cbDashDotMode, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableSecondKey, SIGNAL(toggled(bool)), ui.cbPortNameSecond, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableSecondKey, SIGNAL(toggled(bool)), ui.cbPttLine, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableSecondKey, SIGNAL(toggled(bool)), ui.cbKeyLine, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableAddKey_2, SIGNAL(toggled(bool)), ui.cbPortNameAdd_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableAddKey_2, SIGNAL(toggled(bool)), ui.cbDashDotMode_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), ui.cbPortNameSecond_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), ui.cbPttLine_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), ui.cbKeyLine_2, SLOT(setDisabled(bool)));
    // "Enable" gates both external-control matrices; they start locked.
    CHECKED_CONNECT(kConstructor, ui.chbExtCtrlEnable, SIGNAL(toggled(bool)), ui.gbExtCtrlTx, SLOT(setEnabled(bool)));
    CHECKED_CONNECT(kConstructor, ui.chbExtCtrlEnable, SIGNAL(toggled(bool)), ui.gbExtCtrlRx, SLOT(setEnabled(bool)));
    ui.gbExtCtrlRx->setDisabled(true);
    ui.gbExtCtrlTx->setDisabled(true);
    CHECKED_CONNECT(kConstructor, ui.pbDspRxAgcDefaultLong, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(kConstructor, ui.pbDspRxAgcDefaultSlow, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(kConstructor, ui.pbDspRxAgcDefaultMed, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(kConstructor, ui.pbDspRxAgcDefaultFast, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultNR, SIGNAL(clicked()), this, SLOT(setDefaultNR()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultANF, SIGNAL(clicked()), this, SLOT(setDefaultANF()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultNB1, SIGNAL(clicked()), this, SLOT(setDefaultNB1()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultNB2, SIGNAL(clicked()), this, SLOT(setDefaultNB2()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultAPF, SIGNAL(clicked()), this, SLOT(setDefaultAPF()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultDSE, SIGNAL(clicked()), this, SLOT(setDefaultDSE()));
    CHECKED_CONNECT(kConstructor, ui.pbDefaultAPF_2, SIGNAL(clicked()), this, SLOT(setDefaultSsbAPF()));
    CHECKED_CONNECT(kConstructor, ui.pbDspRxFilterTaps39khz, SIGNAL(clicked()), this, SLOT(setDefaultFilter39kHz()));
    CHECKED_CONNECT(kConstructor, ui.sbVoxThresholdMic1, SIGNAL(valueChanged(double)), this, SLOT(changedVoxMic1(double)));
    CHECKED_CONNECT(kConstructor, ui.sbVoxThresholdMic2, SIGNAL(valueChanged(double)), this, SLOT(changedVoxMic2(double)));
    CHECKED_CONNECT(kConstructor, ui.sbVoxThresholdMicPC, SIGNAL(valueChanged(double)), this, SLOT(changedVoxMicPC(double)));
    CHECKED_CONNECT(kConstructor, ui.hsVoxThresholdMic1, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic1(int)));
    CHECKED_CONNECT(kConstructor, ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic2(int)));
    CHECKED_CONNECT(kConstructor, ui.hsVoxThresholdMicPC, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMicPC(int)));

    // The predistorter row is stored with the settings but never shown.
    ui.chbPredistorter->setVisible(false);
    ui.lbPredistorterAlpha->setVisible(false);
    ui.hsPredistorterAlpha->setVisible(false);
    ui.label_3->setVisible(false);
    ui.sbPredistorterPow->setVisible(false);
}

Options::~Options() = default;

// The tuner's status word: bit 0 ticks the indicator, the whole word replaces its text.
void Options::setAtuStatus(uint status)
{
    ui.chbAtuIndicator->setChecked(status & 1u);
    ui.chbAtuIndicator->setText(QString::number(status));
}

void Options::setDefaultRxAgc()
{
    struct Page
    {
        QPushButton *button;
        QDoubleSpinBox *attack;
        QDoubleSpinBox *decay;
        QSpinBox *hangTime;
        AgcDefaults values;
    };
    const Page pages[] = {
        {ui.pbDspRxAgcDefaultLong, ui.sbDspRxAgcAttackLong, ui.sbDspRxAgcDecayLong, ui.sbDspRxAgcHangTimeLong, kAgcLong},
        {ui.pbDspRxAgcDefaultSlow, ui.sbDspRxAgcAttackSlow, ui.sbDspRxAgcDecaySlow, ui.sbDspRxAgcHangTimeSlow, kAgcSlow},
        {ui.pbDspRxAgcDefaultMed, ui.sbDspRxAgcAttackMed, ui.sbDspRxAgcDecayMed, ui.sbDspRxAgcHangTimeMed, kAgcMed},
        {ui.pbDspRxAgcDefaultFast, ui.sbDspRxAgcAttackFast, ui.sbDspRxAgcDecayFast, ui.sbDspRxAgcHangTimeFast, kAgcFast},
    };
    const QObject *from = sender();
    for (const Page &page : pages) {
        if (from == page.button) {
            page.attack->setValue(page.values.attack);
            page.decay->setValue(page.values.decay);
            page.hangTime->setValue(page.values.hangTime);
            return;
        }
    }
}

void Options::setDefaultNR()
{
    ui.sbDspRxNrTaps->setValue(98);
    ui.sbDspRxNrDelay->setValue(20);
    ui.sbDspRxNrGain->setValue(0.0001);
    ui.sbDspRxNrLeak->setValue(0.00002);
}

void Options::setDefaultANF()
{
    ui.sbDspRxAnfTaps->setValue(65);
    ui.sbDspRxAnfDelay->setValue(64);
    ui.sbDspRxAnfGain->setValue(0.0007);
    ui.sbDspRxAnfLeak->setValue(0.00001);
}

void Options::setDefaultAPF()
{
    ui.sbDspApfSupression->setValue(30);
    ui.sbDspApfQuality->setValue(5);
}

void Options::setDefaultNB1()
{
    ui.sbDspRxNb1Threshold->setValue(2.65);
}

void Options::setDefaultNB2()
{
    ui.sbDspRxNb2Threshold->setValue(2.48);
}

void Options::setDefaultDSE()
{
    ui.sbDspDseQuality->setValue(140);
}

void Options::setDefaultSsbAPF()
{
    ui.sbDspSsbApfSupression->setValue(20);
    ui.sbDspSsbApfQuality->setValue(0.8);
    ui.sbDspSsbApfFreq->setValue(550);
}

void Options::setDefaultFilter39kHz()
{
    ui.sbDsp39kHzFilterTapsSSB->setValue(1537);
    ui.sbDsp39kHzFilterTapsAM->setValue(1537);
    ui.sbDsp39kHzFilterTapsCW->setValue(1537);
    ui.sbDsp39kHzFilterTapsDIG->setValue(1537);
}

void Options::changedVoxMic1(double value)
{
    followSpinBox(ui.hsVoxThresholdMic1, value);
}

void Options::changedVoxMic1(int value)
{
    static constexpr char function[] = "void __cdecl Options::changedVoxMic1(int)";
    CHECKED_DISCONNECT(function, ui.hsVoxThresholdMic1, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic1(int)));
    ui.sbVoxThresholdMic1->setValue(value);
    CHECKED_CONNECT(function, ui.hsVoxThresholdMic1, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic1(int)));
}

void Options::changedVoxMic2(double value)
{
    followSpinBox(ui.hsVoxThresholdMic2, value);
}

void Options::changedVoxMic2(int value)
{
    static constexpr char function[] = "void __cdecl Options::changedVoxMic2(int)";
    CHECKED_DISCONNECT(function, ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic2(int)));
    ui.sbVoxThresholdMic2->setValue(value);
    CHECKED_CONNECT(function, ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic2(int)));
}

void Options::changedVoxMicPC(double value)
{
    followSpinBox(ui.hsVoxThresholdMicPC, value);
}

void Options::changedVoxMicPC(int value)
{
    static constexpr char function[] = "void __cdecl Options::changedVoxMicPC(int)";
    CHECKED_DISCONNECT(function, ui.hsVoxThresholdMicPC, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMicPC(int)));
    ui.sbVoxThresholdMicPC->setValue(value);
    CHECKED_CONNECT(function, ui.hsVoxThresholdMicPC, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMicPC(int)));
}
