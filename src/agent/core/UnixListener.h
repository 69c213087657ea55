#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QSocketNotifier;
class StreamSocket;

// A listening Unix stream socket on the Qt event loop, for the session helpers.
class UnixListener : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBacklog = 64;
    static constexpr int kRetryMs = 1000;   // out of descriptors: next attempt to accept

    explicit UnixListener(QObject *parent = nullptr);
    ~UnixListener() override;
    UnixListener(const UnixListener &) = delete;
    UnixListener &operator=(const UnixListener &) = delete;

    // Listens on path, replacing a socket file left there; every local user may connect (the
    // server checks each peer itself). False with errorString() when it cannot.
    bool listen(const QString &path);
    QString errorString() const { return m_error; }
    // The next accepted connection, a child of this listener (reparent it), or null.
    StreamSocket *nextPendingConnection();

Q_SIGNALS:
    void newConnection();

private:
    void acceptAll();
    void close();

    int m_fd{-1};
    QByteArray m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::deque<int> m_pending;
    QString m_error;
};
