/*
 * Adapts the Qt-side processor interface to the sidetone object m_core. Calls are forwarded one to
 * one and nothing is kept here, so the state that a setter changes and process() uses lies in
 * m_core. The three reserved functions override base class virtuals with empty bodies.
 */
#include "CwCoreProcessor.h"

CwCoreProcessor::CwCoreProcessor(QObject* parent)
    : CwCoreAbstract(parent)
{
}

bool CwCoreProcessor::process(CwSampleBlock block)
{
    return m_core.process(block.data, block.count);
}

void CwCoreProcessor::enable()
{
    m_core.enable();
}

void CwCoreProcessor::disable()
{
    m_core.disable();
}

bool CwCoreProcessor::isEnabled()
{
    return m_core.isEnabled();
}

void CwCoreProcessor::reserved1() {}
void CwCoreProcessor::reserved2() {}
void CwCoreProcessor::reserved3() {}

void CwCoreProcessor::setLevel(float level)
{
    m_core.setLevel(level);
}

void CwCoreProcessor::setRampTime(std::uint64_t ms)
{
    m_core.setRampTime(ms);
}

void CwCoreProcessor::setDashWeight(std::uint64_t percent)
{
    m_core.setDashWeight(percent);
}

void CwCoreProcessor::setDotWeight(std::uint64_t percent)
{
    m_core.setDotWeight(percent);
}

void CwCoreProcessor::setPauseWeight(std::uint64_t percent)
{
    m_core.setPauseWeight(percent);
}

void CwCoreProcessor::setPitch(std::uint64_t hz)
{
    m_core.setPitch(hz);
}

void CwCoreProcessor::setIambic(bool state)
{
    m_core.setIambic(state);
}

void CwCoreProcessor::setTypeB(bool state)
{
    m_core.setTypeB(state);
}

void CwCoreProcessor::setSpeed(std::uint64_t wpm)
{
    m_core.setSpeed(wpm);
}

void CwCoreProcessor::setReversePaddle(bool state)
{
    m_core.setReversePaddle(state);
}

void CwCoreProcessor::dash(bool state)
{
    m_core.dash(state);
}

void CwCoreProcessor::dot(bool state)
{
    m_core.dot(state);
}

void CwCoreProcessor::key(bool state)
{
    m_core.key(state);
}

void CwCoreProcessor::setCwParam(SDR::CwParam para)
{
    // The record is filled by position, so this order must follow the record's own member order:
    // dash, dot and pause, then ramp, pitch and speed, then the three flags. Swapping two values
    // of the same type would still compile.
    m_core.setRecord({para.dash, para.dot, para.pause, para.ramp, para.pitch, para.speed, para.typeB,
                      para.iambic, para.revPaddle});
}
