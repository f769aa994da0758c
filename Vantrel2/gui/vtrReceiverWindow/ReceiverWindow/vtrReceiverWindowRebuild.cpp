// The receiver window's rebuild for the selected radio and the band, mode, filter, VFO, DSP and
// level slots with the tool strip by mode.
#include "vtrReceiverWindow.h"

#include "AmateurRegion.h"
#include "AntSaver.h"
#include "AntSwControlInd.h"
#include "AntSwitcher.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "DriveControl.h"
#include "Equalizer.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "GlobalConstants.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "Scale.h"
#include "SyncControl.h"
#include "ViewMediators.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

vtrReceiverWindow::Delays vtrReceiverWindow::delays;

namespace {

Korvane::RpxTrxState* rpx()
{
    return RpxManager::instance()->trxState();
}

// The default stack of a band known by name: (centre, offset, modulation) for entries 0..2.
struct StackSeed
{
    const char* name;
    struct Entry
    {
        double centre;
        double offset;
        Modulation mode;
    } entries[3];
};

constexpr double middle60m = -1.0; // taken from the band plan

const StackSeed stackSeeds[] = {
    {"160M", {{1810000, 3, CW}, {1870000, 4, LSB}, {1950000, 4, LSB}}},
    {"80M", {{3510000, 3, CW}, {3650000, 4, LSB}, {3700000, 4, LSB}}},
    {"60M", {{middle60m, 3, CW}, {middle60m, 4, LSB}, {middle60m, 4, LSB}}},
    {"40M", {{7005000, 3, CW}, {7070000, 4, LSB}, {7100000, 4, LSB}}},
    {"30M", {{10100000, 3, CW}, {10120000, 3, CW}, {10130000, 3, CW}}},
    {"20M", {{14001000, 3, CW}, {14150000, 4, USB}, {14200000, 4, USB}}},
    {"17M", {{18068000, 4, USB}, {18100000, 4, USB}, {18150000, 4, USB}}},
    {"15M", {{21001000, 3, CW}, {21100000, 4, USB}, {21150000, 4, USB}}},
    {"12M", {{24890000, 4, USB}, {24920000, 4, USB}, {24960000, 4, USB}}},
    {"11M", {{26980000, 7, NFM}, {27200000, 7, NFM}, {27500000, 7, NFM}}},
    {"10M", {{28001000, 3, CW}, {28300000, 4, USB}, {29000000, 7, NFM}}},
    {"6M", {{50001000, 4, USB}, {51000000, 7, NFM}, {52000000, 7, NFM}}},
    {"2M", {{144100000, 3, CW}, {144500000, 4, USB}, {144550000, 7, NFM}}},
    {"GEN", {{2500000, 4, AM}, {5000000, 4, AM}, {15000000, 4, AM}}},
};

double halfSum(quint64 lower, quint64 upper)
{
    return double(qint64((lower + upper) / 2));
}

} // namespace

// ---- Helpers -----------------------------------------------------------------------------------

Manager* vtrReceiverWindow::theManager() const
{
    return manager ? manager : managerLoader->manager();
}

bool vtrReceiverWindow::driveSync() const
{
    return DriveControl::instance()->sync();
}

int vtrReceiverWindow::checkedBand() const
{
    const int id = bandWidget->checkedId();
    return id >= 0 && id < bandMode.size() ? id : std::clamp(currentBand, 0, std::max(0, bandMode.size() - 1));
}

int vtrReceiverWindow::currentModulation() const
{
    return int(modulationWidget->modulation());
}

int vtrReceiverWindow::bandOfFrequency(double frequency)
{
    if (!deviceFunctions)
        return 0;
    for (int i = 0; i < amateurBandList.size(); ++i)
        if (double(amateurBandList[i].lower) <= frequency && frequency <= double(amateurBandList[i].upper))
            return i;
    return amateurBandList.size();
}

// Sets a button without running the slot its toggled(bool) reaches; the connection comes back
// afterwards.
void vtrReceiverWindow::setButtonQuietly(QPushButton* button, bool state, const char* slot)
{
    if (button->isChecked() == state)
        return;
    QObject::disconnect(button, SIGNAL(toggled(bool)), this, slot);
    button->setChecked(state);
    CHECKED_CONNECT(button, SIGNAL(toggled(bool)), this, slot);
}

void vtrReceiverWindow::reportSync()
{
    SyncControl* sync = SyncControl::instance();
    const int band = checkedBand();
    sync->setVfoA(int(trx), double(scaleVfoA->frequency()));
    sync->setVfoB(int(trx), double(scaleVfoB->frequency()));
    if (band < bandMode.size())
        sync->setModulation(int(trx), bandMode[band]);
    sync->setTrxState(int(trx), buttonMox->isChecked() || buttonTone->isChecked());
    sync->setRitEnable(int(trx), buttonRit->isChecked());
    sync->setRitOffset(int(trx), spinBoxRitOffset->value());
    sync->setFilter(int(trx), int(panorama->vfoA.filterLow * 0.1), int(panorama->vfoA.filterHigh * 0.1));
}

// ---- Rebuild -----------------------------------------------------------------------------------

void vtrReceiverWindow::seedBandStack(const DeviceFunctionsAbstract::AmatureBand& band, int index)
{
    for (const StackSeed& seed : stackSeeds) {
        if (band.name != QLatin1String(seed.name))
            continue;
        double centres[3];
        for (int e = 0; e < 3; ++e) {
            centres[e] = seed.entries[e].centre;
            if (centres[e] == middle60m) {
                const AmateurRegion::BandInfo info = AmateurRegion::instance()->band(AmateurRegion::Band60M);
                centres[e] = halfSum(info.lower, info.upper);
            }
        }
        bandStack->resetBand(band.name, centres[0], seed.entries[0].offset, int(seed.entries[0].mode));
        for (int e = 0; e < 3; ++e)
            bandStack->setEntry(e, band.name, centres[e], seed.entries[e].offset, int(seed.entries[e].mode));
        return;
    }
    bandStack->resetBand(band.name, bandCenterFreq.value(index), 0, bandMode.value(index));
}

void vtrReceiverWindow::rebuildMicSliders()
{
    auto* row = qobject_cast<QHBoxLayout*>(widgetManageTools->findChild<QLayout*>("LayoutManageToolsSliders"));
    for (VtrSlider* slider : qAsConst(micGainSliders)) {
        if (row)
            row->removeWidget(slider);
        slider->hide();
        slider->deleteLater();
    }
    micGainSliders.clear();
    const int mics = deviceFunctions->microphones().size();
    auto makeMicSlider = [this](int index, int minimum) {
        auto* slider = new VtrSlider(this);
        slider->setOrientation(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("micSlider%1").arg(index));
        slider->setRange(minimum, 70);
        slider->setValue(0);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->hide();
        micGainSliders << slider;
        return slider;
    };
    if (mics >= 2) {
        buttonMic->setMenu(micControl->menu());
        if (row) {
            row->removeWidget(buttonMic);
            row->addWidget(buttonMic);
        }
        buttonMic->show();
        for (int i = 0; i <= mics; ++i) {
            VtrSlider* slider = makeMicSlider(i, 0);
            if (row)
                row->addWidget(slider);
        }
    } else {
        VtrSlider* slider = makeMicSlider(0, -10);
        if (row)
            row->addWidget(slider);
        buttonMic->hide();
    }
}

