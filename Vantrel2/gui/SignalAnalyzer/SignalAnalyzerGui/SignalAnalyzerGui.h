#pragma once

#include "SignalAnalyzerAbstract.h"

#include <QWidget>
#include <QtGlobal>

#include <memory>
#include <vector>

class AudioSpectrumWidget;
class QSettings;
class TimeSeriesWidget;

namespace Ui {
class SignalAnalyzer;
}

// The transmit signal analyser: the transmit spectrum and the envelope of the transmit signal,
// both read from the analyser manager that the device plug-in fills. Spectra are taken at most
// every 30 ms and only while the window is visible.
class SignalAnalyzerGui : public QWidget
{
    Q_OBJECT

public:
    // 'manager' null means the program's manager.
    explicit SignalAnalyzerGui(SignalAnalyzerAbstract* manager = nullptr, QWidget* parent = nullptr);
    ~SignalAnalyzerGui() override;

    // Inside the group the caller has open, in the group "TxAnalyzer".
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);

    AudioSpectrumWidget* spectrumPlot() const { return m_spectrumPlot; }
    TimeSeriesWidget* timePlot() const { return m_timePlot; }
    float sampleRate() const { return m_sampleRate; }

signals:
    void closed();
    void showed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onReadSpectrum();
    void onReadSignal();
    void onSampleRate(float hz);

private:
    using Sample = SignalAnalyzerAbstract::Sample;

    std::unique_ptr<Ui::SignalAnalyzer> ui;
    SignalAnalyzerAbstract* m_manager;
    float m_sampleRate = 48000.0f;
    std::vector<float> m_spectrum;
    std::vector<Sample> m_signal;
    std::vector<float> m_signalValues;
    // Spectrum throttle: when the last spectrum was taken, on the program's clock.
    qint64 m_lastSpectrumMs = 0;
    AudioSpectrumWidget* m_spectrumPlot = nullptr;
    TimeSeriesWidget* m_timePlot = nullptr;
};
