/*
 * Turns RTF bytes into paragraphs of formatted runs in one forward pass. Each byte goes through
 * Step: braces push and pop a GroupState, a backslash leads to a control word, symbol or hex
 * escape, and other bytes of body text gather in pendingBytes_. FlushBytes decodes these and
 * AppendText adds them to the last paragraph in the format of the current group, so the flush has
 * to come before any change of group, font or format. Font and colour tables are gathered on the
 * way, for the code page and colour of the text after them. Tidy finishes the paragraphs once the
 * input ends.
 */
#include "text/rtf_reader.h"

#include "text/code_pages.h"
#include "text/document_reader.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <iterator>
#include <set>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

namespace text {

namespace {

using namespace std::string_view_literals;

// Destinations whose content is not document text. Sorted for the search.
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn"sv, "aftnsep"sv, "aftnsepc"sv, "annotation"sv, "atnauthor"sv, "atndate"sv, "atnicn"sv, "atnid"sv,
    "atnparent"sv, "atnref"sv, "atntime"sv, "atrfend"sv, "atrfstart"sv, "author"sv, "bkmkend"sv, "bkmkstart"sv,
    "buptim"sv, "category"sv, "colorschememapping"sv, "comment"sv, "company"sv, "creatim"sv, "datastore"sv,
    "doccomm"sv, "docvar"sv, "fchars"sv, "filetbl"sv, "fldinst"sv, "footer"sv, "footerf"sv, "footerl"sv,
    "footerr"sv, "footnote"sv, "ftncn"sv, "ftnsep"sv, "ftnsepc"sv, "generator"sv, "header"sv, "headerf"sv,
    "headerl"sv, "headerr"sv, "hlinkbase"sv, "info"sv, "keywords"sv, "latentstyles"sv, "lchars"sv,
    "listoverridetable"sv, "listtable"sv, "manager"sv, "mmathPr"sv, "nonshppict"sv, "objdata"sv, "object"sv,
    "operator"sv, "passwordhash"sv, "pgdsctbl"sv, "pict"sv, "pntxta"sv, "pntxtb"sv, "printim"sv, "private"sv,
    "revtbl"sv, "revtim"sv, "rsidtbl"sv, "stylesheet"sv, "subject"sv, "tc"sv, "template"sv, "themedata"sv,
    "title"sv, "txe"sv, "userprops"sv, "wgrffmtfilter"sv, "xe"sv, "xmlnstbl"sv,
};

// The binary search needs this order, which is by character code, so capitals sort before small
// letters. An entry added in the wrong place stops the build instead of being missed at run time.
static_assert(std::is_sorted(std::begin(kSkippedDestinations), std::end(kSkippedDestinations)));

bool IsSkippedDestination(std::string_view word) {
  return std::binary_search(std::begin(kSkippedDestinations), std::end(kSkippedDestinations),
                            word);
}

// What the bytes and words of a group mean. No control word sets Body again: text resumes when the
// group that left it closes and the state of its parent returns.
enum class Destination { Body, Skip, FontTable, ColorTable };

// Copied for each group that opens and dropped when it closes. In "{\b x} y" the bold ends with
// the brace, and a group inside a skipped one is skipped too.
struct GroupState {
  Destination destination = Destination::Body;
  int unicodeSkip = 1;  // \ucN: bytes of fallback text after each \uN
  int font = -1;        // -1: the document's default font
  int colorIndex = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool hidden = false;  // \v: text the reader does not see
  int halfPoints = 24;
};

// The initial values mean "not given". CodePage() prefers codePage to charset when a font has
// both.
struct FontInfo {
  int charset = -1;
  int codePage = 0;
};

// The entry of the colour table being read. "set" tells an entry without components from black:
// ";\red0\green0\blue0;" gives an invalid colour at index 0 and black at index 1.
struct ColorDraft {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool set = false;
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAscii(const QByteArray& bytes) {
  // Where char is signed, a byte such as 0xD6 is negative and would pass for ASCII without the
  // cast.
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// RTF keeps UTF-16 units in \uN; a unit that did not find its partner shows
// as the replacement character instead of corrupting the text.
void ReplaceLoneSurrogates(QString& s) {
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
      // Steps over the low half as well, or the next round would take it for a lone one. D83D DE00
      // stays as it is, while D83D 0041 becomes FFFD 0041.
      ++i;
    } else if (c.isSurrogate()) {
      s[i] = QChar::ReplacementCharacter;
    }
  }
}

class RtfParser {
 public:
  // One state and one paragraph exist from the start, so State() and paragraphs.last() hold even
  // for empty input. The data is only viewed and must outlive the parser.
  explicit RtfParser(QByteArrayView data) : data_(data) {
    groups_.emplace_back();
    content_.paragraphs.append(RtfParagraph{});
  }