void vtrReceiverWindow::reinitGui(DeviceFunctionsAbstract* functions)
{
    deviceFunctions = functions;
    if (!functions)
        return;

    // Nothing the rebuild sets may run the handlers; they are connected again at the end.
    const QSignalBlocker blockAgc(comboBoxAgc);
    const QSignalBlocker blockStep(comboBoxStep);
    for (QObject* object : std::initializer_list<QObject*>{sliderRf, sliderDrive, sliderToneDrive, sliderCwSpeed,
                                                           scaleVfoB})
        object->blockSignals(true);

    tuningRangeList = functions->tuningRanges();
    amateurBandList = functions->amateurBands();
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    const QList<DeviceFunctionsAbstract::AmatureBand>& bands = amateurBandList;
    const bool tx = functions->transmitterCount() != 0;
    const bool remote = functions->isRemote();
    const double firstLow = ranges.isEmpty() ? 0.0 : double(ranges.first().lower);
    const double firstHigh = ranges.isEmpty() ? 0.0 : double(ranges.first().upper);
    const double lastHigh = ranges.isEmpty() ? 0.0 : double(ranges.last().upper);

    radioNotchFilterWidget->setFrequencyRange(firstLow, firstHigh);

    // Transmit availability.
    if (mediatorNfm->txAvalible() != tx)
        mediatorNfm->setTxAvalible(tx);
    mediatorRemote->setRemote(remote);
    mediatorRemote->setTxAvalible(tx);
    if (!tx)
        extMeter->setRxMode(true);

    numPad->setMinimum(firstLow);
    numPad->setMaximum(lastHigh);

    // Antennas: refilled with their signals blocked, each keeping a still valid index.
    antSwControlInd->rxHfAntennas = functions->rxHfAntennas();
    antSwControlInd->txHfAntennas = functions->txHfAntennas();
    antSwControlInd->rxVhfAntennas = functions->rxVhfAntennas();
    antSwControlInd->txVhfAntennas = functions->txVhfAntennas();
    antSwControlInd->hasAdcIn = functions->hasAdcIn();
    antSwControlInd->hasDacOut = functions->hasDacOut();
    const std::pair<QComboBox*, QStringList> antennaBoxes[] = {
        {cbRxAntHf, functions->rxHfAntennas()},
        {cbTxAntHf, functions->txHfAntennas()},
        {cbRxAntVhf, functions->rxVhfAntennas()},
        {cbTxAntVhf, functions->txVhfAntennas()},
    };
    for (const auto& [box, names] : antennaBoxes) {
        const QSignalBlocker blocker(box);
        const int kept = box->currentIndex();
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(kept >= 0 && kept < names.size() ? kept : (names.isEmpty() ? -1 : 0));
    }
    const bool antennas = antSwControlInd->hasAntennas();
    for (QWidget* w : std::initializer_list<QWidget*>{lbRxAntInd, lbTxAntInd, cbRxAntHf, cbTxAntHf})
        w->setVisible(antennas);
    cbRxAntVhf->hide();
    cbTxAntVhf->hide();

    buttonVox->setVisible(functions->hasVox());

    // Mute: a lone receiver without transmitter mutes the whole program.
    QObject::disconnect(mainMuteConnection);
    if (functions->receiverCount() == 1 && !tx) {
        buttonMuteRx->hide();
        Manager* m = theManager();
        mainMuteConnection = connect(buttonMuteRx, &QPushButton::toggled, m, [m](bool state) { m->setMainMute(state); });
    } else {
        buttonMuteRx->show();
    }

    // Transmit controls.
    const char* const txNames[] = {"ButtonMox", "ButtonTone", "SliderDrive", "SliderToneDrive", "LabelDrive",
                                   "LabelToneDrive", "SliderCwSpeed", "ButtonSpeed", "ButtonXit", "ButtonXitMenu",
                                   "ButtonVoiceRec", "ButtonVoicePlay", "ButtonTxEqEnable", "ButtonTransmitter",
                                   "ButtonTransmitterMenu", "ButtonBreakInEnable", "ButtonBreakInMenu"};
    for (const char* name : txNames)
        for (QWidget* w : findChildren<QWidget*>(QLatin1String(name)))
            w->setVisible(tx);
    smeter->txMenuAction()->setVisible(tx);
    setBreakInMenuEnabled(tx);

    // AGC list.
    if (comboBoxAgc->count() > 0)
        comboBoxAgc->clear();
    comboBoxAgc->addItems(functions->agcNames());

    // Global band buttons.
    for (QList<QPushButton*>* list : {&globalBandButtons, &globalBandButtonsVfoB}) {
        for (QPushButton* button : qAsConst(*list)) {
            groupGlobalBand->removeButton(button);
            groupGlobalBandVfoB->removeButton(button);
            button->hide();
            button->deleteLater();
        }
        list->clear();
    }
    QWidget* rowA = findChild<QWidget*>("ReceiverWindowWidgetGlobalBand");
    QWidget* rowB = findChild<QWidget*>("ReceiverWindowWidgetGlobalBandVfoB");
    rowA->hide();
    rowB->hide();
    if (ranges.size() >= 2) {
        for (int i = 0; i < ranges.size(); ++i) {
            auto* a = new QPushButton(ranges[i].name, rowA);
            a->setObjectName(QStringLiteral("ReceiverWindowButtonGlobalBand%1").arg(i));
            a->setCheckable(true);
            groupGlobalBand->addButton(a, i);
            rowA->layout()->addWidget(a);
            globalBandButtons << a;
            if (globalBandLastBand.size() <= i)
                globalBandLastBand << (i == 0 ? 0 : i == 1 ? 12 : 13);
            auto* b = new QPushButton(ranges[i].name, rowB);
            b->setObjectName(QStringLiteral("ReceiverWindowButtonGlobalBandVfoB%1").arg(i));
            b->setCheckable(true);
            b->setStyleSheet(a->styleSheet());
            groupGlobalBandVfoB->addButton(b, i);
            rowB->layout()->addWidget(b);
            globalBandButtonsVfoB << b;
        }
        rowA->show();
        rowB->show();
        globalBandButtons.first()->setChecked(true);
        globalBandButtonsVfoB.first()->setChecked(true);
    }

    buttonVfoATx->setChecked(true);
    bandWidget->setBands(bands);
    if (filtersWidget->deviceFunctions() != functions) {
        const QSignalBlocker blocker(filtersWidget);
        filtersWidget->setDeviceFunctions(functions);
    }
    rebuildMicSliders();
    if (auto* toolRow = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageTools"))
        if (buttonFullScreen->parentWidget() != widgetManageTools)
            toolRow->addWidget(buttonFullScreen);

    // Receive equalizer levels.
    rxEqValue = equalizer->rxLevels().toVector();
    for (int i = 0; i < rxEqValue.size(); ++i)
        theManager()->setRxEqLevel(trx, uint(i), rxEqValue[i]);

    // Tuning limits.
    scaleVfoA->setFreqMin(firstLow);
    scaleVfoA->setFreqMax(firstHigh);
    scaleVfoB->setFreqMin(firstLow);
    scaleVfoB->setFreqMax(firstHigh);
    panorama->setFreqRange(firstLow, firstHigh);
    if (ranges.size() >= 2 && !bands.isEmpty())
        panorama->setVfoA(halfSum(bands.first().lower, bands.first().upper));
    panorama->setVisibleRxTxSwitcher(tx);

    // Memories.
    bandCenterFreq.clear();
    bandFilterAFreq.clear();
    bandMode.clear();
    bandNb1.clear();
    bandNb2.clear();
    bandPreamp.clear();
    bandPanOffset.clear();
    bandPanScale.clear();
    bandZoomPos.clear();
    bandZoomScale.clear();
    modAnf.clear();
    modApf.clear();
    modNr.clear();
    modSql.clear();
    modAgcMode.clear();
    modVfoStep.clear();
    modSqlLevel.clear();
    bandModeRf.clear();
    bandModeFilter.clear();
    bandModeFilterEdges.clear();
    bandModeDrive.clear();
    vfoBBandFreq.clear();

    QList<DeviceFunctionsAbstract::AmatureBand> stackBands = bands;
    DeviceFunctionsAbstract::AmatureBand general;
    general.lower = quint64(firstLow);
    general.upper = quint64(lastHigh);
    general.name = QStringLiteral("GEN");
    stackBands << general;
    bandStack->init(stackBands);
    currentBand = 0;

    const int preampDefault = functions->defaultPreampIndex();
    auto appendBand = [&](double centre, int mode) {
        bandCenterFreq << centre;
        bandFilterAFreq << 0.0;
        bandMode << mode;
        bandNb1 << false;
        bandNb2 << false;
        bandPreamp << preampDefault;
        if (bandToneDrive.size() < bandCenterFreq.size())
            bandToneDrive << float(sliderToneDrive->value());
        bandPanOffset << 140.0f;
        bandPanScale << 80.0f;
        bandZoomPos << 0;
        bandZoomScale << 1.0f;
    };
    for (int i = 0; i < bands.size(); ++i) {
        appendBand(halfSum(bands[i].lower, bands[i].upper), functions->defaultModulation(uint(i)));
        seedBandStack(bands[i], i);
    }
    appendBand(1500000.0, int(AM));
    preamp = preampDefault;

    const int modes = functions->modulations().size();
    for (int m = 0; m < modes; ++m) {
        modAnf << false;
        modApf << false;
        modNr << false;
        modSql << false;
        modAgcMode << 1;
        modVfoStep << 3;
        modSqlLevel << -100;
    }

    if (ranges.size() == 3 && (bands.size() == 14 || bands.size() == 12 || bands.size() == 11)) {
        const int second = bands.size() == 14 ? 12 : bands.size() == 12 ? 10 : 9;
        for (int i : {0, second, second + 1})
            vfoBBandFreq << halfSum(bands[i].lower, bands[i].upper);
    } else if (ranges.size() == 1 && !bands.isEmpty()) {
        vfoBBandFreq << halfSum(bands.first().lower, bands.first().upper);
    }

    for (int b = 0; b <= bands.size(); ++b) {
        QVector<QPair<double, double>> edges;
        for (int m = 0; m < modes; ++m)
            edges << functions->filterEdges(uint(m), 0);
        bandModeRf << QVector<int>(modes, 100);
        bandModeFilter << QVector<int>(modes, 0);
        bandModeFilterEdges << edges;
        bandModeDrive << QVector<float>(modes, 50.0f);
    }

    panorama->setTxAvalible(tx);

    // The handlers come back; the filter and mic connections are made once per window or slider.
    for (QObject* object : std::initializer_list<QObject*>{sliderRf, sliderDrive, sliderToneDrive, sliderCwSpeed,
                                                           scaleVfoB})
        object->blockSignals(false);
    if (!filterChangedConnection)
        filterChangedConnection = connect(filtersWidget, &FiltersWidgets::filterChanged, this,
                                          [this](uint index) { changedFilter2(int(index), true); },
                                          Qt::DirectConnection);
    if (!bandFilterConnection) {
        bandFilterConnection = connect(panorama, SIGNAL(changedBandFilterA(double,double)), this,
                                       SLOT(changedBandFilter(double,double)));
        vtr::checkConnection(bool(bandFilterConnection), "CHECKED_CONNECT failed", Q_FUNC_INFO, __FILE__, __LINE__);
    }
    QObject::disconnect(panorama, SIGNAL(changedVfoB(double)), this, SLOT(changedVfoB(double)));
    QObject::disconnect(scaleVfoB, SIGNAL(changedFreq(double)), this, SLOT(changedVfoB(double)));
    QObject::disconnect(sliderCwSpeed, SIGNAL(valueChanged(int)), this, SLOT(changeSpeed(int)));
    CHECKED_CONNECT(panorama, SIGNAL(changedVfoB(double)), this, SLOT(changedVfoB(double)));
    CHECKED_CONNECT(scaleVfoB, SIGNAL(changedFreq(double)), this, SLOT(changedVfoB(double)));
    CHECKED_CONNECT(sliderCwSpeed, SIGNAL(valueChanged(int)), this, SLOT(changeSpeed(int)));
    for (VtrSlider* slider : qAsConst(micGainSliders)) {
        CHECKED_CONNECT(slider, SIGNAL(valueChanged(int)), this, SLOT(changeMic(int)));
        CHECKED_CONNECT(slider, SIGNAL(entered()), this, SLOT(enterMic()));
        CHECKED_CONNECT(slider, SIGNAL(leaved()), this, SLOT(leaeveMic()));
    }

    applyBand(currentBand, false);
    leaeveMic();

    buttonIQ->setVisible(functions->hasIqRecorder());
    QObject::disconnect(trxStateConnection);
    if (tx) {
        buttonVfoATx->show();
        buttonVfoBTx->show();
    } else {
        buttonVfoATx->hide();
        buttonVfoBTx->hide();
        if (auto* ctcssRxTx = findChild<QAbstractButton*>("ButtonCTCSSMode"))
            ctcssRxTx->setChecked(true);
        trxStateConnection = connect(SyncControl::instance(), &SyncControl::trxState, this, [this](uint receiver, bool state) {
            if (receiver == trx)
                buttonMuteRx->setChecked(state);
        });
    }
    if (QWidget* splitter = findChild<QWidget*>("WidgetSplitter1"))
        splitter->show();

    panorama->setBandList(bands);
    panorama->setDeviceFunctions(functions);
    const int deviceClass = functions->functionsVersion();
    smeter->setMeterType(deviceClass > 30 ? 1 : deviceClass > 10 ? 0 : 2);
    trxControlViewMediator->setTxAvalible(tx);

    if (remote) {
        buttonRxEqEnable->hide();
        buttonDspNb2->setEnabled(false);
        buttonMuteRx->setEnabled(false);
        buttonBreakInMenu->setEnabled(false);
        buttonBreakInEnable->setEnabled(false);
        buttonDspApf->setEnabled(true);
        updateTxAvailability(false);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 buttonRxEqEnable, buttonDspBin, buttonDspNr, buttonDspNb2, buttonDspApf, buttonDspDse, buttonMixer,
                 buttonEq, buttonVac, buttonSql, buttonMuteRx, buttonBreakInMenu, buttonBreakInEnable, buttonIQ,
                 buttonStereo, buttonRx2, buttonVfoAToVfoB, buttonVfoAFromVfoB, buttonVfoAReplaceVfoB, scaleVfoB})
            w->setEnabled(true);
        for (QWidget* w : findChildren<QWidget*>(QStringLiteral("ButtonRit")) + findChildren<QWidget*>("ButtonRitMenu"))
            w->setEnabled(true);
    }
    if (!remote && !tx)
        arrangeReceiveOnlyToolRow();
    rpx()->setDdsFreq(trx, bandCenterFreq.value(currentBand));
}

