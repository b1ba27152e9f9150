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

// Keeps the segments, as cut by today's rules (kSegmentationRules), unless
// the document's are kept already. Runs inside the caller's transaction
// (TranslationMemory::inTransaction); false when a statement failed.
bool KeepDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash,
                          const QList<Segment>& segments);
// The document's segments as they were kept; none when they never were.
std::optional<QList<Segment>> KeptDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash);
// The rules the document's kept segments were cut by; none when none are kept.
std::optional<int> KeptSegmentation(TranslationMemory& memory, const QByteArray& documentHash);
// Forgets the document's kept segments, so that it is read again; what they
// were translated into stays (translations are kept by their source text).
// False when the memory refused.
bool ForgetDocumentSegments(TranslationMemory& memory, const QByteArray& documentHash);

}  // namespace core
