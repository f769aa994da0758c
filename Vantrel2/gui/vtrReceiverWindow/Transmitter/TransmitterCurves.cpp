// The curve plots: the noise gate, compressor, clipper and pre-processor curves and the filter and
// equalizer responses, recomputed from the controls.
#include "Transmitter.h"
#include "TransmitterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

using namespace txform;

// Curve updates: each plot is recomputed from the controls and drawn at once, except the
// equalizer, which is marked and drawn by the 35 ms timer.
namespace {
// Replaces the graph's points without replotting, so the caller replots once all its graphs are
// set. The last argument tells QCustomPlot that the keys are already sorted and it skips sorting,
// so callers must pass ascending keys with one value for each.
void setCurve(QCPGraph* graph, const QVector<double>& keys, const QVector<double>& values)
{
    graph->data()->clear();
    graph->setData(keys, values, true);
}
} // namespace

void Transmitter::drawNoiseGate()
{
    // The limits are applied again here, so the curve stays between ratio 1 and 15 and threshold
    // -100 and -10 whatever range the form gives the spin boxes.
    m_noiseGateCurve.ratio = std::clamp(ui.sbNoiseGateRatio->value(), 1.0, 15.0);
    m_noiseGateCurve.threshold = std::clamp(double(ui.sbNoiseGateThreshold->value()), -100.0, -10.0);
    QVector<double> x(85), y(85);
    // The 85 points run from -80 (i = 0) to 4 (i = 84) in steps of 1, so the plot reaches a little
    // above 0.
    for (int i = 0; i < 85; ++i) {
        x[i] = i - 80;
        y[i] = m_noiseGateCurve.transferCurve(x[i]);
    }
    setCurve(m_noiseGatePlot->graph(0), x, y);
    m_noiseGatePlot->replot(QCustomPlot::rpRefreshHint);
    // Set on every redraw, even when no value changed. Code that draws only to show loaded values
    // has to clear the flag afterwards if the profile is to count as unmodified.
    micProfileModified = true;
}

void Transmitter::drawCompressor()
{
    TxCompressorCurve& c = m_compressorCurve;
    c.ratio = std::clamp(ui.sbCompressorRatio->value(), 1.0, 15.0);
    // Derived from the ratio, so it has to follow it: a ratio of 4 gives 0.25.
    c.inverseRatio = 1.0 / c.ratio;
    c.updateKnee();
    c.threshold = std::clamp(double(ui.sbCompressorThreshold->value()), -80.0, 0.0);
    c.updateKnee();
    // A list with no selection has index -1, which becomes type 0 here.
    c.type = std::clamp(ui.cbCompressorType->currentIndex(), 0, 1);
    c.knee = std::clamp(double(ui.sbCompressorKnee->value()), 1.0, 40.0);
    // This call comes after ratio, threshold, type and knee are all set, so the samples below use
    // a knee that matches the controls. A field changed after it would need another call.
    c.updateKnee();
    QVector<double> x(85), y(85);
    for (int i = 0; i < 85; ++i) {
        x[i] = i - 80;
        y[i] = c.transferCurve(x[i]);
    }
    setCurve(m_compressorPlot->graph(0), x, y);
    m_compressorPlot->replot(QCustomPlot::rpRefreshHint);
    const bool soft = ui.cbCompressorType->currentIndex() != 0;
    ui.sbCompressorKnee->setVisible(soft);
    ui.label_19->setVisible(soft);
    micProfileModified = true;
}

void Transmitter::drawClipper()
{
    m_clipperCurve.enable = ui.chbClipperEnable->isChecked();
    // Type, knee and output gain are fixed for the plots; only the enable box and the threshold
    // come from the controls.
    m_clipperCurve.type = 0;
    m_clipperCurve.knee = 0.1;
    m_clipperCurve.threshold = ui.sbClipperThreshold->value();
    m_clipperCurve.outGain = 0.0;

    const auto sine = m_clipperCurve.clippedSine();
    QVector<double> x(TxClipperCurve::SineSamples), y(TxClipperCurve::SineSamples);
    for (int i = 0; i < TxClipperCurve::SineSamples; ++i) {
        x[i] = i;
        y[i] = sine[size_t(i)];
    }
    setCurve(m_clipperSignalPlot->graph(0), x, y);

    QVector<double> lx(25), ly(25);
    for (int i = 0; i < 25; ++i) {
        lx[i] = i - 20;
        // Enabled, the line rises until the input reaches the threshold and then stays at the
        // output gain. With a threshold of -10, input -20 gives -10, input -10 gives 0 and input 4
        // also gives 0. Disabled, output equals input.
        ly[i] = m_clipperCurve.enable ? std::min(lx[i] - m_clipperCurve.threshold, 0.0) + m_clipperCurve.outGain : lx[i];
    }
    setCurve(m_clipperCurvePlot->graph(0), lx, ly);
    m_clipperSignalPlot->replot(QCustomPlot::rpRefreshHint);
    m_clipperCurvePlot->replot(QCustomPlot::rpRefreshHint);
    micProfileModified = true;
}

