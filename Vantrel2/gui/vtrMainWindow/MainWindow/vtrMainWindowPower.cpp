// The main window's power switch, close request, spectrum hand-off, sample-rate change, power meter
// and fan picture.
#include "vtrMainWindow.h"

#include "CatLoader.h"
#include "CheckedConnect.h"
#include "ControlFft.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "FreeTx.h"
#include "Manager.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PowerMeterProc.h"
#include "PromptService.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SensorsControl.h"
#include "SkimmerControl.h"
#include "VtrSlider.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <spdlog/spdlog.h>

// Switches the radio on and off and moves data and settings between the device, the receiver
// windows and the command object. At the centre is changetPower(): on starts the radio and then
// sends it the controls' present values, off stops it and releases the device choice after a
// delay. Each switch takes a number, and the delayed steps compare it so that a later switch
// cancels them. The spectrum methods hand the selected device's data to the matching receiver
// window or the band scope, and setSampleRate() passes a new rate on to the parts that depend on
// it.
vtrMainWindow::Delays vtrMainWindow::delays;

namespace {

// Null when there is no control as well as when nothing is selected, so callers test the result
// once.
DeviceAbstract* currentDevice(const DeviceControl* control) { return control ? control->selected() : nullptr; }

// Every CAT channel answers its client's power query from what it was told here.
void tellCatChannels(CatLoader* cat, bool on)
{
    if (cat)
        cat->command()->start(on);
}

} // namespace

// endSession() and setClose() also call this directly, so the off branch has to cope with a radio
// that is already off.
void vtrMainWindow::changetPower(bool on)
{
    // Identifies this switch for the delayed steps. If off takes number 5 and a quick on takes 6,
    // the unlock timer of 5 finds 6 and leaves the device locked.
    const quint64 call = ++m_powerSwitches;
    Korvane::RpxTrxState* rpx = rpxState();
    PanoramaOptions* page = m_options->panoramaOptions;

    if (!on) {
        // Cut first, so the toggle being handled now does not also reach the lambda connected
        // below; the transceiver state is stopped directly at the end of this branch.
        QObject::disconnect(m_powerConnection);
        m_powerConnection = {};
        // The reverse of switching on: stop first and then close, as the start needs the open
        // before it.
        m_command->start(false);
        m_command->open(false);
        tellCatChannels(m_catLoader, false);
        for (vtrReceiverWindow* window : qAsConst(m_receivers))
            window->setStop();
        if (m_deviceControl)
            m_deviceControl->selector()->setEnabled(true);
        // Unlocks only if the power stayed off meanwhile.
        QTimer::singleShot(delays.deviceUnlock, this, [this, call] {
            if (call == m_powerSwitches && m_deviceControl)
                m_deviceControl->setUnlock();
        });
        rpx->stop();
        return;
    }

    for (vtrReceiverWindow* window : qAsConst(m_receivers)) {
        // Transmit and tone are cleared before the radio opens, so that it does not come up
        // transmitting.
        window->buttonMox->setChecked(false);
        window->buttonTone->setChecked(false);
    }
    m_command->open(true);
    m_command->start(true);
    // A start that failed at once has switched the power off again meanwhile.
    tellCatChannels(m_catLoader, ButtonPower->isChecked());
    // From here on the controls are sent as they stand. They did not change with the power switch,
    // so no signal of their own would bring their values to the radio.
    m_command->rxMute(0, -1, ButtonMute->isChecked());
    m_command->rxVolume(0, -1, SliderVolume->value());

    if (m_preampActions.isEmpty()) {
        // Without preamplifier steps the slider sets the value in half units: a position of 21
        // sends 10.5.
        emit manager()->preampValueChanged(float(PreampSlider->value() * 0.5));
    } else {
        // With no preamplifier checked the radio gets no index at all.
        const int index = m_preampActions.indexOf(GroupPreamp->checkedAction());
        if (index >= 0) {
            m_command->rxPreamp(quint32(index));
            if (!m_receivers.isEmpty())
                m_receivers.first()->setPreampId(index);
        }
    }

    if (ButtonRx2Enabled->isChecked())
        setEnableRx2(true);

    // The display page's settings, through its command object: the window's own, handed to the
    // dialog at its creation.
    m_command->fftSize(quint32(page->ui->cbFftSize->currentText().toInt()));
    m_command->fftAveragingType(quint32(page->ui->cbAveragingType->currentIndex()));
    m_command->fftAveragingNum(quint32(page->ui->sbAveragingNum->value()));
    m_command->fftUpdateTime(quint32(page->ui->sbUpdatePeriod->value()));

    m_command->txMon(0, ButtonMonitor->isChecked());
    m_command->txMon(0, SliderMonitor->value());
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->syncStates();
    m_command->txPA(0, ButtonPA->isChecked());
    m_bandScope->updateDevice();

    if (m_deviceControl)
        m_deviceControl->selector()->setEnabled(false);
    m_command->genTX(FreeTx::instance()->genTx);
    m_command->monEnableInSsbForVac(m_monInVacBox->isChecked());
    m_command->monEnableInSsbForVoiceRecorder(m_monForRecorderBox->isChecked());
    manager()->setWaterfallFilterChanged(page->ui->checkBoxchbWfLicker->isChecked());

    DeviceFunctionsAbstract* functions = selectedFunctions();
    if (functions && functions->hasPreampValue())
        onPreampValue(PreampSlider->value());

    // Only the latest switch runs the delayed step, so a quick off and on leaves one power
    // connection behind.
    QTimer::singleShot(delays.rpxStart, this, [this, call, rpx] {
        if (call != m_powerSwitches || !ButtonPower->isChecked())
            return;
        // Started by hand because the toggle that led here has already passed; the connection
        // below takes care of later ones.
        rpx->start();
        QObject::disconnect(m_powerConnection);
        // The lambda has no receiver object that could end the connection, so its handle is kept
        // for disconnecting it at the next switch.
        m_powerConnection = connect(ButtonPower, &QPushButton::toggled, [rpx](bool state) {
            if (state)
                rpx->start();
            else
                rpx->stop();
        });
    });
}

