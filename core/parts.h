#pragma once
// Paragraphs grouped into the parts sent to a translation service, and the
// translations that come back placed on their paragraphs again.
//
// A part is whole paragraphs, at most the service's limit in code points,
// joined by blank lines; services keep paragraph breaks, so the result
// splits back into one translation per paragraph. When the count that comes
// back differs, the part is halved and each half sent again, down to single
// paragraphs, whose result is then taken whole. A paragraph over the limit
// is cut at sentence ends into pieces sent on their own; their translations
// are joined again.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/segments.h"

namespace core {

struct Part {
  QList<int> paragraphs;  // indices into the segments, consecutive, in order
  int piece = -1;         // for a paragraph over the limit: which piece, else -1
  int pieces = 0;         // how many pieces that paragraph has
  QString text;           // what is sent

  bool operator==(const Part&) const = default;
};

// What goes between paragraphs in a part.
inline constexpr char16_t kParagraphBreak[] = u"\n\n";

// Parts in document order. Blank paragraphs are in none: their translation
// is empty.
QList<Part> GroupIntoParts(const QList<Segment>& segments, qsizetype limitCodePoints);

// The paragraphs' texts joined as a part sends them; a paragraph's own line
// breaks become blanks, so that only the joins break lines.
QString JoinParagraphs(const QStringList& paragraphs);

// The result's paragraphs (non-blank lines, trimmed); fewer or more than
// `expected` when the service merged or broke paragraphs.
QStringList SplitResult(const QString& translated);

// Where the translations of one document's paragraphs gather.
class Alignment {
 public:
  Alignment(QList<Segment> segments, qsizetype limitCodePoints);

  // The parts to send first.
  const QList<Part>& parts() const { return parts_; }
  const QList<Segment>& segments() const { return segments_; }

  // Takes a part's result. Returns the parts to send in its place (its two
  // halves) when the paragraphs did not come back one for one, else none.
  QList<Part> accept(const Part& part, const QString& translated);

  // A paragraph's translation is whole (blank ones always are).
  bool isTranslated(int paragraph) const;
  // Its translation; empty until whole.
  QString translation(int paragraph) const;
  // Paragraphs whose translation is whole, in order, since the last call.
  QList<int> takeFinished();
  // Sets a paragraph's translation known from elsewhere (the memory).
  void setTranslation(int paragraph, const QString& translation);

 private:
  void finish(int paragraph, const QString& translation);

  QList<Segment> segments_;
  qsizetype limit_;
  QList<Part> parts_;
  QStringList translations_;
  QList<bool> done_;
  struct Pieces {
    QStringList texts;
    QList<bool> came;
  };
  QList<Pieces> pieces_;  // per paragraph over the limit, its pieces' translations so far
  QList<int> finished_;
};

}  // namespace core