// Samples whichever filter m_filterCurve was last designed for, so design() has to run first. The
// response is written in place by index and must already be as long as the frequency grid; the
// cosines of each grid point are looked up instead of being computed again for every filter.
void Transmitter::computeResponse(QVector<double>& response)
{
    const size_t n = m_gridKeys.size();
    for (size_t i = 0; i < n; ++i)
        response[int(i)] = m_filterCurve.magnitudeDbAt(m_gridCosW[i], m_gridCos2W[i]);
}

// Adds the enabled filters' responses in dB, which corresponds to multiplying their gains, as for
// filters in series. m_responses and m_responseSum are also the work space of computeEqualizer(),
// so the results must reach the graphs before the other computation runs.
void Transmitter::computeFilters()
{
    std::fill(m_responseSum.begin(), m_responseSum.end(), 0.0);
    for (int f = 0; f < Filters; ++f) {
        // A disabled filter keeps whatever its response buffer held before; drawFilters() checks
        // the same box and does not plot it.
        if (!(ui.*FilterEnable[f])->isChecked())
            continue;
        // The design takes the frequency as a fraction of the 48000 Hz sample rate: 1200 Hz
        // becomes 0.025.
        m_filterCurve.design((ui.*FilterType[f])->currentIndex(), (ui.*FilterFreq[f])->value() / 48000.0,
                             (ui.*FilterQuality[f])->value(), (ui.*FilterGain[f])->value());
        QVector<double>& r = m_responses[f];
        computeResponse(r);
        for (int i = 0; i < r.size(); ++i)
            m_responseSum[i] += r[i];
    }
}

void Transmitter::drawFilters()
{
    computeFilters();
    for (int f = 0; f < Filters; ++f) {
        QCPGraph* graph = m_filtersPlot->graph(f);
        const bool on = (ui.*FilterEnable[f])->isChecked();
        graph->data()->clear();
        if (on)
            graph->setData(m_gridKeys, m_responses[f], true);
        graph->setVisible(on);
    }
    // Graphs 0 to Filters - 1 belong to the single filters, and the one after them shows the sum.
    setCurve(m_filtersPlot->graph(Filters), m_gridKeys, m_responseSum);
    m_filtersPlot->replot(QCustomPlot::rpRefreshHint);
    micProfileModified = true;
}

// The overloads match the argument types of the different controls' signals. The argument is
// ignored because the draw method reads all its controls again.
void Transmitter::updateNoiseGate(int) { drawNoiseGate(); }
void Transmitter::updateNoiseGate(double) { drawNoiseGate(); }
void Transmitter::updateCompressor(int) { drawCompressor(); }
void Transmitter::updateCompressor(double) { drawCompressor(); }
void Transmitter::updateClipper(bool) { drawClipper(); }
void Transmitter::updateClipper(int) { drawClipper(); }
void Transmitter::updateClipper(double) { drawClipper(); }
void Transmitter::updateFilters(bool) { drawFilters(); }
void Transmitter::updateFilters(int) { drawFilters(); }
void Transmitter::updateFilters(double) { drawFilters(); }

void Transmitter::updateEqualizer(bool)
{
    micProfileModified = true;
    markEqualizerDirty();
}

void Transmitter::updateEqualizer(int)
{
    micProfileModified = true;
    markEqualizerDirty();
}

// A running timer is left alone: restarting it on every change would keep pushing the redraw back
// while a dial is being dragged. Many changes between two ticks thus cost one redraw.
void Transmitter::markEqualizerDirty()
{
    equalizerDirty = true;
    if (!m_equalizerReplotTimer.isActive())
        m_equalizerReplotTimer.start(35);
}

