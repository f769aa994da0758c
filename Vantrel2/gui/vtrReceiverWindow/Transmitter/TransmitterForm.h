// What the transmitter window's source files share: the form's controls by band and by filter,
// and the equalizer dials' reset positions.
#pragma once

#include "ui_Transmitter.h"

namespace txform {

using Form = Ui_Transmitter;

// Length of every band table below. Entry b belongs to the control numbered b + 1, and the saved
// keys are numbered the same way.
constexpr int Bands = 10;
// Length of the filter tables, and also the index of the sum's graph in the filter plot.
constexpr int Filters = 5;
// Frequency dial values of the bands' nominal frequencies (1000 log10 of 60 .. 10000 Hz, cut).
constexpr int ResetFreqDial[Bands] = {1778, 2230, 2491, 2778, 3000, 3301, 3602, 3778, 3903, 4000};
// The quality dials hold 100 times the quality, so this is 2.0.
constexpr int ResetQualityDial = 200;

// These are pointers to members of the form, not widgets: ui.*BandGain[b] gives the slider of a
// particular form. Swapping entries would store one band's value under another band's key.
QSlider* Form::* const BandGain[Bands] = {&Form::slParametricEqBand_1, &Form::slParametricEqBand_2, &Form::slParametricEqBand_3,
                                        &Form::slParametricEqBand_4, &Form::slParametricEqBand_5, &Form::slParametricEqBand_6,
                                        &Form::slParametricEqBand_7, &Form::slParametricEqBand_8, &Form::slParametricEqBand_9,
                                        &Form::slParametricEqBand_10};
// The positions are logarithmic: 2778 stands for about 600 Hz. Convert with 10^(value / 1000)
// before using one as a frequency.
QDial* Form::* const BandFreq[Bands] = {&Form::slParametricEqFreq_1, &Form::slParametricEqFreq_2, &Form::slParametricEqFreq_3,
                                      &Form::slParametricEqFreq_4, &Form::slParametricEqFreq_5, &Form::slParametricEqFreq_6,
                                      &Form::slParametricEqFreq_7, &Form::slParametricEqFreq_8, &Form::slParametricEqFreq_9,
                                      &Form::slParametricEqFreq_10};
// Bands 2 to 9; bands 1 and 10 have none.
QDial* Form::* const BandQuality[Bands] = {nullptr, &Form::slParametricEqQuality_2, &Form::slParametricEqQuality_3,
                                         &Form::slParametricEqQuality_4, &Form::slParametricEqQuality_5,
                                         &Form::slParametricEqQuality_6, &Form::slParametricEqQuality_7,
                                         &Form::slParametricEqQuality_8, &Form::slParametricEqQuality_9, nullptr};
// In the same order as BandGain, so one index reaches a slider and its label.
QLabel* Form::* const BandGainLabel[Bands] = {
    &Form::lbEqualizerBandGain_1, &Form::lbEqualizerBandGain_2, &Form::lbEqualizerBandGain_3, &Form::lbEqualizerBandGain_4,
    &Form::lbEqualizerBandGain_5, &Form::lbEqualizerBandGain_6, &Form::lbEqualizerBandGain_7, &Form::lbEqualizerBandGain_8,
    &Form::lbEqualizerBandGain_9, &Form::lbEqualizerBandGain_10};
QLabel* Form::* const BandFreqLabel[Bands] = {
    &Form::lbEqualizerBandFreq_1, &Form::lbEqualizerBandFreq_2, &Form::lbEqualizerBandFreq_3, &Form::lbEqualizerBandFreq_4,
    &Form::lbEqualizerBandFreq_5, &Form::lbEqualizerBandFreq_6, &Form::lbEqualizerBandFreq_7, &Form::lbEqualizerBandFreq_8,
    &Form::lbEqualizerBandFreq_9, &Form::lbEqualizerBandFreq_10};
// Null at the same two places as BandQuality. Applying a null member pointer to the form is
// undefined, so loops over either table run from 1 to Bands - 2.
QLabel* Form::* const BandQualityLabel[Bands] = {
    nullptr, &Form::lbEqualizerBandQuality_2, &Form::lbEqualizerBandQuality_3, &Form::lbEqualizerBandQuality_4,
    &Form::lbEqualizerBandQuality_5, &Form::lbEqualizerBandQuality_6, &Form::lbEqualizerBandQuality_7,
    &Form::lbEqualizerBandQuality_8, &Form::lbEqualizerBandQuality_9, nullptr};
QCheckBox* Form::* const FilterEnable[Filters] = {&Form::chbEnableFilter_1, &Form::chbEnableFilter_2, &Form::chbEnableFilter_3,
                                                &Form::chbEnableFilter_4, &Form::chbEnableFilter_5};
// The list's index goes straight into the filter design as its type, so the items' order in the
// form has to match the type numbers.
QComboBox* Form::* const FilterType[Filters] = {&Form::cbFilterType_1, &Form::cbFilterType_2, &Form::cbFilterType_3,
                                              &Form::cbFilterType_4, &Form::cbFilterType_5};
// Plain Hz, unlike the equalizer's logarithmic dials.
QSpinBox* Form::* const FilterFreq[Filters] = {&Form::sbFilterFreq_1, &Form::sbFilterFreq_2, &Form::sbFilterFreq_3,
                                             &Form::sbFilterFreq_4, &Form::sbFilterFreq_5};
// The spin box holds the quality itself, with no factor of 100.
QDoubleSpinBox* Form::* const FilterQuality[Filters] = {&Form::sbFilterQuality_1, &Form::sbFilterQuality_2,
                                                      &Form::sbFilterQuality_3, &Form::sbFilterQuality_4,
                                                      &Form::sbFilterQuality_5};
// Handed to the filter design for every type, whether or not that type makes use of a gain.
QDoubleSpinBox* Form::* const FilterGain[Filters] = {&Form::sbFilterGain_1, &Form::sbFilterGain_2, &Form::sbFilterGain_3,
                                                   &Form::sbFilterGain_4, &Form::sbFilterGain_5};

} // namespace txform
