#include "bilingual/side_by_side.h"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <set>
#include <sstream>
#include <stdexcept>

namespace bilingual {
namespace {

const char* const kOriginalName = "/QvOriginal";
const char* const kTranslationName = "/QvTranslation";

QPDFObjectHandle::Rectangle ToRectangle(const QRectF& box) {
  return {box.left(), box.top(), box.right(), box.bottom()};
}

QRectF ToRect(const QPDFObjectHandle::Rectangle& r) {
  return QRectF(QPointF(std::min(r.llx, r.urx), std::min(r.lly, r.ury)),
                QPointF(std::max(r.llx, r.urx), std::max(r.lly, r.ury)));
}

// The one content stream of a page, or a null handle when there are several.
QPDFObjectHandle SingleContentStream(QPDFObjectHandle page) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  if (contents.isArray() && contents.getArrayNItems() == 1) contents = contents.getArrayItem(0);
  return contents.isStream() ? contents : QPDFObjectHandle::newNull();
}

// Copies a value of another document; direct containers are walked because
// qpdf copies only indirect objects.
QPDFObjectHandle CopyForeign(QPDF& to, QPDFObjectHandle value) {
  if (value.isIndirect()) return to.copyForeignObject(value);
  if (value.isDictionary()) {
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (const std::string& key : value.getKeys()) copy.replaceKey(key, CopyForeign(to, value.getKey(key)));
    return copy;
  }
  if (value.isArray()) {
    QPDFObjectHandle copy = QPDFObjectHandle::newArray();
    for (int i = 0; i < value.getArrayNItems(); ++i)
      copy.appendItem(CopyForeign(to, value.getArrayItem(i)));
    return copy;
  }
  return value.shallowCopy();
}

void MakeForm(QPDFObjectHandle stream, const QRectF& bbox, QPDFObjectHandle resources) {
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", QPDFObjectHandle::newArray(ToRectangle(bbox)));
  dict.replaceKey("/Resources", resources.isDictionary() ? resources : QPDFObjectHandle::newDictionary());
}

// The page's drawing as a form XObject. A page with one content stream of its
// own lends that stream (its data is copied as it is, still compressed);
// otherwise qpdf joins the streams of an untouched copy of the page.
QPDFObjectHandle OriginalAsForm(QPDFPageObjectHelper page, std::set<QPDFObjGen>* lentStreams) {
  QPDFObjectHandle pageDict = page.getObjectHandle();
  QPDFObjectHandle stream = SingleContentStream(pageDict);
  if (stream.isStream() && lentStreams->insert(stream.getObjGen()).second) {
    const QRectF media = ToRect(page.getMediaBox().getArrayAsRectangle());
    MakeForm(stream, media, pageDict.getKey("/Resources"));
    if (pageDict.hasKey("/Group")) stream.getDict().replaceKey("/Group", pageDict.getKey("/Group"));
    return stream;
  }
  return page.shallowCopyPage().getFormXObjectForPage(false);
}

QPDFObjectHandle TranslationAsForm(QPDF& to, QPDFPageObjectHelper translationPage, QRectF* bbox) {
  QPDFObjectHandle pageDict = translationPage.getObjectHandle();
  *bbox = ToRect(translationPage.getMediaBox().getArrayAsRectangle());
  QPDFObjectHandle stream = SingleContentStream(pageDict);
  if (!stream.isStream()) {
    // Not what QPdfWriter writes, but cost nothing to support.
    QPDFObjectHandle form = translationPage.getFormXObjectForPage(false);
    return to.copyForeignObject(form);
  }
  QPDFObjectHandle copy = to.copyForeignObject(stream);
  MakeForm(copy, *bbox, CopyForeign(to, pageDict.getKey("/Resources")));
  return copy;
}

std::string Number(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(6);
  out << std::fixed << value;
  return out.str();
}

// Draws the translation form with its top at the top of the right half.
std::string DrawTranslation(const QRectF& shown, const QRectF& formBox) {
  const double x = shown.right() - formBox.left();
  const double y = shown.bottom() - formBox.bottom();
  return "q " + Number(shown.right()) + " " + Number(shown.top()) + " " + Number(shown.width()) +
         " " + Number(shown.height()) + " re W n 1 0 0 1 " + Number(x) + " " + Number(y) + " cm " +
         kTranslationName + " Do Q\n";
}

QPDFObjectHandle DoubleWidthBox(const QRectF& shown) {
  return QPDFObjectHandle::newArray(ToRectangle(
      QRectF(shown.left(), shown.top(), shown.width() * 2, shown.height())));
}

void SetBoxes(QPDFObjectHandle pageDict, const QRectF& shown) {
  pageDict.replaceKey("/MediaBox", DoubleWidthBox(shown));
  // The thumbnail showed the page before it grew.
  for (const char* key : {"/CropBox", "/TrimBox", "/BleedBox", "/ArtBox", "/Rotate", "/Thumb"})
    pageDict.removeKey(key);
}

QPDFObjectHandle ResourcesWith(QPDFObjectHandle original, QPDFObjectHandle translation) {
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  if (original.isStream()) xobjects.replaceKey(kOriginalName, original);
  xobjects.replaceKey(kTranslationName, translation);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  return resources;
}

}  // namespace

