#pragma once

#include "CwCoreAbstract.h"
#include "CwSidetone.h"

// One CW sidetone: a keyer engine mixed into the blocks its owner's audio thread hands to
// process(). Keying, level and parameters may arrive from other threads at any time.
class CwCoreProcessor : public CwCoreAbstract
{
    Q_OBJECT

public:
    explicit CwCoreProcessor(QObject* parent = nullptr);

    bool process(CwSampleBlock block) override;
    void enable() override;
    void disable() override;
    bool isEnabled() override;
    void reserved1() override;
    void setLevel(float level) override;
    void setRampTime(std::uint64_t ms) override;
    void setDashWeight(std::uint64_t percent) override;
    void setDotWeight(std::uint64_t percent) override;
    void setPauseWeight(std::uint64_t percent) override;
    void setPitch(std::uint64_t hz) override;
    void setIambic(bool state) override;
    void reserved2() override;
    void setTypeB(bool state) override;
    void reserved3() override;
    void setSpeed(std::uint64_t wpm) override;
    void setReversePaddle(bool state) override;

    const kv::cw_sidetone& sidetone() const { return m_core; }

public slots:
    void dash(bool state) override;
    void dot(bool state) override;
    void key(bool state) override;
    void setCwParam(SDR::CwParam para) override;

private:
    kv::cw_sidetone m_core;
};
