/*
 * Connects the analyser's controls and its signal source to two plots. Control changes are written
 * straight into the spectrum plot, which is then asked to repaint; the source selection goes to
 * the manager instead. A spectrum notification drives both plots: onReadSpectrum() throttles,
 * fetches the levels and fills the current and held lines, then calls onReadSignal() for the time
 * plot. Settings are restored through the controls, so the same connections carry the changed
 * values on to the plot and the manager.
 */
#include "SignalAnalyzerGui.h"

#include "AudioSpectrumWidget.h"
#include "CheckedConnect.h"
#include "Clock.h"
#include "DspTypes.h"
#include "SignalAnalyzerManager.h"
#include "TimeSeriesWidget.h"
#include "ui_SignalAnalyzer.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 SpectrumIntervalMs = 30;
constexpr int FftSize = 4096;

// An integer setting inside [low, high], else the fallback.
int intSetting(const QSettings& settings, const QString& key, int low, int high, int fallback)
{
    bool ok = false;
    const int value = settings.value(key, fallback).toInt(&ok);
    // A value out of range is replaced, not clamped: 12000 against a limit of 10000 with fallback
    // 5000 gives 5000.
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

SignalAnalyzerGui::SignalAnalyzerGui(SignalAnalyzerAbstract* manager, QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::SignalAnalyzer>()),
      m_manager(manager ? manager : SignalAnalyzerManager::instance())
{
    ui->setupUi(this);
    m_spectrumPlot = new AudioSpectrumWidget;
    m_timePlot = new TimeSeriesWidget;
    // Room for the plots' scales and labels; a dock that cannot give it opens floating.
    m_spectrumPlot->setMinimumSize(320, 160);
    m_timePlot->setMinimumSize(320, 120);
    // Both plots are created without a parent; adding them to the layout gives them one, which
    // then deletes them.
    ui->pLayoutSp->addWidget(m_spectrumPlot);
    ui->pLayoutSp->addWidget(m_timePlot);

    m_spectrumPlot->maxFrequency = float(ui->sbFreqMax->value());
    m_spectrumPlot->logarithmic = true;
    // Starting the throttle at the present time means the first spectrum is taken 30 ms after
    // construction at the earliest.
    m_lastSpectrumMs = vtr::currentClock().monotonicMs();

    AudioSpectrumWidget* plot = m_spectrumPlot;
    CHECKED_CONNECT(ui->chbLogarifmic, &QCheckBox::toggled, plot, [plot](bool on) {
        plot->logarithmic = on;
        plot->update();
    });
    CHECKED_CONNECT(ui->sbFreqMax, qOverload<int>(&QSpinBox::valueChanged), plot, [plot](int hz) {
        plot->maxFrequency = float(hz);
        plot->update();
    });
    CHECKED_CONNECT(ui->sbDynamicRange, qOverload<int>(&QSpinBox::valueChanged), plot, [plot](int db) {
        // The sign is dropped and the depth kept within 10 to 100 dB, so -60 gives 60 and 5 gives
        // 10. onReadSpectrum() negates this value to get its floor.
        plot->dynamicRange = float(std::clamp(std::abs(db), 10, 100));
        plot->update();
    });
    CHECKED_CONNECT(ui->cbSource, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_manager->setSource(SignalAnalyzerAbstract::SpectrumSource(index));
    });
    CHECKED_CONNECT(ui->chbPinkNoise, &QCheckBox::toggled, plot, &AudioSpectrumWidget::setPinkNoise);
    CHECKED_CONNECT(ui->sbPinkNoiseLevel, qOverload<int>(&QSpinBox::valueChanged), plot, [plot](int db) {
        plot->pinkLevel = float(db);
        plot->update();
    });
    CHECKED_CONNECT(ui->chbAccum, &QCheckBox::toggled, plot, &AudioSpectrumWidget::setAccumulate);
    // Spectra come from a worker thread of the device plug-in: these connections are queued.
    CHECKED_CONNECT(m_manager, &SignalAnalyzerAbstract::txSpectrumReadyRead, this, &SignalAnalyzerGui::onReadSpectrum);
    CHECKED_CONNECT(m_manager, &SignalAnalyzerAbstract::txSampleRateChanged, this,
                    [this](double hz) { onSampleRate(float(hz)); });

    m_manager->setTxFftSize(FftSize);
    // The signal reports later changes of rate, so the present one is fetched once here, after the
    // connection is in place.
    onSampleRate(float(m_manager->txSampleRate()));
}

// Defined here because the unique_ptr needs the complete Ui::SignalAnalyzer type to delete it, and
// the header merely declares that type.
SignalAnalyzerGui::~SignalAnalyzerGui() = default;

void SignalAnalyzerGui::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void SignalAnalyzerGui::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit showed();
}

void SignalAnalyzerGui::onSampleRate(float hz)
{
    m_sampleRate = hz;
    m_spectrumPlot->setSampleRate(hz);
}

