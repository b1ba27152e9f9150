/*
 * Sets a page's translated paragraphs near the places of their sources. Each one gets a column, is
 * laid out at its base size, shrunk if it would run into what stands below, and then placed line
 * by line around lines already there. Once a paragraph runs past the bottom, its rest and all
 * later paragraphs go to continuation pages, in order. Pages own the text layouts, and placed
 * lines refer to them by index. Paragraphs must be placed in list order, since each one sees only
 * the lines placed before it.
 */
#include "bilingual/translation_layout.h"

#include "bilingual/translation_fonts.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace bilingual {
namespace {

constexpr qreal kParagraphGap = 2.0;
constexpr qreal kColumnGap = 6.0;
constexpr qreal kEdgeMargin = 18.0;
constexpr qreal kShrinkStep = 0.5;
constexpr qreal kNarrowestColumn = 48.0;

// Text ready for layout. The first line and the lines after it have separate indents, so that a
// list item can hang under its marker and a continued piece can start at the hanging indent.
struct PreparedText {
  QString text;
  QColor colour;
  QFont font;
  qreal firstIndent = 0;
  qreal restIndent = 0;
};

// A source size below the minimum is raised to it, so the result can serve as the upper limit when
// shrinking.
qreal BaseSize(const Paragraph& paragraph) {
  if (paragraph.fontSize > 0) return std::max(paragraph.fontSize, kMinimumFontSize);
  return paragraph.kind == ParagraphKind::Heading ? kHeadingFontSize : kBodyFontSize;
}

// A list item keeps its marker, or gets a bullet when the translation lost it.
QString ListMarker(const QString& text) {
  // The match takes in the spaces around the marker, so its width is the distance to the first
  // letter of the item: "12. Text" gives "12. ".
  static const QRegularExpression marker(
      QStringLiteral(R"(^\s*(?:[•▪◦●■·\-–*]|\(?\d{1,3}[.)、]|[（(]\d{1,3}[)）]|[a-zA-Z][.)])\s*)"));
  const QRegularExpressionMatch match = marker.match(text);
  return match.hasMatch() ? match.captured(0) : QString();
}

// Called again for every size tried, because the font and the marker's width both change with it.
// An untranslated paragraph shows its source behind the mark, in the mark's colour, and a list
// item among them gets no bullet or hanging indent.
PreparedText Prepare(const Paragraph& paragraph, qreal size, QPaintDevice* device) {
  PreparedText prepared;
  if (paragraph.translation) {
    prepared.text = *paragraph.translation;
    prepared.colour = Qt::black;
  } else {
    prepared.text = UntranslatedMark() + paragraph.source;
    prepared.colour = UntranslatedColour();
  }
  // QTextLayout breaks lines only at line separators.
  prepared.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  prepared.font = FontFor(size, paragraph.kind == ParagraphKind::Heading);
  if (paragraph.kind == ParagraphKind::ListItem && paragraph.translation) {
    QString marker = ListMarker(prepared.text);
    if (marker.isEmpty()) {
      marker = QStringLiteral("• ");
      prepared.text.prepend(marker);
    }
    // Measured with the device used for layout, so that later lines start under the text rather
    // than under the marker.
    prepared.restIndent = QFontMetricsF(prepared.font, device).horizontalAdvance(marker);
  }
  return prepared;
}

// Breaks the text into lines stacked from y = 0 and reports their total height. Positions are
// relative to the layout; Place later moves each line to its spot on the page.
std::unique_ptr<QTextLayout> BuildLayout(const PreparedText& prepared, qreal width,
                                         QPaintDevice* device, qreal* height) {
  auto layout = std::make_unique<QTextLayout>(prepared.text, prepared.font, device);
  QTextOption option;
  // A word wider than the column is broken inside rather than left to run out of it.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->beginLayout();
  qreal y = 0;
  for (bool first = true;; first = false) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    const qreal indent = first ? prepared.firstIndent : prepared.restIndent;
    // An indent as wide as the column would leave no width, so at least one point is kept.
    line.setLineWidth(std::max(width - indent, 1.0));
    line.setPosition(QPointF(indent, y));
    y += line.height();
  }
  layout->endLayout();
  *height = y;
  return layout;
}

// Ranges that only touch do not overlap: 10 to 20 and 20 to 30 can stand next to each other.
bool Overlaps(qreal a0, qreal a1, qreal b0, qreal b1) { return a0 < b1 && b0 < a1; }

struct Column {
  qreal left = 0;
  qreal right = 0;
};

