/*
 * Holds report rows column by column and converts database values into each column's storage. Text
 * cells go into a per-column pool of strings, and each row keeps only an index into that pool.
 * Integer and timestamp cells go into one vector of 64-bit numbers, with Null marking an absent
 * value. Rows are filled whole (appendFrom, appendRow) or cell by cell followed by endRow. Every
 * column must end up with one entry per row, because readers and sortBy index all columns by the
 * same row number.
 */
#include "ReportResult.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <type_traits>

namespace {

// Values that are nearly unique gain nothing from sharing.
bool sharedTexts(const QString &name)
{
    static const QStringList unique{QStringLiteral("URL"), QStringLiteral("TITLE"), QStringLiteral("DOCUMENTO")};
    return !unique.contains(name, Qt::CaseInsensitive);
}

// Counts days from 1970-01-01 to a Gregorian date, negative before it. The year is shifted to
// start in March so the leap day falls last, then split into 400-year eras of 146097 days.
// Example: 2000-03-01 gives era=5, yoe=0, doy=0, doe=0, so 5*146097-719468 = 11017.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Inverse of daysFromCivil, writing through the references. Example: z=0 becomes 719468, era=4,
// doe=135080, yoe=369, doy=306, mp=10, so d=1, m=1 and y=369+1600+1=1970.
void civilFromDays(qint64 z, int &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

template <typename Text>
int codeAt(const Text &s, qsizetype i)
{
    if constexpr (std::is_same_v<Text, QString>)
        return s.at(i).unicode();
    else
        return static_cast<unsigned char>(s.at(i));
}

// Parses exactly count digits into out and fails on the first non-digit; it does no bounds check,
// so callers first make sure from + count fits.
template <typename Text>
bool digits(const Text &s, qsizetype from, int count, int &out)
{
    out = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const int c = codeAt(s, i);
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// "YYYY-MM-DD", optionally followed by " HH:MM:SS" or "THH:MM:SS" and anything after.
template <typename Text>
qint64 parseTimestamp(const Text &s)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The date needs ten characters, a month of 1..12 and a day of 1..31. The time is read only
    // with at least 19 characters and a space or 'T' at position 10, and then its three fields
    // must be digits or the result is Null. Anything after the seconds is ignored. Example:
    // "2024-03-05 10:20:30.5" gives daysFromCivil(2024,3,5)*86400 + 37230, and "2024-03-05" alone
    // gives midnight.
    if (s.size() >= 10 && digits(s, 0, 4, y) && codeAt(s, 4) == '-' && digits(s, 5, 2, mo) && codeAt(s, 7) == '-'
        && digits(s, 8, 2, d) && mo >= 1 && mo <= 12 && d >= 1 && d <= 31) {
        if (s.size() >= 19 && (codeAt(s, 10) == ' ' || codeAt(s, 10) == 'T')
            && !(digits(s, 11, 2, h) && digits(s, 14, 2, mi) && digits(s, 17, 2, se)))
            return ReportResult::Null;
        return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + se;
    }
    return ReportResult::Null;
}

// Keeps only the last two digits of value, which is why dateText writes the year as two halves.
void twoDigits(QChar *out, int value)
{
    out[0] = QLatin1Char(char('0' + value / 10 % 10));
    out[1] = QLatin1Char(char('0' + value % 10));
}

} // namespace

void ReportResult::clear()
{
    m_columns.clear();
    m_rows = 0;
}

ReportResult::Kind ReportResult::kindOf(const QString &name)
{
    static const QStringList times{QStringLiteral("FECHA"), QStringLiteral("HORA"), QStringLiteral("TIME_START"),
                                   QStringLiteral("TIME_END"), QStringLiteral("TIME")};
    static const QStringList numbers{QStringLiteral("VISITAS"), QStringLiteral("SEGUNDOS"), QStringLiteral("HOJAS"),
                                     QStringLiteral("POS"), QStringLiteral("COPIES"), QStringLiteral("PAGES"),
                                     QStringLiteral("ESTADO"), QStringLiteral("TYPE")};
    if (times.contains(name, Qt::CaseInsensitive))
        return Kind::Timestamp;
    if (numbers.contains(name, Qt::CaseInsensitive))
        return Kind::Integer;
    return Kind::Text;
}

// Discards earlier columns and rows; the order of names must match the order cells are later
// appended in.
void ReportResult::setColumns(const QStringList &names)
{
    clear();
    for (const QString &name : names)
        addColumn(name, kindOf(name));
}

void ReportResult::addColumn(const QString &name, Kind kind)
{
    Column column;
    column.name = name.toUpper();
    column.kind = kind;
    column.shareTexts = sharedTexts(name);
    m_columns.push_back(std::move(column));
}

// Trims the wanted name and ignores case, so " visitas" finds VISITAS; with duplicate names the
// first wins.
int ReportResult::columnIndex(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A shared column adds a text to the pool only on first sight. Example: "a", "b", "a" leave values
// {a, b} and texts {0, 1, 0}.
void ReportResult::appendString(Column &column, QString &&text)
{
    if (!column.shareTexts) {
        column.texts.push_back(quint32(column.values.size()));
        column.values.push_back(std::move(text));
        return;
    }
    auto it = column.seenTexts.constFind(text);
    if (it == column.seenTexts.constEnd()) {
        it = column.seenTexts.insert(text, quint32(column.values.size()));
        column.values.push_back(std::move(text));
    }
    column.texts.push_back(it.value());
}

// A null QVariant becomes NullText or Null, and an integer cell that fails toLongLong (such as
// "abc") also becomes Null.
void ReportResult::appendValue(Column &column, const QVariant &value)
{
    switch (column.kind) {
    case Kind::Text:
        if (value.isNull())
            column.texts.push_back(NullText);
        else
            appendString(column, value.toString());
        break;
    case Kind::Integer: {
        bool ok = false;
        const qint64 n = value.isNull() ? Null : value.toLongLong(&ok);
        column.numbers.push_back(value.isNull() || !ok ? Null : n);
        break;
    }
    case Kind::Timestamp:
        column.numbers.push_back(timestampSeconds(value));
        break;
    }
}

// Takes the query's values by position, so its columns must come in the order setColumns received
// them.
void ReportResult::appendFrom(const QSqlQuery &query)
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        appendValue(m_columns[i], query.value(int(i)));
    ++m_rows;
}

// Missing trailing values become null cells and extra values are ignored, so every column still
// gains one cell.
void ReportResult::appendRow(const std::vector<QVariant> &values)
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        appendValue(m_columns[i], i < values.size() ? values[i] : QVariant());
    ++m_rows;
}

