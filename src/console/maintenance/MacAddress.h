#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A workstation's MAC address as the console stores it: six bytes, two upper-case
// hexadecimal digits each, joined by "-".
class MacAddress
{
public:
    static constexpr int Bytes{6};

    // From the six boxes of the modify dialog, each already trimmed: one or two hexadecimal
    // digits each ("A" is 0A); nothing when a box is empty or holds anything else.
    static std::optional<QString> fromBoxes(const QStringList &boxes);
    // The six two-character parts of a stored address (characters 1-2, 4-5, ... 16-17).
    static QStringList toBoxes(const QString &mac);
};