  // Good for one call: the content is moved out at the end.
  RtfContent Run() {
    while (pos_ < data_.size() && !finished_) Step();
    // A file cut off before its closing brace can still have bytes waiting here.
    FlushBytes();
    if (content_.error == RtfError::None) Tidy();
    return std::move(content_);
  }

 private:
  GroupState& State() { return groups_.back(); }
  const GroupState& State() const { return groups_.back(); }

  void Step() {
    const char c = data_[pos_++];
    switch (c) {
      case '{':
        OpenGroup();
        break;
      case '}':
        CloseGroup();
        break;
      case '\\':
        ReadControl();
        break;
      // Raw line ends are no text in RTF. They neither count as fallback nor flush, so a
      // double-byte character whose escapes stand on two lines is still decoded whole.
      case '\r':
      case '\n':
        break;
      default:
        if (!ConsumeSkipped()) OnByte(c);
        break;
    }
  }

  void OpenGroup() {
    FlushBytes();
    skipPending_ = 0;
    // groups_ holds the state outside all groups as well.
    if (qsizetype(groups_.size()) > kRtfMaxGroupDepth) {
      content_.error = RtfError::TooDeep;
      finished_ = true;
      return;
    }
    // The new group starts as a copy of the one around it. push_back copes with an argument that
    // lies in the vector itself, even when it has to grow.
    groups_.push_back(State());
  }

  void CloseGroup() {
    // Has to come before the pop: the waiting bytes belong to the format of the closing group.
    FlushBytes();
    skipPending_ = 0;
    if (groups_.size() > 1) groups_.pop_back();
    // The outermost group has closed (or a stray brace closed nothing):
    // the document ends here.
    if (groups_.size() == 1) finished_ = true;
  }

  // After "\": a control word with optional numeric parameter, or a symbol.
  void ReadControl() {
    if (pos_ >= data_.size()) return;
    const char c = data_[pos_];
    if (!IsAsciiLetter(c)) {
      ++pos_;
      // The digits must be read before the escape is counted as fallback, so ReadHexByte does its
      // own counting; otherwise they would be left behind as text.
      if (c == '\'') {
        ReadHexByte();
      } else if (!ConsumeSkipped()) {
        OnControlSymbol(c);
      }
      return;
    }
    const qsizetype start = pos_;
    while (pos_ < data_.size() && IsAsciiLetter(data_[pos_])) ++pos_;
    const std::string_view word(data_.data() + start, size_t(pos_ - start));
    bool hasParam = false;
    const int param = ReadParameter(&hasParam);
    // One space ends the word and belongs to it; a second one is text, so "\b  x" gives " x".
    if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;

    if (word == "bin"sv) {
      // Raw binary data follows; it may hold any byte, braces included.
      const qsizetype skip = hasParam && param > 0 ? param : 0;
      // The jump comes before the fallback and destination are looked at, so braces in the data
      // cannot upset the group stack even in a skipped picture. A length past the end stops at the
      // end.
      pos_ = std::min<qsizetype>(data_.size(), pos_ + skip);
      ConsumeSkipped();
      return;
    }
    if (!ConsumeSkipped()) OnControlWord(word, hasParam, param);
  }

