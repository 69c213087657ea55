#pragma once

#include <QString>

// One line of secret text from standard input: from a terminal after a prompt on stderr,
// with echo off while it is typed; from a pipe or file, its first line.
class SecretInput
{
public:
    static constexpr int MaxLength{4096};   // bytes of one line

    // Throws ToolError (usage) when standard input ends before a line.
    static QString readLine(const QString &prompt);
};