// A receive-only radio keeps its mixer, equalizer, IQ, CTCSS and RF controls in the first row.
void vtrReceiverWindow::arrangeReceiveOnlyToolRow()
{
    auto* row = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageTools");
    auto* ctcss = widgetManageTools->findChild<QHBoxLayout*>("LayCTCSS");
    if (!row || !ctcss)
        return;
    const QList<QPair<QWidget*, int>> widgets = {{buttonMixer, 2}, {buttonEq, 3}, {buttonIQ, 7}, {labelRf, 14}, {sliderRf, 15}};
    for (const auto& item : widgets)
        for (QLayout* l : widgetManageTools->findChildren<QLayout*>())
            l->removeWidget(item.first);
    for (QLayout* l : widgetManageTools->findChildren<QLayout*>())
        if (l != ctcss)
            l->removeItem(ctcss);
    ctcss->setParent(nullptr);
    auto at = [row](int index) { return std::min(index, row->count()); };
    row->insertWidget(at(2), buttonMixer);
    row->insertWidget(at(3), buttonEq);
    row->insertWidget(at(7), buttonIQ);
    row->insertLayout(at(8), ctcss);
    row->insertWidget(at(14), labelRf);
    row->insertWidget(at(15), sliderRf);
}

// ---- Global band, band and mode ----------------------------------------------------------------

