#include "core/memory_schema.h"

namespace core {

const QList<QStringList>& MemoryMigrations() {
  static const QList<QStringList> steps{
      // 1: what each service made of each paragraph, one way. The source is
      // kept beside its hash so that a lookup can check it.
      {QStringLiteral("CREATE TABLE translations ("
                      " service TEXT NOT NULL,"
                      " direction TEXT NOT NULL,"
                      " source_hash BLOB NOT NULL,"
                      " source TEXT NOT NULL,"
                      " translation TEXT NOT NULL,"
                      " saved_at INTEGER NOT NULL,"
                      " PRIMARY KEY (service, direction, source_hash)) WITHOUT ROWID")},
      // 2: whole-document jobs, so that one can be resumed after a close or
      // a crash.
      {QStringLiteral("CREATE TABLE jobs ("
                      " id INTEGER PRIMARY KEY,"
                      " document_hash BLOB NOT NULL,"
                      " path TEXT NOT NULL,"
                      " service TEXT NOT NULL,"
                      " direction TEXT NOT NULL,"
                      " parts INTEGER NOT NULL,"
                      " parts_done INTEGER NOT NULL DEFAULT 0,"
                      " failed_paragraphs INTEGER NOT NULL DEFAULT 0,"
                      " state TEXT NOT NULL,"
                      " started_at INTEGER NOT NULL,"
                      " updated_at INTEGER NOT NULL,"
                      " UNIQUE (document_hash, service, direction))")},
  };
  return steps;
}

int CurrentMemorySchema() { return int(MemoryMigrations().size()); }

}  // namespace core
