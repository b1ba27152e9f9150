/*
 * Joins a source PDF and a PDF of translation pages into one file whose pages are twice as wide,
 * the original on the left and the translation on the right, each drawn as a form XObject.
 * ScanSource runs first and gathers page numbers, sizes and rotations; WriteSideBySide then drives
 * the Assembler page by page and ends with the catalog. Objects are copied as they are reached:
 * Append writes references through NumberOf, which queues an object at its first meeting, and
 * Drain writes the queue. Both inputs are reopened from time to time to release memory, while the
 * record of what was written lives on in the Assembler.
 */
#include "bilingual/side_by_side.h"

#include "bilingual/pdf_file_writer.h"
#include "bilingual/subset_names.h"
#include "bilingual/text_map_repair.h"

#include <QByteArray>
#include <QRectF>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace bilingual {
namespace {

// The page's content stream draws the forms by these names and its resource dictionary defines
// them, so both places must use the same constants.
const char* const kOriginalName = "/QvOriginal";
const char* const kTranslationName = "/QvTranslation";
// Objects written before the documents are opened afresh: what qpdf keeps of
// them is dropped with the QPDF that read them.
constexpr size_t kObjectsPerSession = 4000;
// Streams shorter than this are not worth compressing.
constexpr size_t kCompressFrom = 256;

// The same object number means different objects in the two files, so a handle travels together
// with its side.
enum class Side { Source, Translation };

// Suppressed warnings are not printed but are still recorded, so that anyWarnings() can tell later
// whether the file had to be mended.
std::unique_ptr<QPDF> Open(const QByteArray& path, const QByteArray& password) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->processFile(path.constData(), password.isEmpty() ? nullptr : password.constData());
  return pdf;
}

// The highest object number of the file, from its cross-reference table;
// QPDF::getObjectCount() would read every object to find it.
int HighestObject(QPDF& pdf) {
  const std::map<QPDFObjGen, QPDFXRefEntry> table = pdf.getXRefTable();
  return table.empty() ? 0 : table.rbegin()->first.getObj();
}

// The pages of a file whose page tree is one node, as QPdfWriter writes it,
// without reading the pages themselves; other trees are read through qpdf.
std::vector<QPDFObjGen> PagesOfFlatTree(QPDF& pdf) {
  QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
  QPDFObjectHandle kids = root.getKey("/Kids");
  QPDFObjectHandle count = root.getKey("/Count");
  std::vector<QPDFObjGen> pages;
  // /Count counts pages while /Kids may hold inner nodes: a root with two nodes of three pages
  // each has count 6 but 2 kids, and is left to qpdf. A direct kid has no object number and leads
  // there too.
  if (kids.isArray() && count.isInteger() && count.getIntValue() == kids.getArrayNItems()) {
    for (QPDFObjectHandle kid : kids.getArrayAsVector()) {
      if (!kid.isIndirect()) break;
      pages.push_back(kid.getObjGen());
    }
    if (pages.size() == size_t(kids.getArrayNItems())) return pages;
  }
  pages.clear();
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
    pages.push_back(page.getObjectHandle().getObjGen());
  return pages;
}

// A PDF rectangle may name any two opposite corners. The result keeps PDF coordinates, with y
// growing upwards: top() is the lower edge and bottom() the upper one, and all the code below
// reads them that way.
QRectF ToRect(const QPDFObjectHandle::Rectangle& r) {
  return QRectF(QPointF(std::min(r.llx, r.urx), std::min(r.lly, r.ury)),
                QPointF(std::max(r.llx, r.urx), std::max(r.lly, r.ury)));
}

const QRectF kLetter(0, 0, 612, 792);  // the PDF default page

// A box that is missing, malformed or less than one point wide or high gives way to the fallback.
QRectF BoxOf(QPDFObjectHandle box, const QRectF& otherwise) {
  if (!box.isRectangle()) return otherwise;
  const QRectF rect = ToRect(box.getArrayAsRectangle());
  return rect.width() >= 1 && rect.height() >= 1 ? rect : otherwise;
}

// What is shown of a page: its media box cut to its crop box.
QRectF ShownBox(const QRectF& media, const QRectF& crop) {
  // A crop box that lies outside the media box leaves an empty intersection; the whole media box
  // is shown then.
  const QRectF box = media.intersected(crop);
  return box.width() >= 1 && box.height() >= 1 ? box : media;
}

int RotationOf(QPDFObjectHandle rotate) {
  if (!rotate.isInteger()) return 0;
  // C++ keeps the sign of a remainder, hence the second step: -90 gives 270, and 450 gives 90. An
  // angle that is no quarter turn, such as 45, counts as no rotation.
  const int degrees = int(((rotate.getIntValue() % 360) + 360) % 360);
  return degrees % 90 == 0 ? degrees : 0;
}