// The source column widened to the right: up to the text's right edge, but
// not into a paragraph that stands beside this one.
Column ColumnOf(const QList<Paragraph>& paragraphs, qsizetype index, QSizeF pageSize) {
  const QRectF box = paragraphs[index].box;
  qreal textRight = box.right();
  for (const Paragraph& other : paragraphs) textRight = std::max(textRight, other.box.right());
  // Starts from the furthest right edge of any paragraph. For a box from 50 to 200 on a page whose
  // text reaches 550, a neighbour at 300 on the same height brings the right edge back to 294.
  Column column{std::clamp(box.left(), 0.0, pageSize.width() - 1), textRight};
  for (qsizetype i = 0; i < paragraphs.size(); ++i) {
    const QRectF other = paragraphs[i].box;
    if (i == index || !Overlaps(box.top(), box.bottom(), other.top(), other.bottom())) continue;
    if (other.left() >= box.right() - 1) column.right = std::min(column.right, other.left() - kColumnGap);
  }
  // The gap may not cut into the paragraph's own box: a neighbour at 202 would give 196, and this
  // restores 200. The minimum width comes next, and the page edge has the last word.
  column.right = std::max(column.right, box.right());
  if (column.right - column.left < kNarrowestColumn) column.right = column.left + kNarrowestColumn;
  column.right = std::min(column.right, pageSize.width());
  column.left = std::min(column.left, column.right - 1);
  return column;
}

// A paragraph or the rest of one that still needs a place, with its index in the list, which keeps
// its lines recognisable as its own.
struct Pending {
  PreparedText text;
  int paragraph = -1;
};

// Places lines on one page and keeps what they take, so that no two overlap.
class PagePlacer {
 public:
  PagePlacer(TranslationPage* page, qreal bottom) : page_(page), bottom_(bottom) {}

  // The first top at or below y where a line of the given height fits in the
  // column without touching another paragraph's line.
  qreal FreeTop(qreal y, const Column& column, qreal height, int owner) const {
    // A move down can run into a line checked earlier, so the search repeats until a full pass
    // moves nothing. It ends because y only grows and passes each blocking line for good.
    for (bool moved = true; moved;) {
      moved = false;
      for (const PlacedLine& placed : page_->lines) {
        // Lines of the same paragraph do not push each other, so they follow without the paragraph
        // gap.
        if (placed.paragraph == owner) continue;
        const QRectF& r = placed.rect;
        if (!Overlaps(column.left, column.right, r.left(), r.right())) continue;
        if (Overlaps(y, y + height, r.top() - kParagraphGap, r.bottom() + kParagraphGap)) {
          y = r.bottom() + kParagraphGap;
          moved = true;
        }
      }
    }
    return y;
  }

  // The lowest bottom the text starting at y may reach before it meets a line
  // already placed in its column.
  qreal RoomBottom(qreal y, const Column& column) const {
    qreal limit = bottom_;
    for (const PlacedLine& placed : page_->lines) {
      const QRectF& r = placed.rect;
      if (Overlaps(column.left, column.right, r.left(), r.right()) && r.top() >= y)
        limit = std::min(limit, r.top() - kParagraphGap);
    }
    return limit;
  }

  // Places the lines from firstLine on; returns the first line that did not
  // fit above the bottom, or -1 when all did.
  int Place(std::unique_ptr<QTextLayout> layout, const QColor& colour, const Column& column,
            qreal top, int owner, int firstLine = 0) {
    // Lines refer to their layout by index, so the vectors may grow. Layouts and colours are added
    // in pairs and must stay in step.
    const int layoutIndex = int(page_->layouts.size());
    // The page takes over the layout even when no line fits, so a caller's plain pointer stays
    // usable for finding where the text stopped.
    QTextLayout* text = layout.get();
    page_->layouts.push_back(std::move(layout));
    page_->colours.push_back(colour);
    qreal y = top;
    for (int i = firstLine; i < text->lineCount(); ++i) {
      const QTextLine line = text->lineAt(i);
      // Each line searches again from where the last one ended, so a paragraph can continue below
      // a line that stands in its way.
      y = FreeTop(y, column, line.height(), owner);
      if (y + line.height() > bottom_) return i;
      PlacedLine placed;
      placed.layout = layoutIndex;
      placed.line = i;
      // A line is drawn at its own offset inside the layout, so that offset is taken off here. A
      // line at 30 in its layout that belongs at 105 gets the origin 75.
      placed.origin = QPointF(column.left, y - line.y());
      // The whole column width is claimed, not just the width of the text, so nothing is set in
      // the empty end of a short line.
      placed.rect = QRectF(column.left, y, column.right - column.left, line.height());
      placed.paragraph = owner;
      page_->lines.push_back(placed);
      y += line.height();
    }
    return -1;
  }

