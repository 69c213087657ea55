#pragma once

#include <QLocalServer>
#include <QObject>

// One helper per user session. A second start (the "message to the supervisor" menu entry)
// asks the running helper to show its chat window and ends.
class SessionInstance : public QObject
{
    Q_OBJECT

public:
    explicit SessionInstance(QObject *parent = nullptr);

    // True when another helper of this session runs: it has been asked to show its window.
    bool askRunning();
    // Becomes the session's helper.
    bool listen();

    static QString serverName();

Q_SIGNALS:
    void showRequested();

private:
    QLocalServer m_server{this};
};