void vtrReceiverWindow::changedGlobalBand(int value)
{
    applyGlobalBand(value, sender() == groupGlobalBand);
}

void vtrReceiverWindow::applyGlobalBand(int value, bool fromGroup)
{
    if (!deviceFunctions)
        return;
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    if (value < 0 || value >= ranges.size())
        return;
    scaleVfoA->setFreqMin(double(ranges[value].lower));
    scaleVfoA->setFreqMax(double(ranges[value].upper));
    panorama->setFreqRange(double(ranges[value].lower), double(ranges[value].upper));
    if (fromGroup) {
        panorama->stopMoveFreq();
        applyBand(globalBandLastBand.value(value), false);
    } else if (QAbstractButton* button = groupGlobalBand->button(value)) {
        const QSignalBlocker blocker(groupGlobalBand);
        button->setChecked(true);
    }
}

void vtrReceiverWindow::changedGlobalBandB(int value)
{
    if (!deviceFunctions)
        return;
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    if (value < 0 || value >= ranges.size())
        return;
    if (sender() != groupGlobalBandVfoB)
        if (QAbstractButton* button = groupGlobalBandVfoB->button(value)) {
            const QSignalBlocker blocker(groupGlobalBandVfoB);
            button->setChecked(true);
        }
    scaleVfoB->setFreqMin(double(ranges[value].lower));
    scaleVfoB->setFreqMax(double(ranges[value].upper));
    // A global band without a stored frequency keeps the scale where it is.
    if (value >= vfoBBandFreq.size())
        return;
    scaleVfoB->setFreq(vfoBBandFreq[value]);
    panorama->setVfoB(vfoBBandFreq[value]);
}

void vtrReceiverWindow::changedBand(int value, bool stack)
{
    applyBand(value, stack || (sender() == bandWidget));
}

void vtrReceiverWindow::applyBand(int value, bool userChoice)
{
    if (!deviceFunctions)
        return;
    // A rejected band leaves the band buttons alone (they would clamp it to the last one).
    const int amateur = bandMode.size() - 1;
    if (value < 0 || value > amateur) {
        if (bandStackEnabled)
            bandStackTimer->start(delays.bandStackRejected);
        return;
    }
    {
        const QSignalBlocker blocker(bandWidget);
        bandWidget->setBand(value);
    }
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    if (userChoice) {
        if (ranges.size() >= 2) {
            int global = value < amateur ? deviceFunctions->bandOfIndex(uint(value))
                                         : deviceFunctions->bandIndex(bandCenterFreq[value] + bandFilterAFreq[value]);
            // A frequency outside every global band keeps the one in use.
            if (global < 0 || global >= ranges.size())
                global = groupGlobalBand->checkedId();
            if (global >= 0) {
                if (global == groupGlobalBand->checkedId()) {
                    if (global < globalBandLastBand.size())
                        globalBandLastBand[global] = value;
                } else {
                    applyGlobalBand(global, false);
                }
            }
        }
        bandStackTimer->stop();
        panorama->setCenterFreq(bandCenterFreq[value], false);
        panorama->setFilterAFreq(bandFilterAFreq[value], false);
        panorama->stopMoveFreq();
        panorama->restoreBandZoom();
        bandStackTimer->start(delays.bandStackRestart);
    } else {
        panorama->setCenterFreq(bandCenterFreq[value], false);
        panorama->setFilterAFreq(bandFilterAFreq[value], false);
        panorama->restoreBandZoom();
    }

    currentBand = value;
    applyMode(bandMode[value]);
    changedNb1(bandNb1[value]);
    changedNb2(bandNb2[value]);
    const int mode = currentModulation();
    if (mode < bandModeRf[value].size())
        changeRf(bandModeRf[value][mode]);
    if (!driveSync()) {
        sliderToneDrive->setValue(int(bandToneDrive.value(value)));
        if (mode < bandModeDrive[value].size())
            sliderDrive->setValue(int(bandModeDrive[value][mode]));
    }
    if (value < amateur) {
        panorama->setPanOffset(bandPanOffset[value]);
        panorama->setPanScale(bandPanScale[value]);
        if (options->panoramaOptions->ui->chbSavePanZoomInBand->isChecked()) {
            panorama->setZoomPos(bandZoomPos[value]);
            panorama->setZoomScale(bandZoomScale[value]);
        }
    }
    theManager()->setBand(trx, uint(currentBand));
    showBandNotches(value);

    if (trx == 0) {
        if (deviceFunctions->preampPerBand() && !deviceFunctions->preampCommon())
            emit preampChanged(bandPreamp[value]);
        reportSync();
        panorama->updateFreqGrid();
        panorama->updateLevelGrid();
    }
    if (bandStackEnabled && !userChoice)
        bandStackTimer->start(delays.bandStackRestart);
    if (trx == 0 && !initInProgress) {
        if (options->panoramaOptions->ui->chbSplitAutoDisable->isChecked() && theManager()->split(trx))
            onDisableSplit();
        else
            buttonRx2->setChecked(false);
    }
    if (trx == 0 && AntSwitcher::instance()->isSavePerBand()) {
        AntSaver* saver = AntSaver::instance();
        saver->setVhf(bandCenterFreq[value] + bandFilterAFreq[value] > 60000000.0);
        saver->setBand(uint(value), false);
    }
    onAntSwUpdate();
}

void vtrReceiverWindow::popBandStack(BandStackParam param)
{
    if (!bandStackEnabled || !deviceFunctions)
        return;
    param.zoomScale = std::clamp(param.zoomScale, 1.0, 32.0);
    const int band = checkedBand();
    if (std::abs(param.filterFreq) >= deviceFunctions->rxSampleRate() / 2) {
        panorama->setCenterFreq(param.centerFreq + param.filterFreq, true);
        panorama->setFilterAFreq(0, true);
        bandZoomPos[band] = 0;
        panorama->setZoomPos(0);
    } else {
        panorama->setCenterFreq(param.centerFreq, true);
        panorama->setFilterAFreq(param.filterFreq, true);
        bandZoomPos[band] = qint64(param.zoomPos * 10);
        panorama->setZoomPos(bandZoomPos[band]);
    }
    bandZoomScale[band] = float(param.zoomScale);
    panorama->setZoomScale(bandZoomScale[band]);
    bandMode[band] = param.modulation;
    applyMode(param.modulation);
}

void vtrReceiverWindow::changedMode(int value)
{
    applyMode(value);
}

