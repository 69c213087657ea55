#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// A non-blocking stream socket on the Qt event loop: the console's TCP connection and the
// session helpers' Unix connections. The service does without Qt's network module, which
// with the libraries it pulls in (Kerberos, proxy resolution, compression) would be the
// largest part of an idle agent's resident memory.
//
// Names are resolved by getaddrinfo on a thread of its own, so that a slow name server does
// not hold up the event loop.
class StreamSocket : public QObject
{
    Q_OBJECT

public:
    enum class State { Unconnected, Resolving, Connecting, Connected };

    explicit StreamSocket(QObject *parent = nullptr);
    ~StreamSocket() override;
    StreamSocket(const StreamSocket &) = delete;
    StreamSocket &operator=(const StreamSocket &) = delete;

    // Takes over a connected descriptor (one a listener accepted).
    void adopt(int fd);
    // Starts connecting; connected() or errorOccurred() follows.
    void connectToHost(const QString &host, quint16 port);
    // Closes at once; no signal follows.
    void abort();

    State state() const { return m_state; }
    int descriptor() const { return m_fd; }
    QString errorString() const { return m_error; }
    // What has arrived and not been taken yet.
    QByteArray readAll() { return std::exchange(m_in, {}); }
    // Queued and sent as the peer takes it.
    void write(const QByteArray &data);
    // TCP keep-alive probes and no Nagle delay (TCP connections only).
    void setTcpOptions();

Q_SIGNALS:
    void connected();
    void readyRead();
    // The peer closed the connection.
    void disconnected();
    // Connecting, reading or writing failed; the socket is closed (errorString() says why).
    void errorOccurred();

private:
    struct Lookup;

    void resolved();
    void connectNext();
    void connectFinished();
    void readable();
    void flush();
    void fail(const QString &why);
    void closeDescriptor();

    State m_state{State::Unconnected};
    int m_fd{-1};
    quint64 m_connection{0};   // counts closings: tells a connection from the next one
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::shared_ptr<Lookup> m_lookup;
    std::unique_ptr<QSocketNotifier> m_lookupNotifier;
    QByteArray m_in;
    QByteArray m_out;
    QString m_error;
};
