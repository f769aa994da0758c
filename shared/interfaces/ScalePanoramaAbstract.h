#pragma once

// What the frequency scale's quick memory needs of a receiver's panorama: the view it shows and the
// two tuning calls. All frequencies in hertz. GUI thread only.
class ScalePanoramaAbstract
{
public:
    virtual ~ScalePanoramaAbstract() = default;

    virtual double centerFreq() const = 0;
    // VFO A offset from the centre as last applied.
    virtual double filterAFreq() const = 0;
    virtual double span() const = 0;
    // The state set by the panorama's setSpect slot; while on, the quick memory stores offset 0.
    virtual bool spectState() const = 0;

    virtual void setCenterFreq(double value, bool stopMove) = 0;
    virtual void setFilterAFreq(double value, bool stopMove) = 0;
};
