// The controls and the manager in step: each control's handler forwards its value to the manager,
// the default buttons reset a stage, and the manager's announcements come back to the controls.
#include "Transmitter.h"
#include "TransmitterForm.h"

#include "DeviceManagerAbstract.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using namespace txform;

namespace {

// The sign comes from the number alone, so 6 gives "6dB" and -3 gives "-3dB", without a plus or a
// space.
QString gainText(int db)
{
    return QString::number(db) + QStringLiteral("dB");
}

// A band frequency as the label shows it: 170, 4.00K, 20.0K.
QString frequencyText(double hz)
{
    // The fraction is cut, not rounded. The caller, setEqualizerFreqBand, rounds to whole hertz
    // before it stores the value that it reads back for the label.
    const int b = int(hz);
    if (b < 1000)
        return QString::number(b);
    // Two decimals below 10000 and one from there on keep three significant digits: 4000 gives
    // 4.00K and 12500 gives 12.5K. Just under the limit the rounding adds a digit, as 9999 gives
    // 10.00K.
    return QString::number(b / 1000.0, 'f', b < 10000 ? 2 : 1) + QLatin1Char('K');
}

// Keeps the reverb values sent to the manager within 0.01 to 1.0, so a control at 0 sends 0.01.
// The handlers do not write the limited value back, and the control goes on showing what the user
// set.
double reverbValue(double v)
{
    return std::clamp(v, 0.01, 1.0);
}

} // namespace

// Forwarding: the manager stores a value only when it differs and then announces it.

void Transmitter::onDcBlockEnable(bool value)
{
    // The manager gets the value before the flag is raised. The flag is raised on each call, even
    // when the manager already held the same value.
    m_manager->setTxDcBlockEnable(value);
    micProfileModified = true;
}

void Transmitter::onDcBlockTau(int value)
{
    // The cast would turn a negative number into a very large one, so the box's range must not go
    // below zero. The same holds for the other handlers that cast to uint.
    m_manager->setTxDcBlockTau(uint(value));
    micProfileModified = true;
}

// Defaults are set on the controls, not on the manager: a control that changes runs its handler,
// which forwards the value. A control already at its default emits nothing, so nothing is sent for
// it.
void Transmitter::onDcBlockDefault()
{
    ui.chbDcBlockEnable->setChecked(true);
    ui.sbDcBlockTau->setValue(10);
}

void Transmitter::onNoiseGateEnable(bool value)
{
    m_manager->setTxNoiseGateEnable(value);
    micProfileModified = true;
}

void Transmitter::onNoiseGateRatio(double value) { m_manager->setTxNoiseGateRatio(value); }
void Transmitter::onNoiseGateThreshold(int value) { m_manager->setTxNoiseGateThreshold(value); }
void Transmitter::onNoiseGateAttack(int value) { m_manager->setTxNoiseGateAttack(uint(value)); }
void Transmitter::onNoiseGateRelease(int value) { m_manager->setTxNoiseGateRelease(uint(value)); }

// Resets the four values but leaves the enable box as it is, unlike the defaults of the DC block,
// AGC and limiter, which also set theirs.
void Transmitter::onNoiseGateDefault()
{
    ui.sbNoiseGateRatio->setValue(3.0);
    ui.sbNoiseGateThreshold->setValue(-43);
    ui.sbNoiseGateAttack->setValue(10);
    ui.sbNoiseGateRelease->setValue(10);
}

void Transmitter::onCompressorEnable(bool value)
{
    // Emitted before the manager is told, so a directly connected receiver runs while the manager
    // may still hold the old state. Receivers should use the argument and not ask the manager. The
    // ratio and threshold handlers keep the same order.
    emit compressorEnableChanged(value);
    m_manager->setTxCompressorEnable(value);
    micProfileModified = true;
}

void Transmitter::onCompressorRatio(double value)
{
    emit compressorRatioChanged(value);
    m_manager->setTxCompressorRatio(value);
}

void Transmitter::onCompressorThreshold(int value)
{
    emit compressorThresholdChanged(value);
    m_manager->setTxCompressorThreshold(value);
}

