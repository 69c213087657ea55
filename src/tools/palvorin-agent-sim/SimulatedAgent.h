#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <random>
#include <vector>

// One simulated workstation agent: its sessions, the message it sends next and what it
// does with the console's reply. The connection itself belongs to the simulator.
class SimulatedAgent
{
public:
    enum class State { Off, Connecting, Connected };
    enum class Command { None, Ping, Off, Logout, Message, Unknown };

    struct Session
    {
        QString user;
        QString application;
        QString path;
        QString title;
    };

    SimulatedAgent(QString host, QString label, bool windows1252);

    const QString &host() const { return m_host; }
    std::vector<Session> &sessions() { return m_sessions; }

    void logOn(std::mt19937_64 &random);
    void logOff(const QString &user);
    // Now and then a user switches window, logs on or (chat probability) types a line.
    QByteArray nextMessage(std::mt19937_64 &random, double chatProbability, int maxUsers);

    // Applies one reply (without its CR); returns what it was. For MSG the user and text.
    Command apply(const QByteArray &reply, QString *user = nullptr, QString *text = nullptr);
    void queueAnswer(const QString &user, const QString &text);

    // Connection bookkeeping kept by the simulator.
    int fd{-1};
    State state{State::Off};
    quint32 generation{0};
    std::array<qint64, 4> sent{};   // send times of the messages awaiting a reply
    int sentFirst{0};
    int sentCount{0};
    QByteArray partial;             // a reply split across reads

private:
    QByteArray encode(const QString &text) const;

    QString m_host;
    QString m_label;
    bool m_windows1252;
    std::vector<Session> m_sessions;
    QByteArray m_report;            // cached "ACK" message, rebuilt after a change
    QString m_answer;               // chat line to send instead of the next report
};
