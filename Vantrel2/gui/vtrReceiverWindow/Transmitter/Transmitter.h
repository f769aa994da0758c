#pragma once

#include "TxCurves.h"
#include "TxProfiles.h"
#include "ui_Transmitter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <vector>

class DeviceManagerAbstract;
class KorvaneDial;
class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDial;
class QMenu;
class QSettings;
class QSlider;
class QWidgetAction;
class SignalAnalyzerGui;
class TxGuiProfileControl;

// The transmit processing window of one transceiver: its controls and the manager's transmit
// processing values kept in step in both directions, per-microphone profiles and, on transceiver
// 0, the transmit signal analyser.
class Transmitter : public QWidget
{
    Q_OBJECT

public:
    // Throws std::bad_alloc for a null manager, before anything is connected. 'parent' is not used:
    // the receiver window docks the window later.
    Transmitter(DeviceManagerAbstract* manager, unsigned int trx, QWidget* parent = nullptr);
    ~Transmitter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The processing-profile menu, shown by the receiver window on one of its buttons.
    QMenu* menu() const;

    // The controls captured as profiles.
    TxEqualizerProfile currentEqualizerProfile() const;
    TxProcProfile currentProcProfile() const;

    // Profile to controls: each control that changes runs its handler. The processing profile's
    // rotator part is applied on transceiver 0 only; the 500 ms profile timer pauses meanwhile.
    void applyEqualizerProfile(const TxEqualizerProfile& p);
    void applyProcProfile(const TxProcProfile& p);

    // The window's state inside the caller's current group ("TransmitterGui"), with the analyser's
    // on transceiver 0. Reading puts each value through the control's setter.
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    const QString& lastProfileDir() const { return m_lastProfileDir; }
    // The response arithmetic of updateFilters and replotEqualizer without drawing (for
    // measurements): each filter or band over the grid, and their sum.
    void computeFilters();
    void computeEqualizer();

    // Sets the controls from a transmit profile file; missing or wrong keys give the defaults.
    void readProfileFile(const QString& path);

    // Position of the first item whose text equals 'text' exactly, or -1.
    static int indexOfItemText(const QComboBox* combo, const QString& text);

    // Set by the receiver window when its own initialisation ends.
    bool initDone = false;
    int currentMic = -1;
    bool micProfileModified = true;
    bool equalizerDirty = true;
    QMap<int, TxProcProfile> micProfiles;