// The matrix qpdf's flattenRotation puts before the content of a page with
// this media box and rotation.
PageMatrix Upright(const QRectF& media, int degrees) {
  // The six numbers map x to m0*x + m2*y + m4 and y to m1*x + m3*y + m5. With 90 degrees and a box
  // of 612 x 792, the lower left corner (0, 0) goes to (0, 612), the upper left of a page now 792
  // wide and 612 high.
  const double llx = media.left(), lly = media.top(), urx = media.right(), ury = media.bottom();
  switch (degrees) {
    case 90: return {0, -1, 1, 0, 0, urx + llx};
    case 180: return {-1, 0, 0, -1, urx + llx, ury + lly};
    case 270: return {0, 1, -1, 0, ury + lly, 0};
    default: return {1, 0, 0, 1, 0, 0};
  }
}

std::string Number(double value) {
  std::ostringstream out;
  // PDF numbers take a point and no exponent, whatever the locale. Fixed notation guarantees a
  // point, so stripping zeros cannot eat into the whole part: 100.000000 becomes "100." and then
  // "100", 0.500000 becomes "0.5".
  out.imbue(std::locale::classic());
  out.precision(6);
  out << std::fixed << value;
  std::string text = out.str();
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// Number 0 is NumberOf's answer for an object that is null or does not exist.
std::string Ref(int number) { return number > 0 ? std::to_string(number) + " 0 R" : "null"; }

std::string RectText(const QRectF& box) {
  return "[" + Number(box.left()) + " " + Number(box.top()) + " " + Number(box.right()) + " " +
         Number(box.bottom()) + "]";
}

// A name as PDF syntax; most names need no escaping.
std::string NameText(const std::string& name) {
  // The leading slash is skipped because it would count as a delimiter. Other names are escaped by
  // qpdf: a space inside one becomes #20.
  const bool plain = std::all_of(name.begin() + (name.empty() ? 0 : 1), name.end(), [](char c) {
    return c > 0x20 && c < 0x7f && !std::strchr("#()<>[]{}/%", c);
  });
  return plain ? name : QPDFObjectHandle::newName(name).unparse();
}

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// The destination transformed into the page's upright coordinates; each
// coordinate of an upright page depends on exactly one of the rotated page.
void TransformDestination(std::vector<QPDFObjectHandle>* items, const PageMatrix& m) {
  // The caller has checked that there are at least two items, a page reference and a name. Kinds
  // without coordinates, such as /Fit, pass through unchanged. Example for a 612 x 792 page turned
  // by 90 degrees: /XYZ 100 700 becomes /XYZ 700 512, since x is the old 700 and y is 612 - 100.
  std::vector<QPDFObjectHandle>& d = *items;
  const std::string kind = d[1].getName();
  const auto value = [&](size_t i) -> std::optional<double> {
    if (i < d.size() && d[i].isNumber()) return d[i].getNumericValue();
    return std::nullopt;
  };
  const bool swapped = m[0] == 0;  // 90 or 270 degrees: x comes from y and y from x
  const auto newX = [&](std::optional<double> x, std::optional<double> y) -> QPDFObjectHandle {
    const std::optional<double> from = swapped ? y : x;
    // A null coordinate means "leave the view as it is", so it must stay null and not become a
    // number through the offset.
    if (!from) return QPDFObjectHandle::newNull();
    return QPDFObjectHandle::newReal((swapped ? m[2] : m[0]) * *from + m[4], 4);
  };
  const auto newY = [&](std::optional<double> x, std::optional<double> y) -> QPDFObjectHandle {
    const std::optional<double> from = swapped ? x : y;
    if (!from) return QPDFObjectHandle::newNull();
    return QPDFObjectHandle::newReal((swapped ? m[1] : m[3]) * *from + m[5], 4);
  };
  if (kind == "/XYZ") {
    const auto x = value(2), y = value(3);
    if (d.size() > 3) {
      d[2] = newX(x, y);
      d[3] = newY(x, y);
    }
  } else if (kind == "/FitH" || kind == "/FitBH" || kind == "/FitV" || kind == "/FitBV") {
    // A horizontal line becomes a vertical one on a page turned a quarter.
    const bool horizontal = kind == "/FitH" || kind == "/FitBH";
    const bool bounding = kind == "/FitBH" || kind == "/FitBV";
    if (d.size() < 3) return;
    const auto v = value(2);
    // A quarter turn flips the direction and a half turn keeps it. On a page turned by 90 degrees
    // /FitH 700 becomes /FitV 700; the letter B of the bounding-box kinds goes in after the four
    // characters "/Fit".
    const bool nowHorizontal = horizontal != swapped;
    d[1] = QPDFObjectHandle::newName(std::string(nowHorizontal ? "/FitH" : "/FitV").insert(4, bounding ? "B" : ""));
    d[2] = nowHorizontal ? newY(horizontal ? std::nullopt : v, horizontal ? v : std::nullopt)
                         : newX(horizontal ? std::nullopt : v, horizontal ? v : std::nullopt);
  } else if (kind == "/FitR" && d.size() > 5) {
    // Turning swaps which corner is the lower left one, so two opposite corners are mapped and
    // then sorted again. With a coordinate missing the corners cannot be mapped and the
    // destination stays as it was.
    const auto l = value(2), b = value(3), r = value(4), t = value(5);
    if (!l || !b || !r || !t) return;
    const double x1 = newX(l, b).getNumericValue(), y1 = newY(l, b).getNumericValue();
    const double x2 = newX(r, t).getNumericValue(), y2 = newY(r, t).getNumericValue();
    d[2] = QPDFObjectHandle::newReal(std::min(x1, x2), 4);
    d[3] = QPDFObjectHandle::newReal(std::min(y1, y2), 4);
    d[4] = QPDFObjectHandle::newReal(std::max(x1, x2), 4);
    d[5] = QPDFObjectHandle::newReal(std::max(y1, y2), 4);
  }
}

// The form is drawn in the page's own coordinates without a move; the clip keeps what lies outside
// the visible box from spilling into the right half.
std::string DrawOriginal(const QRectF& shown) {
  return "q " + Number(shown.left()) + " " + Number(shown.top()) + " " + Number(shown.width()) + " " +
         Number(shown.height()) + " re W n " + kOriginalName + " Do Q\n";
}

// Draws the translation form with its top at the top of the right half.
std::string DrawTranslation(const QRectF& shown, const QRectF& formBox) {
  // Upper edges are aligned, and bottom() is the upper edge here. For a visible page of 612 x 792
  // and a form of 595 x 842, both from the origin, the move is 612 and 792 - 842 = -50, so the
  // form's lowest 50 points fall outside the clip.
  const double x = shown.right() - formBox.left();
  const double y = shown.bottom() - formBox.bottom();
  return "q " + Number(shown.right()) + " " + Number(shown.top()) + " " + Number(shown.width()) +
         " " + Number(shown.height()) + " re W n 1 0 0 1 " + Number(x) + " " + Number(y) + " cm " +
         kTranslationName + " Do Q\n";
}

// The page grows to the right only. Its left and lower edges stay, so annotations and link targets
// of the source keep their coordinates.
QRectF DoubleWidth(const QRectF& shown) {
  return QRectF(shown.left(), shown.top(), shown.width() * 2, shown.height());
}

// Holds the numbering of the output. Source objects keep their numbers, translation objects are
// shifted by the source's highest number, and new objects come after both. With highest numbers
// 100 and 40, source object 7 stays 7, translation object 7 becomes 107, and the first new number
// is 141.
class Assembler {
 public:
  Assembler(PdfFileWriter* out, const SourceScan& scan, int translationHighest)
      : out_(out), scan_(scan), translationHighest_(translationHighest) {
    out_->setAside(scan.highestObject + translationHighest);
    sourceDone_.resize(size_t(scan.highestObject) + 1, false);
    translationDone_.resize(size_t(translationHighest) + 1, false);
    // Pages are written by WritePage, never because something points at them.
    for (const QPDFObjGen& page : scan.pages)
      if (page.getObj() <= scan.highestObject) sourceDone_[size_t(page.getObj())] = true;
    // Reserved now because each page names its parent, while the page tree itself can be written
    // only when all pages are known.
    pagesRoot_ = out_->reserve();
  }

  void StartSession(QPDF* source, QPDF* translation) {
    // Pending entries hold handles into the documents being replaced. What is keyed by the files'
    // own numbers stays valid across sessions; created_ does not, because a fresh QPDF may give
    // the same number to another object.
    if (!pending_.empty()) throw std::logic_error("objects left from the last session");
    source_ = source;
    translation_ = translation;
    created_.clear();
    forms_.reset();
    writtenInSession_ = 0;
  }
  size_t WrittenInSession() const { return writtenInSession_; }

  // Translation pages go out as forms, not as page objects. Marking them as done keeps a reference
  // back to a page from pulling it in; the number it names ends up as a free entry, which readers
  // take as null.
  void MarkTranslationPages(const std::vector<QPDFObjGen>& pages) {
    for (const QPDFObjGen& page : pages)
      if (page.getObj() <= translationHighest_) translationDone_[size_t(page.getObj())] = true;
  }

  int WritePage(const QPDFObjGen& pageId, const std::vector<QPDFObjGen>& translationPages,
                int translationCount);
  void WriteCatalog(const std::function<void()>& reopen);

 private:
  struct Pending {
    QPDFObjectHandle object;
    Side side;
    int number;
  };

  int NumberOf(QPDFObjectHandle object, Side side);
  void Append(std::string* out, QPDFObjectHandle object, Side side, bool top = false);
  void AppendEntries(std::string* out, QPDFObjectHandle dict, Side side,
                     std::initializer_list<const char*> skipped);
  void WriteStream(int number, QPDFObjectHandle stream, Side side, const std::string& extra = {},
                   std::initializer_list<const char*> skipped = {});
  void WriteNewStream(int number, const std::string& dictionary, const QByteArray& data);
  void Drain(const std::function<void()>& reopen = {});
  int WriteForm(QPDFObjectHandle page, QPDFObjectHandle contents, Side side, const QRectF& bbox,
                const PageMatrix* matrix);
  void PrepareUpright(QPDFObjectHandle page, int degrees);
  void WritePageObject(int number, QPDFObjectHandle page, const QRectF& shown, int original,
                       int translation, const QRectF& translationBox);

  PdfFileWriter* out_;
  const SourceScan& scan_;
  int translationHighest_;
  int pagesRoot_ = 0;
  // Page object numbers in output order, which becomes the order of the page tree.
  std::vector<int> kids_;
  QPDF* source_ = nullptr;
  QPDF* translation_ = nullptr;
  std::vector<bool> sourceDone_;       // written or on its way, by object number
  std::vector<bool> translationDone_;
  std::map<std::pair<Side, QPDFObjGen>, int> created_;  // objects qpdf made in this session
  std::map<int, int> replaced_;  // source objects that the output holds as another object
  std::vector<Pending> pending_;
  std::unique_ptr<QPDFAcroFormDocumentHelper> forms_;
  // Content streams of the source written as forms: with which resources
  // and form keys, so that a page with the same ones uses the same form.
  struct Lent {
    QPDFObjGen resources;
    std::string keys;
  };
  std::map<int, Lent> lentForms_;
  std::set<QPDFObjGen> textMapsSeen_;
  std::set<QPDFObjGen> fontsSeen_;
  // Counts objects and streams written since the documents were opened; at kObjectsPerSession they
  // are due to be opened afresh.
  size_t writtenInSession_ = 0;
};

// Gives an object its number in the output and queues it at the first meeting. The done mark is
// set before the object is written, so objects that point at each other do not queue each other
// for ever. It is also asked before isNull(), which may have to read the object from the file.
int Assembler::NumberOf(QPDFObjectHandle object, Side side) {
  const QPDFObjGen id = object.getObjGen();
  const int n = id.getObj();
  if (side == Side::Source && n <= scan_.highestObject) {
    // Asked first, so that a reference to an annotation that was turned leads to its copy.
    if (const auto r = replaced_.find(n); r != replaced_.end()) return r->second;
    if (sourceDone_[size_t(n)]) return n;
    if (object.isNull()) return 0;
    sourceDone_[size_t(n)] = true;
    pending_.push_back({object, side, n});
    return n;
  }
  const int base = scan_.highestObject;
  if (side == Side::Translation && n <= translationHighest_) {
    if (translationDone_[size_t(n)]) return base + n;
    if (object.isNull()) return 0;
    translationDone_[size_t(n)] = true;
    pending_.push_back({object, side, base + n});
    return base + n;
  }
  // Objects made by qpdf while the file is open have numbers beyond the file's own and cannot keep
  // them: with a source of 100 objects, qpdf's number 101 is where translation object 1 goes. They
  // get a reserved number instead.
  const auto key = std::make_pair(side, id);
  if (const auto c = created_.find(key); c != created_.end()) return c->second;
  if (object.isNull()) return 0;
  const int number = out_->reserve();
  created_.emplace(key, number);
  pending_.push_back({object, side, number});
  return number;
}

void Assembler::Append(std::string* out, QPDFObjectHandle object, Side side, bool top) {
  // With top set, the object itself is written out, as its own definition needs; without it an
  // indirect object is written as a reference. Nested values are passed on without top.
  if (!top && object.isIndirect()) {
    *out += Ref(NumberOf(object, side));
  } else if (object.isArray()) {
    std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
    // An array that starts with a reference and a name has the shape of a destination. The lookup
    // then decides: only pages with a rotation are in the table, so other arrays of this shape are
    // copied as they are.
    if (side == Side::Source && items.size() >= 2 && items[0].isIndirect() && items[1].isName()) {
      const auto rotation = scan_.rotations.find(items[0].getObjectID());
      if (rotation != scan_.rotations.end()) TransformDestination(&items, rotation->second);
    }
    *out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) *out += ' ';
      Append(out, items[i], side);
    }
    *out += ']';
  } else if (object.isDictionary()) {
    *out += "<<";
    AppendEntries(out, object, side, {});
    *out += ">>";
  } else if (object.isStream()) {
    throw std::logic_error("a stream that is not an indirect object");
  } else {
    // unparse() of an indirect object gives its reference, not its value.
    *out += top ? object.unparseResolved() : object.unparse();
  }
}

