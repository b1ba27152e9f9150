/*
 * Stores a document's segments as numbered rows in document_segments, with one row in documents
 * holding their count and the rules they were cut by. The documents row is what marks a set as
 * kept: it is written after the segments, its presence stops a second save, and its count is
 * checked against the rows when they are loaded. Forgetting a document deletes from both tables,
 * so the next save starts anew.
 */
#include "core/kept_segments.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "core/translation_memory.h"

namespace core {

namespace {

std::optional<int> KeptCount(QSqlDatabase db, const QByteArray& documentHash) {
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("SELECT segments FROM documents WHERE document_hash = ?"))) return std::nullopt;
  query.addBindValue(documentHash);
  if (!query.exec() || !query.next()) return std::nullopt;
  return query.value(0).toInt();
}

}  // namespace

bool KeepDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash,
                          const QList<Segment>& segments) {
  QSqlDatabase db = memory.database();
  // Tests whether the row exists, not its number: a document kept with 0 segments counts as kept.
  if (KeptCount(db, documentHash)) return true;
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO document_segments"
                                    " (document_hash, position, text, page, box_left, box_top, box_width, box_height,"
                                    " text_size, heading) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
    return false;
  // A typed null, bound to all four box columns when a segment has no box.
  const QVariant noBox(QMetaType(QMetaType::Double));
  for (int i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    query.bindValue(0, documentHash);
    query.bindValue(1, i);
    // A null QString would be bound as SQL NULL, so a non-null string takes its place.
    query.bindValue(2, segment.text.isNull() ? QStringLiteral("") : segment.text);
    query.bindValue(3, segment.page);
    query.bindValue(4, segment.box ? QVariant(segment.box->left()) : noBox);
    query.bindValue(5, segment.box ? QVariant(segment.box->top()) : noBox);
    query.bindValue(6, segment.box ? QVariant(segment.box->width()) : noBox);
    query.bindValue(7, segment.box ? QVariant(segment.box->height()) : noBox);
    query.bindValue(8, double(segment.textSize));
    query.bindValue(9, segment.heading ? 1 : 0);
    // Rows inserted before the failure are left to the caller's transaction to roll back. The
    // documents row is not written then, so the set is not marked as kept.
    if (!query.exec()) return false;
  }
  QSqlQuery document(db);
  if (!document.prepare(QStringLiteral("INSERT INTO documents (document_hash, segments, saved_at, segmentation)"
                                       " VALUES (?, ?, ?, ?)")))
    return false;
  document.addBindValue(documentHash);
  document.addBindValue(int(segments.size()));
  document.addBindValue(QDateTime::currentSecsSinceEpoch());
  document.addBindValue(kSegmentationRules);
  return document.exec();
}

std::optional<QList<Segment>> KeptDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash) {
  QSqlDatabase db = memory.database();
  // One read transaction: the count and the rows agree.
  const bool ownTransaction = db.transaction();
  std::optional<QList<Segment>> kept;
  if (const std::optional<int> count = KeptCount(db, documentHash)) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QList<Segment> segments;
    segments.reserve(*count);
    if (query.prepare(QStringLiteral("SELECT text, page, box_left, box_top, box_width, box_height, text_size, heading"
                                     " FROM document_segments WHERE document_hash = ? ORDER BY position"))) {
      query.addBindValue(documentHash);
      // Clearing makes the query inactive, so a failed select skips the reading below and the
      // result stays none.
      if (!query.exec()) query.clear();
    }
    if (query.isActive()) {
      while (query.next()) {
        Segment segment;
        segment.text = query.value(0).toString();
        segment.page = query.value(1).toInt();
        // The four box columns are written together, so a null left edge stands for no box at all.
        if (!query.value(2).isNull())
          segment.box = QRectF(query.value(2).toDouble(), query.value(3).toDouble(), query.value(4).toDouble(),
                               query.value(5).toDouble());
        segment.textSize = query.value(6).toDouble();
        segment.heading = query.value(7).toInt() != 0;
        segments.append(segment);
      }
      // A partial set is refused: with a count of 12 and 11 rows read, the result is none. This
      // also covers a next() that ended early on an error.
      if (segments.size() == *count) kept = std::move(segments);
    }
  }
  // transaction() returns false when the connection already has one open; that one belongs to the
  // caller and is not committed here.
  if (ownTransaction) db.commit();
  return kept;
}

// None also stands for a failed query, so it does not prove that the document has no row.
std::optional<int> KeptSegmentation(TranslationMemory& memory, const QByteArray& documentHash) {
  QSqlQuery query(memory.database());
  if (!query.prepare(QStringLiteral("SELECT segmentation FROM documents WHERE document_hash = ?"))) return std::nullopt;
  query.addBindValue(documentHash);
  if (!query.exec() || !query.next()) return std::nullopt;
  return query.value(0).toInt();
}

bool ForgetDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash) {
  // The document's row goes with its segments, or neither does.
  return memory.inTransaction([&memory, &documentHash] {
    for (const QString& statement : {QStringLiteral("DELETE FROM documents WHERE document_hash = ?"),
                                     QStringLiteral("DELETE FROM document_segments WHERE document_hash = ?")}) {
      QSqlQuery query(memory.database());
      if (!query.prepare(statement)) return false;
      query.addBindValue(documentHash);
      if (!query.exec()) return false;
    }
    return true;
  });
}

}  // namespace core
