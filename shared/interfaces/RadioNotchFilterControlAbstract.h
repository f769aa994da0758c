#pragma once

#include <QObject>

#include <cstddef>
#include <tuple>

// The per-band manual notch filters: eight per band, each with an on/off state, a centre
// frequency and a width (Hz), and an on/off switch for all notches of a band.
class RadioNotchFilterControlAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setBandCount(size_t count) = 0;
    virtual size_t bandCount() const = 0;
    virtual size_t filterCount() const = 0;
    virtual void setEnableFilters(size_t band, bool state) = 0;
    virtual bool enableFilters(size_t band) const = 0;
    virtual void setParam(size_t band, size_t id, bool enable, double freq, double width) = 0;
    // {enable, frequency, width} of one filter; band and id must be in range.
    virtual std::tuple<bool, double, double> param(size_t band, size_t id) const = 0;

signals:
    void paramChanged(size_t band, size_t id, bool enable, double freq, double width);
    void enableFiltersChanged(size_t band, bool state);
};