void Assembler::AppendEntries(std::string* out, QPDFObjectHandle dict, Side side,
                              std::initializer_list<const char*> skipped) {
  for (auto [key, value] : dict.ditems()) {
    // A direct null means the same as a missing key, so it is dropped. A reference is kept and
    // becomes "null" if its object turns out to be null.
    if (IsOneOf(key, skipped) || (!value.isIndirect() && value.isNull())) continue;
    *out += NameText(key);
    *out += ' ';
    Append(out, value, side);
  }
}

void Assembler::WriteNewStream(int number, const std::string& dictionary, const QByteArray& data) {
  if (data.size() >= qsizetype(kCompressFrom)) {
    // qCompress puts the length before the zlib stream that FlateDecode reads.
    const QByteArray packed = qCompress(data).mid(4);
    out_->writeStream(number, "<<" + dictionary + "/Filter/FlateDecode>>",
                      std::string_view(packed.constData(), size_t(packed.size())));
  } else {
    out_->writeStream(number, "<<" + dictionary + ">>", std::string_view(data.constData(), size_t(data.size())));
  }
  ++writtenInSession_;
}

void Assembler::WriteStream(int number, QPDFObjectHandle stream, Side side, const std::string& extra,
                            std::initializer_list<const char*> skipped) {
  QPDFObjectHandle dict = stream.getDict();
  std::string text = extra;
  std::vector<const char*> skip(skipped);
  // The file writer adds the length itself, and the stored value may not fit once the data is
  // decrypted. The other skipped keys are those that extra already supplies; a key must not appear
  // twice.
  skip.push_back("/Length");
  for (auto [key, value] : dict.ditems()) {
    if (std::find_if(skip.begin(), skip.end(), [&](const char* k) { return key == k; }) != skip.end()) continue;
    if (!value.isIndirect() && value.isNull()) continue;
    text += NameText(key);
    text += ' ';
    Append(&text, value, side);
  }
  // Data as stored (still compressed), only decrypted.
  const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
  // fromRawData() does not copy, so raw has to live until the data is written.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(raw->getBuffer()),
                                                  qsizetype(raw->getSize()));
  // Plain data can be compressed here because no filter is declared. Data with a filter must go
  // out exactly as stored, to match the entries copied above.
  if (!dict.hasKey("/Filter") && !dict.hasKey("/DecodeParms")) {
    WriteNewStream(number, text, data);
    return;
  }
  out_->writeStream(number, "<<" + text + ">>", std::string_view(data.constData(), size_t(data.size())));
  ++writtenInSession_;
}

