#pragma once

#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <utility>

// An object locked through its Guarded handle: it holds the handle's recursive mutex until it is
// destroyed, and keeps the mutex and the object alive meanwhile.
template <typename T>
class LockedPtr
{
public:
    LockedPtr(std::shared_ptr<std::recursive_mutex> mutex, std::shared_ptr<T> object)
        : m_mutex(std::move(mutex)), m_object(std::move(object)), m_lock(*m_mutex)
    {
    }

    LockedPtr(LockedPtr&&) noexcept = default;
    LockedPtr& operator=(LockedPtr&&) = delete;
    LockedPtr(const LockedPtr&) = delete;
    LockedPtr& operator=(const LockedPtr&) = delete;

    T* get() const noexcept { return m_object.get(); }
    T* operator->() const noexcept { return m_object.get(); }
    T& operator*() const noexcept { return *m_object; }

private:
    // Declared in this order so that the lock is released before the pointers.
    std::shared_ptr<std::recursive_mutex> m_mutex;
    std::shared_ptr<T> m_object;
    std::unique_lock<std::recursive_mutex> m_lock;
};

// A processing object shared between threads together with the recursive mutex that guards it.
// Copies share both; every access goes through lock().
template <typename T>
class Guarded
{
public:
    Guarded() = default;

    // Takes the object and creates its mutex.
    explicit Guarded(std::shared_ptr<T> object)
        : m_mutex(std::make_shared<std::recursive_mutex>()), m_object(std::move(object))
    {
    }

    // The same object and mutex, seen as a base class.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Guarded(const Guarded<U>& other) : m_mutex(other.mutex()), m_object(other.object())
    {
    }

    template <typename... Args>
    static Guarded make(Args&&... args)
    {
        return Guarded(std::make_shared<T>(std::forward<Args>(args)...));
    }

    // Locks the mutex; a failed lock, or an empty handle, throws std::system_error.
    LockedPtr<T> lock() const
    {
        if (!m_mutex || !m_object)
            throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                                    "Guarded::lock: empty handle");
        return LockedPtr<T>(m_mutex, m_object);
    }

    // Unlocked access, for what needs no lock (connections, identity).
    const std::shared_ptr<std::recursive_mutex>& mutex() const noexcept { return m_mutex; }
    const std::shared_ptr<T>& object() const noexcept { return m_object; }

    explicit operator bool() const noexcept { return m_object != nullptr; }

    void reset() noexcept
    {
        m_object.reset();
        m_mutex.reset();
    }

private:
    std::shared_ptr<std::recursive_mutex> m_mutex;
    std::shared_ptr<T> m_object;
};
