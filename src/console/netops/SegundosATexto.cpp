/*
 * Turns a signed count of seconds into hours, minutes and seconds text, with hours unpadded and
 * minutes and seconds padded to two digits. For example, -3725 gives 3725 / 3600 = 1 hour, 125 /
 * 60 = 2 minutes and 5 seconds, so "-1:02:05".
 */
#include "SegundosATexto.h"

QString SegundosATexto(qint64 segundos)
{
    const bool negative = segundos < 0;
    // Magnitude in unsigned arithmetic, so the lowest qint64 is no overflow.
    const quint64 total = negative ? quint64(0) - quint64(segundos) : quint64(segundos);
    // Hours do not wrap at 24: 90000 gives 25 hours, "25:00:00".
    const quint64 hours = total / 3600;
    const quint64 minutes = (total % 3600) / 60;
    const quint64 seconds = total % 60;
    return (negative ? QStringLiteral("-") : QString())
        % QString::number(hours) % u':'
        % QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) % u':'
        % QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}
