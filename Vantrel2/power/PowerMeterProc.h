#pragma once

#include <QBasicTimer>
#include <QObject>

// Smooths the peak and average transmit power for the meters: a second-order low-pass per input
// and a slowly decaying hold, stepped every 10 ms on the GUI thread. Meters read the fields. The
// timer stops once a step leaves every field where it was (to a microwatt) and starts again when
// an input changes.
class PowerMeterProc : public QObject
{
    Q_OBJECT

public:
    struct FilterState
    {
        float w1 = 0.0f;
        float w2 = 0.0f;
    };

    // The application-wide object, created on the first call (GUI thread only).
    static PowerMeterProc* instance();

    explicit PowerMeterProc(QObject* parent = nullptr);

    // One processing step (the 10 ms timer runs it). False when nothing moved.
    bool step();
    bool stepping() const { return m_timer.isActive(); }

    // What a meter draws: the peak or the average reading, whichever the mode selects.
    float meterValue() const;

    bool peakMode = false;
    float peakInput = 0.0f;
    float rmsInput = 0.0f;
    FilterState peakFilter;
    FilterState rmsFilter;
    float peakSmoothed = 0.0f;
    float rmsSmoothed = 0.0f;
    float peakHold = 0.0f;
    float rmsHold = 0.0f;
    float peakDisplay = 0.0f;
    float rmsDisplay = 0.0f;

public slots:
    void setPeak(float value);
    void setRms(float value);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
};