void Transmitter::onCompressorAttack(int value) { m_manager->setTxCompressorAttack(uint(value)); }
void Transmitter::onCompressorRelease(int value) { m_manager->setTxCompressorRelease(uint(value)); }
// The combo box position itself is the type number sent to the manager, and onCompressorType2 uses
// the number as a position again. Reordering the items would therefore change what each one
// selects.
void Transmitter::onCompressorType(int value) { m_manager->setTxCompressorType(uint(value)); }
void Transmitter::onCompressorKnee(int value) { m_manager->setTxCompressorKnee(uint(value)); }

// Sets the six values through their controls and leaves the compressor's enable box alone.
// Position 1 of the type box is the default type.
void Transmitter::onCompressorDefault()
{
    ui.sbCompressorRatio->setValue(3.0);
    ui.sbCompressorThreshold->setValue(-40);
    ui.sbCompressorAttack->setValue(10);
    ui.sbCompressorRelease->setValue(10);
    ui.cbCompressorType->setCurrentIndex(1);
    ui.sbCompressorKnee->setValue(10);
}

void Transmitter::onAgcEnable(bool value)
{
    m_manager->setTxAgcEnable(value);
    micProfileModified = true;
}

void Transmitter::onAgcAttack(double value)
{
    m_manager->setTxAgcAttack(value);
    micProfileModified = true;
}

void Transmitter::onAgcRelease(int value)
{
    m_manager->setTxAgcRelease(uint(value));
    micProfileModified = true;
}

void Transmitter::onAgcHangTime(int value)
{
    m_manager->setTxAgcHangTime(uint(value));
    micProfileModified = true;
}

void Transmitter::onAgcMaxAmplitude(int value)
{
    m_manager->setTxAgcMaxAmplitude(value);
    micProfileModified = true;
}

// Switches the AGC on as well as resetting its values, so pressing the default button also enables
// a stage that was off.
void Transmitter::onAgcDefault()
{
    ui.chbAgcEnable->setChecked(true);
    ui.sbAgcAttack->setValue(1.0);
    ui.sbAgcRelease->setValue(400);
    ui.sbAgcHangTime->setValue(400);
    ui.sbAgcMaxAmplitude->setValue(0);
}

void Transmitter::onLimiterEnable(bool value)
{
    m_manager->setTxLimiterEnable(value);
    micProfileModified = true;
}

void Transmitter::onLimiterAttack(double value)
{
    m_manager->setTxLimiterAttack(value);
    micProfileModified = true;
}

void Transmitter::onLimiterRelease(int value)
{
    m_manager->setTxLimiterRelease(uint(value));
    micProfileModified = true;
}

void Transmitter::onLimiterHangTime(int value)
{
    m_manager->setTxLimiterHangTime(uint(value));
    micProfileModified = true;
}

void Transmitter::onLimiterInputBoost(int value)
{
    m_manager->setTxLimiterInputBoost(value);
    micProfileModified = true;
}

void Transmitter::onLimiterMaxAmplitude(int value)
{
    m_manager->setTxLimiterMaxAmplitude(value);
    micProfileModified = true;
}

// The limiter's default state is off. The box is cleared first, so if the limiter was running, its
// handler turns it off before the new times and levels are forwarded.
void Transmitter::onLimiterDefault()
{
    ui.chbLimiterEnable->setChecked(false);
    ui.sbLimiterAttack->setValue(1.0);
    ui.sbLimiterRelease->setValue(50);
    ui.sbLimiterHangTime->setValue(100);
    ui.sbLimiterInputBoost->setValue(0);
    ui.sbLimiterMaxAmplitude->setValue(0);
}

void Transmitter::onClipperEnable(bool value)
{
    m_manager->setTxClipperEnable(value);
    // Switching on also sends the threshold the box shows, so the manager works with the displayed
    // value even if the two had differed. Switching off leaves the stored threshold alone.
    if (value)
        m_manager->setTxClipperThreshold(ui.sbClipperThreshold->value());
    micProfileModified = true;
}

