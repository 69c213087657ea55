/*
 * Ties a file descriptor's lifetime to one object, closing it on destruction or on reset.
 * Ownership can be moved but never copied.
 */
#pragma once

#include <unistd.h>

// Owns one file descriptor and closes it.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd{fd} {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    // The source is left at -1, so its destructor closes nothing.
    UniqueFd(UniqueFd &&other) noexcept : m_fd{other.m_fd} { other.m_fd = -1; }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd{-1};
};
