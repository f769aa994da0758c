// The receiver window's tool strip by mode, its microphones and mixer presets, and the EiBi list.
#include "vtrReceiverWindow.h"

#include "Manager.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "ViewMediators.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

// ---- Tool strip by mode, microphones and mixer presets -----------------------------------------

void vtrReceiverWindow::onControlsVisible(Modulation mode)
{
    // A mode change first sets a common state, with the RF slider shown and the stereo button
    // hidden, and the switch then overrides what the mode needs. Both layouts are found by object
    // name and may be null, which place() accepts.
    auto* top = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageTools");
    auto* sliders = widgetManageTools->findChild<QHBoxLayout*>("LayoutManageToolsSliders");
    const bool tx = (deviceFunctions && deviceFunctions->transmitterCount() > 0) || mediatorRemote->remote();
    const bool remote = mediatorRemote->remote();
    // The order counts: the two CTCSS widgets come first because fm.mid(0, 2) below picks them by
    // position. A name that findChild() does not find gives a null entry, so each user of the list
    // checks for it.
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
        // The search goes through the layouts below the parent at any depth, as the widget may sit
        // in either row. Removing it from a layout that does not hold it has no effect.
        for (const auto& item : items)
            if (QWidget* parent = item.first->parentWidget())
                for (QLayout* l : parent->findChildren<QLayout*>())
                    l->removeWidget(item.first);
        // The anchor's index is read after the removals, since these can shift it. An anchor
        // outside the layout gives -1, which becomes 0. With base 0 and three items left, an
        // offset of 5 is cut to 3, the end of the row.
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

    // With a transmitter the buttons share the slider row, next to the voice recorder button.
    // Without one they stand in the top row beside the stereo button.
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
        // Only the transmitter layout has these buttons in the slider row, so only then must they
        // come back to the top row; this mode shows one row, at height h0.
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
    // The wish is stored before the early return, so it is kept even while there are no microphone
    // sliders yet.
    micVisible = state;
    if (micGainSliders.isEmpty())
        return;
    buttonMic->setVisible(state);
    // Hiding all sliders before showing one keeps at most one visible, also when the current index
    // is out of range.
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
        // The blocker stops the slider's valueChanged, so a gain that arrives from MicSync is not
        // sent out again as if the user had moved the slider.
        const QSignalBlocker blocker(micGainSliders[int(index)]);
        micGainSliders[int(index)]->setValue(value);
    }
    // A change to a microphone other than the current one moves its slider only; the commands and
    // the manager get the gain of the microphone in use.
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
    // The result depends on the window's own transceiver, and both channels get the same values.
    // Mode 1 in window 1 gives volume -60 and balance 0; mode 3 there gives volume 0 and balance
    // -40. Other modes reset everything to 0.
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
    // The row index is the mode. Unlike onMixerMode(), the two channels of one window differ here:
    // mode 3 puts channel 0 at balance 40 and channel 1 at -40. Row 0 is neutral and also serves
    // modes outside 1 to 4.
    static const Row rows[] = {{0, 0, 0, 0}, {0, -60, 0, 0}, {-60, 0, 0, 0}, {0, 0, 40, -40}, {0, 0, -40, 40}};
    const Row& row = rows[mode >= 1 && mode <= 4 ? mode : 0];
    setIfDifferent(volumeControl->volumeSlider(0), row.volumeA);
    setIfDifferent(volumeControl->volumeSlider(1), row.volumeB);
    setIfDifferent(volumeControl->balanceSlider(0), row.balanceA);
    setIfDifferent(volumeControl->balanceSlider(1), row.balanceB);
}

void vtrReceiverWindow::setEiBiList(QList<Station> list)
{
    // The list came in by value, so it can be moved on without another copy.
    panorama->eibiStations = std::move(list);
    panorama->needsRepaint = true;
}
