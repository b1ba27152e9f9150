#include "reading/reader/poppler_text_document.h"

#include <QFile>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <algorithm>
#include <string>
#include <vector>

#include "reading/reader/mapped_file.h"
#include "reading/page_text.h"

namespace reading {

namespace {

void QuietPoppler(const std::string&, void*) {}

// poppler-cpp's strings hold UTF-16.
QString ToQString(const poppler::ustring& text) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), qsizetype(text.size()));
}

std::unique_ptr<poppler::document> LoadDocument(const MappedFile& file, const QByteArray& password) {
  const std::string secret = password.toStdString();
  // From the mapped bytes, which Poppler reads in place; else from the file.
  return std::unique_ptr<poppler::document>(
      file.bytes() ? poppler::document::load_from_raw_data(file.bytes(), file.size(), secret, secret)
                   : poppler::document::load_from_file(QFile::encodeName(file.path()).toStdString(), secret, secret));
}

// A word of the page in reading order, its box and where it lies in the
// page's text (-1 when it is not found there).
struct PlacedWord {
  QRectF box;
  int start = -1;
  int end = -1;
  double size = 0;
  bool bold = false;
};

// A face by its name: "Bold", "Black", "Heavy", "Semibold" or "Demi" in it.
bool BoldName(const std::string& name) {
  const QString face = QString::fromLatin1(name.data(), qsizetype(name.size()));
  for (const char* weight : {"Bold", "Black", "Heavy", "Semibold", "Demi"})
    if (face.contains(QLatin1String(weight), Qt::CaseInsensitive)) return true;
  return false;
}

// A word on a new line of the same block: its middle is not within the last
// word's height. A new paragraph: the gap above the line is larger than most
// of a line's height, or the line is above the last (another column).
bool StartsLine(const QRectF& last, const QRectF& word) {
  return qAbs(word.center().y() - last.center().y()) > last.height() / 2;
}

bool StartsParagraph(const QRectF& lastLine, const QRectF& word) {
  const double gap = word.top() - lastLine.bottom();
  return gap > 0.6 * std::max(lastLine.height(), word.height()) || word.bottom() < lastLine.top();
}

PageParagraph Paragraph(int page, const std::vector<PlacedWord>& words, size_t first, size_t last) {
  PageParagraph paragraph;
  paragraph.page = page;
  int start = -1, end = -1;
  // The size and weight that most of its letters have.
  std::vector<std::pair<double, int>> sizes;
  int boldLetters = 0, letters = 0;
  for (size_t i = first; i <= last; ++i) {
    const int count = std::max(words[i].end - words[i].start, 1);
    letters += count;
    boldLetters += words[i].bold ? count : 0;
    auto same = std::find_if(sizes.begin(), sizes.end(),
                             [&](const auto& size) { return qAbs(size.first - words[i].size) < 0.25; });
    if (same == sizes.end()) sizes.emplace_back(words[i].size, count);
    else same->second += count;
  }
  const auto most = std::max_element(sizes.begin(), sizes.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most != sizes.end()) paragraph.textSize = most->first;
  paragraph.bold = 2 * boldLetters > letters;
  for (size_t i = first; i <= last; ++i) {
    paragraph.box = paragraph.box.isNull() ? words[i].box : paragraph.box.united(words[i].box);
    if (words[i].start < 0) continue;
    if (start < 0) start = words[i].start;
    end = words[i].end;
  }
  paragraph.start = std::max(start, 0);
  paragraph.length = start < 0 ? 0 : end - start;
  return paragraph;
}

}  // namespace

PopplerTextEngine::PopplerTextEngine() { poppler::set_debug_error_function(QuietPoppler, nullptr); }

// Left quiet: poppler-cpp calls whatever function it was last given, and has
// no public way to give back its own.
PopplerTextEngine::~PopplerTextEngine() = default;

std::unique_ptr<PopplerTextDocument> PopplerTextDocument::open(const QString& path, const QByteArray& password) {
  return open(std::make_shared<const MappedFile>(path), password);
}

