#pragma once

#include "CwParam.h"

#include <QObject>

#include <cstdint>
#include <memory>

// A block of 32-bit float samples handed to a CW core: interleaved pairs, 'count' floats.
struct CwSampleBlock
{
    std::int64_t count = 0;
    float* data = nullptr;
};

// A CW sidetone processor: keyed by dash, dot and straight-key inputs, it mixes its shaped tone
// into each block that its owner passes to process().
class CwCoreAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool process(CwSampleBlock block) = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() = 0;
    virtual void reserved1() = 0;
    virtual void setLevel(float level) = 0; // linear, 0.0 to 1.0
    virtual void setRampTime(std::uint64_t ms) = 0;
    virtual void setDashWeight(std::uint64_t percent) = 0;
    virtual void setDotWeight(std::uint64_t percent) = 0;
    virtual void setPauseWeight(std::uint64_t percent) = 0;
    virtual void setPitch(std::uint64_t hz) = 0;
    virtual void setIambic(bool state) = 0;
    virtual void reserved2() = 0;
    virtual void setTypeB(bool state) = 0;
    virtual void reserved3() = 0;
    virtual void setSpeed(std::uint64_t wpm) = 0;
    virtual void setReversePaddle(bool state) = 0;

public slots:
    virtual void dash(bool state) { Q_UNUSED(state) }
    virtual void dot(bool state) { Q_UNUSED(state) }
    virtual void key(bool state) { Q_UNUSED(state) }
    virtual void setCwParam(SDR::CwParam para) { Q_UNUSED(para) }
};

// Makes CW cores: every call a new, independent processor.
class CwCoreManagerAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::shared_ptr<CwCoreAbstract> createCore() = 0;
};
