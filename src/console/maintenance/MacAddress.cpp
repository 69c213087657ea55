/*
 * Converts between the six edit boxes and the stored dash-joined form.
 */
#include "MacAddress.h"

std::optional<QString> MacAddress::fromBoxes(const QStringList &boxes)
{
    if (boxes.size() != Bytes)
        return std::nullopt;
    QStringList parts;
    for (const QString &box : boxes) {
        if (box.isEmpty() || box.size() > 2)
            return std::nullopt;
        for (QChar c : box) {
            if (!QStringView(u"0123456789abcdefABCDEF").contains(c))
                return std::nullopt;
        }
        // Pads each value to two upper-case digits: a box holding "a" gives "0A".
        parts.append(QStringLiteral("%1").arg(box.toUInt(nullptr, 16), 2, 16, QLatin1Char('0')).toUpper());
    }
    return parts.join(u'-');
}

QStringList MacAddress::toBoxes(const QString &mac)
{
    QStringList boxes;
    // Reads at offsets 0, 3, ... 15, skipping each dash.
    for (int i = 0; i < Bytes; ++i)
        boxes.append(mac.mid(i * 3, 2));
    return boxes;
}