void SignalAnalyzerGui::onReadSpectrum()
{
    if (!isVisible())
        return;
    const qint64 now = vtr::currentClock().monotonicMs();
    // A spectrum that arrives too early is dropped, not kept for later; the next notification
    // fetches afresh.
    if (now - m_lastSpectrumMs < SpectrumIntervalMs)
        return;
    // Set before the fetch, so an empty spectrum also uses up the interval.
    m_lastSpectrumMs = now;

    m_manager->txSpectrum(m_spectrum);
    if (m_spectrum.empty())
        return;

    // The positive-frequency half, 0 Hz first, raised by 1.5 dB and floored at the plot's depth.
    // A line longer than the plot gives its first 4096 positive-frequency values.
    const size_t half = m_spectrum.size() / 2;
    // For 4096 values half is 2048, so points 0 to 2047 get new levels. The limit keeps the writes
    // below within the lines' 4096 points.
    const size_t count = std::min<size_t>(half, AudioSpectrumWidget::LinePoints);
    const float* values = m_spectrum.data() + half;
    AudioSpectrumWidget::Point* current = m_spectrumPlot->current.data();
    AudioSpectrumWidget::Point* held = m_spectrumPlot->held.data();
    // With a depth of 60 the floor is -60: a value of -75 becomes -73.5 after the raise and is
    // stored as -60. Just y is written here; x stays as the plot has it.
    const float floor = -m_spectrumPlot->dynamicRange;
    if (m_spectrumPlot->accumulate) {
        for (size_t i = 0; i < count; ++i) {
            const float s = values[i] + 1.5f;
            current[i].y = std::max(floor, s);
            // The held level can rise but not fall, except that a smaller depth lifts it to the
            // new floor.
            held[i].y = std::max(floor, std::max(held[i].y, s));
        }
    } else {
        for (size_t i = 0; i < count; ++i)
            current[i].y = std::max(floor, values[i] + 1.5f);
        // While accumulation is off the held line follows the current one, so switching it on
        // starts from the latest spectrum and not from old peaks.
        m_spectrumPlot->held = m_spectrumPlot->current;
    }
    m_spectrumPlot->update();
    onReadSignal();
}

void SignalAnalyzerGui::onReadSignal()
{
    // The plot takes the real part of each sample. An empty signal clears the points, and the
    // update still follows.
    m_manager->readTxSignal(m_signal);
    const size_t n = m_signal.size();
    m_signalValues.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_signalValues[k] = float(m_signal[k].re);

    auto& points = m_timePlot->points;
    points.resize(n);
    // Spreads n points from -1 in steps of 2 / n: four samples land at -1, -0.5, 0 and 0.5. The
    // test avoids dividing by zero.
    const float step = n ? 2.0f / float(n) : 0.0f;
    float x = -1.0f;
    for (size_t k = 0; k < n; ++k, x += step)
        points[k] = {x, m_signalValues[k]};
    m_timePlot->update();
}

void SignalAnalyzerGui::writeSettings(QSettings* settings)
{
    // The keys must match those in readSettings(); endGroup() returns the caller to its own group.
    settings->beginGroup(QStringLiteral("TxAnalyzer"));
    settings->setValue(QStringLiteral("Freq"), ui->sbFreqMax->value());
    settings->setValue(QStringLiteral("Dynamic"), ui->sbDynamicRange->value());
    settings->setValue(QStringLiteral("Log"), ui->chbLogarifmic->isChecked());
    settings->setValue(QStringLiteral("Acc"), ui->chbAccum->isChecked());
    settings->setValue(QStringLiteral("Pink"), ui->chbPinkNoise->isChecked());
    settings->setValue(QStringLiteral("Src"), ui->cbSource->currentIndex());
    settings->setValue(QStringLiteral("PinkLevel"), ui->sbPinkNoiseLevel->value());
    settings->endGroup();
}

void SignalAnalyzerGui::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TxAnalyzer"));
    ui->sbFreqMax->setValue(intSetting(*settings, QStringLiteral("Freq"), 1500, 10000, 5000));
    ui->sbDynamicRange->setValue(intSetting(*settings, QStringLiteral("Dynamic"), 10, 100, 60));
    ui->sbPinkNoiseLevel->setValue(intSetting(*settings, QStringLiteral("PinkLevel"), -80, 0, -20));
    ui->chbLogarifmic->setChecked(settings->value(QStringLiteral("Log"), true).toBool());
    ui->chbAccum->setChecked(settings->value(QStringLiteral("Acc"), false).toBool());
    ui->chbPinkNoise->setChecked(settings->value(QStringLiteral("Pink"), false).toBool());
    // The upper limit follows the number of entries in the box, so an index saved from a longer
    // list falls back to 0.
    ui->cbSource->setCurrentIndex(intSetting(*settings, QStringLiteral("Src"), 0, ui->cbSource->count() - 1, 0));
    settings->endGroup();
}