void Transmitter::onClipperThreshold(int value) { m_manager->setTxClipperThreshold(value); }
// The clipper's type, knee and output gain are not wired to the processing.
void Transmitter::onClipperType(int) {}
void Transmitter::onClipperKnee(double) {}
void Transmitter::onClipperOutGain(int) {}
void Transmitter::onClipperDefault() {}

// Shared by the five type slots, which pass filter numbers 0 to 4; 'filter' indexes the control
// tables without a check. 'index' is the combo box position and also decides which boxes can be
// edited: 3 gives quality only, 4 gives both, 5 gives gain only. A box that is greyed out keeps
// its value, which is there again when a type that uses it is chosen. An index of -1, Qt's "no
// selection", must not arrive here, as the cast would make it a huge type number.
void Transmitter::setFilterType(int filter, int index)
{
    m_manager->setTxFilterType(uint(filter), uint(index));
    // Gain for peak and shelves; quality for all but the shelves.
    (ui.*FilterGain[filter])->setEnabled(index > 3);
    (ui.*FilterQuality[filter])->setEnabled(index != 5 && index != 6);
}

// Slot names count filters from 1 while the manager and the control tables count from 0, so filter
// 1 is index 0 here and filter 5 is index 4 below.
void Transmitter::onFilter1Enable(bool value)
{
    m_manager->setTxFilterEnable(0, value);
    micProfileModified = true;
}

void Transmitter::onFilter1Type(int value) { setFilterType(0, value); }
// The box holds whole hertz and the manager takes a double, so this direction loses nothing;
// onFilterFreq does the opposite conversion.
void Transmitter::onFilter1Freq(int value) { m_manager->setTxFilterFreq(0, double(value)); }
void Transmitter::onFilter1Quality(double value) { m_manager->setTxFilterQuality(0, value); }
void Transmitter::onFilter1Gain(double value) { m_manager->setTxFilterGain(0, value); }

void Transmitter::onFilter2Enable(bool value)
{
    m_manager->setTxFilterEnable(1, value);
    micProfileModified = true;
}

void Transmitter::onFilter2Type(int value) { setFilterType(1, value); }
void Transmitter::onFilter2Freq(int value) { m_manager->setTxFilterFreq(1, double(value)); }
void Transmitter::onFilter2Quality(double value) { m_manager->setTxFilterQuality(1, value); }
void Transmitter::onFilter2Gain(double value) { m_manager->setTxFilterGain(1, value); }

void Transmitter::onFilter3Enable(bool value)
{
    m_manager->setTxFilterEnable(2, value);
    micProfileModified = true;
}

void Transmitter::onFilter3Type(int value) { setFilterType(2, value); }
void Transmitter::onFilter3Freq(int value) { m_manager->setTxFilterFreq(2, double(value)); }
void Transmitter::onFilter3Quality(double value) { m_manager->setTxFilterQuality(2, value); }
void Transmitter::onFilter3Gain(double value) { m_manager->setTxFilterGain(2, value); }

void Transmitter::onFilter4Enable(bool value)
{
    m_manager->setTxFilterEnable(3, value);
    micProfileModified = true;
}

void Transmitter::onFilter4Type(int value) { setFilterType(3, value); }
void Transmitter::onFilter4Freq(int value) { m_manager->setTxFilterFreq(3, double(value)); }
void Transmitter::onFilter4Quality(double value) { m_manager->setTxFilterQuality(3, value); }
void Transmitter::onFilter4Gain(double value) { m_manager->setTxFilterGain(3, value); }

void Transmitter::onFilter5Enable(bool value)
{
    m_manager->setTxFilterEnable(4, value);
    micProfileModified = true;
}

void Transmitter::onFilter5Type(int value) { setFilterType(4, value); }
void Transmitter::onFilter5Freq(int value) { m_manager->setTxFilterFreq(4, double(value)); }
void Transmitter::onFilter5Quality(double value) { m_manager->setTxFilterQuality(4, value); }
void Transmitter::onFilter5Gain(double value) { m_manager->setTxFilterGain(4, value); }

void Transmitter::onEqualizerEnable(bool value)
{
    m_manager->setTxEqualizerEnable(value);
    micProfileModified = true;
}