void vtrReceiverWindow::applyMode(int value)
{
    if (!deviceFunctions || value < 0 || value >= modAnf.size())
        return;
    // The modulation buttons announce a change; the announcement runs this again, once.
    if (currentModulation() != value) {
        modulationWidget->setModulation(Modulation(value));
        if (currentModulation() == value)
            return;
    }
    rpx()->setModulation(trx, modulationToName(value));
    if (bandStackEnabled)
        bandStackTimer->stop();
    if (!deviceFunctions->isRemote())
        buttonStereo->setVisible(value == WFM);

    const int band = checkedBand();
    bandMode[band] = value;
    command->rxMode(trx, 0, uint(value));
    if (catCommand)
        catCommand->rxMode(trx, 0, uint(value));
    panorama->setModeValue(Modulation(value));
    panorama->mode = value;
    mediatorNfm->setModulation(Modulation(value));
    mediatorRemote->setModulation(Modulation(value));

    changeRf(bandModeRf[band][value]);
    QTimer::singleShot(delays.rfLabelRestore, sliderRf, [slider = sliderRf] { emit slider->leaved(); });
    changedAnf(modAnf[value]);
    changedApf(modApf[value]);
    changedNr(modNr[value]);
    changedAgcMode(modAgcMode[value]);
    changedVfoStep(modVfoStep[value]);
    applyFilter(bandModeFilter[band][value], false);
    filtersWidget->setModulation(Modulation(value));
    changedSql(modSql[value]);
    changedSqlValue(modSqlLevel[value]);
    if (squelchControl->modulation != value) {
        squelchControl->modulation = value;
        squelchControl->refresh();
    }
    setRPTR(value == NFM && buttonRptr->isChecked());
    if (!driveSync())
        sliderDrive->setValue(int(bandModeDrive[band][value]));

    Manager* m = theManager();
    m->setMode(trx, uint(bandMode[band]));
    reportSync();
    if (bandStackEnabled)
        bandStackTimer->start(delays.bandStackRestart);
    if (options->panoramaOptions->ui->chbSplitAutoDisable->isChecked() && trx < m->tranceivers() && m->split(trx)
        && !initInProgress)
        onDisableSplit();
    emit cwWarningChanged(trx);
}

void vtrReceiverWindow::onDisableSplit()
{
    if (currentModulation() == NFM && buttonRptr->isChecked())
        return;
    QTimer::singleShot(delays.splitOff, this, [this] {
        theManager()->setSplit(trx, false);
        buttonRx2->setChecked(false);
        buttonVfoAToVfoB->click();
    });
}

// ---- Filters -----------------------------------------------------------------------------------

void vtrReceiverWindow::changedFilter2(int value, bool check)
{
    applyFilter(value, check);
}

void vtrReceiverWindow::applyFilter(int value, bool check)
{
    if (!deviceFunctions || value < 0)
        return;
    const int band = checkedBand();
    const int mode = bandMode.value(band);
    theManager()->setUserFilter(int(trx), value == 9);
    if (check && bandModeFilter[band][mode] == value)
        return;
    // Stored first: the filter row announces the new choice, which then finds it in place.
    bandModeFilter[band][mode] = value;
    filtersWidget->setFilter(uint(value));
    const DeviceFunctionsAbstract::Edges edges = value < deviceFunctions->filterCount(uint(mode))
                                                     ? deviceFunctions->filterEdges(uint(mode), uint(value))
                                                     : bandModeFilterEdges[band][mode];
    command->rxFilter(trx, 0, edges.first, edges.second);
    panorama->setSimmetricVaribleFilterA((deviceFunctions->filterMode(uint(mode)) & 0xff) != 0);
    const DeviceFunctionsAbstract::Edges limits = deviceFunctions->filterLimits(uint(mode));
    panorama->setFilterALimits(limits.first, limits.second);
    panorama->setBandFilterAFreq(edges.first, edges.second, false);
    panorama->setVisibleFilterA(deviceFunctions->filterFlag());
    if (catCommand)
        catCommand->rxFilter(trx, 0, edges.first, edges.second);
    emit changedBandFilter(trx, edges.first, edges.second);
    SyncControl::instance()->setFilter(int(trx), int(panorama->vfoA.filterLow * 0.1),
                                       int(panorama->vfoA.filterHigh * 0.1));
}

void vtrReceiverWindow::changedBandFilter(double low, double high)
{
    if (!deviceFunctions)
        return;
    if (!qFuzzyCompare(low, panorama->vfoA.filterLow * 0.1) || !qFuzzyCompare(high, panorama->vfoA.filterHigh * 0.1))
        panorama->setBandFilterAFreq(low, high, false);
    const int band = checkedBand();
    const int mode = bandMode.value(band);
    bandModeFilter[band][mode] = int(filtersWidget->currentFilter());
    bandModeFilterEdges[band][mode] = qMakePair(low, high);
    command->rxFilter(trx, 0, low, high);
    if (catCommand)
        catCommand->rxFilter(trx, 0, low, high);
    filtersWidget->setFilter(uint(deviceFunctions->maxFilterCount()));
    theManager()->setUserFilter(int(trx), true);
    emit changedBandFilter(trx, low, high);
    SyncControl::instance()->setFilter(int(trx), int(low), int(high));
}

// ---- VFOs --------------------------------------------------------------------------------------

void vtrReceiverWindow::changedVfoA(double value)
{
    const QObject* from = sender();
    applyVfoA(value, from == panorama ? VfoSource::Panorama : from == scaleVfoA ? VfoSource::Scale : VfoSource::Outside,
              true);
}

void vtrReceiverWindow::changedVfoA2(double value)
{
    const QObject* from = sender();
    applyVfoA(value, from == panorama ? VfoSource::Panorama : VfoSource::OutsideKeepPanorama, false);
}

// Follows a band that VFO A tuned into: stack, buttons, mode and noise blankers.
void vtrReceiverWindow::switchBandTo(int band)
{
    if (bandStackEnabled)
        bandStack->selectBand(band);
    currentBand = band;
    {
        const QSignalBlocker blocker(bandWidget);
        bandWidget->setBand(band);
    }
}

void vtrReceiverWindow::applyVfoA(double value, VfoSource source, bool full)
{
    if (full) {
        const bool vhf = value > 60000000.0;
        smeter->setScaleFlag(vhf);
        extMeter->setVhf(vhf);
        AntSaver::instance()->setVhf(vhf);
        if (!qFuzzyCompare(antSwControlInd->vfoA(), value))
            antSwControlInd->setVfoA(value);
    }

    if (source == VfoSource::Scale) {
        rpx()->setVfo2(trx, 0, qlonglong(value));
        return;
    }
    if (!deviceFunctions)
        return;
    {
        const QSignalBlocker blocker(scaleVfoA);
        scaleVfoA->setFreq(value);
    }
    const int c = bandOfFrequency(value);
    const bool changed = c != currentBand && c < bandCenterFreq.size();
    if (changed)
        switchBandTo(c);
    if (currentBand < bandCenterFreq.size()) {
        if (source == VfoSource::Outside) {
            bandCenterFreq[currentBand] = rpx()->ddsFreq(trx);
            bandFilterAFreq[currentBand] = rpx()->ifFreq(trx, 0);
        } else {
            bandCenterFreq[currentBand] = panorama->centerFreq();
            bandFilterAFreq[currentBand] = panorama->vfoA.pos * 0.1;
        }
    }
    if (changed) {
        applyMode(bandMode[c]);
        changedNb1(bandNb1[c]);
        changedNb2(bandNb2[c]);
    }
    if (source == VfoSource::Panorama && full) {
        setRxAntBand(c);
        if (c >= 0 && c != lastRxAntennaBand) {
            lastRxAntennaBand = c;
            onAntSwUpdate();
        }
    }
    const int amateur = bandCenterFreq.size() - 1;
    if (buttonVfoATx->isChecked())
        txInBand = currentBand < amateur;
    if (catCommand)
        catCommand->rxVfo(trx, 0, value);
    rpx()->setVfo(trx, 0, qlonglong(value));
    const double txFreq = double(buttonVfoATx->isChecked() ? scaleVfoA->frequency() : scaleVfoB->frequency());
    command->txOscFreq(trx, txFreq);
    if (currentBand < amateur) {
        panorama->setPanOffset(bandPanOffset[currentBand]);
        panorama->setPanScale(bandPanScale[currentBand]);
        panorama->setZoomPos(bandZoomPos[currentBand]);
        panorama->setZoomScale(bandZoomScale[currentBand]);
    }
    emit currentVfoChanged(trx, 0, double(scaleVfoA->frequency()));
    emit currentVfoChanged(trx, 1, double(scaleVfoB->frequency()));
    reportSync();
    updateStateRPTR();
}