// Writing an object may queue more, so the loop runs until nothing new turns up; it ends because
// NumberOf queues an object once. Without reopen the documents stay open throughout, which
// WritePage needs for objects that exist in the current session alone.
void Assembler::Drain(const std::function<void()>& reopen) {
  while (!pending_.empty()) {
    if (reopen && writtenInSession_ >= kObjectsPerSession) {
      // Only objects of the files are pending here: they are found again by
      // their numbers in the documents opened afresh.
      std::vector<std::pair<Pending, QPDFObjGen>> kept;
      for (const Pending& p : pending_) kept.emplace_back(p, p.object.getObjGen());
      // StartSession refuses to run while anything is pending, so the queue is emptied before
      // reopen() and filled again after it.
      pending_.clear();
      reopen();
      for (auto& [p, id] : kept) {
        p.object = (p.side == Side::Source ? source_ : translation_)->getObjectByObjGen(id);
        pending_.push_back(p);
      }
    }
    // Copied out and removed first: writing may add to pending_, which can move its elements.
    Pending next = pending_.back();
    pending_.pop_back();
    if (next.object.isStream()) {
      WriteStream(next.number, next.object, next.side);
    } else {
      std::string text;
      Append(&text, next.object, next.side, true);
      out_->writeObject(next.number, text);
      ++writtenInSession_;
    }
  }
}

