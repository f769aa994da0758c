// The receiver window's rebuild for the selected radio: the band stack seeds, the microphone
// sliders, each panel's controls by what the radio can do and the receive-only tool row; with the
// small helpers the window's slots share.
#include "vtrReceiverWindow.h"

#include "AmateurRegion.h"
#include "AntSwControlInd.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "DriveControl.h"
#include "Equalizer.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "RadioNotchFilterWidget.h"
#include "SMeter.h"
#include "Scale.h"
#include "SyncControl.h"
#include "ViewMediators.h"
#include "VtrSlider.h"
#include "vtrReceiverWindowHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

using ReceiverWindowHelpers::rpxState;

// Turns the capabilities a radio reports into the state of one receiver window. reinitGui drives
// the work: it stores the tuning ranges and band list, silences the controls, refills the panels,
// resets the per-band and per-modulation memories, reconnects the handlers and finally applies
// band 0. The memories are parallel lists indexed by band, with one extra entry after the last
// amateur band for everything outside them, so their lengths must stay equal. seedBandStack reads
// memories that reinitGui has just appended, and applyBand must run only once they are all filled.
// The small helpers at the top read or publish the same shared state.
vtrReceiverWindow::Delays vtrReceiverWindow::delays;

namespace {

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

// A negative value cannot be a real frequency, so it can mark a centre that seedBandStack computes
// when it runs. The exact comparison there works because the table holds this very constant.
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

// The midpoint is taken in whole numbers before the conversion to double, so an odd sum loses its
// half: 3 and 6 give 4, not 4.5.
double halfSum(quint64 lower, quint64 upper)
{
    return double(qint64((lower + upper) / 2));
}

} // namespace

// ---- Helpers -----------------------------------------------------------------------------------

Manager* vtrReceiverWindow::theManager() const
{
    // The window's own pointer wins; the loader's manager is only the fallback while that pointer
    // is null.
    return manager ? manager : managerLoader->manager();
}

bool vtrReceiverWindow::driveSync() const
{
    return DriveControl::instance()->sync();
}

// Trusts the band widget only while its id indexes bandMode, and otherwise clamps currentBand into
// range. With an empty bandMode the result is 0, which is not a valid index, so callers must still
// check the size before indexing.
int vtrReceiverWindow::checkedBand() const
{
    const int id = bandWidget->checkedId();
    return id >= 0 && id < bandMode.size() ? id : std::clamp(currentBand, 0, std::max(0, bandMode.size() - 1));
}

int vtrReceiverWindow::currentModulation() const
{
    return int(modulationWidget->modulation());
}

// Both band edges count as inside, and the first matching band wins where bands share an edge. A
// frequency outside them all gives amateurBandList.size(): with 11 bands that is 11, the index of
// the extra general entry reinitGui appends to the memories. Without a radio the answer is 0.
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
    // Leaving early when nothing changes also leaves the connection untouched.
    if (button->isChecked() == state)
        return;
    // Only this one slot is detached. Other receivers of toggled(bool) still see the change, which
    // blocking the button's signals would prevent. The slot argument must be the same SLOT()
    // string used for the original connection, or nothing is detached and the reconnect adds a
    // second call.
    QObject::disconnect(button, SIGNAL(toggled(bool)), this, slot);
    button->setChecked(state);
    CHECKED_CONNECT(button, SIGNAL(toggled(bool)), this, slot);
}

// Publishes this receiver's current state under its trx number, reading it from the controls and
// the panorama rather than from a separate copy. The modulation is skipped while no band memories
// exist.
void vtrReceiverWindow::reportSync()
{
    SyncControl* sync = SyncControl::instance();
    const int band = checkedBand();
    sync->setVfoA(int(trx), double(scaleVfoA->frequency()));
    sync->setVfoB(int(trx), double(scaleVfoB->frequency()));
    if (band < bandMode.size())
        sync->setModulation(int(trx), bandMode[band]);
    // The tone button counts as transmitting just as the MOX button does.
    sync->setTrxState(int(trx), buttonMox->isChecked() || buttonTone->isChecked());
    sync->setRitEnable(int(trx), buttonRit->isChecked());
    sync->setRitOffset(int(trx), spinBoxRitOffset->value());
    // The filter edges are passed on in tenths, and the cast cuts toward zero: 3005 becomes 300
    // and -3005 becomes -300.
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
                // The 60 m limits come from the AmateurRegion band plan, so the three entries
                // share the centre of whatever that plan gives; the limits the radio reports for
                // the band are not used here.
                const AmateurRegion::BandInfo info = AmateurRegion::instance()->band(AmateurRegion::Band60M);
                centres[e] = halfSum(info.lower, info.upper);
            }
        }
        // The band is reset with its first entry before the three entries are written, so the
        // reset cannot overwrite them.
        bandStack->resetBand(band.name, centres[0], seed.entries[0].offset, int(seed.entries[0].mode));
        for (int e = 0; e < 3; ++e)
            bandStack->setEntry(e, band.name, centres[e], seed.entries[e].offset, int(seed.entries[e].mode));
        return;
    }
    // A band unknown to the table gets its own centre and default modulation. value() returns 0
    // for an index past the end instead of failing.
    bandStack->resetBand(band.name, bandCenterFreq.value(index), 0, bandMode.value(index));
}

