#pragma once

#include <QObject>

class QSettings;
class vtrOptions;

// Remembers one FFT-size choice for low and one for high receive sample rates. One instance for
// the program, made on first use; the options dialog takes it over and destroys it with itself,
// after which instance() makes a new one. GUI thread only.
class ControlFft : public QObject
{
    Q_OBJECT

public:
    // Rates above this count as high.
    static constexpr double HighRateAbove = 39000.0;

    static ControlFft* instance();
    ~ControlFft() override;

    // Stores the dialog and follows the Display page's FFT-size list.
    void setOptions(vtrOptions* options);
    // Inside the caller's group: HighFftSize, then LowFftSize.
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);

    // The position in use for the current sample rate.
    int currentIndex() const { return sampleRate > HighRateAbove ? highIndex : lowIndex; }

    bool sampleRateKnown = false;
    double sampleRate = 39062.5;
    int lowIndex = 1;
    int highIndex = 2;
    vtrOptions* options = nullptr;

public slots:
    void changedState(int index);

private:
    ControlFft() = default;
};
