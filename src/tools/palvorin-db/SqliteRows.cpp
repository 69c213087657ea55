/*
 * Binds one row of DemoValues to a prepared statement's parameters and runs it, so a sink writes
 * each row as bind() then step(). Resetting the statement after every step lets the same prepared
 * statement take the next row.
 */
#include "SqliteRows.h"

namespace SqliteRows {

bool bind(sqlite3_stmt *statement, const DemoValue *values, int count)
{
    for (int i = 0; i < count; ++i) {
        const DemoValue &v = values[i];
        int rc = SQLITE_OK;
        switch (v.kind) {
        case DemoValue::Kind::Null:
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case DemoValue::Kind::Integer:
        // A Boolean goes in as the integer held in number, like an Integer.
        case DemoValue::Kind::Boolean:
            rc = sqlite3_bind_int64(statement, i + 1, v.number);
            break;
        case DemoValue::Kind::Text:
            // SQLITE_STATIC makes SQLite read the text where it lies without copying it, so the
            // bytes must stay unchanged until the statement has been stepped.
            rc = sqlite3_bind_text(statement, i + 1, v.text, v.size, SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool step(sqlite3_stmt *statement)
{
    const int rc = sqlite3_step(statement);
    // The reset runs whether or not the step succeeded, so the statement is ready for the next
    // bind either way.
    sqlite3_reset(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

} // namespace SqliteRows