 private:
  TranslationPage* page_;
  qreal bottom_;
};

PreparedText NoteText(const QString& note) {
  PreparedText prepared;
  prepared.text = note;
  prepared.colour = UntranslatedColour();
  prepared.font = FontFor(kMinimumFontSize + 1, false);
  return prepared;
}

// The text after the lines that were placed, to be laid out again at the
// continuation's width.
PreparedText Remainder(const PreparedText& whole, const QTextLayout& layout, int firstLine) {
  // textStart counts from the start of the laid-out text, so layout must have been built from
  // whole. The text already holds any added bullet, so none is added again.
  PreparedText rest = whole;
  rest.text = whole.text.mid(layout.lineAt(firstLine).textStart());
  rest.firstIndent = whole.restIndent;
  return rest;
}

void LayOutContinuations(std::vector<Pending> pending, QSizeF pageSize, int pageNumber,
                         const QList<Paragraph>& paragraphs, QPaintDevice* device,
                         std::vector<TranslationPage>* pages) {
  qreal left = pageSize.width(), right = 0;
  for (const Paragraph& p : paragraphs) {
    left = std::min(left, p.box.left());
    right = std::max(right, p.box.right());
  }
  // The left margin follows the source up to 36 points: text that starts at 72 continues at 36,
  // which leaves more width.
  left = std::clamp(left, 0.0, kEdgeMargin * 2);
  right = std::clamp(right, std::min(left + 200, pageSize.width()), pageSize.width() - left);
  const Column column{left, std::max(right, left + kNarrowestColumn)};
  const qreal bottom = pageSize.height() - kEdgeMargin;
  while (!pending.empty()) {
    pages->emplace_back();
    // The reference holds for this turn only, since adding the next page may move the pages in
    // memory.
    TranslationPage& page = pages->back();
    page.size = pageSize;
    PagePlacer placer(&page, bottom);
    const QString note = QStringLiteral("（接第 %1 页译文）").arg(pageNumber);
    qreal height = 0;
    const PreparedText noteText = NoteText(note);
    // The note belongs to owner -1, which no paragraph has, so the text below keeps clear of it.
    placer.Place(BuildLayout(noteText, column.right - column.left, device, &height),
                 noteText.colour, column, kEdgeMargin, -1);
    std::vector<Pending> next;
    for (size_t i = 0; i < pending.size(); ++i) {
      auto layout = BuildLayout(pending[i].text, column.right - column.left, device, &height);
      // A height of 1 is enough to find the end of what is placed; Place checks again with the
      // real line height.
      const qreal top = placer.FreeTop(kEdgeMargin, column, 1, pending[i].paragraph);
      QTextLayout* laid = layout.get();
      const int stoppedAt = placer.Place(std::move(layout), pending[i].text.colour, column, top,
                                         pending[i].paragraph);
      if (stoppedAt < 0) continue;
      if (stoppedAt == 0 && page.lines.size() <= 1) {
        // Not even one line fits below the note (a page a few points tall):
        // stop rather than add pages without end.
        return;
      }
      // The unplaced rest goes first and the untouched paragraphs follow, so the reading order
      // carries over to the next page.
      next.push_back({Remainder(pending[i].text, *laid, stoppedAt), pending[i].paragraph});
      next.insert(next.end(), pending.begin() + qsizetype(i) + 1, pending.end());
      break;
    }
    pending = std::move(next);
  }
}

}  // namespace

QString UntranslatedMark() { return QStringLiteral("〔未译〕"); }
QColor UntranslatedColour() { return QColor(128, 128, 128); }

