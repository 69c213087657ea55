#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

class DbConnection;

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
    FilterClauses buildClauses(int k);
    // DELETE of the kind's rows, one INSERT per entry, the six switches: all or nothing.
    void save(int k, const TFilterSettings &settings, const std::array<QStringList, 3> &lists);

    // The clause of one category from its entries (pure; literals with quotes doubled).
    static QString clause(const QString &qualifiedColumn, int mode, const QStringList &values);

private:
    QString categoryColumn(int k, int category) const;

    DbConnection &m_connection;
};