void Transmitter::computeEqualizer()
{
    const double gain = ui.slParametricEqGain->value();
    // The sum starts at the overall gain instead of 0, which shifts the whole curve up or down by
    // that many dB.
    std::fill(m_responseSum.begin(), m_responseSum.end(), gain);
    for (int band = 0; band < Bands; ++band) {
        // The dial holds 1000 times the base 10 logarithm of the frequency: 3000 means 1000 Hz, or
        // about 0.0208 of the sample rate.
        const double f = std::pow(10.0, (ui.*BandFreq[band])->value() / 1000.0) / 48000.0;
        const double g = (ui.*BandGain[band])->value();
        // The outer bands are shelves with a fixed quality of 0.7, as BandQuality has no dial for
        // them and its null entries must not be applied. The bands between are peaks whose dial
        // holds 100 times the quality, so 200 means 2.0.
        if (band == 0)
            m_filterCurve.design(BiQuadFilter::LowShelf, f, 0.7, g);
        else if (band == Bands - 1)
            m_filterCurve.design(BiQuadFilter::HighShelf, f, 0.7, g);
        else
            m_filterCurve.design(BiQuadFilter::Peak, f, (ui.*BandQuality[band])->value() / 100.0, g);
        QVector<double>& r = m_responses[band];
        computeResponse(r);
        for (int i = 0; i < r.size(); ++i)
            m_responseSum[i] += r[i];
    }
}

void Transmitter::replotEqualizer()
{
    if (!equalizerDirty) {
        m_equalizerReplotTimer.stop(); // until the next change
        return;
    }
    equalizerDirty = false;
    computeEqualizer();
    for (int band = 0; band < Bands; ++band) {
        QCPGraph* graph = m_equalizerPlot->graph(band);
        setCurve(graph, m_gridKeys, m_responses[band]);
        // A band at gain 0 is hidden, though its response was still added to the sum.
        graph->setVisible((ui.*BandGain[band])->value() != 0);
    }
    setCurve(m_equalizerPlot->graph(Bands), m_gridKeys, m_responseSum);
    double lo = 0.0;
    double hi = 0.0;
    for (double v : qAsConst(m_responseSum)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double m = std::max(std::fabs(lo), std::fabs(hi));
    // The axis stays symmetric around 0 and never shrinks below 20 either way. A largest deviation
    // of 25 gives -27 to 27.
    if (m > 20.0)
        m_equalizerPlot->yAxis->setRange(-m - 2.0, m + 2.0);
    else
        m_equalizerPlot->yAxis->setRange(-20.0, 20.0);
    m_equalizerPlot->replot(QCustomPlot::rpRefreshHint);
}

void Transmitter::updatePreProcCurve()
{
    const int mode = ui.cbPreProcType->currentIndex();
    QVector<double> xs, ys;
    xs.reserve(121);
    ys.reserve(121);
    // The float step adds up rounding errors, so the exact number of points is not certain. That
    // is why the points are appended and 121 is only reserved.
    for (float x = -1.2f; x < 1.2f; x += 0.02f) {
        const double v = x;
        double y = 0.0;
        switch (mode) {
        // Each shape passes through 0 and mirrors positive input to negative. Here input 1 gives
        // about 0.96 and input -1 about -0.96. An index outside the cases draws a flat line at 0.
        case 0: y = (1.0 / (1.0 + std::exp(-4.0 * v)) - 0.5) * 2.0; break;
        case 1: y = 1.4 * v / std::sqrt(v * v + 1.0); break;
        case 2: y = 3.0 * v / (std::fabs(v) + 2.0); break;
        case 3: y = (1.0 / (1.0 + std::exp(-2.0 * v)) - 0.5) * 2.3; break;
        // Squaring loses the sign, so it is multiplied back in: 0.5 gives about 0.63 and -0.5
        // about -0.63.
        case 4: y = (1.0 - std::exp(-(2.0 * v) * (2.0 * v))) * (v < 0.0 ? -1.0 : 1.0); break;
        case 5: y = 0.9 * std::atan(2.0 * v); break;
        default: break;
        }
        xs << v;
        ys << y;
    }
    setCurve(m_preProcPlot->graph(0), xs, ys);
    m_preProcPlot->replot(QCustomPlot::rpRefreshHint);
}
