#pragma once
// A document's segments kept in the translation memory under the hash of
// its file, so that a document translated before (wholly or in part) comes
// back without being read again: the same file gives the same segments.

#include <QByteArray>
#include <QList>
#include <optional>

#include "core/segments.h"

namespace core {

class TranslationMemory;

// Keeps the segments unless the document's are kept already. Runs inside
// the caller's transaction (TranslationMemory::inTransaction); false when a
// statement failed.
bool KeepDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash,
                          const QList<Segment>& segments);
// The document's segments as they were kept; none when they never were.
std::optional<QList<Segment>> KeptDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash);

}  // namespace core