void vtrReceiverWindow::changedVfoB(double value)
{
    if (!deviceFunctions)
        return;
    const QObject* from = sender();
    if (from == panorama) {
        const QSignalBlocker blocker(scaleVfoB);
        scaleVfoB->setFreq(value);
    } else {
        if (from != scaleVfoB) {
            const QSignalBlocker blocker(scaleVfoB);
            scaleVfoB->setFreq(value);
        }
        panorama->setVfoB(value);
    }
    if (!qFuzzyCompare(antSwControlInd->vfoB(), value))
        antSwControlInd->setVfoB(value);
    const int entry = tuningRangeList.size() < 2 ? 0 : groupGlobalBandVfoB->checkedId();
    if (entry >= 0 && entry < vfoBBandFreq.size())
        vfoBBandFreq[entry] = value;
    const int amateur = amateurBandList.size();
    const int b = bandOfFrequency(value);
    if (buttonVfoBTx->isChecked())
        txInBand = b < amateur;
    if (catCommand)
        catCommand->rxVfo(trx, 1, value);
    rpx()->setVfo(trx, 1, qlonglong(value));
    const double txFreq = double(buttonVfoATx->isChecked() ? scaleVfoA->frequency() : scaleVfoB->frequency());
    command->txOscFreq(trx, txFreq);
    emit currentVfoChanged(trx, 0, double(scaleVfoA->frequency()));
    emit currentVfoChanged(trx, 1, double(scaleVfoB->frequency()));
    reportSync();
    if (b >= 0 && b != lastVfoBBand) {
        lastVfoBBand = b;
        if (!buttonVfoATx->isChecked())
            onAntSwUpdate();
    }
}

void vtrReceiverWindow::setVfoA_To_VfoB()
{
    if (deviceFunctions)
        rpx()->setVfo(trx, 1, scaleVfoA->frequency());
}

void vtrReceiverWindow::setVfoA_From_VfoB()
{
    if (deviceFunctions)
        rpx()->setVfo(trx, 0, scaleVfoB->frequency());
}

void vtrReceiverWindow::replaceVfo()
{
    if (!deviceFunctions)
        return;
    const qint64 a = scaleVfoA->frequency();
    const qint64 b = scaleVfoB->frequency();
    rpx()->setVfo(trx, 0, b);
    rpx()->setVfo(trx, 1, a);
}

void vtrReceiverWindow::changedTxFilter(int id)
{
    const QObject* from = sender();
    applyTxVfo(id, from == panorama, from == groupVfoTx);
}

void vtrReceiverWindow::applyTxVfo(int id, bool fromPanorama, bool fromGroup)
{
    if (!deviceFunctions)
        return;
    if (!fromGroup)
        if (QAbstractButton* button = groupVfoTx->button(id))
            button->setChecked(true);
    if (!fromPanorama && (id == 0 || id == 1))
        panorama->setTxFilter(id);
    bool split;
    if (buttonVfoATx->isChecked()) {
        txInBand = currentBand < bandCenterFreq.size() - 1;
        split = false;
    } else {
        txInBand = bandOfFrequency(double(scaleVfoB->frequency())) < amateurBandList.size();
        split = true;
    }
    if (catCommand)
        catCommand->catSplit(trx, split);
    command->rxSplit(trx, split);
    theManager()->setSplit(trx, split);
    onAntSwUpdate();
}

void vtrReceiverWindow::changeRxB(bool state)
{
    panorama->setVisibleFilterB(state);
    volumeControl->volumeSlider(1)->setEnabled(state);
    volumeControl->balanceSlider(1)->setEnabled(state);
    command->receiverChannelEnable(trx, 1, state);
    if (catCommand)
        catCommand->catSubRX(trx, state);
    theManager()->setSubRx(trx, state);
    emit subRxEnabledChanged(trx, state);
}

// ---- DSP switches and combo boxes --------------------------------------------------------------

void vtrReceiverWindow::changedNb1(bool state)
{
    if (sender() != buttonDspNb1)
        setButtonQuietly(buttonDspNb1, state, SLOT(changedNb1(bool)));
    if (currentBand >= 0 && currentBand < bandNb1.size())
        bandNb1[currentBand] = state;
    command->rxNB1(trx, state);
    if (catCommand)
        catCommand->rxNB1(trx, state);
    theManager()->setNb1(trx, state);
}

void vtrReceiverWindow::changedNb2(bool state)
{
    if (sender() != buttonDspNb2)
        setButtonQuietly(buttonDspNb2, state, SLOT(changedNb2(bool)));
    if (currentBand >= 0 && currentBand < bandNb2.size())
        bandNb2[currentBand] = state;
    command->rxNB2(trx, state);
    if (catCommand)
        catCommand->rxNB2(trx, state);
    theManager()->setNb2(trx, state);
}

void vtrReceiverWindow::changedAnf(bool state)
{
    if (sender() != buttonDspAnf)
        setButtonQuietly(buttonDspAnf, state, SLOT(changedAnf(bool)));
    const int mode = currentModulation();
    if (mode < modAnf.size())
        modAnf[mode] = state;
    command->rxANF(trx, state);
    theManager()->setAnf(trx, state);
}

void vtrReceiverWindow::changedApf(bool state)
{
    if (sender() != buttonDspApf)
        setButtonQuietly(buttonDspApf, state, SLOT(changedApf(bool)));
    const int mode = currentModulation();
    if (mode < modApf.size())
        modApf[mode] = state;
    theManager()->setApf(trx, state);
}

void vtrReceiverWindow::changedNr(bool state)
{
    if (sender() != buttonDspNr)
        setButtonQuietly(buttonDspNr, state, SLOT(changedNr(bool)));
    const int mode = currentModulation();
    if (mode < modNr.size())
        modNr[mode] = state;
    command->rxNR(trx, state);
    if (catCommand)
        catCommand->rxNR(trx, state);
    theManager()->setNr(trx, state);
}

// The notch panel follows the band: its eight notches and the band's group switch.
void vtrReceiverWindow::showBandNotches(int band)
{
    if (radioNotchFilterWidget->band == size_t(band))
        return;
    const RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    radioNotchFilterWidget->band = size_t(band);
    for (size_t id = 0; id < notches->filterCount(); ++id) {
        const auto [enable, freq, width] = notches->param(size_t(band), id);
        radioNotchFilterWidget->onParam(size_t(band), id, enable, freq, width);
    }
    radioNotchFilterWidget->setEnableFilters(notches->enableFilters(size_t(band)));
}

// Puts a 200 Hz notch on the first free one of the band, where the passband lies by mode.
void vtrReceiverWindow::onNotchFilterAdd()
{
    if (!deviceFunctions)
        return;
    constexpr double width = 200.0;
    int id = 0;
    while (QCheckBox* box = radioNotchFilterWidget->checkBox(id)) {
        if (!box->isChecked())
            break;
        ++id;
    }
    if (!radioNotchFilterWidget->checkBox(id))
        return;
    const int band = checkedBand();
    const QPair<double, double> edges = bandModeFilterEdges.value(band).value(bandMode.value(band));
    const double vfo = double(scaleVfoA->frequency());
    switch (currentModulation()) {
    case LSB:
    case USB:
    case DIGL:
    case DIGU:
        radioNotchFilterWidget->addFilter(size_t(band), size_t(id), true, vfo + (edges.first + edges.second) / 2, width);
        break;
    case CW:
        radioNotchFilterWidget->addFilter(size_t(band), size_t(id), true, vfo + 2 * edges.second, width);
        break;
    case WFM:
    case DRM:
        radioNotchFilterWidget->addFilter(size_t(band), size_t(id), true, vfo + edges.second / 2, width);
        break;
    case AM:
    case SAM:
    case DSB:
        if (radioNotchFilterWidget->band == size_t(band))
            RadioNotchFilterControl::instance()->setParam(size_t(band), size_t(id), true, vfo + edges.second / 2, width);
        break;
    default: // NFM
        break;
    }
}

