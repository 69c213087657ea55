#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <string>

struct ActiveWindow;

// The helper's connection to the agent service. Reports the active window, hands over
// the lines the user types and receives the supervisor's lines and notices. A typed line
// is kept until the service confirms it has it, and sent again, in order, after the
// service comes back: none is lost.
class SessionClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kMaxRetryMs = 30000;

    explicit SessionClient(QString socketPath, QObject *parent = nullptr);
    ~SessionClient() override;

    void start();
    void reportWindow(const QString &application, const QString &path, const QString &title);
    void sendChat(const QString &text);
    int unconfirmed() const { return int(m_pending.size()); }
    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

Q_SIGNALS:
    void supervisorLine(const QString &text);
    void notice(const QString &text);

private:
    struct Pending
    {
        qint64 sequence;
        QString text;
    };

    void connectToService();
    void connected();
    void lost();
    void read();
    void write(const QStringList &fields);

    QString m_path;
    QString m_instance;
    QLocalSocket m_socket{this};
    QTimer m_retry{this};
    int m_retryMs{kFirstRetryMs};
    std::string m_buffer;
    QStringList m_window;
    std::deque<Pending> m_pending;
    qint64 m_nextSequence{1};
};