  int ReadParameter(bool* hasParam) {
    bool negative = false;
    // A minus without a digit after it is not part of the parameter and stays in the input as
    // text.
    if (pos_ + 1 < data_.size() && data_[pos_] == '-' && IsAsciiDigit(data_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    qint64 value = 0;
    while (pos_ < data_.size() && IsAsciiDigit(data_[pos_])) {
      *hasParam = true;
      // Capped at every digit, so a number of any length fits an int, negated or not:
      // "\fs99999999999" reads as 1000000000.
      value = std::min<qint64>(value * 10 + (data_[pos_] - '0'), 1'000'000'000);
      ++pos_;
    }
    return int(negative ? -value : value);
  }

  void ReadHexByte() {
    int value = 0;
    for (int digit = 0; digit < 2; ++digit) {
      // The end of the data counts as a bad digit. A bad character is not consumed, so "\'4z"
      // loses the 4 but z is read as text; "\'d6" gives 13 * 16 + 6 = 214.
      const int v = pos_ < data_.size() ? HexValue(data_[pos_]) : -1;
      if (v < 0) return;  // malformed escape: dropped
      value = value * 16 + v;
      ++pos_;
    }
    if (!ConsumeSkipped()) OnByte(char(value));
  }

  // Fallback text after \uN counts down here: each byte, escape, control
  // word or symbol is one unit; a brace ends the fallback.
  bool ConsumeSkipped() {
    if (skipPending_ <= 0) return false;
    --skipPending_;
    return true;
  }

  void OnByte(char byte) {
    switch (State().destination) {
      case Destination::Body:
        if (byte != '\t' && static_cast<unsigned char>(byte) < 0x20) return;
        // One code page serves the whole batch, as whatever can change the font or the group
        // flushes first.
        if (pendingBytes_.isEmpty()) pendingCodePage_ = CodePage();
        pendingBytes_.append(byte);
        return;
      case Destination::ColorTable:
        // A semicolon ends each entry, and the position in colors_ is the index that \cf refers
        // to. The draft starts afresh so that no component carries over.
        if (byte == ';') {
          colors_.append(colorDraft_.set ? QColor(colorDraft_.red, colorDraft_.green,
                                                  colorDraft_.blue)
                                         : QColor());
          colorDraft_ = ColorDraft{};
        }
        return;
      case Destination::FontTable:
      case Destination::Skip:
        return;
    }
  }

  void OnControlSymbol(char c) {
    FlushBytes();
    if (c == '*') {
      // An ignorable destination: none of them holds text we show.
      State().destination = Destination::Skip;
      return;
    }
    if (State().destination != Destination::Body) return;
    switch (c) {
      case '{':
      case '}':
      case '\\':
        OnByte(c);
        return;
      case '~':
        AppendText(QStringView(u"\u00A0"));
        return;
      case '-':
        AppendText(QStringView(u"\u00AD"));
        return;
      case '_':
        AppendText(QStringView(u"\u2011"));
        return;
      case '\t':
        AppendText(QStringView(u"\t"));
        return;
      // A backslash before a raw line end acts as \par. With CR LF the CR ends the paragraph and
      // Step then ignores the LF, so only one paragraph ends.
      case '\r':
      case '\n':
        EndParagraph();
        return;
      default:
        return;
    }
  }

  void OnControlWord(std::string_view word, bool hasParam, int param) {
    FlushBytes();
    GroupState& s = State();
    // Words that open a destination are tested before the current destination is, so they take
    // effect wherever they stand.
    if (word == "fonttbl"sv) {
      s.destination = Destination::FontTable;
      return;
    }
    if (word == "colortbl"sv) {
      s.destination = Destination::ColorTable;
      colorDraft_ = ColorDraft{};
      return;
    }
    if (IsSkippedDestination(word)) {
      s.destination = Destination::Skip;
      return;
    }
    switch (s.destination) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        OnFontTableWord(word, param);
        return;
      case Destination::ColorTable:
        OnColorTableWord(word, param);
        return;
      case Destination::Body:
        // Each handler returns true for a word it knows, and the first to do so ends the search.
        // Words that none of them knows have no effect.
        if (!OnDocumentWord(word, param) && !OnFormatWord(word, hasParam, param)) {
          OnTextWord(word, param);
        }
        return;
    }
  }

  // \fN selects the entry that the following words fill: "\f1\fcharset134" sets the charset of
  // font 1. The names of the fonts are dropped in OnByte.
  void OnFontTableWord(std::string_view word, int param) {
    if (word == "f"sv) {
      fontBeingDefined_ = param;
    } else if (word == "fcharset"sv) {
      fonts_[fontBeingDefined_].charset = param;
    } else if (word == "cpg"sv) {
      fonts_[fontBeingDefined_].codePage = param;
    }
  }

  void OnColorTableWord(std::string_view word, int param) {
    const int value = std::clamp(param, 0, 255);
    if (word == "red"sv) {
      colorDraft_.red = value;
    } else if (word == "green"sv) {
      colorDraft_.green = value;
    } else if (word == "blue"sv) {
      colorDraft_.blue = value;
    } else {
      return;
    }
    colorDraft_.set = true;
  }

  bool OnDocumentWord(std::string_view word, int param) {
    if (word == "ansicpg"sv) {
      // The last word wins: "\ansi\ansicpg936" ends at 936, as \ansi has set 1252 before it.
      if (param > 0) defaultCodePage_ = param;
    } else if (word == "ansi"sv) {
      defaultCodePage_ = 1252;
    } else if (word == "mac"sv) {
      defaultCodePage_ = 10000;
    } else if (word == "pc"sv) {
      defaultCodePage_ = 437;
    } else if (word == "pca"sv) {
      defaultCodePage_ = 850;
    } else if (word == "deff"sv) {
      // May name a font whose table entry is yet to come, since CodePage() looks it up only when
      // text arrives.
      defaultFont_ = param;
    } else if (word == "uc"sv) {
      State().unicodeSkip = std::max(0, param);
    } else if (word == "u"sv) {
      // A signed 16-bit UTF-16 unit; anything outside that range is damage.
      const bool valid = param >= -32768 && param <= 65535;
      const char16_t unit = valid ? char16_t(param < 0 ? param + 65536 : param)
                                  : char16_t(QChar::ReplacementCharacter);
      // Control codes are no text here either (a \u10 must not break the
      // paragraph behind the document's back).
      if (unit >= 0x20 || unit == u'\t') AppendText(QStringView(&unit, 1));
      skipPending_ = State().unicodeSkip;
    } else {
      return false;
    }
    return true;
  }

  bool OnFormatWord(std::string_view word, bool hasParam, int param) {
    GroupState& s = State();
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    if (word == "b"sv) {
      s.bold = on;
    } else if (word == "i"sv) {
      s.italic = on;
    } else if (word == "ulnone"sv) {
      s.underline = false;
    } else if (word == "ul"sv || word == "uld"sv || word == "uldb"sv || word == "ulw"sv ||
               word == "uldash"sv || word == "ulth"sv || word == "ulwave"sv) {
      s.underline = on;
    } else if (word == "v"sv) {
      s.hidden = on;
    } else if (word == "fs"sv) {
      // Word processors allow 1 to 1638 points; a size beyond would only
      // cost a font of its own.
      s.halfPoints = hasParam && param > 0 ? std::clamp(param, 2, 2 * 1638) : 24;
    } else if (word == "cf"sv) {
      s.colorIndex = param;
    } else if (word == "f"sv) {
      s.font = param;
    } else if (word == "plain"sv) {
      const GroupState reset;
      s.bold = reset.bold;
      s.italic = reset.italic;
      s.underline = reset.underline;
      s.hidden = reset.hidden;
      s.halfPoints = reset.halfPoints;
      s.colorIndex = reset.colorIndex;
      s.font = reset.font;
    } else {
      return false;
    }
    return true;
  }

  void OnTextWord(std::string_view word, int /*param*/) {
    if (word == "par"sv || word == "sect"sv || word == "page"sv || word == "row"sv) {
      // Table rows become paragraphs and each cell ends in a tab: "a\cell b\cell\row" gives a,
      // tab, b, tab in one paragraph.
      EndParagraph();
    } else if (word == "line"sv) {
      // The line separator breaks the line but keeps the text in the same paragraph and run.
      AppendText(QStringView(u"\u2028"));
    } else if (word == "tab"sv || word == "cell"sv) {
      AppendText(QStringView(u"\t"));
    } else if (word == "emdash"sv) {
      AppendText(QStringView(u"\u2014"));
    } else if (word == "endash"sv) {
      AppendText(QStringView(u"\u2013"));
    } else if (word == "emspace"sv) {
      AppendText(QStringView(u"\u2003"));
    } else if (word == "enspace"sv) {
      AppendText(QStringView(u"\u2002"));
    } else if (word == "bullet"sv) {
      AppendText(QStringView(u"\u2022"));
    } else if (word == "lquote"sv) {
      AppendText(QStringView(u"\u2018"));
    } else if (word == "rquote"sv) {
      AppendText(QStringView(u"\u2019"));
    } else if (word == "ldblquote"sv) {
      AppendText(QStringView(u"\u201C"));
    } else if (word == "rdblquote"sv) {
      AppendText(QStringView(u"\u201D"));
    }
  }

  // The font's own code page comes first, then the one for its charset, then the document's. A
  // font missing from the table takes the document's.
  int CodePage() const {
    const int font = State().font >= 0 ? State().font : defaultFont_;
    const auto it = fonts_.find(font);
    if (it == fonts_.end()) return defaultCodePage_;
    if (it->second.codePage > 0) return it->second.codePage;
    if (it->second.charset >= 0) return CodePageForCharset(it->second.charset, defaultCodePage_);
    return defaultCodePage_;
  }

  // Bytes are gathered until something else comes, so that the two bytes
  // of a double-byte character (\'d6\'d0) are decoded together.
  void FlushBytes() {
    if (pendingBytes_.isEmpty()) return;
    // Every code page RTF names keeps ASCII as it is; most runs are ASCII
    // and need no converter call.
    if (IsAscii(pendingBytes_)) {
      AppendText(QString::fromLatin1(pendingBytes_));
      pendingBytes_.clear();
      return;
    }
    auto it = decoders_.find(pendingCodePage_);
    if (it == decoders_.end()) {
      it = decoders_.emplace(pendingCodePage_, DecoderForCodePage(pendingCodePage_)).first;
    }
    // decode() returns a lazy object that still refers to the bytes. Naming the type QString
    // converts them now, before they are cleared; auto would not.
    const QString decoded = it->second.decode(pendingBytes_);
    pendingBytes_.clear();
    AppendText(decoded);
  }

  RtfRunFormat CurrentFormat() const {
    const GroupState& s = State();
    RtfRunFormat format;
    format.bold = s.bold;
    format.italic = s.italic;
    format.underline = s.underline;
    format.halfPoints = s.halfPoints;
    // value() gives an invalid colour, meaning automatic, for an index outside the table, so \cf
    // needs no check.
    format.color = colors_.value(s.colorIndex);
    return format;
  }

  void AppendText(QStringView text) {
    // Empty text must not make a run, as Tidy takes a paragraph without runs for an empty one.
    // Hidden text is dropped here for good.
    if (text.isEmpty() || State().hidden) return;
    QList<RtfRun>& runs = content_.paragraphs.last().runs;
    RtfRunFormat format = CurrentFormat();
    // Neighbouring runs of a paragraph thus always differ in format.
    if (!runs.isEmpty() && runs.last().format == format) {
      runs.last().text.append(text);
    } else {
      runs.append(RtfRun{text.toString(), std::move(format)});
    }
  }

  void EndParagraph() { content_.paragraphs.append(RtfParagraph{}); }

  // A closing \par ends the last paragraph rather than opening an empty one.
  void Tidy() {
    // Done only at the end, when both halves of a pair have had their chance to meet in one run.
    for (RtfParagraph& paragraph : content_.paragraphs) {
      for (RtfRun& run : paragraph.runs) ReplaceLoneSurrogates(run.text);
    }
    // Only one empty paragraph goes: "a\par\par" leaves "a" and an empty one. The last remaining
    // paragraph is kept, so the result has at least one.
    if (content_.paragraphs.size() > 1 && content_.paragraphs.last().runs.isEmpty()) {
      content_.paragraphs.removeLast();
    }
  }

  QByteArrayView data_;
  qsizetype pos_ = 0;
  bool finished_ = false;
  // Never empty: CloseGroup leaves the bottom entry in place.
  std::vector<GroupState> groups_;
  int skipPending_ = 0;

  int defaultCodePage_ = kRtfDefaultCodePage;
  int defaultFont_ = -1;
  int fontBeingDefined_ = -1;
  std::map<int, FontInfo> fonts_;
  QList<QColor> colors_;
  ColorDraft colorDraft_;

  // Body text not yet decoded, all of it in pendingCodePage_.
  QByteArray pendingBytes_;
  int pendingCodePage_ = kRtfDefaultCodePage;
  std::map<int, QStringDecoder> decoders_;

  RtfContent content_;
};

QTextCharFormat ToCharFormat(const RtfRunFormat& format) {
  QTextCharFormat result;
  result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
  result.setFontItalic(format.italic);
  result.setFontUnderline(format.underline);
  // Dividing by 2.0 keeps half points: \fs25 is 12.5 pt.
  result.setFontPointSize(format.halfPoints / 2.0);
  // Without a colour the foreground stays unset, so the text takes the default colour of wherever
  // it is shown.
  if (format.color.isValid()) result.setForeground(format.color);
  return result;
}

}  // namespace

// Compares the first bytes only, so a blank or byte order mark ahead of the brace gives false.
bool LooksLikeRtf(QByteArrayView bytes) { return bytes.startsWith("{\\rtf"); }

RtfContent ReadRtf(QByteArrayView data) { return RtfParser(data).Run(); }

QTextCharFormat RtfCharFormat(const RtfRunFormat& format) { return ToCharFormat(format); }

}  // namespace text