// The drawing of a page as a form XObject. A page with one content stream of
// its own lends that stream, still compressed as it was; otherwise the
// streams are joined into a new one.
int Assembler::WriteForm(QPDFObjectHandle page, QPDFObjectHandle contents, Side side,
                         const QRectF& bbox, const PageMatrix* matrix) {
  // The bounding box is in the page's coordinates before turning; the matrix applies afterwards.
  // The keys are also compared as text further down to decide whether two pages can share a form.
  std::string keys = "/Type/XObject/Subtype/Form/BBox " + RectText(bbox);
  if (matrix) {
    keys += "/Matrix [";
    for (size_t i = 0; i < 6; ++i) keys += (i ? " " : "") + Number((*matrix)[i]);
    keys += "]";
  }
  keys += "/Resources ";
  QPDFObjectHandle resources = page.getKey("/Resources");
  if (resources.isDictionary()) Append(&keys, resources, side);
  else keys += "<<>>";
  if (page.hasKey("/Group")) {
    keys += "/Group ";
    Append(&keys, page.getKey("/Group"), side);
  }
  if (contents.isArray() && contents.getArrayNItems() == 1) contents = contents.getArrayItem(0);
  const int highest = side == Side::Source ? scan_.highestObject : translationHighest_;
  std::vector<bool>& done = side == Side::Source ? sourceDone_ : translationDone_;
  const int n = contents.isStream() ? contents.getObjectID() : 0;
  // Pages that share their content and resources (copies of one page) share the form.
  const Lent lent{resources.isIndirect() ? resources.getObjGen() : QPDFObjGen(), keys};
  // The stream number alone is not enough for sharing: the same content with another box, matrix,
  // group or resource dictionary draws differently. Pages whose resources are not an indirect
  // object do not share.
  if (side == Side::Source && n > 0 && lent.resources.isIndirect()) {
    const auto earlier = lentForms_.find(n);
    if (earlier != lentForms_.end() && earlier->second.resources == lent.resources &&
        earlier->second.keys == lent.keys)
      return n;
  }
  // A stream can become a form under its own number only if nothing has claimed that number yet.
  // Otherwise, for instance when a second page shows the same stream with another box, the code
  // below writes a decoded copy under a new number.
  if (n > 0 && n <= highest && !done[size_t(n)]) {
    done[size_t(n)] = true;
    const int number = side == Side::Source ? n : scan_.highestObject + n;
    // The stream's own values for these keys give way to those in keys.
    WriteStream(number, contents, side, keys, {"/Type", "/Subtype", "/BBox", "/Matrix", "/Resources", "/Group"});
    if (side == Side::Source && lent.resources.isIndirect()) lentForms_.emplace(n, lent);
    return number;
  }
  QByteArray data;
  const std::vector<QPDFObjectHandle> streams =
      contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents};
  for (QPDFObjectHandle stream : streams) {
    if (!stream.isStream()) continue;
    const std::shared_ptr<Buffer> decoded = stream.getStreamData(qpdf_dl_generalized);
    data.append(reinterpret_cast<const char*>(decoded->getBuffer()), qsizetype(decoded->getSize()));
    // Separates the streams, so that the last token of one does not run into the first of the
    // next. A page without content gets an empty form.
    data.append('\n');
  }
  const int number = out_->reserve();
  WriteNewStream(number, keys, data);
  return number;
}