std::unique_ptr<PopplerTextDocument> PopplerTextDocument::openAgain(const QByteArray& password) const {
  return open(file_, password);
}

std::unique_ptr<PopplerTextDocument> PopplerTextDocument::open(std::shared_ptr<const MappedFile> file,
                                                               const QByteArray& password) {
  auto document = LoadDocument(*file, password);
  // A wrong or missing password leaves the document locked.
  if (!document || document->is_locked()) return nullptr;
  return std::unique_ptr<PopplerTextDocument>(new PopplerTextDocument(std::move(file), std::move(document)));
}

PopplerTextDocument::PopplerTextDocument(std::shared_ptr<const MappedFile> file,
                                         std::unique_ptr<poppler::document> document)
    : file_(std::move(file)), document_(std::move(document)) {}

PopplerTextDocument::~PopplerTextDocument() = default;

int PopplerTextDocument::pageCount() const { return document_->pages(); }

std::unique_ptr<poppler::page> PopplerTextDocument::page(int index) const {
  if (index < 0 || index >= pageCount()) return nullptr;
  return std::unique_ptr<poppler::page>(document_->create_page(index));
}

QString PopplerTextDocument::pageText(int index) {
  const auto page = this->page(index);
  if (!page) return {};
  // Reading order, as pdftotext gives it: columns are read one after the other.
  const QString text = ToQString(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
  // The engine closes a page with a line break.
  return PreparedPageText(WithoutPageEnd(text));
}

PageParagraphs PopplerTextDocument::pageParagraphs(int index, const QString& pageText) {
  const auto page = this->page(index);
  if (!page) return {};
  std::vector<PlacedWord> words;
  int cursor = 0;
  for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
    const poppler::rectf r = box.bbox();
    PlacedWord word{QRectF(r.x(), r.y(), r.width(), r.height())};
    if (box.has_font_info()) {
      word.size = box.get_font_size();
      word.bold = BoldName(box.get_font_name());
    }
    // Words come in the text's order; one repaired into other letters (a
    // ligature) is found by the words around it.
    const QString text = PreparedPageText(ToQString(box.text()));
    const int at = text.isEmpty() ? -1 : int(pageText.indexOf(text, cursor));
    if (at >= 0) {
      word.start = at;
      word.end = cursor = at + int(text.size());
    }
    words.push_back(word);
  }
  PageParagraphs paragraphs;
  size_t first = 0;
  QRectF line;
  for (size_t i = 0; i < words.size(); ++i) {
    const QRectF& box = words[i].box;
    if (i > 0 && StartsLine(words[i - 1].box, box)) {
      if (StartsParagraph(line, box)) {
        paragraphs.append(Paragraph(index, words, first, i - 1));
        first = i;
      }
      line = QRectF();
    }
    line = line.isNull() ? box : line.united(box);
  }
  if (!words.empty()) paragraphs.append(Paragraph(index, words, first, words.size() - 1));
  return paragraphs;
}

bool PopplerTextDocument::showsSomething(int index) {
  // A glance at a low resolution tells a blank page from a scan cheaply.
  constexpr double kGlanceDpi = 24;
  const auto page = this->page(index);
  if (!page) return false;
  poppler::page_renderer renderer;
  renderer.set_paper_color(0xFFFFFFFF);
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(page.get(), kGlanceDpi, kGlanceDpi);
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) return false;
  const char* rows = image.const_data();
  for (int y = 0; y < image.height(); ++y) {
    // Native-endian 0xAARRGGBB words.
    const auto* pixel = reinterpret_cast<const quint32*>(rows + qsizetype(y) * image.bytes_per_row());
    for (int x = 0; x < image.width(); ++x) {
      const quint32 argb = pixel[x];
      const int grey = (int((argb >> 16) & 0xFF) * 11 + int((argb >> 8) & 0xFF) * 16 + int(argb & 0xFF) * 5) / 32;
      if (grey < 240) return true;
    }
  }
  return false;
}

QSizeF PopplerTextDocument::pageSize(int index) {
  const auto page = this->page(index);
  if (!page) return {};
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  return QSizeF(box.width(), box.height());
}

}  // namespace reading
