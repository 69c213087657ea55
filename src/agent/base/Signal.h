#pragma once

#include <functional>
#include <vector>

// A list of callbacks that an object calls when something happens to it (the service's
// replacement for Qt's signals). Callbacks are kept for the object's life; connect them
// from objects that live at least as long, or that the signal's owner outlives.
template<typename... Args>
class Signal
{
public:
    void connect(std::function<void(Args...)> callback) { m_callbacks.push_back(std::move(callback)); }
    void fire(Args... args) const
    {
        // By index: a callback may connect another one.
        for (std::size_t i = 0; i < m_callbacks.size(); ++i)
            m_callbacks[i](args...);
    }
    bool isConnected() const { return !m_callbacks.empty(); }

private:
    std::vector<std::function<void(Args...)>> m_callbacks;
};
