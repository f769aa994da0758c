/*
 * Builds the options page from its generated form and ties its controls to each other, to a
 * separate device menu and to outward signals. The constructor does most of the work: it fills and
 * rearranges the form, creates the menu, copies the page's state into it and only then connects
 * the two. From there on changes travel as Qt signals; slots such as those of the Default buttons
 * just set controls and let the same signals carry the result on. The menu can disappear before
 * the page, so the later methods test its pointer before using it.
 */
#include "Options.h"

#include "CheckedConnect.h"
#include "DefaultAddress.h"
#include "DeviceMenuMarlet2.h"

#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <initializer_list>

namespace {

// AGC values restored by the Default button of each mode page: attack, decay, hang time.
struct AgcDefaults
{
    double attack;
    double decay;
    int hangTime;
};
// These values are independent of the missing-key defaults in the settings table: the long page
// gets 2.5/800/800 from its button but 2.2/750/750 when nothing is stored. Changing one place does
// not change the other.
constexpr AgcDefaults kAgcLong{2.5, 800, 800};
constexpr AgcDefaults kAgcSlow{2.0, 500, 500};
constexpr AgcDefaults kAgcMed{1.7, 250, 250};
constexpr AgcDefaults kAgcFast{1.2, 100, 100};

// A VOX threshold is shown twice: the spin box holds tenths of a decibel, its slider whole
// decibels. The box moves its slider silently, so a typed or loaded value is never rounded by
// the slider coming back; a moved slider sets its box to the whole number.
void followSpinBox(QSlider *slider, double value)
{
    // Silences the slider until the function returns. Otherwise its valueChanged(int) would write
    // the whole number back into the box.
    const QSignalBlocker quiet(slider);
    // The cast drops the fraction toward zero: a box at -30.7 puts its slider at -30 and keeps
    // -30.7 itself.
    slider->setValue(static_cast<int>(value));
}

// Moves a tab's grid into a scroll area that fills the tab, so a page smaller than the grid
// scrolls instead of squeezing its texts. The page's focus chain is kept as it was.
void scrollTab(QWidget *page, QWidget *tab)
{
    // Recorded before anything moves, because giving widgets a new parent disturbs the focus
    // chain. The chain is circular, so the walk ends when it comes back to the page.
    QList<QWidget *> chain;
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        chain << w;
    // The tab must already be laid out by a QGridLayout; the result of the cast is used directly.
    auto *grid = qobject_cast<QGridLayout *>(tab->layout());
    auto *content = new QWidget;
    content->setObjectName(tab->objectName() + QStringLiteral("Content"));
    auto *moved = new QGridLayout;
    moved->setContentsMargins(grid->contentsMargins());
    moved->setHorizontalSpacing(grid->horizontalSpacing());
    moved->setVerticalSpacing(grid->verticalSpacing());
    // Taking item 0 shifts the rest down, so index 0 is always the next one. Its cell and span
    // must be read before takeAt, which makes the grid forget them.
    while (grid->count() > 0) {
        int row, column, rows, columns;
        grid->getItemPosition(0, &row, &column, &rows, &columns);
        moved->addItem(grid->takeAt(0), row, column, rows, columns);
    }
    // Taking the items out does not shrink the old grid's row and column counts, so the stretch
    // factors can still be copied here.
    for (int c = 0; c < grid->columnCount(); ++c)
        moved->setColumnStretch(c, grid->columnStretch(c));
    for (int r = 0; r < grid->rowCount(); ++r)
        moved->setRowStretch(r, grid->rowStretch(r));
    moved->setObjectName(grid->objectName());
    // A widget can hold only one layout. The old grid has to be gone before the QVBoxLayout below
    // can be installed on the tab.
    delete grid;
    // Installing the layout makes content the parent of the moved widgets. They are the same
    // objects as before, so the pointers in ui stay valid.
    content->setLayout(moved);

    auto *area = new QScrollArea;
    area->setObjectName(tab->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets content grow with the area; scroll bars appear only once the area is smaller than the
    // minimum size of content.
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto *frame = new QVBoxLayout(tab);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area);
    // Has to come last: setTabOrder works on widgets of one window, and the moved ones are back in
    // the page's window only after the area has been added to the tab.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

} // namespace

Options::Options(QWidget *parent)
    : QWidget(parent)
{
    qRegisterMetaType<TransceiverMarlet2>("TransceiverMarlet2");  // setCurrent may be queued
    ui.setupUi(this);
    // Set before the menu exists, so that the first addressText() handed to it already holds the
    // default address.
    ui.leSdrAddr->setText(marlet2::defaultDeviceAddressText());
    ui.leSdrWrAddr->setText(marlet2::defaultDeviceAddressText());

    ui.tabWidget_6->setCurrentIndex(0);
    ui.swDsp->setCurrentIndex(0);
    ui.tabWidget->setCurrentIndex(0);
    scrollTab(this, ui.tabRxTx_3);

    // Controls the page carries but does not offer. The antenna combo boxes keep working hidden.
    ui.chbPga->setVisible(false);
    ui.chbBps->setVisible(false);
    const std::initializer_list<QWidget *> antennaRow{ui.label_30, ui.label_32, ui.label_31, ui.label_33,
                                                      ui.cbRxHfAntSw, ui.cbRxVhfAntSw, ui.cbTxHfAntSw,
                                                      ui.cbTxVhfAntSw};
    for (QWidget *w : antennaRow)
        w->setVisible(false);

    m_deviceMenu = new QMenu;
    m_deviceMenuAction = new QWidgetAction(nullptr);
    auto *menu = new DeviceMenuMarlet2;
    m_deviceMenuWidget = menu;
    m_deviceMenuAction->setDefaultWidget(menu);
    m_deviceMenu->addAction(m_deviceMenuAction);

    // The starting values are copied before the connections are made, so none of these calls can
    // come back to the page as a change.
    menu->setAddress(addressText());
    menu->setLpf(ui.chbLpf->isChecked());
    menu->setLpfAuto(ui.chbAuto->isChecked());
    menu->setVhfLna(ui.cbVhfLna->isChecked());
    menu->setPll(ui.chbPll->isChecked());

    // The page and the menu mirror each other; both act only on a real change, so each pair
    // settles after one exchange.
    connect(ui.cbSampleRate, qOverload<int>(&QComboBox::currentIndexChanged), menu, &DeviceMenuMarlet2::setSampleRate);
    connect(menu, &DeviceMenuMarlet2::sampleRateChanged, ui.cbSampleRate, &QComboBox::setCurrentIndex);
    connect(ui.chbLpf, &QCheckBox::toggled, menu, &DeviceMenuMarlet2::setLpf);
    connect(ui.chbAuto, &QCheckBox::toggled, menu, &DeviceMenuMarlet2::setLpfAuto);
    connect(ui.cbVhfLna, &QCheckBox::toggled, menu, &DeviceMenuMarlet2::setVhfLna);
    connect(ui.chbPll, &QCheckBox::toggled, menu, &DeviceMenuMarlet2::setPll);
    connect(menu, &DeviceMenuMarlet2::lpfChanged, ui.chbLpf, &QCheckBox::setChecked);
    connect(menu, &DeviceMenuMarlet2::lpfAutoChanged, ui.chbAuto, &QCheckBox::setChecked);
    connect(menu, &DeviceMenuMarlet2::vhfLnaChanged, ui.cbVhfLna, &QCheckBox::setChecked);
    connect(menu, &DeviceMenuMarlet2::pllChanged, ui.chbPll, &QCheckBox::setChecked);
    // The menu's requests are turned into clicks on the page's own buttons, so whatever is
    // connected to a button serves both places. A disabled button ignores click().
    connect(menu, &DeviceMenuMarlet2::info, ui.pbMarlet2Info, &QPushButton::click);
    connect(menu, &DeviceMenuMarlet2::discover, ui.pbSearch, &QPushButton::click);

    connect(ui.chbVoxEnable, &QCheckBox::toggled, this, &Options::voxEnableChanged);
    connect(ui.sbVoxTimeouToRX, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit voxTimeoutChanged(value); });
    // This also fires when the PC slider is moved, because the slider works by setting this box.
    connect(ui.sbVoxThresholdMicPC, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Options::voxThreasholdPcChanged);