std::vector<QRectF> PrepareSourcePages(QPDF& source) {
  QPDFPageDocumentHelper document(source);
  document.pushInheritedAttributesToPage();
  QPDFAcroFormDocumentHelper forms(source);
  std::vector<QRectF> shown;
  for (QPDFPageObjectHelper& page : document.getAllPages()) {
    QPDFObjectHandle rotate = page.getObjectHandle().getKey("/Rotate");
    if (rotate.isInteger() && rotate.getIntValue() % 360 != 0) page.flattenRotation(&forms);
    const QRectF media = ToRect(page.getMediaBox().getArrayAsRectangle());
    const QRectF crop = ToRect(page.getCropBox(false, false).getArrayAsRectangle());
    QRectF box = media.intersected(crop);
    if (box.width() < 1 || box.height() < 1) box = media;
    if (box.width() < 1 || box.height() < 1) box = QRectF(0, 0, 612, 792);  // US Letter, the PDF default
    shown.push_back(box);
  }
  return shown;
}

int PlaceBeside(QPDF& source, const std::vector<QRectF>& shownBoxes, QPDF& translation,
                const std::vector<int>& translationPagesPerSource) {
  QPDFPageDocumentHelper document(source);
  std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
  std::vector<QPDFPageObjectHelper> translationPages =
      QPDFPageDocumentHelper(translation).getAllPages();
  if (pages.size() != shownBoxes.size() || pages.size() != translationPagesPerSource.size())
    throw std::logic_error("page counts of the two halves differ");
  std::set<QPDFObjGen> lentStreams;
  size_t next = 0;
  int continuations = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    const QRectF shown = shownBoxes[i];
    QPDFObjectHandle pageDict = pages[i].getObjectHandle();
    QPDFObjectHandle original = OriginalAsForm(pages[i], &lentStreams);
    if (next >= translationPages.size()) throw std::logic_error("translation pages missing");
    QRectF formBox;
    QPDFObjectHandle right = TranslationAsForm(source, translationPages[next++], &formBox);
    const std::string content = "q " + Number(shown.left()) + " " + Number(shown.top()) + " " +
                                Number(shown.width()) + " " + Number(shown.height()) + " re W n " +
                                kOriginalName + " Do Q\n" + DrawTranslation(shown, formBox);
    pageDict.replaceKey("/Resources", ResourcesWith(original, right));
    pageDict.replaceKey("/Contents", source.newStream(content));
    SetBoxes(pageDict, shown);

    QPDFPageObjectHelper after = pages[i];
    for (int k = 1; k < translationPagesPerSource[i]; ++k) {
      if (next >= translationPages.size()) throw std::logic_error("translation pages missing");
      QPDFObjectHandle more = TranslationAsForm(source, translationPages[next++], &formBox);
      QPDFObjectHandle continuation = QPDFObjectHandle::newDictionary();
      continuation.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
      continuation.replaceKey("/Resources", ResourcesWith(QPDFObjectHandle::newNull(), more));
      continuation.replaceKey("/Contents", source.newStream(DrawTranslation(shown, formBox)));
      SetBoxes(continuation, shown);
      QPDFPageObjectHelper added(source.makeIndirectObject(continuation));
      document.addPageAt(added, false, after);
      after = added;
      ++continuations;
    }
  }
  return continuations;
}

}  // namespace bilingual