void vtrReceiverWindow::changedAgcMode(int value)
{
    if (!deviceFunctions || value < 0 || value >= deviceFunctions->agcNames().size())
        return;
    {
        const QSignalBlocker blocker(comboBoxAgc);
        comboBoxAgc->setCurrentIndex(value);
    }
    const int mode = currentModulation();
    if (mode < modAgcMode.size())
        modAgcMode[mode] = value;
    command->rxAgcMode(trx, 0, uint(value));
    if (catCommand)
        catCommand->rxAgcMode(trx, 0, uint(value));
    theManager()->setAgc(trx, uint(value));
}

void vtrReceiverWindow::changedVfoStep(int value)
{
    // The combo box's own entries bound the index.
    if (value < 0 || value >= comboBoxStep->count())
        return;
    {
        const QSignalBlocker blocker(comboBoxStep);
        comboBoxStep->setCurrentIndex(value);
    }
    panorama->setStepFreqIndex(value);
    const int mode = currentModulation();
    if (mode < modVfoStep.size())
        modVfoStep[mode] = value;
    theManager()->setVfoStepId(trx, uint(value));
}

void vtrReceiverWindow::setMute(bool state)
{
    command->rxMute(trx, 0, state);
    command->rxMute(trx, 1, state);
    theManager()->setMute(trx, state);
}

// ---- Levels ------------------------------------------------------------------------------------

void vtrReceiverWindow::changeRf(int value)
{
    if (sliderRf->value() != value) {
        const QSignalBlocker blocker(sliderRf);
        sliderRf->setValue(value);
    }
    const int band = checkedBand();
    const int mode = currentModulation();
    if (band < bandModeRf.size() && mode < bandModeRf[band].size())
        bandModeRf[band][mode] = value;
    labelRf->setText(QString::number(value) + tr("dB"));
    command->rxAgcGain(trx, 0, value);
    if (catCommand)
        catCommand->rxAgcGain(trx, 0, value);
    theManager()->setRf(trx, value);
}

void vtrReceiverWindow::leaeveRf()
{
    labelRf->setText(tr("RF:"));
}

void vtrReceiverWindow::changeDrive(int value)
{
    if (auto* label = findChild<QLabel*>("LabelDrive"))
        label->setText(QString::number(value) + tr("%"));
    emit valueDrive(value);
    command->txDrive(trx, uint(value));
    if (catCommand)
        catCommand->txDrive(trx, uint(value));
    const int band = checkedBand();
    const int mode = currentModulation();
    if (!driveSync() && band < bandModeDrive.size() && mode < bandModeDrive[band].size())
        bandModeDrive[band][mode] = float(value);
    emit DriveControl::instance()->driveChanged(this, uint(band), uint(mode), value);
    Manager* m = theManager();
    if (value != int(m->drive(trx) * 100))
        m->setDrive(trx, double(value) / sliderDrive->maximum());
}

void vtrReceiverWindow::setDriver(uint transmitter, uint value)
{
    const bool sync = driveSync();
    if (sync && transmitter != trx)
        return;
    {
        const QSignalBlocker blocker(sliderDrive);
        sliderDrive->setValue(int(value));
    }
    if (catCommand)
        catCommand->txDrive(trx, value);
    const int band = checkedBand();
    const int mode = currentModulation();
    if (sync) {
        for (QVector<float>& row : bandModeDrive)
            std::fill(row.begin(), row.end(), float(value));
    } else if (band < bandModeDrive.size() && mode < bandModeDrive[band].size()) {
        bandModeDrive[band][mode] = float(value);
    }
    emit DriveControl::instance()->driveChanged(this, uint(band), uint(mode), value);
    Manager* m = theManager();
    if (int(value) != int(m->drive(trx) * 100))
        m->setDrive(trx, double(value) / sliderDrive->maximum());
}

void vtrReceiverWindow::changeToneDrive(int value)
{
    if (auto* label = findChild<QLabel*>("LabelToneDrive"))
        label->setText(QString::number(sliderToneDrive->value()) + tr("%"));
    command->txToneDrive(trx, uint(sliderToneDrive->value()));
    const int band = checkedBand();
    if (band < bandToneDrive.size())
        bandToneDrive[band] = float(value);
    Manager* m = theManager();
    if (value == int(m->toneDrive(trx) * 100))
        return;
    emit DriveControl::instance()->toneChanged(this, uint(band), value);
    m->setToneDrive(trx, double(value) / sliderToneDrive->maximum());
}

void vtrReceiverWindow::changeSpeed(int value)
{
    if (sliderCwSpeed->value() != value) {
        const QSignalBlocker blocker(sliderCwSpeed);
        sliderCwSpeed->setValue(value);
    }
    buttonSpeed->setText(QString::number(value) + tr("wpm"));
    if (catCommand)
        catCommand->cwSpeed(uint(value));
}

void vtrReceiverWindow::changeMic(int value)
{
    const int current = micControl->currentMic();
    if (current < 0 || current >= micGainSliders.size() || sender() != micGainSliders[current])
        return;
    buttonMic->setText(QString::number(value) + QStringLiteral("dB"));
    MicSync* sync = MicSync::instance();
    if (sync->value(uint(current)) != value)
        sync->setValue(uint(current), value);
    command->txMicValue(trx, value);
    if (catCommand)
        catCommand->txMicValue(trx, value);
    theManager()->setMicGain(trx, value);
}

void vtrReceiverWindow::enterMic()
{
    const int current = micControl->currentMic();
    if (current >= 0 && current < micGainSliders.size() && micGainSliders[current]->underMouse())
        buttonMic->setText(QString::number(micGainSliders[current]->value()) + QStringLiteral("dB"));
}

void vtrReceiverWindow::leaeveMic()
{
    const QAction* checked = micControl->micGroup() ? micControl->micGroup()->checkedAction() : nullptr;
    if (checked)
        buttonMic->setText(checked->text());
}

void vtrReceiverWindow::setMicId(uint, uint index)
{
    micControl->setCurrentMic(int(index));
    for (int i = 0; i < micGainSliders.size(); ++i)
        micGainSliders[i]->setVisible(i == int(index));
    leaeveMic();
}

void vtrReceiverWindow::changedRxEqEnable(bool state)
{
    rxEqEnabled = state;
    command->rxEqualizer(trx, state);
    theManager()->setRxEq(trx, state);
}

void vtrReceiverWindow::changedRxEqValue(QList<int> values)
{
    rxEqValue = values.toVector();
    command->rxEqualizer(trx, values);
    for (int i = 0; i < values.size(); ++i)
        theManager()->setRxEqLevel(trx, uint(i), values[i]);
}

void vtrReceiverWindow::changedSql(bool state)
{
    if (sender() != buttonSql)
        setButtonQuietly(buttonSql, state, SLOT(changedSql(bool)));
    const int mode = currentModulation();
    if (mode < modSql.size())
        modSql[mode] = state;
    if (squelchControl->sqlButton != state) {
        squelchControl->sqlButton = state;
        squelchControl->refresh();
    }
    const int level = int(smeter->getSqlValue());
    command->rxSql(trx, trx, state);
    command->rxSqlValue(trx, trx, level);
    theManager()->setSql(trx, state);
    theManager()->setSqlLevel(trx, level);
}

void vtrReceiverWindow::changedSqlValue(double value)
{
    const int mode = currentModulation();
    if (mode < modSqlLevel.size())
        modSqlLevel[mode] = int(value);
    command->rxSqlValue(trx, 0, int(value));
    command->rxSqlValue(trx, 1, int(value));
    if (!qFuzzyCompare(smeter->getSqlValue(), value))
        smeter->setSqlValue(value);
    if (catCommand)
        catCommand->rxSqlValue(trx, 0, int(value));
    theManager()->setSqlLevel(trx, value);
}

