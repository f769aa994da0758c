#pragma once

#include "SpectrumView.h"
#include "vtrBandScopeForm.h"

#include <QWidget>

class DeviceFunctionsAbstract;
class PanBandScope;
class QPushButton;
class WorkerPool;
class vtrCommand;
class vtrOptions;
class vtrScaleTable;

// The band-scope window: the display with a hidden control row (decimation selector and digit
// table). Turns the display's centre and decimation into the radio's band-scope command and hands
// each band-scope spectrum, corrected and trimmed to its middle half, to the display and its
// waterfall colouring. GUI thread only.
class vtrBandScope : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CorrectionSize = 4096;

    // The parent is not used (the main window docks the window); a null pool means the
    // process-wide one.
    vtrBandScope(vtrCommand* command, vtrOptions* options, QPushButton* button,
                 DeviceFunctionsAbstract* functions, QWidget* parent = nullptr,
                 WorkerPool* pool = nullptr);
    ~vtrBandScope() override;

    // Sends the band-scope command from the display's centre and decimation.
    void updateDevice();
    // Takes one band-scope spectrum; both arrays are changed in place.
    void setSpectrum(SpectrumView view);
    // dB added to bin i while the radio decimates.
    float correction(int i) const { return m_correction[i]; }
    int zone() const { return m_zone; }

    vtrScaleTable* scaleTable = nullptr;
    PanBandScope* bandScope = nullptr;
    vtrCommand* command = nullptr;
    QPushButton* button = nullptr;
    DeviceFunctionsAbstract* functions = nullptr;

signals:
    void changedVfo(uint receiver, uint channel, double value);

public slots:
    void setZone(int index);
    void setRxEnabled(uint receiver, bool enable);
    void setSubRxEnabled(uint receiver, bool enable);
    void setReceiverFreq(uint receiver, uint channel, double freq);
    void setReceiverFilter(uint receiver, double low, double high);
    void setSmeter(uint receiver, uint channel, float value);
    void setZoomPosStep(int value);
    void setZoomValueStep(int value);
    void setScaleDb(int value);
    void setOffsetDb(int value);
    void setCenterFreqStep(int value);
    void updateControls();

private slots:
    void changedDecimate(int value);
    void changedFreq(double value);

private:
    double bandwidth() const;
    void sendBandScope(double hz, int decimate);

    float m_correction[CorrectionSize];
    int m_zone = 0;
    bool m_loggedOversize = false;

public:
    Ui_vtrBandScope ui;
};