void vtrMainWindow::switchPower() { ButtonPower->toggle(); }

void vtrMainWindow::setClose()
{
    // The button goes off without its toggle reaching changetPower; its other followers see it.
    disconnect(ButtonPower, SIGNAL(toggled(bool)), this, SLOT(changetPower(bool)));
    ButtonPower->setChecked(false);
    CHECKED_CONNECT(ButtonPower, SIGNAL(toggled(bool)), this, SLOT(changetPower(bool)));
    // A direct call switches the radio off even if the button was off already and setChecked()
    // emitted nothing.
    changetPower(false);
}

void vtrMainWindow::onStreamLost()
{
    const QString text = tr("The radio's stream was lost; the radio was switched off.");
    spdlog::warn("{}", text.toStdString());
    // Readings and meters are cleared before the message, so no values from the lost stream remain
    // on show behind it.
    SensorsControl::instance()->clearReadings();
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->panorama->resetSmeter(SensorReadings::noSignalDbm);
    vtr::prompts().warning(this, QStringLiteral("Vantrel2"), text);
}

void vtrMainWindow::onRxSpectrum(quint32 receiver)
{
    // A receiver without a window is ignored; the unsigned comparison also makes the cast to int
    // below stay in range.
    if (receiver >= quint32(m_receivers.size()))
        return;
    if (DeviceAbstract* device = currentDevice(m_deviceControl))
        m_receivers.at(int(receiver))->panorama->setRxSpectrum(device->rxSpectrumData(receiver));
}

void vtrMainWindow::onTxSpectrum(quint32 transmitter)
{
    if (transmitter >= quint32(m_receivers.size()))
        return;
    vtrReceiverWindow* window = m_receivers.at(int(transmitter));
    // Transmit data counts only while this window transmits by its MOX or tone button; otherwise
    // it is dropped before the device is asked.
    if (!window->buttonMox->isChecked() && !window->buttonTone->isChecked())
        return;
    DeviceAbstract* device = currentDevice(m_deviceControl);
    if (!device)
        return;
    SpectrumView view = device->txSpectrumData(transmitter);
    // Held in transmit: the panorama keeps its last picture.
    if (m_options->panoramaOptions->ui->chbStopInTxMode->isChecked()) {
        // The view is a local copy, so clearing its pointers withholds the picture from the
        // panorama without touching the device's data.
        view.wfValues = nullptr;
        view.traceValues = nullptr;
    }
    window->panorama->setTxSpectrum(view);
}

void vtrMainWindow::onBsSpectrum()
{
    if (DeviceAbstract* device = currentDevice(m_deviceControl))
        m_bandScope->setSpectrum(device->bsSpectrumData());
}

// The argument goes unused: it serves as a notice, and the rates and bandwidths are read from the
// selected device's functions.
void vtrMainWindow::setSampleRate(double)
{
    DeviceFunctionsAbstract* functions = selectedFunctions();
    if (!functions)
        return;
    const double rxRate = functions->rxSampleRate();
    for (vtrReceiverWindow* window : qAsConst(m_receivers)) {
        Panorama* panorama = window->panorama;
        panorama->setSampleRate(functions->rxBandwidth());
        // The span is held at ten times the bandwidth: 48000 becomes 480000.
        panorama->txSpan = qint64(functions->txBandwidth() * 10);
        panorama->needsRepaint = true;
        // The FFT control is shared, so the window of transceiver 0 alone updates it. The rate is
        // stored before the matching index is asked for.
        if (window->transceiver() == 0) {
            ControlFft* fft = ControlFft::instance();
            fft->sampleRate = rxRate;
            fft->sampleRateKnown = true;
            m_options->panoramaOptions->ui->cbFftSize->setCurrentIndex(fft->currentIndex());
        }
        window->syncStates();
    }
    if (m_skimmerControl)
        m_skimmerControl->setInputRate(rxRate);
    m_bandScope->updateDevice();
    rpxState()->setSampleRate(rxRate);
}

void vtrMainWindow::setPowerMeter(quint32, quint32, double) { PowerMeterProc::instance(); }

void vtrMainWindow::setFanEnable(bool on)
{
    LabelFan->setPixmap(QPixmap(on ? QStringLiteral("://resource/mainWindow/fan_on.png")
                                   : QStringLiteral("://resource/mainWindow/fan_off.png")));
}
