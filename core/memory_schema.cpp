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
      // 3: each document's paragraphs as its job read them, so that the
      // same document again needs no second reading. A document's row is
      // written with all its segments, in one transaction.
      {QStringLiteral("CREATE TABLE documents ("
                      " document_hash BLOB PRIMARY KEY,"
                      " segments INTEGER NOT NULL,"
                      " saved_at INTEGER NOT NULL) WITHOUT ROWID"),
       QStringLiteral("CREATE TABLE document_segments ("
                      " document_hash BLOB NOT NULL,"
                      " position INTEGER NOT NULL,"
                      " text TEXT NOT NULL,"
                      " page INTEGER NOT NULL,"
                      " box_left REAL, box_top REAL, box_width REAL, box_height REAL,"
                      " PRIMARY KEY (document_hash, position)) WITHOUT ROWID")},
      // 4: the rules a document's kept segments were cut by, so that a
      // document kept under older rules is known as such. Those kept before
      // had the first rules.
      {QStringLiteral("ALTER TABLE documents ADD COLUMN segmentation INTEGER NOT NULL DEFAULT 1")},
      // 5: each kept segment's text size and whether it is a heading (none
      // known for those kept before).
      {QStringLiteral("ALTER TABLE document_segments ADD COLUMN text_size REAL NOT NULL DEFAULT 0"),
       QStringLiteral("ALTER TABLE document_segments ADD COLUMN heading INTEGER NOT NULL DEFAULT 0")},
  };
  return steps;
}

int CurrentMemorySchema() { return int(MemoryMigrations().size()); }

}  // namespace core
