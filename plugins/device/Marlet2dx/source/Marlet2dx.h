#pragma once

#include <QObject>

#include <atomic>
#include <thread>

// Root object of the device plug-in.
class Marlet2DX : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Marlet2dx.json")

public:
    explicit Marlet2DX(QObject* parent = nullptr);
    ~Marlet2DX() override;

private:
    // Plans every FFT size of the plug-in's signal processing on a thread of its own, with the
    // planner's wisdom kept in the configuration folder, so no transform set-up plans later.
    std::atomic<bool> m_stopFftWarmUp{false};
    std::thread m_fftWarmUp;
};