    Ui_Transmitter ui;
    SignalAnalyzerGui* analyzer() const { return m_analyzer; }
    QCheckBox* showAnalyzerBox() const { return m_showAnalyzerBox; }
    QWidgetAction* showAnalyzerAction() const { return m_showAnalyzerAction; }
    TxGuiProfileControl* profileControl() const { return m_profileControl; }
    const QTimer& equalizerReplotTimer() const { return m_equalizerReplotTimer; }
    const QTimer& micProfileTimer() const { return m_micProfileTimer; }
    const QList<QWidget*>& equalizerControls() const { return m_equalizerControls; }
    // Frequencies (Hz) at which the filter and equalizer responses are computed.
    const std::vector<double>& frequencyGrid() const { return m_frequencyGrid; }

signals:
    void compressorEnableChanged(bool state);
    void compressorRatioChanged(double value);
    void compressorThresholdChanged(int value);
    void equalizerEnableChanged(bool state);
    void agcEnableChanged(bool state);
    void showAnalizer(bool state);

public slots:
    void on4K(bool value);
    void setEqualizerEnable(bool value);
    void setAgcEnable(bool value);
    void setCurrentMic(int value);
    void setHideAnalyzer();
    void updateTabText();
    void updateNoiseGate(int value);
    void updateNoiseGate(double value);
    void updateCompressor(int value);
    void updateCompressor(double value);
    void updateClipper(bool value);
    void updateClipper(int value);
    void updateClipper(double value);
    void updateFilters(bool value);
    void updateFilters(int value);
    void updateFilters(double value);
    void updateEqualizer(bool value);
    void updateEqualizer(int value);
    void replotEqualizer();
    void onDcBlockEnable(bool value);
    void onDcBlockTau(int value);
    void onDcBlockDefault();
    void onNoiseGateEnable(bool value);
    void onNoiseGateRatio(double value);
    void onNoiseGateThreshold(int value);
    void onNoiseGateAttack(int value);
    void onNoiseGateRelease(int value);
    void onNoiseGateDefault();
    void onCompressorEnable(bool value);
    void onCompressorRatio(double value);
    void onCompressorThreshold(int value);
    void onCompressorAttack(int value);
    void onCompressorRelease(int value);
    void onCompressorType(int value);
    void onCompressorKnee(int value);
    void onCompressorDefault();
    void onAgcEnable(bool value);
    void onAgcAttack(double value);
    void onAgcRelease(int value);
    void onAgcHangTime(int value);
    void onAgcMaxAmplitude(int value);
    void onAgcDefault();
    void onLimiterEnable(bool value);
    void onLimiterAttack(double value);
    void onLimiterRelease(int value);
    void onLimiterHangTime(int value);
    void onLimiterInputBoost(int value);
    void onLimiterMaxAmplitude(int value);
    void onLimiterDefault();
    void onClipperEnable(bool value);
    void onClipperType(int value);
    void onClipperKnee(double value);
    void onClipperThreshold(int value);
    void onClipperOutGain(int value);
    void onClipperDefault();
    void onFilter1Enable(bool value);
    void onFilter1Type(int value);
    void onFilter1Freq(int value);
    void onFilter1Quality(double value);
    void onFilter1Gain(double value);
    void onFilter2Enable(bool value);
    void onFilter2Type(int value);
    void onFilter2Freq(int value);
    void onFilter2Quality(double value);
    void onFilter2Gain(double value);
    void onFilter3Enable(bool value);
    void onFilter3Type(int value);
    void onFilter3Freq(int value);
    void onFilter3Quality(double value);
    void onFilter3Gain(double value);
    void onFilter4Enable(bool value);
    void onFilter4Type(int value);
    void onFilter4Freq(int value);
    void onFilter4Quality(double value);
    void onFilter4Gain(double value);
    void onFilter5Enable(bool value);
    void onFilter5Type(int value);
    void onFilter5Freq(int value);
    void onFilter5Quality(double value);
    void onFilter5Gain(double value);
    void onEqualizerEnable(bool value);
    void onEqualizerGain(int value);
    void onEqualizerGainBand1(int value);
    void onEqualizerGainBand2(int value);
    void onEqualizerGainBand3(int value);
    void onEqualizerGainBand4(int value);
    void onEqualizerGainBand5(int value);
    void onEqualizerGainBand6(int value);
    void onEqualizerGainBand7(int value);
    void onEqualizerGainBand8(int value);
    void onEqualizerGainBand9(int value);
    void onEqualizerGainBand10(int value);
    void onEqualizerFreqBand1(int value);
    void onEqualizerFreqBand2(int value);
    void onEqualizerFreqBand3(int value);
    void onEqualizerFreqBand4(int value);
    void onEqualizerFreqBand5(int value);
    void onEqualizerFreqBand6(int value);
    void onEqualizerFreqBand7(int value);
    void onEqualizerFreqBand8(int value);
    void onEqualizerFreqBand9(int value);
    void onEqualizerFreqBand10(int value);
    void onEqualizerQualityBand2(int value);
    void onEqualizerQualityBand3(int value);
    void onEqualizerQualityBand4(int value);
    void onEqualizerQualityBand5(int value);
    void onEqualizerQualityBand6(int value);
    void onEqualizerQualityBand7(int value);
    void onEqualizerQualityBand8(int value);
    void onEqualizerQualityBand9(int value);
    void onEqualizerDefault();
    void onReverbEnable(bool value);
    void onReverbMix(double value);
    void onReverbPreDelay(double value);
    void onReverbEarlyMix(double value);
    void onReverbRoomSize(double value);
    void onReverbDensity(double value);
    void onReverbFreqBand(double value);
    void onReverbFreqDump(double value);
    void onReverbDecay(double value);
    void onReverbGain(double value);
    void onRotatorEnable(bool value);
    void onRotatorTaps(int value);
    void onRotatorFreq(int value);
    void onRotatorDefault();
    void onPreProcEnable(bool value);
    void onPreProcAttack(int value);
    void onPreProcRelease(int value);
    void onPreProcMode(int value);
    void onPreProcBoost(int value);
    void onPreprocDefault();
    void onDcBlockEnable2(bool value);
    void onDcBlockTau2(uint value);
    void onNoiseGateEnable2(bool value);
    void onNoiseGateRatio2(double value);
    void onNoiseGateThreshold2(int value);
    void onNoiseGateAttack2(uint value);
    void onNoiseGateRelease2(uint value);
    void onCompressorEnable2(bool value);
    void onCompressorRatio2(double value);
    void onCompressorThreshold2(int value);
    void onCompressorAttack2(uint value);
    void onCompressorRelease2(uint value);
    void onCompressorType2(uint value);
    void onCompressorKnee2(uint value);
    void onAgcEnable2(bool value);
    void onAgcAttack2(double value);
    void onAgcRelease2(uint value);
    void onAgcHangTime2(uint value);
    void onAgcMaxAmplitude2(int value);
    void onLimiterEnable2(bool value);
    void onLimiterAttack2(double value);
    void onLimiterRelease2(uint value);
    void onLimiterHangTime2(uint value);
    void onLimiterInputBoost2(int value);
    void onLimiterMaxAmplitude2(int value);
    void onClipperEnable2(bool value);
    void onClipperType2(uint value);
    void onClipperKnee2(double value);
    void onClipperThreshold2(int value);
    void onClipperOutGain2(double value);
    void onFilterEnable(uint index, bool value);
    void onFilterType(uint index, uint value);
    void onFilterFreq(uint index, double value);
    void onFilterQuality(uint index, double value);
    void onFilterGain(uint index, double value);
    void onEqualizerEnable2(bool value);
    void onEqualizerGain2(double value);
    void onEqualizerBandGain2(uint index, double value);
    void onEqualizerBandFreq2(uint index, double value);
    void onEqualizerBandQuality2(uint index, double value);
    void onEqualizerProfile(int value);
    void onEqualizerProfile2(int value);
    void onEqualizerDelete();
    void onEqualizerReplace();
    void onTxProcProfile(int value);
    void onTxProcProfile2(int value);
    void onTxProcDelete();
    void onTxProcReplace();
    void onWriteProfileToFile();
    void onReadProfileFromFile();
    void onUpdateMicProfile();
    void onProcProfileSelect(const QString& name);
    void onProcProfileAdd(const QString& name);
    void onProcProfileRemove(const QString& name);
    void onProcProfileUpdate(const QString& name);
    void onRenderAudioSignal();

private:
    // Asks the 35 ms replot tick for a replot; the tick stops at one with nothing to replot.
    void markEqualizerDirty();

