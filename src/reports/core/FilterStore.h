#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

class DbConnection;
class SqlDialect;

// The three exclusion clauses a run appends (each empty or beginning with " AND").
struct FilterClauses
{
    QString users;      // U
    QString computers;  // W
    QString element;    // O
};

// The six opciones values of one filter kind: switch and mode of element, users, computers.
struct TFilterSettings
{
    std::array<bool, 3> activate{false, false, false};
    std::array<int, 3> type{0, 0, 0};   // 0 exclude, 1 keep only, other values apply nothing
    bool operator==(const TFilterSettings &) const = default;
};

// The report exceptions of table FILTERS and the opciones row: reading, the clauses of a
// run, the lists of the filter dialog, and saving a kind as one transaction. No widgets.
class FilterStore
{
public:
    enum Category { Element = 0, Users = 1, Computers = 2 };
    static constexpr int KindCount = 4;

    struct Kind
    {
        QString table;        // T
        QString column;       // L
        QString filterColumn; // C
        QString word;         // f of the opciones columns
        QString dateColumn;
        QString titleKey;
    };
    static const Kind &kind(int k);   // k 0..3
    // "activate_filter_apps_users" and the like.
    static QString switchColumn(int k, int category);
    static QString modeColumn(int k, int category);

    explicit FilterStore(DbConnection &connection) : m_connection{connection} {}

    TFilterSettings readSettings(int k);
    QStringList entries(int k, int category);
    // Values seen in the log during [first, last] that are not entries, sorted (a null is no
    // value one could enter).
    QStringList available(int k, int category, QDate first, QDate last);
    // The clauses match the log against the entries stored in FILTERS (a set the database
    // builds once), so a list of any length costs the same statement text and runs on every
    // backend; no value is written into the statement.
    FilterClauses buildClauses(int k);
    // DELETE of the kind's rows, the entries inserted with bound values (several rows per
    // statement), the six switches: all or nothing.
    void save(int k, const TFilterSettings &settings, const std::array<QStringList, 3> &lists);

    // The clause of one category (pure): " AND " + the log column against the kind's stored
    // entries of filterColumn; mode 0 keeps the rows whose value is none of them (a null
    // value is dropped), mode 1 those whose value is one of them. Empty when the category has
    // no entry or the mode is neither.
    static QString clause(const SqlDialect &dialect, int k, const QString &qualifiedColumn,
                          const QString &filterColumn, int mode, bool hasEntries);
    // INSERT of rowCount entries of one category, values bound as :v0, :v1...
    static QString insertStatement(int k, const QString &filterColumn, int rowCount);
    static constexpr int InsertBatchRows{500};   // within SQL Server's 1000 rows and 2100 parameters

private:
    QString categoryColumn(int k, int category) const;

    DbConnection &m_connection;
};
