#pragma once

#include <functional>
#include <utility>
#include <vector>

// A list of callbacks that an object calls when something happens to it (the service's
// replacement for Qt's signals). Callbacks are kept for the object's life; connect them
// from objects that live at least as long, or that the signal's owner outlives.
//
// A callback may destroy the signal's owner (a socket that its user drops on an error):
// the callbacks after it are then not called, and fire() touches nothing of the signal.
template<typename... Args>
class Signal
{
public:
    Signal() = default;
    ~Signal()
    {
        if (m_firing)
            *m_firing = false;
    }
    // A copy has the callbacks, not the firing in progress.
    Signal(const Signal &other) : m_callbacks{other.m_callbacks} {}
    Signal &operator=(const Signal &other)
    {
        m_callbacks = other.m_callbacks;
        return *this;
    }

    void connect(std::function<void(Args...)> callback) { m_callbacks.push_back(std::move(callback)); }
    void fire(Args... args) const
    {
        bool alive = true;
        bool *const outer = std::exchange(m_firing, &alive);
        // By index: a callback may connect another one.
        for (std::size_t i = 0; i < m_callbacks.size(); ++i) {
            // A copy: the callback may destroy the signal, and with it the stored one.
            const std::function<void(Args...)> callback = m_callbacks[i];
            callback(args...);
            if (!alive) {
                if (outer)
                    *outer = false;   // a firing further out learns it too
                return;
            }
        }
        m_firing = outer;
    }
    bool isConnected() const { return !m_callbacks.empty(); }

private:
    std::vector<std::function<void(Args...)>> m_callbacks;
    // Set while fire() runs: the destructor tells it that the signal is gone.
    mutable bool *m_firing{nullptr};
};