// Replaces the microphone sliders to match the radio's microphone count. The new sliders start
// hidden and without connections; reinitGui connects them afterwards.
void vtrReceiverWindow::rebuildMicSliders()
{
    auto* row = qobject_cast<QHBoxLayout*>(widgetManageTools->findChild<QLayout*>("LayoutManageToolsSliders"));
    for (VtrSlider* slider : qAsConst(micGainSliders)) {
        if (row)
            row->removeWidget(slider);
        slider->hide();
        // Deletion waits for the event loop, so a slider still handling an event stays valid.
        // Until then it is hidden and out of the row, and clearing the list below keeps later code
        // from reaching it.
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
    // With several microphones the button offers the choice through the control's menu, and the
    // sliders are numbered 0 to mics, so two microphones give three sliders. With fewer than two
    // there is one slider, the button is hidden and the range starts at -10 instead of 0.
    if (mics >= 2) {
        buttonMic->setMenu(micControl->menu());
        if (row) {
            // Taking the button out and adding it again puts it at the end of the row, just ahead
            // of the sliders added next.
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
    // The pointer is stored even when it is null. In that case the rest of the window stays as it
    // was, and helpers such as bandOfFrequency see that no radio is selected.
    deviceFunctions = functions;
    if (!functions)
        return;

    // Nothing the rebuild sets may run the handlers; they are connected again at the end.
    const QSignalBlocker blockAgc(comboBoxAgc);
    // These two guards last until the method returns, so the AGC and step boxes stay silent even
    // while applyBand runs. The objects in the loop below are released by hand earlier, before
    // applyBand.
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
    // An empty range list gives limits of 0 instead of calling first() or last() on it. The VFO
    // scales and the panorama are held to the first range, while the number pad spans from the
    // first range's lower edge to the last one's upper edge.
    const double firstLow = ranges.isEmpty() ? 0.0 : double(ranges.first().lower);
    const double firstHigh = ranges.isEmpty() ? 0.0 : double(ranges.first().upper);
    const double lastHigh = ranges.isEmpty() ? 0.0 : double(ranges.last().upper);

    radioNotchFilterWidget->setFrequencyRange(firstLow, firstHigh);

    // Transmit availability.
    if (mediatorNfm->txAvalible() != tx)
        mediatorNfm->setTxAvalible(tx);
    mediatorRemote->setRemote(remote);
    mediatorRemote->setTxAvalible(tx);
    // Only the receive-only case forces the meter's mode; with a transmitter its present mode is
    // kept.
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
        // The old index survives only if the new list still reaches it: index 2 with two names
        // falls back to 0, and an empty list gives -1, no selection.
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
        // The hidden button still carries the mute state: the trxState connection made further
        // down toggles it, and this lambda passes that on to the main mute. Using the manager as
        // context ends the connection when the manager is destroyed.
        mainMuteConnection = connect(buttonMuteRx, &QPushButton::toggled, m, [m](bool state) { m->setMainMute(state); });
    } else {
        buttonMuteRx->show();
    }

    // Transmit controls.
    const char* const txNames[] = {"ButtonMox", "ButtonTone", "SliderDrive", "SliderToneDrive", "LabelDrive",
                                   "LabelToneDrive", "SliderCwSpeed", "ButtonSpeed", "ButtonXit", "ButtonXitMenu",
                                   "ButtonVoiceRec", "ButtonVoicePlay", "ButtonTxEqEnable", "ButtonTransmitter",
                                   "ButtonTransmitterMenu", "ButtonBreakInEnable", "ButtonBreakInMenu"};
    // Lookup is by object name and takes every match, so widgets sharing a name are switched
    // together and a name that is absent is simply skipped.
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
            // Old buttons leave their groups at once, because the new ones reuse the ids 0, 1, 2
            // while the old objects still wait for deletion. Removing a button from a group it is
            // not in does nothing, so one loop serves both lists.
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
    // With a single range there is nothing to choose, so both rows stay hidden and empty.
    if (ranges.size() >= 2) {
        for (int i = 0; i < ranges.size(); ++i) {
            auto* a = new QPushButton(ranges[i].name, rowA);
            a->setObjectName(QStringLiteral("ReceiverWindowButtonGlobalBand%1").arg(i));
            a->setCheckable(true);
            groupGlobalBand->addButton(a, i);
            rowA->layout()->addWidget(a);
            globalBandButtons << a;
            // The last band used per range is kept across rebuilds; only missing entries are
            // added. The starting values 0, 12 and 13 are the same band indexes the 14-band case
            // uses for the VFO B frequencies below.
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
    // Setting the same radio again is skipped, and the guard keeps the change from reaching
    // filterChanged handlers before the memories are ready.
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
    // The levels go to the manager one by one, so its equalizer matches what the equalizer panel
    // shows.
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

    // The band stack gets one band more than the radio lists: GEN, spanning from the lowest to the
    // highest tuning limit. It sits at index bands.size(), in step with the extra memory entry
    // below.
    QList<DeviceFunctionsAbstract::AmatureBand> stackBands = bands;
    DeviceFunctionsAbstract::AmatureBand general;
    general.lower = quint64(firstLow);
    general.upper = quint64(lastHigh);
    general.name = QStringLiteral("GEN");
    stackBands << general;
    bandStack->init(stackBands);
    currentBand = 0;

    const int preampDefault = functions->defaultPreampIndex();
    // Appends one entry to each per-band list in a single step, which keeps their indexes aligned.
    // A new per-band memory needs its line here and a clear above.
    auto appendBand = [&](double centre, int mode) {
        bandCenterFreq << centre;
        bandFilterAFreq << 0.0;
        bandMode << mode;
        bandNb1 << false;
        bandNb2 << false;
        bandPreamp << preampDefault;
        // Runs after the centre was appended, so it compares with the new length and adds only
        // what is missing. Going from 11 to 14 bands adds three tone levels and keeps the earlier
        // twelve, general entry included.
        if (bandToneDrive.size() < bandCenterFreq.size())
            bandToneDrive << float(sliderToneDrive->value());
        bandPanOffset << 140.0f;
        bandPanScale << 80.0f;
        bandZoomPos << 0;
        bandZoomScale << 1.0f;
    };
    for (int i = 0; i < bands.size(); ++i) {
        // The memory entry comes first because seedBandStack falls back on it for bands without a
        // seed.
        appendBand(halfSum(bands[i].lower, bands[i].upper), functions->defaultModulation(uint(i)));
        seedBandStack(bands[i], i);
    }
    // The general entry, at the index bandOfFrequency returns for a frequency outside the amateur
    // bands.
    appendBand(1500000.0, int(AM));
    preamp = preampDefault;

    // These lists are indexed by modulation alone and shared by all bands, unlike the
    // band-and-modulation tables further down.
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

    // VFO B gets one starting frequency per tuning range. With three ranges the last two bands of
    // the list stand for the second and third: 14 bands give indexes 0, 12 and 13, 12 give 0, 10
    // and 11, and 11 give 0, 9 and 10. Any other combination leaves the list empty unless there is
    // a single range.
    if (ranges.size() == 3 && (bands.size() == 14 || bands.size() == 12 || bands.size() == 11)) {
        const int second = bands.size() == 14 ? 12 : bands.size() == 12 ? 10 : 9;
        for (int i : {0, second, second + 1})
            vfoBBandFreq << halfSum(bands[i].lower, bands[i].upper);
    } else if (ranges.size() == 1 && !bands.isEmpty()) {
        vfoBBandFreq << halfSum(bands.first().lower, bands.first().upper);
    }

    // The loop runs to bands.size() inclusive so the general entry has its row too. Each row holds
    // one value per modulation, and the edges are those of filter 0, matching the filter index
    // stored beside them.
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
    // A lambda connection cannot be found again by slot name, so its handle is kept and checked; a
    // second rebuild would otherwise run changedFilter2 twice per change.
    if (!filterChangedConnection)
        filterChangedConnection = connect(filtersWidget, &FiltersWidgets::filterChanged, this,
                                          [this](uint index) { changedFilter2(int(index), true); },
                                          Qt::DirectConnection);
    if (!bandFilterConnection) {
        bandFilterConnection = connect(panorama, SIGNAL(changedBandFilterA(double,double)), this,
                                       SLOT(changedBandFilter(double,double)));
        vtr::checkConnection(bool(bandFilterConnection), "CHECKED_CONNECT failed", Q_FUNC_INFO, __FILE__, __LINE__);
    }
    // Disconnecting first leaves exactly one connection per pair however often the window is
    // rebuilt. The microphone sliders below need no such step, since they were newly created in
    // this run.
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

    // Runs after the memories are filled and the sliders are unblocked.
    applyBand(currentBand, false);
    leaeveMic();

    buttonIQ->setVisible(functions->hasIqRecorder());
    // A connection made for an earlier receive-only radio must not go on muting once a radio with
    // a transmitter is selected, so it is dropped in either case.
    QObject::disconnect(trxStateConnection);
    if (tx) {
        buttonVfoATx->show();
        buttonVfoBTx->show();
    } else {
        buttonVfoATx->hide();
        buttonVfoBTx->hide();
        if (auto* ctcssRxTx = findChild<QAbstractButton*>("ButtonCTCSSMode"))
            ctcssRxTx->setChecked(true);
        // Without a transmitter of its own, this receiver follows the transmit state shared
        // through SyncControl: muted while it is on, unmuted when it ends. The signal carries a
        // receiver number, and others are ignored.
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
    // Both limits are exclusive: version 31 gives meter type 1, 30 and 11 give type 0, and 10 or
    // less gives type 2.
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
        // Enabling is done explicitly because the same window may have served a remote radio
        // before, which left several of these controls disabled.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 buttonRxEqEnable, buttonDspBin, buttonDspNr, buttonDspNb2, buttonDspApf, buttonDspDse, buttonMixer,
                 buttonEq, buttonVac, buttonSql, buttonMuteRx, buttonBreakInMenu, buttonBreakInEnable, buttonIQ,
                 buttonStereo, buttonRx2, buttonVfoAToVfoB, buttonVfoAFromVfoB, buttonVfoAReplaceVfoB, scaleVfoB})
            w->setEnabled(true);
        for (QWidget* w : findChildren<QWidget*>(QStringLiteral("ButtonRit")) + findChildren<QWidget*>("ButtonRitMenu"))
            w->setEnabled(true);
    }
    // Comes after the microphone row and the visibility changes, and only for a local radio.
    if (!remote && !tx)
        arrangeReceiveOnlyToolRow();
    rpxState()->setDdsFreq(trx, bandCenterFreq.value(currentBand));
}

// A receive-only radio keeps its mixer, equalizer, IQ, CTCSS and RF controls in the first row.
void vtrReceiverWindow::arrangeReceiveOnlyToolRow()
{
    // The positions are only meaningful with both layouts present, so if either is missing nothing
    // is moved.
    auto* row = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageTools");
    auto* ctcss = widgetManageTools->findChild<QHBoxLayout*>("LayCTCSS");
    if (!row || !ctcss)
        return;
    const QList<QPair<QWidget*, int>> widgets = {{buttonMixer, 2}, {buttonEq, 3}, {buttonIQ, 7}, {labelRf, 14}, {sliderRf, 15}};
    // The widgets may sit in any nested layout, or already in this row after an earlier rebuild,
    // so each is taken out of all of them. A layout that does not hold the widget ignores the
    // call.
    for (const auto& item : widgets)
        for (QLayout* l : widgetManageTools->findChildren<QLayout*>())
            l->removeWidget(item.first);
    for (QLayout* l : widgetManageTools->findChildren<QLayout*>())
        if (l != ctcss)
            l->removeItem(ctcss);
    // Qt refuses to insert a layout that already has a parent. The insertion below gives it a new
    // one, which is also how the next rebuild finds it again.
    ctcss->setParent(nullptr);
    // An index past the end means append: with 10 items in the row, position 14 becomes 10. The
    // count is read at each call, so earlier insertions are included, and the ascending order
    // keeps later ones from shifting items already placed.
    auto at = [row](int index) { return std::min(index, row->count()); };
    row->insertWidget(at(2), buttonMixer);
    row->insertWidget(at(3), buttonEq);
    row->insertWidget(at(7), buttonIQ);
    row->insertLayout(at(8), ctcss);
    row->insertWidget(at(14), labelRf);
    row->insertWidget(at(15), sliderRf);
}
