#pragma once

#include <QString>

// The console's single-instance rule: an exclusive lock on a file, which the kernel drops
// when the process ends however it ends, so a crashed console never blocks the next start.
class SingleInstanceLock
{
public:
    // The lock file of this user's session: the runtime folder, else the temporary folder.
    static QString defaultPath();

    explicit SingleInstanceLock(QString path = defaultPath());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // False when another process holds the lock (or the file cannot be opened).
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd{-1};
};
