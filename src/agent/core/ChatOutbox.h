#pragma once

#include <QString>

#include <deque>

// Chat lines typed by users and not yet taken by the console, oldest first. Kept in a file
// of the state folder as well, so that a restart of the agent loses none. A line leaves
// the outbox only when the console has answered the message that carried it.
class ChatOutbox
{
public:
    // Longest text of one message; a longer line goes as several, in order.
    static constexpr qsizetype kMaxText = 300;
    static constexpr std::size_t kMaxLines = 1000;

    struct Line
    {
        QString user;
        QString text;
    };

    explicit ChatOutbox(QString path = {});

    void enqueue(const QString &user, const QString &text);
    bool isEmpty() const { return m_lines.empty(); }
    std::size_t size() const { return m_lines.size(); }
    const Line &front() const { return m_lines.front(); }
    void popFront();

private:
    void load();
    void save() const;

    QString m_path;
    std::deque<Line> m_lines;
};
