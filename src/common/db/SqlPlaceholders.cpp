/*
 * Scans a SQL statement once, left to right, and records each ":name" placeholder with its span
 * and bare name. It steps over quoted texts and names, "--" comments up to the newline, and "::"
 * casts, so none of their colons count.
 */
#include "SqlPlaceholders.h"

std::vector<SqlPlaceholder> SqlPlaceholders::find(const QString &sql, bool bracketQuotes)
{
    std::vector<SqlPlaceholder> found;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    const auto skipUntil = [&](QChar close) {
        ++i;
        while (i < n) {
            if (sql.at(i) == close) {
                // A doubled closing quote stands for itself.
                if (i + 1 < n && sql.at(i + 1) == close && close != QLatin1Char(']')) {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    const auto startsName = [&](qsizetype at) {
        return at < n && (sql.at(at).isLetter() || sql.at(at) == QLatin1Char('_'));
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            skipUntil(c);
        } else if (bracketQuotes && c == QLatin1Char('[')) {
            skipUntil(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            i += 2;
        } else if (c == QLatin1Char(':') && startsName(i + 1) && (i == 0 || !sql.at(i - 1).isLetterOrNumber())) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            // For "x = :id1" this records start 4, end 8 and name "id1".
            found.push_back({i, j, sql.mid(i + 1, j - i - 1)});
            i = j;
        } else {
            ++i;
        }
    }
    return found;
}
