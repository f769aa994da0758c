#pragma once

#include "CwKeyControlAbstract.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DeviceAbstract;

// The program-wide CW keying hub. Every key and paddle request goes, on the caller's thread, to
// the device plug-in, then to the listeners in the order added, then out as the key signal; PTT
// requests only leave as the trx signal. Any thread may key, add listeners or change the device.
class CwKeyControl : public CwKeyControlAbstract
{
    Q_OBJECT

public:
    // The hub, created on first use; after the program has deleted it, the next call makes a new
    // one, so a deleted hub is never handed out.
    static CwKeyControl* instance();
    ~CwKeyControl() override;

    // Attaches the device (not owned); null detaches it. Returns once no call into the previous
    // device is running any more. Must not be called from inside the device's setKeyer.
    void setDevice(DeviceAbstract* device);
    DeviceAbstract* device() const { return m_device.load(); }

    void setKey(uint transmitter, uint src, bool key) override;
    void setPaddles(uint transmitter, uint src, bool dash, bool dot) override;
    void setTrx(uint tranceiver, uint ptt, bool state) override;
    void addListener(std::shared_ptr<CwKeyListener> listener) override;

private:
    CwKeyControl();

    using Listeners = std::vector<std::shared_ptr<CwKeyListener>>;
    std::shared_ptr<const Listeners> listeners() const;

    // Calls 'call' with the attached device, if any, counted as in flight.
    template <typename Call>
    void withDevice(Call&& call);

    std::atomic<DeviceAbstract*> m_device{nullptr};
    std::atomic<int> m_inFlight{0};
    std::mutex m_listenerMutex; // serialises additions; keying reads the list without it
    std::shared_ptr<const Listeners> m_listeners;
};
