#pragma once

// A Linux eventfd owned for its lifetime: one thread waits for it in poll(), others wake it.
class EventFd
{
public:
    EventFd();
    ~EventFd();
    EventFd(const EventFd &) = delete;
    EventFd &operator=(const EventFd &) = delete;

    int fd() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void wake();
    void drain();

private:
    int m_fd{-1};
};
