#include "SecretInput.h"
#include "ToolError.h"

#include <cstdio>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Terminal echo off for as long as it lives. TCSANOW, not TCSAFLUSH: a line typed ahead of the
// switch (a fast typist, or a program answering the prompt) must not be thrown away.
class EchoOff
{
public:
    EchoOff()
    {
        if (::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_active = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios m_saved{};
    bool m_active{false};
};

} // namespace

QString SecretInput::readLine(const QString &prompt)
{
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    std::string line;
    bool gotLine = false;
    {
        std::optional<EchoOff> echoOff;
        if (terminal) {
            echoOff.emplace();   // before the prompt, so nothing typed after it is echoed
            std::fputs(prompt.toUtf8().constData(), stderr);
            std::fflush(stderr);
        }
        int c = 0;
        while ((c = std::getchar()) != EOF) {
            gotLine = true;
            if (c == '\n')
                break;
            if (line.size() >= std::size_t(MaxLength))
                throw ToolError(QStringLiteral("the password on standard input is longer than %1 bytes").arg(MaxLength),
                                ToolError::Kind::Usage);
            line.push_back(char(c));
        }
    }
    if (!gotLine)
        throw ToolError(QStringLiteral("no password on standard input"),
                        ToolError::Kind::Usage);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}
