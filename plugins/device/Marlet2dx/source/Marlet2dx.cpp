#include "Marlet2dx.h"

#include "ConfigDirectory.h"
#include "DspFft.h"

Marlet2DX::Marlet2DX(QObject* parent) : QObject(parent)
{
    m_fftWarmUp = std::thread([this, folder = configDirectory().toStdString()] {
        vtr::dsp::prepareFftPlans(folder, &m_stopFftWarmUp);
    });
}

Marlet2DX::~Marlet2DX()
{
    // A warm-up still running stops after its current plan.
    m_stopFftWarmUp.store(true);
    if (m_fftWarmUp.joinable())
        m_fftWarmUp.join();
}
