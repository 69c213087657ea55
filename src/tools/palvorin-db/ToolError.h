#pragma once

#include <QString>
#include <stdexcept>

// A failure the tool reports as one line on stderr. Usage errors (bad options) exit 2,
// everything else 1.
class ToolError : public std::runtime_error
{
public:
    enum class Kind { Failure, Usage };

    explicit ToolError(const QString &message, Kind kind = Kind::Failure)
        : std::runtime_error(message.toStdString()), m_message{message}, m_kind{kind}
    {
    }
    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    int exitCode() const { return m_kind == Kind::Usage ? 2 : 1; }

private:
    QString m_message;
    Kind m_kind{Kind::Failure};
};