// Makes the page upright as qpdf does (boxes, annotations and their form
// fields), but keeps its content as it was: the form's matrix turns it.
void Assembler::PrepareUpright(QPDFObjectHandle page, int degrees) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  QPDFObjectHandle annots = page.getKey("/Annots");
  const std::vector<QPDFObjectHandle> before =
      annots.isArray() ? annots.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
  // Built at the first rotated page of a session and kept for the others. It belongs to the open
  // source document, so StartSession drops it.
  if (!forms_) forms_ = std::make_unique<QPDFAcroFormDocumentHelper>(*source_);
  // qpdf turns only these exact values.
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(degrees));
  QPDFPageObjectHelper(page).flattenRotation(forms_.get());
  // flattenRotation also puts a turn into the content. The old content is put back, as the form's
  // matrix would otherwise turn it a second time.
  if (contents.isNull()) page.removeKey("/Contents");
  else page.replaceKey("/Contents", contents);
  // qpdf turned copies of the annotations; whatever pointed at an original
  // (the form's field list, a pop-up's parent) points at its copy.
  QPDFObjectHandle after = page.getKey("/Annots");
  // Copies are matched to originals by position, which holds only while the counts agree.
  if (!after.isArray() || size_t(after.getArrayNItems()) != before.size()) return;
  for (size_t i = 0; i < before.size(); ++i) {
    QPDFObjectHandle copy = after.getArrayItem(int(i));
    if (!before[i].isIndirect() || !copy.isIndirect() || before[i].getObjGen() == copy.getObjGen()) continue;
    // The keys of replaced_ are the file's own numbers, so objects made by qpdf have no place in
    // it.
    if (before[i].getObjectID() > scan_.highestObject) continue;
    replaced_[before[i].getObjectID()] = NumberOf(copy, Side::Source);
  }
}

