#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QSqlQuery;

// Rows of a report in memory, column by column: texts (each distinct value stored once and
// referred to by number), whole numbers and timestamps (seconds of the stored wall-clock
// time, no time zone), formatted only when shown. Serves as both the rows of the report's
// statement and the rows the program builds itself (rankings).
class ReportResult
{
public:
    enum class Kind { Text, Integer, Timestamp };
    static constexpr qint64 Null = std::numeric_limits<qint64>::min();

    void clear();
    // Column kinds follow the names: FECHA, HORA, TIME_START, TIME_END and TIME are timestamps;
    // counts, seconds, sheets, states and kinds are numbers; the rest text.
    void setColumns(const QStringList &names);
    void addColumn(const QString &name, Kind kind);
    static Kind kindOf(const QString &name);

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    QString columnName(int column) const { return m_columns.at(std::size_t(column)).name; }
    Kind columnKind(int column) const { return m_columns.at(std::size_t(column)).kind; }
    int columnIndex(const QString &name) const;   // case ignored; -1 when absent

    // Appends the current row of an executed query (columns in statement order).
    void appendFrom(const QSqlQuery &query);
    void appendRow(const std::vector<QVariant> &values);
    // A row cell by cell: one call per column, in order, then endRow(). appendText suits
    // text columns, appendInteger number columns, appendTimestampText timestamp columns;
    // appendValue and appendNull suit any.
    void appendText(int column, QByteArrayView utf8);
    void appendInteger(int column, qint64 value);
    void appendTimestampText(int column, QByteArrayView text);
    void appendValue(int column, const QVariant &value);
    void appendNull(int column);
    void endRow() { ++m_rows; }

    bool isNull(int row, int column) const;
    qint64 integer(int row, int column) const;    // numbers and timestamps; Null when null
    QString text(int row, int column) const;      // texts as stored; numbers in decimal
    // Stable in-memory sort by one column (texts compared as text).
    void sortBy(int column, bool descending);

    // Seconds of a timestamp value (QDateTime or text "YYYY-MM-DD HH:MM:SS[.fff]" / ISO 'T').
    static qint64 timestampSeconds(const QVariant &value);
    static qint64 timestampSeconds(QByteArrayView text);
    static QString dateText(qint64 seconds);      // dd/mm/yyyy
    static QString timeText(qint64 seconds);      // hh:nn:ss

private:
    static constexpr quint32 NullText = std::numeric_limits<quint32>::max();
    struct BytesHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct Column
    {
        QString name;
        Kind kind{Kind::Text};
        bool shareTexts{true};
        std::vector<quint32> texts;      // per row: index in values, NullText when null
        std::vector<QString> values;
        std::vector<qint64> numbers;
        // Values already held, by their UTF-8 bytes or by their text (whichever way they came).
        std::unordered_map<std::string, quint32, BytesHash, std::equal_to<>> seenBytes;
        QHash<QString, quint32> seenTexts;
    };
    static void appendValue(Column &column, const QVariant &value);
    static void appendString(Column &column, QString &&text);
    const QString &textAt(const Column &column, int row) const;

    std::vector<Column> m_columns;
    int m_rows{0};
};