// Same pooling as appendString, but keyed by raw UTF-8 in a separate map. The transparent hash and
// std::equal_to<> let find take a string_view, so a std::string is built only for a new value.
void ReportResult::appendText(int column, QByteArrayView utf8)
{
    Column &c = m_columns[std::size_t(column)];
    if (!c.shareTexts) {
        c.texts.push_back(quint32(c.values.size()));
        c.values.push_back(QString::fromUtf8(utf8));
        return;
    }
    // Looked up by the bytes: a repeated value costs no conversion and no allocation.
    const std::string_view key(utf8.data(), std::size_t(utf8.size()));
    auto it = c.seenBytes.find(key);
    if (it == c.seenBytes.end()) {
        it = c.seenBytes.emplace(std::string(key), quint32(c.values.size())).first;
        c.values.push_back(utf8.isEmpty() ? QStringLiteral("") : QString::fromUtf8(utf8));
    }
    c.texts.push_back(it->second);
}

void ReportResult::appendInteger(int column, qint64 value)
{
    m_columns[std::size_t(column)].numbers.push_back(value);
}

void ReportResult::appendTimestampText(int column, QByteArrayView text)
{
    m_columns[std::size_t(column)].numbers.push_back(parseTimestamp(text));
}

void ReportResult::appendValue(int column, const QVariant &value)
{
    appendValue(m_columns[std::size_t(column)], value);
}

void ReportResult::appendNull(int column)
{
    Column &c = m_columns[std::size_t(column)];
    if (c.kind == Kind::Text)
        c.texts.push_back(NullText);
    else
        c.numbers.push_back(Null);
}

// Null cells return a static empty string so a reference can still be returned.
const QString &ReportResult::textAt(const Column &column, int row) const
{
    static const QString none;
    const quint32 ref = column.texts.at(std::size_t(row));
    return ref == NullText ? none : column.values[ref];
}

bool ReportResult::isNull(int row, int column) const
{
    const Column &c = m_columns.at(std::size_t(column));
    if (c.kind == Kind::Text)
        return c.texts.at(std::size_t(row)) == NullText;
    return c.numbers.at(std::size_t(row)) == Null;
}