void vtrReceiverWindow::setPreampId(int index)
{
    if (trx != 0 || !deviceFunctions)
        return;
    const int band = checkedBand();
    if (deviceFunctions->preampPerBand() && !deviceFunctions->preampCommon()) {
        if (band < bandPreamp.size())
            bandPreamp[band] = index;
    } else {
        preamp = index;
    }
}

// ---- Tool strip by mode, microphones and mixer presets -----------------------------------------

void vtrReceiverWindow::onControlsVisible(Modulation mode)
{
    auto* top = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageTools");
    auto* sliders = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageToolsSliders");
    const bool tx = (deviceFunctions && deviceFunctions->transmitterCount() > 0) || mediatorRemote->remote();
    const bool remote = mediatorRemote->remote();
    const QList<QWidget*> fm = {findChild<QWidget*>("ButtonCTCSSEnable"),     findChild<QWidget*>("ButtonCTCSSMenu"),
                                findChild<QWidget*>("ButtonBurstToneEnable"), findChild<QWidget*>("ButtonBurstToneMenu"),
                                buttonRptr,                                   findChild<QWidget*>("ButtonRPTRMenu")};
    QWidget* labelDrive = findChild<QWidget*>("LabelDrive");
    QWidget* labelTone = findChild<QWidget*>("LabelToneDrive");
    const QList<QWidget*> txControls = {buttonVoicePlay, buttonVoiceRec, sliderDrive, labelDrive, sliderToneDrive, labelTone};
    auto setAll = [](const QList<QWidget*>& list, bool visible) {
        for (QWidget* w : list)
            if (w)
                w->setVisible(visible);
    };
    // A widget leaves its layout before it goes into another; offsets count from the anchor.
    auto place = [](QHBoxLayout* layout, QWidget* anchor, const QList<QPair<QWidget*, int>>& items) {
        if (!layout || !anchor)
            return;
        for (const auto& item : items)
            if (QWidget* parent = item.first->parentWidget())
                for (QLayout* l : parent->findChildren<QLayout*>())
                    l->removeWidget(item.first);
        const int base = std::max(0, layout->indexOf(anchor));
        for (const auto& item : items)
            layout->insertWidget(std::min(base + item.second, layout->count()), item.first);
    };

    for (QWidget* w : fm.mid(0, 2))
        if (w)
            w->hide();
    sliderRf->show();
    labelRf->show();
    buttonStereo->hide();
    const bool large = options->panoramaOptions->ui->chbDisplay4K->isChecked();
    const int h1 = large ? 70 : 48;
    const int h0 = large ? 36 : 26;

    auto defaultPlacement = [&] {
        if (tx)
            place(sliders, buttonVoiceRec, {{buttonIQ, 1}, {buttonMixer, 2}, {buttonEq, 3}, {labelRf, 5}, {sliderRf, 6}});
        else
            place(top, buttonStereo, {{buttonIQ, 1}, {buttonMixer, 2}, {buttonEq, 3}, {labelRf, 4}, {sliderRf, 5}});
    };
    switch (int(mode)) {
    case AM: case SAM: case DSB: case LSB: case USB: case CW: case DIGL: case DIGU:
        setAll(txControls, tx);
        defaultPlacement();
        widgetManageTools->setFixedHeight(tx ? h1 : h0);
        setAll(fm, false);
        break;
    case NFM:
        sliderRf->hide();
        labelRf->hide();
        setAll(txControls, tx);
        defaultPlacement();
        setAll(fm, tx);
        widgetManageTools->setFixedHeight(tx ? h1 : h0);
        break;
    case WFM:
        if (tx)
            place(top, buttonStereo, {{buttonIQ, 1}, {buttonMixer, 2}, {buttonEq, 3}});
        sliderRf->hide();
        labelRf->hide();
        setAll(txControls, false);
        buttonStereo->setVisible(!remote);
        setAll(fm, false);
        widgetManageTools->setFixedHeight(h0);
        break;
    case DRM:
        place(top, buttonStereo, {{buttonIQ, 1}, {buttonMixer, 2}, {buttonEq, 3}, {labelRf, 4}, {sliderRf, 5}});
        setAll(txControls, false);
        setAll(fm, false);
        widgetManageTools->setFixedHeight(h0);
        break;
    default:
        widgetManageTools->setFixedHeight(h0);
        break;
    }
}

void vtrReceiverWindow::onMicVisible(bool state)
{
    micVisible = state;
    if (micGainSliders.isEmpty())
        return;
    buttonMic->setVisible(state);
    for (VtrSlider* slider : qAsConst(micGainSliders))
        slider->hide();
    const int current = micControl->currentMic();
    if (state && current >= 0 && current < micGainSliders.size())
        micGainSliders[current]->show();
}

void vtrReceiverWindow::onRemoteDspControlsVisible(bool state)
{
    buttonRxEqEnable->setVisible(!state);
    buttonDspNb2->setVisible(!state);
}

void vtrReceiverWindow::setVacEnable(uint channel, bool state)
{
    if (channel == trx)
        buttonVac->setChecked(state);
}

void vtrReceiverWindow::changedMicGain(uint index, int value)
{
    if (index >= uint(micGainSliders.size()))
        return;
    {
        const QSignalBlocker blocker(micGainSliders[int(index)]);
        micGainSliders[int(index)]->setValue(value);
    }
    if (index != MicSync::instance()->currentIndex())
        return;
    command->txMicValue(trx, value);
    if (catCommand)
        catCommand->txMicValue(trx, value);
    theManager()->setMicGain(trx, value);
}

void vtrReceiverWindow::changedMicIndex(uint index)
{
    if (index < uint(micGainSliders.size()))
        MicSync::instance()->setCurrentIndex(uint(micControl->currentMic()));
}

namespace {

void setIfDifferent(QSlider* slider, int value)
{
    if (slider && slider->value() != value)
        slider->setValue(value);
}

} // namespace

void vtrReceiverWindow::onMixerMode(MixerControl::MixerMode mode)
{
    int volume = 0;
    int balance = 0;
    switch (int(mode)) {
    case 1:
        volume = trx == 0 ? 0 : -60;
        break;
    case 2:
        volume = trx == 1 ? 0 : -60;
        break;
    case 3:
        balance = trx == 1 ? -40 : 40;
        break;
    case 4:
        balance = trx == 0 ? -40 : 40;
        break;
    default:
        break;
    }
    for (int channel : {0, 1}) {
        setIfDifferent(volumeControl->volumeSlider(channel), volume);
        setIfDifferent(volumeControl->balanceSlider(channel), balance);
    }
}

void vtrReceiverWindow::setMixerVfoMode(uint tranceiver, int mode)
{
    if (tranceiver != trx)
        return;
    struct Row
    {
        int volumeA, volumeB, balanceA, balanceB;
    };
    static const Row rows[] = {{0, 0, 0, 0}, {0, -60, 0, 0}, {-60, 0, 0, 0}, {0, 0, 40, -40}, {0, 0, -40, 40}};
    const Row& row = rows[mode >= 1 && mode <= 4 ? mode : 0];
    setIfDifferent(volumeControl->volumeSlider(0), row.volumeA);
    setIfDifferent(volumeControl->volumeSlider(1), row.volumeB);
    setIfDifferent(volumeControl->balanceSlider(0), row.balanceA);
    setIfDifferent(volumeControl->balanceSlider(1), row.balanceB);
}

void vtrReceiverWindow::setEiBiList(QList<Station> list)
{
    panorama->eibiStations = std::move(list);
    panorama->needsRepaint = true;
}