// For a continuation page original is 0 and page is null: the left half stays empty and no entries
// are copied. For the first page, entries of the source page that are not skipped, such as its
// annotations, are carried over.
void Assembler::WritePageObject(int number, QPDFObjectHandle page, const QRectF& shown, int original,
                                int translation, const QRectF& translationBox) {
  std::string content = original > 0 ? DrawOriginal(shown) : std::string();
  content += DrawTranslation(shown, translationBox);
  const int contentNumber = out_->reserve();
  WriteNewStream(contentNumber, "", QByteArray::fromStdString(content));

  std::string text = "<</Type/Page/Parent " + Ref(pagesRoot_) + "/MediaBox " + RectText(DoubleWidth(shown)) +
                     "/Contents " + Ref(contentNumber) + "/Resources <</XObject <<";
  if (original > 0) text += std::string(kOriginalName) + " " + Ref(original);
  text += std::string(kTranslationName) + " " + Ref(translation) + ">>>>";
  if (page.isDictionary())
    // The boxes and the thumbnail showed the page before it grew.
    AppendEntries(&text, page, Side::Source,
                  {"/Type", "/Parent", "/MediaBox", "/CropBox", "/TrimBox", "/BleedBox", "/ArtBox",
                   "/Rotate", "/Thumb", "/Contents", "/Resources", "/Group"});
  text += ">>";
  out_->writeObject(number, text);
  ++writtenInSession_;
  // The order of calls is the page order of the output.
  kids_.push_back(number);
}

int Assembler::WritePage(const QPDFObjGen& pageId, const std::vector<QPDFObjGen>& translationPages,
                         int translationCount) {
  QPDFObjectHandle page = source_->getObjectByObjGen(pageId);
  if (!page.isDictionary() || pageId.getObj() > scan_.highestObject)
    throw std::logic_error("a page of the source cannot be found again");
  // What the page inherits from the page tree it now holds itself: the page
  // tree is written anew.
  QPDFPageObjectHelper helper(page);
  for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
    QPDFObjectHandle value = helper.getAttribute(key, false);
    if (!value.isNull() && !page.hasKey(key)) page.replaceKey(key, value);
  }
  const QRectF media = BoxOf(page.getKey("/MediaBox"), kLetter);
  // Written back so that qpdf turns the page around the same box from which ScanSource computed
  // the matrix, even where the file's own box was unusable and the default took its place.
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                   media.left(), media.top(), media.right(), media.bottom())));
  // Taken before PrepareUpright, as is media: the form needs the content and the box from before
  // the turn.
  const QPDFObjectHandle contents = page.getKey("/Contents");
  const auto rotation = scan_.rotations.find(pageId.getObj());
  const PageMatrix* matrix = rotation != scan_.rotations.end() ? &rotation->second : nullptr;
  if (matrix) PrepareUpright(page, RotationOf(page.getKey("/Rotate")));
  // Read again because turning changes the boxes: 612 x 792 becomes 792 x 612 after a quarter
  // turn. The halves are laid out with this upright size.
  const QRectF shownMedia = BoxOf(page.getKey("/MediaBox"), media);
  const QRectF shown = ShownBox(shownMedia, BoxOf(page.getKey("/CropBox"), shownMedia));
  const int original = WriteForm(page, contents, Side::Source, media, matrix);

  int continuations = 0;
  for (int k = 0; k < translationCount; ++k) {
    if (translationPages.empty()) throw std::logic_error("translation pages missing");
    QPDFObjectHandle right = translation_->getObjectByObjGen(translationPages[size_t(k)]);
    // What these two calls change in the page's objects must be in place before WriteForm and
    // Drain copy them out.
    RepairTextMapsOfPage(right, &textMapsSeen_);
    TagSubsetFontsOfPage(right, &fontsSeen_);
    const QRectF box = BoxOf(right.getKey("/MediaBox"), QRectF(QPointF(0, 0), shown.size()));
    const int form = WriteForm(right, right.getKey("/Contents"), Side::Translation, box, nullptr);
    // The first page keeps the source page's number, so links and outline entries still reach it.
    // With three translation pages for one source page, the second and third become continuation
    // pages and the result is 2.
    if (k == 0) {
      WritePageObject(pageId.getObj(), page, shown, original, form, box);
    } else {
      WritePageObject(out_->reserve(), QPDFObjectHandle::newNull(), shown, 0, form, box);
      ++continuations;
    }
  }
  // Without reopen, because copies that qpdf made for this page would be lost with the session.
  // The queue is empty afterwards, which is what lets the caller reopen between pages.
  Drain();
  return continuations;
}

