/*
 * Hashes a document's file and keeps one jobs row for each document, service and direction.
 * FindJob reads that row and SaveJob inserts or updates it. The hash, the service and the text
 * from DirectionKey form the key together, so a change to how one of them is made leaves earlier
 * jobs unfound.
 */
#include "core/job_records.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include "core/translation_memory.h"

namespace core {

QByteArray DocumentHash(const QString& path) { return DocumentHash(path, [] { return false; }); }

QByteArray DocumentHash(const QString& path, const std::function<bool()>& cancelled) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray piece(1 << 20, Qt::Uninitialized);
  for (;;) {
    // Asked before each piece of at most 1 MiB, so giving up takes no longer than one read.
    if (cancelled()) return {};
    const qint64 read = file.read(piece.data(), piece.size());
    // A read error yields no hash rather than the hash of the bytes read so far. An empty file is
    // different: its first read returns 0 and it gets the regular 32-byte hash of no data.
    if (read < 0) return {};
    if (read == 0) break;
    hash.addData(QByteArrayView(piece.constData(), read));
  }
  return hash.result();
}

std::optional<JobRecord> FindJob(TranslationMemory& memory, const QByteArray& documentHash,
                                 const QString& service, Direction direction) {
  QSqlQuery query(memory.database());
  if (!query.prepare(QStringLiteral("SELECT id, path, parts, parts_done, failed_paragraphs, state FROM jobs"
                                    " WHERE document_hash = ? AND service = ? AND direction = ?")))
    return std::nullopt;
  query.addBindValue(documentHash);
  query.addBindValue(service);
  query.addBindValue(DirectionKey(direction));
  // A failed query and a missing row look the same to the caller.
  if (!query.exec() || !query.next()) return std::nullopt;
  JobRecord record;
  record.id = query.value(0).toLongLong();
  record.documentHash = documentHash;
  record.path = query.value(1).toString();
  record.service = service;
  record.direction = direction;
  record.parts = query.value(2).toInt();
  record.partsDone = query.value(3).toInt();
  record.failedParagraphs = query.value(4).toInt();
  record.state = query.value(5).toString();
  return record;
}

// The row is picked by the conflict key, not by record.id.
bool SaveJob(TranslationMemory& memory, JobRecord& record) {
  QSqlQuery query(memory.database());
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // One row per document, service and direction: a new run of the same
  // document takes the row over.
  if (!query.prepare(QStringLiteral(
          "INSERT INTO jobs (document_hash, path, service, direction, parts, parts_done, failed_paragraphs,"
          " state, started_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
          " ON CONFLICT (document_hash, service, direction) DO UPDATE SET path = excluded.path,"
          " parts = excluded.parts, parts_done = excluded.parts_done,"
          " failed_paragraphs = excluded.failed_paragraphs, state = excluded.state,"
          " updated_at = excluded.updated_at")))
    return false;
  query.addBindValue(record.documentHash);
  query.addBindValue(record.path);
  query.addBindValue(record.service);
  query.addBindValue(DirectionKey(record.direction));
  query.addBindValue(record.parts);
  query.addBindValue(record.partsDone);
  query.addBindValue(record.failedParagraphs);
  query.addBindValue(record.state);
  // Bound twice, for started_at and updated_at. The update branch leaves started_at out, so a row
  // taken over keeps its first start time.
  query.addBindValue(now);
  query.addBindValue(now);
  if (!query.exec()) return false;
  // The row is read back because SQLite's last insert id does not identify a row that the conflict
  // branch updated. If it is not found, the id stays 0 and the save still counts as done.
  if (record.id == 0) {
    const std::optional<JobRecord> saved = FindJob(memory, record.documentHash, record.service, record.direction);
    if (saved) record.id = saved->id;
  }
  return true;
}

QString ResumeOffer(const JobRecord& record) {
  return QStringLiteral("继续上次的全文翻译（已完成 %1/%2 段）").arg(record.partsDone).arg(record.parts);
}

}  // namespace core
