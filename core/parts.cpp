/*
 * Groups a document's paragraphs into texts sized for a service's limit and puts the translations
 * back on their paragraphs. GroupIntoParts plans the first round; the caller hands each result to
 * Alignment::accept, which either stores it or returns smaller parts to send instead. Outgoing
 * paragraphs lose their own line breaks, so the lines of a result can be counted against the
 * paragraphs sent. Completed translations pass through finish, which feeds the list that
 * takeFinished empties.
 */
#include "core/parts.h"

#include <QRegularExpression>
#include <utility>

#include "text/text.h"

namespace core {
namespace {

// Where CJK scripts and their punctuation begin: text in them needs no
// blank between sentences.
bool EndsWide(const QString& text) { return !text.isEmpty() && text.back().unicode() >= 0x2E80; }

// Joins the translations of pieces (or of the lines a single paragraph came
// back as) with a blank, except after wide text, which takes none.
QString JoinTranslations(const QStringList& translations) {
  QString joined;
  for (const QString& piece : translations) {
    if (piece.isEmpty()) continue;
    if (!joined.isEmpty() && !EndsWide(joined)) joined += u' ';
    joined += piece;
  }
  return joined;
}

// A run of breaks becomes one blank, so a paragraph with an empty line inside is not counted as
// two by SplitResult.
QString OneLine(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  return text::Trim(QString(text).replace(breaks, QStringLiteral(" ")));
}

// The pieces of a paragraph over the limit, without blank ones.
QStringList PiecesOf(const QString& paragraph, qsizetype limit) {
  // Blank pieces are dropped before GroupIntoParts numbers the rest, so the numbers run from 0
  // without gaps and accept can wait for each.
  QStringList pieces;
  for (const QString& piece : text::SplitIntoParts(paragraph, limit))
    if (!text::IsBlank(piece)) pieces.append(text::Trim(piece));
  return pieces;
}

Part WholeParagraphs(const QList<Segment>& segments, const QList<int>& paragraphs) {
  QStringList texts;
  for (const int p : paragraphs) texts.append(segments[p].text);
  return {paragraphs, -1, 0, JoinParagraphs(texts)};
}

}  // namespace

QString JoinParagraphs(const QStringList& paragraphs) {
  QStringList lines;
  for (const QString& paragraph : paragraphs) lines.append(OneLine(paragraph));
  return lines.join(QStringView(kParagraphBreak));
}

QStringList SplitResult(const QString& translated) {
  QStringList paragraphs;
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
  for (const QString& line : translated.split(breaks))
    if (!text::IsBlank(line)) paragraphs.append(text::Trim(line));
  return paragraphs;
}

// Greedy: a paragraph joins the open group while the whole still fits, counting two for each join.
// With a limit of 10 and lengths 4, 4 and 3, the first two make one part (4 + 2 + 4 = 10) and the
// third starts another.
QList<Part> GroupIntoParts(const QList<Segment>& segments, qsizetype limitCodePoints) {
  const qsizetype limit = qMax<qsizetype>(1, limitCodePoints);
  const qsizetype breakLength = QStringView(kParagraphBreak).size();
  QList<Part> parts;
  QList<int> group;
  qsizetype groupLength = 0;
  const auto closeGroup = [&] {
    if (!group.isEmpty()) parts.append(WholeParagraphs(segments, group));
    group.clear();
    groupLength = 0;
  };
  for (int i = 0; i < segments.size(); ++i) {
    if (text::IsBlank(segments[i].text)) continue;
    const qsizetype length = text::CodePointCount(OneLine(segments[i].text));
    if (length > limit) {
      // The open group goes out first, which keeps the parts in document order.
      closeGroup();
      const QStringList pieces = PiecesOf(OneLine(segments[i].text), limit);
      for (int piece = 0; piece < pieces.size(); ++piece)
        parts.append({{i}, piece, int(pieces.size()), pieces[piece]});
      continue;
    }
    if (!group.isEmpty() && groupLength + breakLength + length > limit) closeGroup();
    groupLength += (group.isEmpty() ? 0 : breakLength) + length;
    group.append(i);
  }
  closeGroup();
  return parts;
}

Alignment::Alignment(QList<Segment> segments, qsizetype limitCodePoints)
    : segments_(std::move(segments)), limit_(qMax<qsizetype>(1, limitCodePoints)) {
  parts_ = GroupIntoParts(segments_, limit_);
  translations_.resize(segments_.size());
  done_.resize(segments_.size());
  pieces_.resize(segments_.size());
  // No result will ever come for a blank paragraph. Marking it here and not through finish keeps
  // it out of takeFinished.
  for (int i = 0; i < segments_.size(); ++i)
    if (text::IsBlank(segments_[i].text)) done_[i] = true;
}

QList<Part> Alignment::accept(const Part& part, const QString& translated) {
  if (part.piece >= 0) {
    const int paragraph = part.paragraphs.constFirst();
    Pieces& pieces = pieces_[paragraph];
    // Pieces may come back in any order; came records arrival apart from the text, since a piece's
    // translation may be empty.
    if (pieces.texts.size() < part.pieces) {
      pieces.texts.resize(part.pieces);
      pieces.came.resize(part.pieces);
    }
    // A piece's result is taken whole, whatever its lines.
    pieces.texts[part.piece] = JoinTranslations(SplitResult(translated));
    pieces.came[part.piece] = true;
    if (!pieces.came.contains(false)) finish(paragraph, JoinTranslations(pieces.texts));
    return {};
  }
  const QStringList results = SplitResult(translated);
  if (part.paragraphs.size() == 1) {
    finish(part.paragraphs.constFirst(), JoinTranslations(results));
    return {};
  }
  if (results.size() != part.paragraphs.size()) {
    // Five paragraphs become two and three. At least two are left here, so neither half is empty
    // and repeated halving ends at single paragraphs.
    const qsizetype half = part.paragraphs.size() / 2;
    return {WholeParagraphs(segments_, part.paragraphs.first(half)),
            WholeParagraphs(segments_, part.paragraphs.sliced(half))};
  }
  for (int i = 0; i < results.size(); ++i) finish(part.paragraphs[i], results[i]);
  return {};
}

// A repeated translation replaces the text, but the paragraph is listed as finished just the first
// time, so done_ is tested before it is set.
void Alignment::finish(int paragraph, const QString& translation) {
  translations_[paragraph] = translation;
  if (!done_[paragraph]) finished_.append(paragraph);
  done_[paragraph] = true;
}

bool Alignment::isTranslated(int paragraph) const { return done_.value(paragraph); }

QString Alignment::translation(int paragraph) const {
  return isTranslated(paragraph) ? translations_[paragraph] : QString();
}

QList<int> Alignment::takeFinished() { return std::exchange(finished_, {}); }

// Goes through finish, so takeFinished reports it like a received one; parts() is not changed by
// it.
void Alignment::setTranslation(int paragraph, const QString& translation) {
  if (paragraph >= 0 && paragraph < segments_.size()) finish(paragraph, translation);
}

}  // namespace core