void Assembler::WriteCatalog(const std::function<void()>& reopen) {
  QPDFObjectHandle root = source_->getRoot();
  const int rootNumber = root.getObjectID() > 0 && root.getObjectID() <= scan_.highestObject
                             ? root.getObjectID()
                             : out_->reserve();
  // Marked before its entries are copied, so that a reference back to the catalog does not write
  // it again.
  if (rootNumber <= scan_.highestObject) sourceDone_[size_t(rootNumber)] = true;
  std::string text = "<</Type/Catalog/Pages " + Ref(pagesRoot_);
  AppendEntries(&text, root, Side::Source, {"/Type", "/Pages"});
  text += ">>";
  out_->writeObject(rootNumber, text);
  QPDFObjectHandle info = source_->getTrailer().getKey("/Info");
  // The trailer can only refer to the information dictionary, so a direct one is left out. The
  // number is fetched before Drain, which may close the document that these handles belong to.
  const int infoNumber = info.isIndirect() && info.isDictionary() ? NumberOf(info, Side::Source) : 0;
  // Reached through the catalog, outlines, form fields and the like can be many; everything queued
  // here belongs to the files themselves, so the documents may be opened afresh midway.
  Drain(reopen);

  // Comes after all pages, when kids_ is complete. finish() follows as the last step because its
  // table covers each number reserved up to then.
  std::string pages = "<</Type/Pages/Count " + std::to_string(kids_.size()) + "/Kids [";
  for (size_t i = 0; i < kids_.size(); ++i) pages += (i ? " " : "") + Ref(kids_[i]);
  pages += "]>>";
  out_->writeObject(pagesRoot_, pages);
  out_->finish(rootNumber, infoNumber);
}

}  // namespace

SourceScan ScanSource(const QByteArray& path, const QByteArray& password) {
  std::unique_ptr<QPDF> pdf = Open(path, password);
  SourceScan scan;
  // Before the page tree is read: qpdf may add objects while it mends it.
  scan.highestObject = HighestObject(*pdf);
  scan.version = pdf->getPDFVersion();
  scan.encrypted = pdf->isEncrypted();
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*pdf).getAllPages()) {
    scan.pages.push_back(page.getObjectHandle().getObjGen());
    const QRectF media = BoxOf(page.getAttribute("/MediaBox", false), kLetter);
    const QRectF shown = ShownBox(media, BoxOf(page.getAttribute("/CropBox", false), media));
    const int degrees = RotationOf(page.getAttribute("/Rotate", false));
    // A quarter turn swaps width and height: 595 x 842 turned by 90 degrees is shown as 842 x 595.
    scan.shownSizes.push_back(degrees % 180 == 90 ? shown.size().transposed() : shown.size());
    // Unrotated pages get no entry; WritePage and Append take a missing entry as "leave as it is".
    if (degrees != 0) scan.rotations[page.getObjectHandle().getObjectID()] = Upright(media, degrees);
  }
  // Asked last, so that warnings raised while the pages were read are included.
  scan.repaired = pdf->anyWarnings();
  return scan;
}

int WriteSideBySide(const SideBySideInput& input, QIODevice* device, bool* repaired) {
  const SourceScan& scan = *input.scan;
  std::vector<QPDFObjGen> translationPages;
  int translationHighest = 0;
  {
    std::unique_ptr<QPDF> translation = Open(input.translationPath, {});
    translationHighest = HighestObject(*translation);
    translationPages = PagesOfFlatTree(*translation);
  }
  if (input.translationPagesPerSource.size() != scan.pages.size())
    throw std::logic_error("page counts of the two halves differ");

  // Compared as text, which works for versions of this form: "1.4" is raised to "1.7", while "2.0"
  // stays.
  const std::string version = scan.version > "1.7" ? scan.version : "1.7";
  PdfFileWriter out(device, version);
  // The assembler keeps a reference to the scan and a pointer to the writer, so both must outlive
  // it.
  Assembler assembler(&out, scan, translationHighest);
  assembler.MarkTranslationPages(translationPages);
  std::unique_ptr<QPDF> source, translation;
  const auto reopen = [&] {
    // The warnings go away with the document, so they are collected before it is closed. The flag
    // is set but not cleared here; its starting value is the caller's.
    if (source && source->anyWarnings()) *repaired = true;
    source.reset();
    translation.reset();
    source = Open(input.sourcePath, input.password);
    translation = Open(input.translationPath, {});
    assembler.StartSession(source.get(), translation.get());
  };
  reopen();
  int continuations = 0;
  size_t next = 0;
  for (size_t i = 0; i < scan.pages.size(); ++i) {
    const int count = input.translationPagesPerSource[i];
    // Each source page needs at least one translation page. The counts cut the list into
    // consecutive runs: 1, 2, 1 gives page 0, pages 1 and 2, then page 3, with one continuation
    // page in all.
    if (count < 1 || next + size_t(count) > translationPages.size())
      throw std::logic_error("translation pages missing");
    const std::vector<QPDFObjGen> mine(translationPages.begin() + qsizetype(next),
                                       translationPages.begin() + qsizetype(next) + count);
    next += size_t(count);
    continuations += assembler.WritePage(scan.pages[i], mine, count);
    // Not after the last page: WriteCatalog's Drain reopens by itself if the limit is reached and
    // objects are still waiting.
    if (assembler.WrittenInSession() >= kObjectsPerSession && i + 1 < scan.pages.size()) reopen();
  }
  assembler.WriteCatalog(reopen);
  // Covers the last session, which reopen() did not close.
  if (source->anyWarnings()) *repaired = true;
  return continuations;
}

}  // namespace bilingual
