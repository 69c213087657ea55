#pragma once

#include "DemoValue.h"

#include <sqlite3.h>

// Rows written through prepared statements straight on the SQLite handle, shared by the demo
// and import sinks.
namespace SqliteRows {

// Binds the values to parameters 1..count. False when SQLite refuses one.
bool bind(sqlite3_stmt *statement, const DemoValue *values, int count);
// Runs the statement once and resets it for the next row. False when the step failed.
bool step(sqlite3_stmt *statement);

} // namespace SqliteRows
