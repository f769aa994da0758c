#pragma once

#include "CwCoreAbstract.h"

namespace vtr::test {

// A CW core that does nothing: every call is answered and ignored, process() leaves the samples
// alone. Tests derive from it and override what they watch.
class NullCwCore : public CwCoreAbstract
{
public:
    bool process(CwSampleBlock) override { return true; }
    void enable() override {}
    void disable() override {}
    bool isEnabled() override { return true; }
    void reserved1() override {}
    void setLevel(float) override {}
    void setRampTime(std::uint64_t) override {}
    void setDashWeight(std::uint64_t) override {}
    void setDotWeight(std::uint64_t) override {}
    void setPauseWeight(std::uint64_t) override {}
    void setPitch(std::uint64_t) override {}
    void setIambic(bool) override {}
    void reserved2() override {}
    void setTypeB(bool) override {}
    void reserved3() override {}
    void setSpeed(std::uint64_t) override {}
    void setReversePaddle(bool) override {}
};

} // namespace vtr::test
