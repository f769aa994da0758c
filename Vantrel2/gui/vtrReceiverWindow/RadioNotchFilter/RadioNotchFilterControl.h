#pragma once

#include "NotchBand.h"
#include "RadioNotchFilterControlAbstract.h"

#include <vector>

class QSettings;

// The program-wide store of the manual notch filters: eight per band and a group switch per band.
// GUI thread; the device plug-in follows its signals. Calls naming a band or filter that does not
// exist are ignored; getters answer off and 0 for them.
class RadioNotchFilterControl : public RadioNotchFilterControlAbstract
{
    Q_OBJECT

public:
    // Created on the first call, with no bands; lives until the program ends.
    static RadioNotchFilterControl* instance();

    explicit RadioNotchFilterControl(QObject* parent = nullptr);

    void setBandCount(size_t count) override;
    size_t bandCount() const override;
    size_t filterCount() const override;
    void setEnableFilters(size_t band, bool state) override;
    bool enableFilters(size_t band) const override;
    void setParam(size_t band, size_t id, bool enable, double freq, double width) override;
    std::tuple<bool, double, double> param(size_t band, size_t id) const override;

    // Group "RadioNotchFilter", one group "band<i>" per band.
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

private:
    std::vector<NotchBand> m_bands;
    std::vector<bool> m_active;
};
