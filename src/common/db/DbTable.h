#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class DbConnection;

// A whole table with every column bound: step through rows, locate, edit, insert, post,
// delete, re-read. Edits are written by the key column. An empty key column makes the
// table read-only. Values are always bound as parameters.
class DbTable
{
public:
    DbTable(DbConnection &connection, QString tableName, QString keyColumn = QStringLiteral("id"));

    const QString &tableName() const { return m_table; }
    const QString &keyColumn() const { return m_key; }
    bool isReadOnly() const { return m_key.isEmpty(); }
    void open();                 // SELECT * ... ORDER BY key
    void close();
    bool isOpen() const { return m_open; }
    void refresh();              // re-read from the database, keeping the current key when present

    int rowCount() const { return int(m_rows.size()); }
    int position() const { return m_pos; }
    void first() { m_pos = 0; }
    void next() { if (m_pos < rowCount()) ++m_pos; }
    bool eof() const { return m_pos >= rowCount(); }
    const QStringList &columnNames() const { return m_columns; }
    bool hasColumn(const QString &column) const;

    // First row whose column equals value (texts compared without regard to case when asked).
    // Not found: false, and the current row stays.
    bool locate(const QString &column, const QVariant &value, bool caseInsensitive = true);

    // The current row's value (the edit buffer while editing or inserting); null past the
    // last row; throws DbError on an unknown column.
    QVariant value(const QString &column) const;
    void edit();
    void insert();
    void setValue(const QString &column, const QVariant &value);
    // UPDATE of the changed columns, or INSERT of the set columns (the others take their
    // database defaults); the row is then re-read, so a new row shows its key and defaults.
    void post();
    void cancel();
    void deleteRow();            // deletes the current row

private:
    enum class Mode { Browse, Edit, Insert };
    int columnIndex(const QString &column) const;
    int checkedIndex(const QString &column) const;
    void requireWritable(const char *operation) const;
    std::vector<QVariant> readRow(const QVariant &key);
    int findKey(const QVariant &key) const;
    QString qualifiedColumn(int index) const;

    DbConnection &m_connection;
    QString m_table;
    QString m_key;
    QStringList m_columns;
    std::vector<QMetaType> m_types;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_changed;
    int m_keyIndex{-1};
    int m_pos{0};
    Mode m_mode{Mode::Browse};
    bool m_open{false};
};