    ui.cbSampleRate->installEventFilter(this);

    // The menu shows where the page points the radio link.
    connect(ui.leSdrAddr, &QLineEdit::textChanged, menu, [this] { m_deviceMenuWidget->setAddress(addressText()); });
    connect(ui.sbPort, qOverload<int>(&QSpinBox::valueChanged), menu,
            [this] { m_deviceMenuWidget->setAddress(addressText()); });

    // An enabled key locks its port and line choices.
    CHECKED_CONNECT(ui.chbEnableAddKey, SIGNAL(toggled(bool)), ui.cbPortNameAdd, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableAddKey, SIGNAL(toggled(bool)), ui.cbDashDotMode, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey, SIGNAL(toggled(bool)), ui.cbPortNameSecond, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey, SIGNAL(toggled(bool)), ui.cbPttLine, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey, SIGNAL(toggled(bool)), ui.cbKeyLine, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableAddKey_2, SIGNAL(toggled(bool)), ui.cbPortNameAdd_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableAddKey_2, SIGNAL(toggled(bool)), ui.cbDashDotMode_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), ui.cbPortNameSecond_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), ui.cbPttLine_2, SLOT(setDisabled(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), ui.cbKeyLine_2, SLOT(setDisabled(bool)));
    // "Enable" gates both external-control matrices; they start locked.
    CHECKED_CONNECT(ui.chbExtCtrlEnable, SIGNAL(toggled(bool)), ui.gbExtCtrlTx, SLOT(setEnabled(bool)));
    CHECKED_CONNECT(ui.chbExtCtrlEnable, SIGNAL(toggled(bool)), ui.gbExtCtrlRx, SLOT(setEnabled(bool)));
    // toggled is emitted only on a change, so an enable box that simply stays off would never lock
    // the two groups by itself.
    ui.gbExtCtrlRx->setDisabled(true);
    ui.gbExtCtrlTx->setDisabled(true);
    // All four buttons share one slot, which tells them apart by sender().
    CHECKED_CONNECT(ui.pbDspRxAgcDefaultLong, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(ui.pbDspRxAgcDefaultSlow, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(ui.pbDspRxAgcDefaultMed, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(ui.pbDspRxAgcDefaultFast, SIGNAL(clicked()), this, SLOT(setDefaultRxAgc()));
    CHECKED_CONNECT(ui.pbDefaultNR, SIGNAL(clicked()), this, SLOT(setDefaultNR()));
    CHECKED_CONNECT(ui.pbDefaultANF, SIGNAL(clicked()), this, SLOT(setDefaultANF()));
    CHECKED_CONNECT(ui.pbDefaultNB1, SIGNAL(clicked()), this, SLOT(setDefaultNB1()));
    CHECKED_CONNECT(ui.pbDefaultNB2, SIGNAL(clicked()), this, SLOT(setDefaultNB2()));
    CHECKED_CONNECT(ui.pbDefaultAPF, SIGNAL(clicked()), this, SLOT(setDefaultAPF()));
    CHECKED_CONNECT(ui.pbDefaultDSE, SIGNAL(clicked()), this, SLOT(setDefaultDSE()));
    CHECKED_CONNECT(ui.pbDefaultAPF_2, SIGNAL(clicked()), this, SLOT(setDefaultSsbAPF()));
    CHECKED_CONNECT(ui.pbDspRxFilterTaps39khz, SIGNAL(clicked()), this, SLOT(setDefaultFilter39kHz()));
    // The VOX slots are overloaded, and the argument type in the signature text picks one: double
    // for a box that changed, int for a slider. The disconnects further down must use the same
    // text to find their connection.
    CHECKED_CONNECT(ui.sbVoxThresholdMic1, SIGNAL(valueChanged(double)), this, SLOT(changedVoxMic1(double)));
    CHECKED_CONNECT(ui.sbVoxThresholdMic2, SIGNAL(valueChanged(double)), this, SLOT(changedVoxMic2(double)));
    CHECKED_CONNECT(ui.sbVoxThresholdMicPC, SIGNAL(valueChanged(double)), this, SLOT(changedVoxMicPC(double)));
    CHECKED_CONNECT(ui.hsVoxThresholdMic1, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic1(int)));
    CHECKED_CONNECT(ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic2(int)));
    CHECKED_CONNECT(ui.hsVoxThresholdMicPC, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMicPC(int)));

    // The predistorter row is stored with the settings but never shown.
    ui.chbPredistorter->setVisible(false);
    ui.lbPredistorterAlpha->setVisible(false);
    ui.hsPredistorterAlpha->setVisible(false);
    ui.label_3->setVisible(false);
    ui.sbPredistorterPow->setVisible(false);
}

