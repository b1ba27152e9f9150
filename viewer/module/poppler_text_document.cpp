/*
 * Extracts page text, tells blank pages from drawn ones and gives page sizes, working on Poppler's
 * own objects. Opening a document puts decoded object streams into its cross-reference table and
 * then has the compressed objects kept. Before a page is displayed, its fonts' programs and
 * ToUnicode maps are replaced in the same way. Documents made with openAgain share the mapped file
 * and the decoded streams, while each has its own table and its own record of replaced objects. A
 * PopplerTextEngine has to exist before the first document opens.
 */
#include "poppler_text_document.h"

#include <QFile>
#include <optional>
#include <string>

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>
#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <XRef.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include "decoded_streams.h"
#include "inflated_page_contents.h"
#include "kept_objects.h"
#include "mapped_file.h"
#include "replaced_objects.h"
#include "page_text.h"

namespace viewer::module {

namespace {

// Poppler reports every oddity of a file; the reasons that matter reach the
// window through the reading's end.
void QuietPoppler(ErrorCategory, Goffset, const char*) {}

// The untyped pointer is the std::string that pageText gives to the text device, which may call
// this many times for one page.
void AppendText(void* text, const char* bytes, int length) { static_cast<std::string*>(text)->append(bytes, length); }

std::unique_ptr<PDFDoc> OpenDocument(const MappedFile& file, const QByteArray& password) {
  // The one password is tried both as the owner's and as the user's.
  const std::optional<GooString> secret(std::in_place, password.toStdString());
  // The stream reads the mapped bytes in place, so the mapping must live as long as the document.
  // Without a mapping the engine opens the file by its path.
  if (file.bytes())
    return std::make_unique<PDFDoc>(new MemStream(file.bytes(), 0, file.size(), Object(objNull)), secret, secret);
  return std::make_unique<PDFDoc>(std::make_unique<GooString>(QFile::encodeName(file.path()).toStdString()), secret,
                                  secret);
}

}  // namespace

PopplerTextEngine::PopplerTextEngine() {
  globalParams = std::make_unique<GlobalParams>();
  globalParams->setTextEncoding("UTF-8");
  setErrorCallback(QuietPoppler);
}

// Documents rely on these parameters, so they must be gone before this runs.
PopplerTextEngine::~PopplerTextEngine() { globalParams.reset(); }

std::unique_ptr<PopplerTextDocument> PopplerTextDocument::open(const QString& path, const QByteArray& password) {
  auto document = open(std::make_shared<MappedFile>(path), std::make_shared<DecodedStreams>(), password);
  if (!document) return nullptr;
  XRef* xref = document->document_->getXRef();
  const std::vector<CompressedObject> objects = CompressedObjects(xref);
  // The decoded streams go in before the objects are kept, so that parsing reads them from memory.
  document->useDecodedObjectStreams(objects);
  document->keepsObjects_ = KeepCompressedObjects(xref, objects);
  return document;
}

// The new document starts with an empty replaced_, since replacements made in this document's
// table do not show in the other's.
std::unique_ptr<PopplerTextDocument> PopplerTextDocument::openAgain(const QByteArray& password) const {
  auto again = open(file_, streams_, password);
  if (!again) return nullptr;
  // With copies of every object, the object streams are never read.
  if (keepsObjects_)
    CopyKeptObjects(document_->getXRef(), again->document_->getXRef());
  else
    again->useDecodedObjectStreams(CompressedObjects(again->document_->getXRef()));
  // Carried over so that a document opened from the new one takes the same branch.
  again->keepsObjects_ = keepsObjects_;
  return again;
}

std::unique_ptr<PopplerTextDocument> PopplerTextDocument::open(std::shared_ptr<MappedFile> file,
                                                               std::shared_ptr<DecodedStreams> streams,
                                                               const QByteArray& password) {
  auto document = OpenDocument(*file, password);
  // A wrong or missing password leaves the document not ok, as damage does.
  if (!document->isOk()) return nullptr;
  return std::unique_ptr<PopplerTextDocument>(
      new PopplerTextDocument(std::move(file), std::move(streams), std::move(document)));
}

PopplerTextDocument::PopplerTextDocument(std::shared_ptr<MappedFile> file, std::shared_ptr<DecodedStreams> streams,
                                         std::unique_ptr<PDFDoc> document)
    : file_(std::move(file)), streams_(std::move(streams)), document_(std::move(document)) {}

// Defaulted here because unique_ptr needs the complete PDFDoc to delete it.
PopplerTextDocument::~PopplerTextDocument() = default;

int PopplerTextDocument::pageCount() const { return document_->getNumPages(); }

QString PopplerTextDocument::pageText(int index) {
  if (index < 0 || index >= pageCount()) return {};
  // Must come before displayPage, which fetches the fonts from the table.
  useDecodedFonts(index);
  std::string utf8;
  // Reading order, as pdftotext gives it: columns are read one after the other.
  TextOutputDev device(AppendText, &utf8, false, 0, false, false);
  if (!device.isOk()) return {};
  // Named, so that it lives until the page has been displayed.
  const InflatedPageContents contents(document_->getXRef(), document_->getPage(index + 1));
  // Callers count pages from 0, the engine from 1. At 72 dpi one unit is one point, and the flags
  // select the crop box.
  document_->displayPage(&device, index + 1, 72, 72, 0, false, true, false);
  // The engine closes a page with blank lines and a form feed.
  return PreparedPageText(WithoutPageEnd(QString::fromStdString(utf8)));
}

bool PopplerTextDocument::showsSomething(int index) {
  // A glance at a low resolution tells a blank page from a scan cheaply.
  constexpr double kGlanceDpi = 24;
  if (index < 0 || index >= pageCount()) return false;
  useDecodedFonts(index);
  SplashColor paper;
  paper[0] = paper[1] = paper[2] = 0xFF;
  SplashOutputDev device(splashModeRGB8, 4, false, paper);
  device.startDoc(document_.get());
  document_->displayPage(&device, index + 1, kGlanceDpi, kGlanceDpi, 0, false, true, false);
  const SplashBitmap* bitmap = device.getBitmap();
  if (!bitmap) return false;
  for (int y = 0; y < bitmap->getHeight(); ++y) {
    // Rows are padded to a multiple of 4 bytes: 199 pixels take 597 bytes but a row of 600, so
    // each row starts from the row size.
    const unsigned char* rgb = bitmap->getDataPtr() + qsizetype(y) * bitmap->getRowSize();
    for (int x = 0; x < bitmap->getWidth(); ++x, rgb += 3) {
      // The weights add up to 32, so white stays 255. Pure yellow gives (2805 + 4080) / 32 = 215
      // and counts as drawn; a grey of 240 or lighter passes for paper.
      const int grey = (int(rgb[0]) * 11 + int(rgb[1]) * 16 + int(rgb[2]) * 5) / 32;
      if (grey < 240) return true;
    }
  }
  return false;
}

QSizeF PopplerTextDocument::pageSize(int index) {
  Page* page = index >= 0 && index < pageCount() ? document_->getPage(index + 1) : nullptr;
  return page ? QSizeF(page->getCropWidth(), page->getCropHeight()) : QSizeF();
}

// Objects in streams 5, 5, 5, 9 hand over streams 5 and 9 once each. Object streams always have
// generation 0.
void PopplerTextDocument::useDecodedObjectStreams(const std::vector<CompressedObject>& objects) {
  long long previous = -1;
  for (const CompressedObject& object : objects) {
    if (object.stream == previous) continue;  // they come stream after stream
    previous = object.stream;
    useDecoded(Object(Ref{int(object.stream), 0}));
  }
}

void PopplerTextDocument::useDecodedFonts(int index) {
  Page* page = document_->getPage(index + 1);
  Dict* resources = page ? page->getResourceDict() : nullptr;
  if (!resources) return;
  const Object fonts = resources->lookup("Font");
  if (!fonts.isDict()) return;
  for (int i = 0; i < fonts.dictGetLength(); ++i) {
    const Object font = fonts.dictGetVal(i);
    if (!font.isDict()) continue;
    useDecodedFont(font.getDict());
    // A composite font keeps its program with its one descendant.
    const Object descendants = font.dictLookup("DescendantFonts");
    if (!descendants.isArray() || descendants.arrayGetLength() < 1) continue;
    const Object descendant = descendants.arrayGet(0);
    if (descendant.isDict()) useDecodedFont(descendant.getDict());
  }
}

void PopplerTextDocument::useDecodedFont(Dict* font) {
  // lookupNF leaves the reference unresolved, because useDecoded needs the object number to find
  // the table entry. A missing key gives a null object, which is ignored there.
  useDecoded(font->lookupNF("ToUnicode"));
  const Object descriptor = font->lookup("FontDescriptor");
  if (!descriptor.isDict()) return;
  for (const char* program : {"FontFile", "FontFile2", "FontFile3"}) useDecoded(descriptor.getDict()->lookupNF(program));
}

void PopplerTextDocument::useDecoded(const Object& reference) {
  if (!reference.isRef()) return;
  const Ref ref = reference.getRef();
  // Noted before decoding, so a font shared by many pages is handled once per document, and a
  // stream that gave no bytes is not tried again.
  if (!replaced_.insert({ref.num, ref.gen}).second) return;
  XRef* xref = document_->getXRef();
  std::shared_ptr<const QByteArray> bytes = streams_->decoded(xref, ref);
  // The file's own stream then stays in place and the engine decodes it.
  if (!bytes) return;
  const Object original = xref->fetch(ref);
  if (original.isStream()) UseDecodedBytes(xref, ref, original, std::move(bytes));
}

}  // namespace viewer::module
