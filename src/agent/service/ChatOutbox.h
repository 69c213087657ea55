#pragma once

#include <cstddef>
#include <deque>
#include <string>

// Chat lines typed by users and not yet taken by the console, oldest first. Kept in a file
// of the state folder as well, so that a restart of the agent loses none. A line leaves
// the outbox only when the console has answered the message that carried it.
class ChatOutbox
{
public:
    // Longest text of one message, in characters; a longer line goes as several, in order.
    static constexpr std::size_t kMaxText = 300;
    static constexpr std::size_t kMaxLines = 1000;

    struct Line
    {
        std::string user;
        std::string text;
    };

    explicit ChatOutbox(std::string path = {});

    void enqueue(const std::string &user, const std::string &text);
    bool isEmpty() const { return m_lines.empty(); }
    std::size_t size() const { return m_lines.size(); }
    const Line &front() const { return m_lines.front(); }
    void popFront();

private:
    void load();
    void save() const;

    std::string m_path;
    std::deque<Line> m_lines;
};
