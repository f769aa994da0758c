#pragma once

#include "BandPlanFixture.h"
#include "CwControlAbstract.h"
#include "DspHostFixture.h"
#include "MonControl.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"

#include <atomic>
#include <memory>

namespace trxtest {

// A key sink that counts and keeps the last states (called from any thread).
class RecordingSink : public CwControlAbstract
{
public:
    void setKeyer(bool state) override
    {
        key = state;
        ++keyCalls;
    }
    void setKeyer(bool d, bool o) override
    {
        dash = d;
        dot = o;
        ++paddleCalls;
    }
    void setKeyer(quint32, bool) override {}
    void setKeyer(quint32, bool, bool) override {}

    std::atomic<bool> key{false}, dash{false}, dot{false};
    std::atomic<int> keyCalls{0}, paddleCalls{0};
};

// Two transceivers on 20 m (14.1 MHz) and 40 m (7.1 MHz), a real DSP host with its monitor
// control, and a transmit control with a recording key sink.
class TrxRig : public BandPlanFixture
{
protected:
    void SetUp() override
    {
        BandPlanFixture::SetUp();
        host = std::make_unique<hosttest::HostFixture>(0, nullptr, functions);
        enable = std::make_unique<TrxEnableControl>(functions.get());
        enable->init();
        enable->setFreq(0, 0, 14.1e6);
        enable->setFreq(1, 0, 7.1e6);
        mon = std::make_unique<MonControl>(dsp());
        trx = std::make_unique<TrxControl>(enable.get(), dsp(), mon.get());
        trx->setKeySink(&sink);
        trx->setReceivers(2);
    }
    void TearDown() override
    {
        trx.reset();
        mon.reset();
        enable.reset();
        host.reset();
        BandPlanFixture::TearDown();
    }

    DspMarlet2DX* dsp() { return host->host.get(); }

    // The same mode in the DSP host and the transmit control.
    void mode(uint t, Modulation m)
    {
        dsp()->setDspMode(t, uint(m));
        trx->setModulation(t, m);
    }

    RecordingSink sink;
    std::unique_ptr<hosttest::HostFixture> host;
    std::unique_ptr<TrxEnableControl> enable;
    std::unique_ptr<MonControl> mon;
    std::unique_ptr<TrxControl> trx;
};

} // namespace trxtest
