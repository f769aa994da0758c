/*
 * Passes keying requests on without taking a lock once the hub exists. The device pointer is
 * atomic and paired with a count of running calls, which setDevice() waits on before it returns.
 * The listener list is never changed in place: addListener() publishes a new copy, and a keying
 * call walks the one it picked up.
 */
#include "CwKeyControl.h"

#include "DeviceAbstract.h"

#include <thread>

namespace {

std::atomic<CwKeyControl*> g_hub{nullptr};
std::mutex g_hubCreation;

} // namespace

CwKeyControl* CwKeyControl::instance()
{
    if (CwKeyControl* hub = g_hub.load())
        return hub;
    std::lock_guard<std::mutex> lock(g_hubCreation);
    // Looked up again under the lock, as another thread may have created the hub since the first
    // check.
    CwKeyControl* hub = g_hub.load();
    if (!hub) {
        hub = new CwKeyControl;
        g_hub.store(hub);
    }
    return hub;
}

CwKeyControl::CwKeyControl()
    : CwKeyControlAbstract(nullptr)
    , m_listeners(std::make_shared<const Listeners>())
{
}

CwKeyControl::~CwKeyControl()
{
    CwKeyControl* self = this;
    // Clears the global pointer only if it still names this object, so a newer hub would stay
    // registered.
    g_hub.compare_exchange_strong(self, nullptr);
    setDevice(nullptr);
}

void CwKeyControl::setDevice(DeviceAbstract* device)
{
    DeviceAbstract* old = m_device.exchange(device);
    if (!old || old == device)
        return;
    // A caller counts itself in before it reads the pointer, so once the count is seen at zero
    // every later caller reads the new device.
    while (m_inFlight.load() != 0)
        std::this_thread::yield();
}

template <typename Call>
void CwKeyControl::withDevice(Call&& call)
{
    m_inFlight.fetch_add(1);
    if (DeviceAbstract* device = m_device.load())
        call(device);
    m_inFlight.fetch_sub(1);
}

std::shared_ptr<const CwKeyControl::Listeners> CwKeyControl::listeners() const
{
    return std::atomic_load(&m_listeners);
}

void CwKeyControl::setKey(uint transmitter, uint src, bool key)
{
    withDevice([&](DeviceAbstract* device) { device->setKeyer(transmitter, src, key); });
    const std::shared_ptr<const Listeners> snapshot = listeners(); // held: the list may be replaced meanwhile
    for (const auto& listener : *snapshot)
        listener->keyChanged(transmitter, src, key);
    // The parameter hides the signal of the same name, hence this->.
    emit this->key(transmitter, src, key);
}

void CwKeyControl::setPaddles(uint transmitter, uint src, bool dash, bool dot)
{
    withDevice([&](DeviceAbstract* device) { device->setKeyer(transmitter, src, dash, dot); });
    const std::shared_ptr<const Listeners> snapshot = listeners();
    for (const auto& listener : *snapshot)
        listener->paddlesChanged(transmitter, src, dash, dot);
    emit key(transmitter, src, dash, dot);
}

void CwKeyControl::setTrx(uint tranceiver, uint ptt, bool state)
{
    emit trx(tranceiver, ptt, state);
}

void CwKeyControl::addListener(std::shared_ptr<CwKeyListener> listener)
{
    // Null is refused here because the keying loops call each listener unchecked.
    if (!listener)
        return;
    // Without the lock two additions could copy the same list, and the later store would drop the
    // other's listener.
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    auto next = std::make_shared<Listeners>(*std::atomic_load(&m_listeners));
    next->push_back(std::move(listener));
    std::atomic_store(&m_listeners, std::shared_ptr<const Listeners>(std::move(next)));
}