    void initView();
    void connectControls();
    void pushControls();
    void updatePreProcCurve();
    // A settings key and its control; 'fallback' is the default (1 or 0 for a check box).
    struct ControlKey
    {
        QString key;
        QWidget* control = nullptr;
        double fallback = 0;
    };
    // "TransmitterGui"'s control keys in the order they are written, and read.
    QVector<ControlKey> settingsKeys() const;
    QVector<ControlKey> settingsReadKeys() const;
    // The transmit profile file's keys in file order.
    QVector<ControlKey> profileFileKeys() const;
    // The file dialog; updates the last folder unless cancelled (empty result).
    QString chooseProfileFile(bool save);
    void writeMicProfile(QSettings* settings, const TxProcProfile& p) const;
    TxProcProfile readMicProfile(QSettings* settings) const;
    // The delete or update question: 'question' ends in a double quote; true unless answered No.
    bool confirm(const QString& question, const QString& name);
    // Changes a profile box with its handler 'slot' disconnected.
    void quietly(QComboBox* combo, const char* slot, const std::function<void()>& change);
    void drawNoiseGate();
    void drawCompressor();
    void drawClipper();
    void drawFilters();
    void computeResponse(QVector<double>& response);
    void setEqualizerFreqBand(int band, int value);
    void setEqualizerQualityBand(int band, int value);
    void setFilterType(int filter, int index);
    QSpinBox* filterFreqBox(uint index) const;
    QDoubleSpinBox* filterGainBox(uint index) const;
    QDoubleSpinBox* filterQualityBox(uint index) const;
    QCheckBox* filterEnableBox(uint index) const;
    QComboBox* filterTypeBox(uint index) const;
    QSlider* bandGainSlider(int band) const;
    QDial* bandFreqDial(int band) const;
    QDial* bandQualityDial(int band) const;
    QLabel* bandFreqLabel(int band) const;

    quint32 m_trx;
    QCustomPlot* m_noiseGatePlot = nullptr;
    QCustomPlot* m_compressorPlot = nullptr;
    QCustomPlot* m_clipperSignalPlot = nullptr;
    QCustomPlot* m_clipperCurvePlot = nullptr;
    QCustomPlot* m_filtersPlot = nullptr;
    QCustomPlot* m_equalizerPlot = nullptr;
    QCustomPlot* m_preProcPlot = nullptr;
    SignalAnalyzerGui* m_analyzer = nullptr;
    DeviceManagerAbstract* m_manager;
    TxNoiseGateCurve m_noiseGateCurve;
    TxCompressorCurve m_compressorCurve;
    TxClipperCurve m_clipperCurve;
    BiQuadFilter m_filterCurve;
    std::vector<double> m_frequencyGrid;
    // The grid in frequency order with cos w and cos 2w at each point (w at 48000 Hz), and the
    // response buffers reused by every computation.
    QVector<double> m_gridKeys;
    std::vector<double> m_gridCosW;
    std::vector<double> m_gridCos2W;
    QVector<double> m_responses[10];
    QVector<double> m_responseSum;
    QList<QSlider*> m_gainSliders;
    QList<QDial*> m_qualityDials;
    QList<QWidget*> m_equalizerControls;
    QTimer m_equalizerReplotTimer;
    QTimer m_micProfileTimer;
    QString m_lastProfileDir;
    TxGuiProfileControl* m_profileControl = nullptr;
    std::vector<double> m_analyzerSignal;
    std::vector<double> m_analyzerSpectrum;
    QCheckBox* m_showAnalyzerBox = nullptr;
    QWidgetAction* m_showAnalyzerAction = nullptr;
};
