#include "text/document_reader.h"
#include "text/rtf_reader.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace text {

namespace {

// Every font size costs the text layout a font of its own, and many sizes
// cost it more than linearly: a document with thousands of sizes froze the
// pane for minutes. Real documents use a handful; past this many, a new size
// becomes the nearest one already in use.
constexpr size_t kMaxFontSizes = 64;

// Each change of format is a piece the text layout looks its font up for: a
// block of 2000 pieces (a paragraph of a colour per character) held the
// window for 50 ms each time it was laid out. Past this many changes a
// paragraph goes on in a continuation block, as a long one does; real
// paragraphs change format far less often.
constexpr qsizetype kBlockFormatChanges = 256;

class FontSizes {
 public:
  int take(int halfPoints) {
    const auto at = used_.lower_bound(halfPoints);
    if (at != used_.end() && *at == halfPoints) return halfPoints;
    if (used_.size() < kMaxFontSizes) return *used_.insert(halfPoints).first;
    if (at == used_.end()) return *std::prev(at);
    if (at == used_.begin()) return *at;
    const int above = *at;
    const int below = *std::prev(at);
    return halfPoints - below <= above - halfPoints ? below : above;
  }

 private:
  std::set<int> used_;
};

}  // namespace

// Documents use a handful of formats over and over; a hostile one uses tens
// of thousands, so they are looked up, not searched.
struct RtfWriter::Formats {
  using Key = std::tuple<bool, bool, bool, int, bool, QRgb>;
  std::map<Key, QTextCharFormat> known;
  FontSizes sizes;

  const QTextCharFormat& of(RtfRunFormat format) {
    format.halfPoints = sizes.take(format.halfPoints);
    const Key key{format.bold, format.italic, format.underline, format.halfPoints, format.color.isValid(),
                  format.color.isValid() ? format.color.rgba() : 0};
    auto found = known.find(key);
    if (found == known.end()) found = known.emplace(key, RtfCharFormat(format)).first;
    return found->second;
  }
};

RtfWriter::RtfWriter(RtfContent content) : content_(std::move(content)), formats_(std::make_unique<Formats>()) {
  for (const RtfParagraph& paragraph : content_.paragraphs)
    for (const RtfRun& run : paragraph.runs) characters_ += run.text.size();
}

RtfWriter::~RtfWriter() = default;

bool RtfWriter::writeSome(QTextCursor& cursor, qsizetype characters, qsizetype runs) {
  qsizetype written = 0;
  qsizetype steps = 0;  // runs written and paragraphs begun
  while (paragraph_ < content_.paragraphs.size()) {
    if (written >= characters || steps >= runs) return true;
    if (!begun_) {
      if (paragraph_ > 0) InsertParagraph(cursor);
      begun_ = true;
      used_ = 0;
      changes_ = 0;
      ++steps;
    }
    const QList<RtfRun>& paragraphRuns = content_.paragraphs[paragraph_].runs;
    if (run_ >= paragraphRuns.size()) {
      ++paragraph_;
      run_ = offset_ = 0;
      begun_ = false;
      continue;
    }
    const RtfRun& run = paragraphRuns[run_];
    if (offset_ == 0 && run_ > 0 && !(run.format == paragraphRuns[run_ - 1].format) &&
        ++changes_ >= kBlockFormatChanges) {
      // The block is full: the run begins a continuation block.
      used_ = kRichBlockCharacters;
      changes_ = 0;
    }
    // A long run goes in parts, never between the halves of a surrogate pair.
    qsizetype take = std::min(run.text.size() - offset_, std::max<qsizetype>(1, characters - written));
    if (offset_ + take < run.text.size() && run.text.at(offset_ + take - 1).isHighSurrogate()) ++take;
    InsertWithContinuations(cursor, QStringView(run.text).sliced(offset_, take), formats_->of(run.format),
                            kRichBlockCharacters, &used_);
    written += take;
    offset_ += take;
    if (offset_ >= run.text.size()) {
      ++run_;
      ++steps;
      offset_ = 0;
    }
  }
  return false;
}

void WriteRtfContent(const RtfContent& content, QTextDocument& into) {
  into.clear();
  QTextCursor cursor(&into);
  cursor.beginEditBlock();
  RtfWriter writer(content);
  while (writer.writeSome(cursor, std::numeric_limits<qsizetype>::max(), std::numeric_limits<qsizetype>::max())) {
  }
  cursor.endEditBlock();
}

QString RtfPlainText(const RtfContent& content) {
  // Paragraphs end where the document would end a block: at a paragraph's
  // end, and at each character that inserted text turns into a block end.
  QString paragraphs;
  qsizetype size = 0;
  for (const RtfParagraph& paragraph : content.paragraphs)
    for (const RtfRun& run : paragraph.runs) size += run.text.size() + 1;
  paragraphs.reserve(size + content.paragraphs.size());
  bool first = true;
  for (const RtfParagraph& paragraph : content.paragraphs) {
    if (!first) paragraphs.append(u'\n');
    first = false;
    for (const RtfRun& run : paragraph.runs) paragraphs.append(run.text);
  }
  paragraphs.replace(u'\r', u'\n');
  return ParagraphsPlainText(paragraphs);
}

RtfSize MeasureRtf(const RtfContent& content) {
  RtfSize size;
  const RtfRunFormat* previous = nullptr;
  for (const RtfParagraph& paragraph : content.paragraphs) {
    for (const RtfRun& run : paragraph.runs) {
      size.characters += run.text.size();
      if (previous && !(*previous == run.format)) ++size.formatChanges;
      previous = &run.format;
    }
  }
  return size;
}

}  // namespace text