// Text columns are converted on each call with QString::toLongLong, which gives 0 for empty or
// non-numeric text, so a null text cell reads as 0, not Null.
qint64 ReportResult::integer(int row, int column) const
{
    const Column &c = m_columns.at(std::size_t(column));
    if (c.kind == Kind::Text)
        return textAt(c, row).toLongLong();
    return c.numbers.at(std::size_t(row));
}

QString ReportResult::text(int row, int column) const
{
    const Column &c = m_columns.at(std::size_t(column));
    if (c.kind == Kind::Text)
        return textAt(c, row);
    const qint64 n = c.numbers.at(std::size_t(row));
    if (n == Null)
        return {};
    if (c.kind == Kind::Timestamp)
        return dateText(n) + QLatin1Char(' ') + timeText(n);
    return QString::number(n);
}

// Sorts a permutation of row numbers and then applies it to every column, so rows stay aligned.
// Only the per-row indices and numbers move; the pools are untouched. The stable sort keeps rows
// with equal keys in their earlier order.
void ReportResult::sortBy(int column, bool descending)
{
    std::vector<int> order(static_cast<std::size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    const Column &key = m_columns.at(std::size_t(column));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // A null text compares as an empty string. Null numbers are the smallest qint64, so they
        // come first ascending and last descending.
        if (key.kind == Kind::Text) {
            const QString &x = textAt(key, a);
            const QString &y = textAt(key, b);
            const int cmp = x.compare(y, Qt::CaseInsensitive);
            return descending ? cmp > 0 : cmp < 0;
        }
        const qint64 x = key.numbers[std::size_t(a)];
        const qint64 y = key.numbers[std::size_t(b)];
        return descending ? x > y : x < y;
    });
    for (Column &c : m_columns) {
        if (c.kind == Kind::Text) {
            std::vector<quint32> sorted;
            sorted.reserve(c.texts.size());
            for (int i : order)
                sorted.push_back(c.texts[std::size_t(i)]);
            c.texts = std::move(sorted);
        } else {
            std::vector<qint64> sorted;
            sorted.reserve(c.numbers.size());
            for (int i : order)
                sorted.push_back(c.numbers[std::size_t(i)]);
            c.numbers = std::move(sorted);
        }
    }
}

// A QDateTime uses its own date and time fields with milliseconds dropped, so there is no zone
// conversion. A QDate gives midnight, and anything else is parsed as text.
qint64 ReportResult::timestampSeconds(const QVariant &value)
{
    if (value.isNull())
        return Null;
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return Null;
        const QDate d = dt.date();
        const QTime t = dt.time();
        return daysFromCivil(d.year(), unsigned(d.month()), unsigned(d.day())) * 86400 + t.msecsSinceStartOfDay() / 1000;
    }
    if (value.metaType().id() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return daysFromCivil(d.year(), unsigned(d.month()), unsigned(d.day())) * 86400;
    }
    return parseTimestamp(value.toString());
}

qint64 ReportResult::timestampSeconds(QByteArrayView text)
{
    return parseTimestamp(text);
}

// Rounds the day down for negative seconds: -1 gives days = -1, shown as 31/12/1969. Digits
// overwrite every slash except those at positions 2 and 5.
QString ReportResult::dateText(qint64 seconds)
{
    if (seconds == Null)
        return {};
    qint64 days = seconds / 86400;
    if (seconds % 86400 < 0)
        --days;
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    QString out(10, QLatin1Char('/'));
    QChar *p = out.data();
    twoDigits(p, d);
    twoDigits(p + 3, m);
    twoDigits(p + 6, y / 100);
    twoDigits(p + 8, y % 100);
    return out;
}

// Wraps the seconds into 0..86399 and leaves colons at positions 2 and 5. Example: 37230 gives
// 10:20:30.
QString ReportResult::timeText(qint64 seconds)
{
    if (seconds == Null)
        return {};
    qint64 s = seconds % 86400;
    if (s < 0)
        s += 86400;
    QString out(8, QLatin1Char(':'));
    QChar *p = out.data();
    twoDigits(p, int(s / 3600));
    twoDigits(p + 3, int(s / 60 % 60));
    twoDigits(p + 6, int(s % 60));
    return out;
}