Options::~Options() = default;

QString Options::addressText() const
{
    return ui.leSdrAddr->text() + QLatin1Char(':') + QString::number(ui.sbPort->value());
}

// A radio picked in the discovery dialog. Changing the fields already updates the menu's
// address; the serial is known only from here.
void Options::setCurrent(TransceiverMarlet2 trx)
{
    // After this call the menu briefly shows the new address with the old port; setting the port
    // corrects it.
    ui.leSdrAddr->setText(trx.address.toString());
    ui.sbPort->setValue(trx.port);
    // Null once the host has deleted the menu. The address is read back from the form, so the menu
    // shows what the fields really hold, for instance a port the spin box has limited to its
    // range.
    if (m_deviceMenuWidget) {
        m_deviceMenuWidget->setSerial(trx.serial);
        m_deviceMenuWidget->setAddress(addressText());
    }
}

// The host switched its 4K display mode: every entry text and tab title goes through a real
// change and back, so views that cache text metrics lay themselves out again.
void Options::set4k(bool)
{
    // The entries are rewritten in place and the current index does not move, so no option changes
    // its value. The blank text in between matters, since writing an equal text may count as no
    // change.
    const auto refreshCombo = [](QComboBox *box) {
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            box->setItemText(i, QStringLiteral("  "));
            box->setItemText(i, text);
        }
    };
    for (QComboBox *box : {ui.cbSampleRate, ui.cbDspMode, ui.cbPortNameAdd, ui.cbDashDotMode, ui.cbPortNameSecond,
                           ui.cbPttLine, ui.cbKeyLine, ui.cbPortNameAdd_2, ui.cbDashDotMode_2,
                           ui.cbPortNameSecond_2, ui.cbPttLine_2, ui.cbKeyLine_2})
        refreshCombo(box);
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        const QString title = ui.tabWidget->tabText(i);
        ui.tabWidget->setTabText(i, QStringLiteral("  "));
        ui.tabWidget->setTabText(i, title);
    }
    if (m_deviceMenuWidget)
        refreshCombo(m_deviceMenuWidget->cbSampleRate);
}