// Returns at least one page: the first stands beside the source page, and others are added only
// for text that ran over.
std::vector<TranslationPage> LayOutTranslation(const QList<Paragraph>& paragraphs,
                                               QSizeF pageSize, int pageNumber,
                                               QPaintDevice* device) {
  std::vector<TranslationPage> pages(1);
  pages[0].size = pageSize;
  qreal lowestSource = 0;
  for (const Paragraph& p : paragraphs) lowestSource = std::max(lowestSource, p.box.bottom());
  // Text may go as low as the source did, but not into the last 4 points. On a page 792 high the
  // limit is 756 for a source ending at 700, 780 for one ending at 780, and 788 for one ending at
  // 791.
  const qreal bottom = std::min(std::max(lowestSource, pageSize.height() - 2 * kEdgeMargin),
                                pageSize.height() - 4);
  // The placer points into pages, so it must not be used once continuation pages have been added.
  PagePlacer placer(&pages[0], bottom);
  if (paragraphs.isEmpty()) {
    const PreparedText note = NoteText(QStringLiteral("（本页没有可翻译的文字）"));
    const Column column{kEdgeMargin, pageSize.width() - kEdgeMargin};
    qreal height = 0;
    placer.Place(BuildLayout(note, column.right - column.left, device, &height), note.colour,
                 column, kEdgeMargin, -1);
    return pages;
  }

  std::vector<Pending> overflow;
  for (qsizetype i = 0; i < paragraphs.size(); ++i) {
    const Paragraph& paragraph = paragraphs[i];
    qreal size = BaseSize(paragraph);
    // After the first overflow, later paragraphs go on to the continuation even if they would fit
    // here; otherwise they would be read before the rest of an earlier one.
    if (!overflow.empty()) {
      overflow.push_back({Prepare(paragraph, size, device), int(i)});
      continue;
    }
    const Column column = ColumnOf(paragraphs, i, pageSize);
    const qreal width = column.right - column.left;
    PreparedText prepared = Prepare(paragraph, size, device);
    qreal height = 0;
    auto layout = BuildLayout(prepared, width, device, &height);
    const qreal firstLine = layout->lineCount() > 0 ? layout->lineAt(0).height() : 0;
    // The source's top is where the text should start; lines already placed can only push it
    // lower.
    const qreal top = placer.FreeTop(std::max(paragraph.box.top(), 0.0), column, firstLine, int(i));
    qreal roomBottom = placer.RoomBottom(top, column);
    for (qsizetype j = i + 1; j < paragraphs.size(); ++j) {
      const QRectF later = paragraphs[j].box;
      // Leaves later paragraphs their own starting places. One whose source starts at or above top
      // sets no limit, and will be moved down by FreeTop when its turn comes.
      if (later.top() > top + 1 && Overlaps(column.left, column.right, later.left(), later.right()))
        roomBottom = std::min(roomBottom, later.top() - kParagraphGap);
    }
    const qreal room = roomBottom - top;
    if (height > room) {
      // Height goes about with the square of the size: start near the answer
      // rather than stepping down from the top, then settle on the largest
      // step that fits.
      const qreal base = size;
      // At size 12 with height 150 and room 100, the guess is 9.8, which rounds down to 9.5 before
      // the minimum applies. Without any room the minimum is taken at once.
      const qreal guess = room > 0 ? size * std::sqrt(room / height) : kMinimumFontSize;
      size = std::clamp(std::floor(guess / kShrinkStep) * kShrinkStep, kMinimumFontSize, base);
      prepared = Prepare(paragraph, size, device);
      layout = BuildLayout(prepared, width, device, &height);
      // The base size is left out because it has already proved too tall. A larger size is built
      // separately, so the last one that fitted is still at hand when it fails.
      while (height <= room && size + kShrinkStep < base) {
        PreparedText larger = Prepare(paragraph, size + kShrinkStep, device);
        qreal largerHeight = 0;
        auto largerLayout = BuildLayout(larger, width, device, &largerHeight);
        if (largerHeight > room) break;
        size += kShrinkStep;
        prepared = std::move(larger);
        layout = std::move(largerLayout);
        height = largerHeight;
      }
      // Corrects a guess that was too large. Text still too tall at the minimum is placed anyway:
      // it runs past its room, later paragraphs move down, and only what passes the page bottom
      // overflows.
      while (height > room && size > kMinimumFontSize) {
        size = std::max(kMinimumFontSize, size - kShrinkStep);
        prepared = Prepare(paragraph, size, device);
        layout = BuildLayout(prepared, width, device, &height);
      }
    }
    QTextLayout* laid = layout.get();
    const int stoppedAt = placer.Place(std::move(layout), prepared.colour, column, top, int(i));
    if (stoppedAt >= 0) {
      // The rest goes on at the source's size: the continuation has room.
      PreparedText rest = Prepare(paragraph, BaseSize(paragraph), device);
      rest.text = prepared.text.mid(laid->lineAt(stoppedAt).textStart());
      rest.firstIndent = rest.restIndent;
      overflow.push_back({rest, int(i)});
    }
  }
  if (!overflow.empty())
    LayOutContinuations(std::move(overflow), pageSize, pageNumber, paragraphs, device, &pages);
  return pages;
}

}  // namespace bilingual
