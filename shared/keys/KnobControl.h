#pragma once

#include <QObject>

#include <memory>
#include <vector>

class PanelReceiverAbstract;

// Turns the knob movements a hardware panel's driver reports into step signals. The two tuning
// knobs (VFO and IF) are scaled by how fast they turn in the adaptive step mode (0), or passed on
// raw in the fixed modes 1 to 4 (1, 10, 50 and 100 Hz). GUI thread; time comes from the clock
// seam. Only the program creates the instance; plug-ins use the manager's getKnobControl().
class KnobControl : public QObject
{
    Q_OBJECT
public:
    // The speed state of one knob: two channels, each smoothing the speed of its reports over a
    // 120 ms window.
    class Averager
    {
    public:
        // Feeds one report's speed value 'x' to 'channel' (0 or 1) at 'nowMs'.
        void update(int channel, int x, qint64 nowMs);
        // The channel's multiplier, 1 to 100.
        int multiplier(int channel, qint64 nowMs);

    private:
        struct Channel
        {
            double average = 1.0;
            qint64 lastUpdateMs = 0;
            bool updated = false; // a channel never updated counts as idle
            int slowCount = 0;
        };
        bool recent(const Channel& c, qint64 nowMs) const;

        Channel m_channels[2];
    };

    static KnobControl* instance();

    explicit KnobControl(QObject* parent = nullptr);
    ~KnobControl() override;

    // Panel receivers get the VOX, compressor and noise-blanker knobs. Not owned; GUI thread.
    // Adding one twice or a null one does nothing.
    void addReceiver(PanelReceiverAbstract* receiver);
    void removeReceiver(PanelReceiverAbstract* receiver);

public slots:
    void setStepsVFO(quint32 tranceiver, quint32 channels, int value);
    void setStepsIF(quint32 tranceiver, quint32 channels, int value);
    void setStepsMic(int value);
    void setStepsCW(int value);
    void setStepsVOX(int value);
    void setStepsCOMP(int value);
    void setStepsMON(int value);
    void setStepsNB1(int value);
    void setStepsNB2(int value);
    void setStepsPower(int value);
    void setStepsAF(quint32 tranceiver, int value);
    void setStepsRF(quint32 tranceiver, int value);
    void setStepsSQL(quint32 tranceiver, int value);
    void setStepsSHIFT(quint32 tranceiver, int value);
    void setStepsWIDTH(quint32 tranceiver, int value);
    void setStepsTNFP(quint32 tranceiver, int value);
    void setStepsTNFW(quint32 tranceiver, int value);
    void setStepsRit(quint32 tranceiver, int value);
    void setStepsXit(quint32 tranceiver, int value);
    void setMultiStep(quint32 index, int value);
    void setShowSettings(bool state);
    bool showSettings();
    void switchStep();
    void setCurrentStepId(int index);
    int currentStepId() const { return m_stepMode; }
    int currentStep();

signals:
    void vfoChanged(quint32 tranceiver, quint32 channels, int steps);
    void ifChanged(quint32 tranceiver, quint32 channels, int steps);
    void vfoChanged2(quint32 tranceiver, quint32 channels, int steps);
    void ifChanged2(quint32 tranceiver, quint32 channels, int steps);
    void stepsMicChanged(int value);
    void stepsCWChanged(int value);
    void stepsVOXChanged(int value);
    void stepsCOMPChanged(int value);
    void stepsMONChanged(int value);
    void stepsNB1Changed(int value);
    void stepsNB2Changed(int value);
    void stepsPwrChanged(int value);
    void stepsAFChanged(quint32 tranceiver, int value);
    void stepsRFChanged(quint32 tranceiver, int value);
    void stepsSQLChanged(quint32 tranceiver, int value);
    void stepsSHIFTChanged(quint32 tranceiver, int value);
    void stepsWIDTHChanged(quint32 tranceiver, int value);
    void stepsTNFPChanged(quint32 tranceiver, int value);
    void stepsTNFWChanged(quint32 tranceiver, int value);
    void multiStep(quint32 index, int value);
    void stepChanged(int mode);
    void stepsRitChanged(quint32 tranceiver, int value);
    void stepsXitChanged(quint32 tranceiver, int value);

private:
    using TuneSignal = void (KnobControl::*)(quint32, quint32, int);
    void tune(const std::vector<std::shared_ptr<Averager>>& averagers, TuneSignal adaptive,
              TuneSignal raw, quint32 tranceiver, quint32 channels, int value);
    void forEachReceiver(void (PanelReceiverAbstract::*operation)(int), int value);

    std::vector<std::shared_ptr<Averager>> m_vfoAveragers;
    std::vector<std::shared_ptr<Averager>> m_ifAveragers;
    std::vector<PanelReceiverAbstract*> m_receivers;
    bool m_showSettings = false;
    int m_stepMode = 0;
};