// The label is written only here, when the slider reports a change. An announced gain still
// reaches it, because onEqualizerGain2 moves the slider and the slider runs this handler.
void Transmitter::onEqualizerGain(int value)
{
    m_manager->setTxEqualizerGain(double(value));
    ui.lbEqualizerGain->setText(gainText(value));
}

// 'band' counts from 0 and is not checked; the ten slots below pass 0 to 9. The label is built
// from the frequency read back from the manager, so the setter must come first or the label would
// show the previous one.
void Transmitter::setEqualizerFreqBand(int band, int value)
{
    // The dial is logarithmic, in thousandths of a decade: 3000 is 1000 Hz, and 2230 is 169.8,
    // rounded to 170 Hz. Steps widen with frequency: near 4000 Hz one is about 9 Hz, and position
    // 3602 gives 3999 Hz, shown as 4.00K. onEqualizerBandFreq2 holds the inverse, so the two
    // formulas must change together.
    m_manager->setTxEqualizerBandFreq(uint(band), std::round(std::pow(10.0, value / 1000.0)));
    (ui.*BandFreqLabel[band])->setText(frequencyText(m_manager->txEqualizerBandFreq(uint(band))));
}

// Called for bands 1 to 8 only, since the first and last band have no quality slot. The dial
// already holds its new position when its handler runs, so the profile captured from the controls
// at the end includes this change. With no current microphone (-1) nothing is captured; otherwise
// the map's operator[] creates an entry if the microphone has none yet.
void Transmitter::setEqualizerQualityBand(int band, int value)
{
    // The dial counts hundredths: 114 sends 1.14 to the manager, while the label, with one
    // decimal, shows 1.1.
    const double quality = value / 100.0;
    m_manager->setTxEqualizerBandQuality(uint(band), quality);
    (ui.*BandQualityLabel[band])->setText(QString::number(quality, 'f', 1));
    // The equalizer of the current microphone's profile follows at once.
    if (currentMic >= 0)
        micProfiles[currentMic].equalizer = currentEqualizerProfile();
}