// The mouse wheel neither changes the sample rate nor scrolls the page through its combo box.
bool Options::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the event from the combo box, and accepting it keeps Qt from offering
    // it to the parent widgets; both are needed. Clicks and keys still change the rate.
    if (watched == ui.cbSampleRate && event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    return false;
}

// The tuner's status word: bit 0 ticks the indicator, the whole word replaces its text.
void Options::setAtuStatus(uint status)
{
    // A status of 5 ticks the box and shows "5"; a status of 4 clears it and shows "4".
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
    // Each row ties a button to the three boxes of its own page. A further mode needs a row here
    // as well as a connection in the constructor.
    const Page pages[] = {
        {ui.pbDspRxAgcDefaultLong, ui.sbDspRxAgcAttackLong, ui.sbDspRxAgcDecayLong, ui.sbDspRxAgcHangTimeLong, kAgcLong},
        {ui.pbDspRxAgcDefaultSlow, ui.sbDspRxAgcAttackSlow, ui.sbDspRxAgcDecaySlow, ui.sbDspRxAgcHangTimeSlow, kAgcSlow},
        {ui.pbDspRxAgcDefaultMed, ui.sbDspRxAgcAttackMed, ui.sbDspRxAgcDecayMed, ui.sbDspRxAgcHangTimeMed, kAgcMed},
        {ui.pbDspRxAgcDefaultFast, ui.sbDspRxAgcAttackFast, ui.sbDspRxAgcDecayFast, ui.sbDspRxAgcHangTimeFast, kAgcFast},
    };
    // sender() is null when the slot is called directly instead of by a signal; no row matches
    // then and nothing is set.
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
    // A QDoubleSpinBox rounds to its number of decimals, so the form must give the leak box at
    // least five for 0.00002 to survive.
    ui.sbDspRxNrGain->setValue(0.0001);
    ui.sbDspRxNrLeak->setValue(0.00002);
}

void Options::setDefaultANF()
{
    // The same four values stand in the settings table as the defaults of the dsp_anf keys; keep
    // the two places in step.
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
    // These differ from the settings defaults for the same boxes, which are 12, 1.0 and 500.
    ui.sbDspSsbApfSupression->setValue(20);
    ui.sbDspSsbApfQuality->setValue(0.8);
    ui.sbDspSsbApfFreq->setValue(550);
}

void Options::setDefaultFilter39kHz()
{
    // Only the four 39 kHz boxes are reset; the transmit filter taps keep their values.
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
    // Setting the box calls the double overload at once, which moves the slider silently to the
    // same whole number. With the slider disconnected meanwhile, this slot cannot be entered
    // again. A box at -30.7 whose slider goes from -30 to -31 ends at -31.0.
    CHECKED_DISCONNECT(ui.hsVoxThresholdMic1, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic1(int)));
    ui.sbVoxThresholdMic1->setValue(value);
    CHECKED_CONNECT(ui.hsVoxThresholdMic1, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic1(int)));
}

void Options::changedVoxMic2(double value)
{
    followSpinBox(ui.hsVoxThresholdMic2, value);
}

void Options::changedVoxMic2(int value)
{
    CHECKED_DISCONNECT(ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic2(int)));
    ui.sbVoxThresholdMic2->setValue(value);
    CHECKED_CONNECT(ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMic2(int)));
}

void Options::changedVoxMicPC(double value)
{
    followSpinBox(ui.hsVoxThresholdMicPC, value);
}

void Options::changedVoxMicPC(int value)
{
    // Same exchange as for the microphone inputs, but the box change is also passed out of the
    // page as voxThreasholdPcChanged.
    CHECKED_DISCONNECT(ui.hsVoxThresholdMicPC, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMicPC(int)));
    ui.sbVoxThresholdMicPC->setValue(value);
    CHECKED_CONNECT(ui.hsVoxThresholdMicPC, SIGNAL(valueChanged(int)), this, SLOT(changedVoxMicPC(int)));
}
