#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <vector>

class QSqlQuery;

// Rows of a report in memory, column by column: texts (repeated values shared), whole
// numbers and timestamps (seconds of the stored wall-clock time, no time zone). Serves as
// both the rows of the report's statement and the rows the program builds itself (rankings).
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

    bool isNull(int row, int column) const;
    qint64 integer(int row, int column) const;    // numbers and timestamps; Null when null
    QString text(int row, int column) const;      // texts as stored; numbers in decimal
    // Stable in-memory sort by one column (texts compared as text).
    void sortBy(int column, bool descending);

    // Seconds of a timestamp value (QDateTime or text "YYYY-MM-DD HH:MM:SS[.fff]" / ISO 'T').
    static qint64 timestampSeconds(const QVariant &value);
    static QString dateText(qint64 seconds);      // dd/mm/yyyy
    static QString timeText(qint64 seconds);      // hh:nn:ss

private:
    struct Column
    {
        QString name;
        Kind kind{Kind::Text};
        bool shareTexts{true};
        std::vector<QString> texts;
        std::vector<qint64> numbers;
        QHash<QString, QString> seen;
    };
    void appendValue(Column &column, const QVariant &value);

    std::vector<Column> m_columns;
    int m_rows{0};
};
