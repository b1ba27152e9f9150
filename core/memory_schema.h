#pragma once
// The translation memory's tables, as steps from one schema version to the
// next. A file records its version (SQLite's user_version); opening it runs
// the steps it has not had yet, each in its own transaction.

#include <QList>
#include <QStringList>

namespace core {

// Statements that take a file from version i to i + 1 (index i).
const QList<QStringList>& MemoryMigrations();
// The version a file has after every step.
int CurrentMemorySchema();

}  // namespace core