// The ten gain slots differ only in the index, one less than the number in the name, and in the
// label. A slot must keep both matched, or one band's slider would alter another band or its text.
void Transmitter::onEqualizerGainBand1(int value)
{
    m_manager->setTxEqualizerBandGain(0, double(value));
    ui.lbEqualizerBandGain_1->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand2(int value)
{
    m_manager->setTxEqualizerBandGain(1, double(value));
    ui.lbEqualizerBandGain_2->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand3(int value)
{
    m_manager->setTxEqualizerBandGain(2, double(value));
    ui.lbEqualizerBandGain_3->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand4(int value)
{
    m_manager->setTxEqualizerBandGain(3, double(value));
    ui.lbEqualizerBandGain_4->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand5(int value)
{
    m_manager->setTxEqualizerBandGain(4, double(value));
    ui.lbEqualizerBandGain_5->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand6(int value)
{
    m_manager->setTxEqualizerBandGain(5, double(value));
    ui.lbEqualizerBandGain_6->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand7(int value)
{
    m_manager->setTxEqualizerBandGain(6, double(value));
    ui.lbEqualizerBandGain_7->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand8(int value)
{
    m_manager->setTxEqualizerBandGain(7, double(value));
    ui.lbEqualizerBandGain_8->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand9(int value)
{
    m_manager->setTxEqualizerBandGain(8, double(value));
    ui.lbEqualizerBandGain_9->setText(gainText(value));
}

void Transmitter::onEqualizerGainBand10(int value)
{
    m_manager->setTxEqualizerBandGain(9, double(value));
    ui.lbEqualizerBandGain_10->setText(gainText(value));
}

// The ten frequency slots only turn the number in their name into the band index, one lower, and
// leave the conversion and the label to setEqualizerFreqBand.
void Transmitter::onEqualizerFreqBand1(int value) { setEqualizerFreqBand(0, value); }

void Transmitter::onEqualizerFreqBand2(int value) { setEqualizerFreqBand(1, value); }

void Transmitter::onEqualizerFreqBand3(int value) { setEqualizerFreqBand(2, value); }

void Transmitter::onEqualizerFreqBand4(int value) { setEqualizerFreqBand(3, value); }

void Transmitter::onEqualizerFreqBand5(int value) { setEqualizerFreqBand(4, value); }

void Transmitter::onEqualizerFreqBand6(int value) { setEqualizerFreqBand(5, value); }

void Transmitter::onEqualizerFreqBand7(int value) { setEqualizerFreqBand(6, value); }

void Transmitter::onEqualizerFreqBand8(int value) { setEqualizerFreqBand(7, value); }

void Transmitter::onEqualizerFreqBand9(int value) { setEqualizerFreqBand(8, value); }

void Transmitter::onEqualizerFreqBand10(int value) { setEqualizerFreqBand(9, value); }

// Quality slots run from band 2 to band 9, which are indexes 1 to 8. onEqualizerBandQuality2
// accepts the same indexes.
void Transmitter::onEqualizerQualityBand2(int value) { setEqualizerQualityBand(1, value); }

void Transmitter::onEqualizerQualityBand3(int value) { setEqualizerQualityBand(2, value); }

void Transmitter::onEqualizerQualityBand4(int value) { setEqualizerQualityBand(3, value); }

void Transmitter::onEqualizerQualityBand5(int value) { setEqualizerQualityBand(4, value); }

void Transmitter::onEqualizerQualityBand6(int value) { setEqualizerQualityBand(5, value); }

void Transmitter::onEqualizerQualityBand7(int value) { setEqualizerQualityBand(6, value); }

void Transmitter::onEqualizerQualityBand8(int value) { setEqualizerQualityBand(7, value); }

void Transmitter::onEqualizerQualityBand9(int value) { setEqualizerQualityBand(8, value); }


// Gains go to zero first, so the frequencies and qualities then move with all bands at 0 dB. The
// reset values are dial positions, not hertz or quality figures, because they are set on the
// dials. The equalizer's enable box is not touched.
void Transmitter::onEqualizerDefault()
{
    ui.slParametricEqGain->setValue(0);
    for (int band = 0; band < Bands; ++band)
        (ui.*BandGain[band])->setValue(0);
    for (int band = 0; band < Bands; ++band)
        (ui.*BandFreq[band])->setValue(ResetFreqDial[band]);
    // qAsConst stops the loop from detaching, and so copying, the shared QList. Each dial that
    // moves runs setEqualizerQualityBand, which captures the equalizer again for the current
    // microphone, so the last capture holds the complete reset.
    for (QDial* dial : qAsConst(m_qualityDials))
        dial->setValue(ResetQualityDial);
}

// Reverb, rotator and pre-processor: the manager's set-if-changed setters, values limited here.

void Transmitter::onReverbEnable(bool value)
{
    m_manager->setTxReverbEnable(value);
    micProfileModified = true;
}

void Transmitter::onReverbMix(double value)
{
    // The manager receives the limited value, never the raw one; the other reverb amounts follow
    // the same pattern.
    m_manager->setTxReverbMix(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbPreDelay(double value)
{
    m_manager->setTxReverbPreDelay(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbEarlyMix(double value)
{
    m_manager->setTxReverbEarlyMix(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbRoomSize(double value)
{
    m_manager->setTxReverbRoomSize(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbDensity(double value)
{
    m_manager->setTxReverbDensity(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbFreqBand(double value)
{
    m_manager->setTxReverbFreqBand(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbFreqDump(double value)
{
    m_manager->setTxReverbFreqDump(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbDecay(double value)
{
    m_manager->setTxReverbDecay(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onReverbGain(double value)
{
    m_manager->setTxReverbGain(reverbValue(value));
    micProfileModified = true;
}

void Transmitter::onRotatorEnable(bool value)
{
    m_manager->setTxRotatorEnable(value);
    micProfileModified = true;
}

void Transmitter::onRotatorTaps(int value)
{
    // Values outside 1 to 20 are moved to the nearer limit before they are sent: 0 becomes 1 and
    // 25 becomes 20. The control itself is not corrected.
    m_manager->setTxRotatorTaps(std::clamp(value, 1, 20));
    micProfileModified = true;
}

void Transmitter::onRotatorFreq(int value)
{
    // Limited to 30 to 1000, so 20 is sent as 30.
    m_manager->setTxRotatorFreq(std::clamp(value, 30, 1000));
    micProfileModified = true;
}

// Both defaults lie inside the limits of the handlers above, so they reach the manager unchanged.
// The enable box stays as it is.
void Transmitter::onRotatorDefault()
{
    ui.sbRotatorFreq->setValue(200);
    ui.sbRotatorTaps->setValue(18);
}

void Transmitter::onPreProcEnable(bool value)
{
    m_manager->setTxPreProcEnable(value);
    micProfileModified = true;
}

void Transmitter::onPreProcAttack(int value)
{
    m_manager->setTxPreProcAttack(value);
    micProfileModified = true;
}

void Transmitter::onPreProcRelease(int value)
{
    m_manager->setTxPreProcRelease(value);
    micProfileModified = true;
}

void Transmitter::onPreProcBoost(int value)
{
    m_manager->setTxPreProcBoost(value);
    micProfileModified = true;
}

void Transmitter::onPreProcMode(int value)
{
    // The manager is given the mode before the curve is updated, so an update that asks the
    // manager finds the new mode. The curve is updated even if the manager already had this mode.
    m_manager->setTxPreProcMode(value);
    updatePreProcCurve();
    micProfileModified = true;
}

// Resets the values and the mode but not the enable box. Changing the mode to position 1 also
// updates the curve through onPreProcMode.
void Transmitter::onPreprocDefault()
{
    ui.sbPreProcAttack->setValue(10);
    ui.sbPreProcRelease->setValue(10);
    ui.sbPreProcBoost->setValue(0);
    ui.cbPreProcType->setCurrentIndex(1);
}

// Mirrors: the manager's announcements shown in the controls; the controls' own handlers then
// find the manager's value unchanged.

void Transmitter::onDcBlockEnable2(bool value) { ui.chbDcBlockEnable->setChecked(value); }
// When the change began at this box, it already holds the value and setValue emits nothing. Qt
// limits a value outside the box's range to the nearest bound, and if that moves the box, its
// handler sends the bound back to the manager.
void Transmitter::onDcBlockTau2(uint value) { ui.sbDcBlockTau->setValue(int(value)); }
void Transmitter::onNoiseGateEnable2(bool value) { ui.chbNoiseGateEnable->setChecked(value); }

// qFuzzyCompare ignores differences of rounding size, relative to the values, so such an
// announcement does not touch the box. Any larger difference goes to setValue, which rounds to the
// decimals the box shows.
void Transmitter::onNoiseGateRatio2(double value)
{
    if (!qFuzzyCompare(value, ui.sbNoiseGateRatio->value()))
        ui.sbNoiseGateRatio->setValue(value);
}

void Transmitter::onNoiseGateThreshold2(int value) { ui.sbNoiseGateThreshold->setValue(value); }
void Transmitter::onNoiseGateAttack2(uint value) { ui.sbNoiseGateAttack->setValue(int(value)); }
void Transmitter::onNoiseGateRelease2(uint value) { ui.sbNoiseGateRelease->setValue(int(value)); }
void Transmitter::onCompressorEnable2(bool value) { ui.chbCompressorEnable->setChecked(value); }

void Transmitter::onCompressorRatio2(double value)
{
    if (!qFuzzyCompare(value, ui.sbCompressorRatio->value()))
        ui.sbCompressorRatio->setValue(value);
}

void Transmitter::onCompressorThreshold2(int value) { ui.sbCompressorThreshold->setValue(value); }
void Transmitter::onCompressorAttack2(uint value) { ui.sbCompressorAttack->setValue(int(value)); }
void Transmitter::onCompressorRelease2(uint value) { ui.sbCompressorRelease->setValue(int(value)); }
// The type number is used directly as the item position, the reverse of onCompressorType.
void Transmitter::onCompressorType2(uint value) { ui.cbCompressorType->setCurrentIndex(int(value)); }
void Transmitter::onCompressorKnee2(uint value) { ui.sbCompressorKnee->setValue(int(value)); }
void Transmitter::onAgcEnable2(bool value) { ui.chbAgcEnable->setChecked(value); }
void Transmitter::onAgcAttack2(double value) { ui.sbAgcAttack->setValue(value); }
void Transmitter::onAgcRelease2(uint value) { ui.sbAgcRelease->setValue(int(value)); }
void Transmitter::onAgcHangTime2(uint value) { ui.sbAgcHangTime->setValue(int(value)); }
void Transmitter::onAgcMaxAmplitude2(int value) { ui.sbAgcMaxAmplitude->setValue(value); }
void Transmitter::onLimiterEnable2(bool value) { ui.chbLimiterEnable->setChecked(value); }
void Transmitter::onLimiterAttack2(double value) { ui.sbLimiterAttack->setValue(value); }
void Transmitter::onLimiterRelease2(uint value) { ui.sbLimiterRelease->setValue(int(value)); }
void Transmitter::onLimiterHangTime2(uint value) { ui.sbLimiterHangTime->setValue(int(value)); }
void Transmitter::onLimiterInputBoost2(int value) { ui.sbLimiterInputBoost->setValue(value); }
void Transmitter::onLimiterMaxAmplitude2(int value) { ui.sbLimiterMaxAmplitude->setValue(value); }
void Transmitter::onClipperEnable2(bool value) { ui.chbClipperEnable->setChecked(value); }
// Type, knee and output gain are ignored in this direction too, so an announcement leaves those
// controls as they are.
void Transmitter::onClipperType2(uint) {}
void Transmitter::onClipperKnee2(double) {}
void Transmitter::onClipperThreshold2(int value) { ui.sbClipperThreshold->setValue(value); }
void Transmitter::onClipperOutGain2(double) {}

// An index beyond the window's filters is ignored here and in the next four slots, since it would
// read past the end of the control tables.
void Transmitter::onFilterEnable(uint index, bool value)
{
    if (index < Filters)
        (ui.*FilterEnable[index])->setChecked(value);
}

// Changing the combo box runs setFilterType, so an announced type also updates which of the gain
// and quality boxes can be edited.
void Transmitter::onFilterType(uint index, uint value)
{
    if (index < Filters)
        (ui.*FilterType[index])->setCurrentIndex(int(value));
}

// The box takes whole hertz and the fraction is cut: 99.9 shows as 99. The whole numbers sent by
// the filters' own handlers come back exact.
void Transmitter::onFilterFreq(uint index, double value)
{
    if (index < Filters)
        (ui.*FilterFreq[index])->setValue(int(value));
}

void Transmitter::onFilterQuality(uint index, double value)
{
    if (index < Filters)
        (ui.*FilterQuality[index])->setValue(value);
}

void Transmitter::onFilterGain(uint index, double value)
{
    if (index < Filters)
        (ui.*FilterGain[index])->setValue(value);
}

void Transmitter::onEqualizerEnable2(bool value) { ui.chbEqEnable->setChecked(value); }
// The slider moves in whole decibels and the fraction is cut toward zero, so -2.5 shows as -2. The
// band gains below are treated the same way.
void Transmitter::onEqualizerGain2(double value) { ui.slParametricEqGain->setValue(int(value)); }

void Transmitter::onEqualizerBandGain2(uint index, double value)
{
    if (index < Bands)
        (ui.*BandGain[index])->setValue(int(value));
}

// Inverse of the dial formula in setEqualizerFreqBand: 170 Hz gives 2230.4, rounded to position
// 2230, which that method turns back into 170 Hz.
void Transmitter::onEqualizerBandFreq2(uint index, double value)
{
    // A frequency that is not positive has no dial position.
    if (index < Bands && value > 0.0)
        (ui.*BandFreq[index])->setValue(int(std::lround(1000.0 * std::log10(value))));
}

// The first and last band, 0 and 9, have no quality slot in this window, so announcements for them
// are dropped along with any index above 9.
void Transmitter::onEqualizerBandQuality2(uint index, double value)
{
    // Rounded: 1.14 * 100 cut toward zero is 113, which the dial would send back as 1.13.
    if (index >= 1 && index <= 8)
        (ui.*BandQuality[index])->setValue(int(std::lround(value * 100.0)));
}
