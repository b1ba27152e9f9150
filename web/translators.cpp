#include "web/translators.h"

#include <exception>

#include "text/text.h"
#include "web/line_list.h"
#include "web/page_driver.h"
#include "web/translation_host.h"

namespace web {
namespace {

QUrl PathOf(const QUrl& root, const QString& fragment = {}) {
  QUrl address = root;
  address.setPath(QStringLiteral("/"));
  if (!fragment.isEmpty()) address.setFragment(fragment);
  return address;
}

}  // namespace

QString PdfTextForTranslator1(text::PdfTextSource& source) {
  return text::ExtractPdfTextPrefix(source, kTranslator1Limit + 1);
}

Translators::Translators(TranslationHost& host, PageDriver& driver, const ServiceSettings& settings)
    : host_(host), driver_(driver), settings_(settings) {}

QUrl Translators::translator1Address() const { return PathOf(settings_.translator1Root); }

QUrl Translators::translator2Address(Direction direction) const {
  return PathOf(settings_.translator2Root, direction == Direction::EnglishToChinese
                                               ? QStringLiteral("en/zh-CN/")
                                               : QStringLiteral("zh-CN/en/"));
}

PartPage Translators::partPage(Direction direction) const {
  if (direction == Direction::EnglishToChinese)
    return {translator1Address(), QStringLiteral("inputText"), QStringLiteral("translateBtn"),
            QStringLiteral("outputText")};
  return {translator2Address(direction), QStringLiteral("source"), QStringLiteral("gt-submit"),
          QStringLiteral("result_box")};
}

QUrl Translators::translator3Address() const { return PathOf(settings_.translator3Root); }

template <typename Steps>
void Translators::guarded(Steps steps) {
  try {
    steps();
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    host_.putResult(QString::fromUtf16(kErrorText));
  }
}

void Translators::SubmitToTranslator1(QString text, bool withSourceText) {
  if (text::IsBlank(text)) return;
  if (text::CodePointCount(text) > kTranslator1Limit) {
    host_.showNotice(QString::fromUtf16(kTooLongNotice));
    text = text::FirstCodePoints(text, kTranslator1Kept);
  }
  driver_.NavigateAndWait(translator1Address());
  host_.clearResult();
  guarded([&] {
    driver_.SetElementText(QStringLiteral("inputText"), text);
    driver_.WaitForPage();
    driver_.ClickElement(QStringLiteral("translateBtn"));
    ++submissions_;
    driver_.WaitForPage();
    if (withSourceText) {
      driver_.ClickElementNow(QStringLiteral("compare"));
      driver_.WaitForPage();
    }
  });
}

void Translators::SubmitTextToTranslator2(const QString& text) {
  host_.clearResult();
  guarded([&] {
    driver_.SetElementText(QStringLiteral("source"), text);
    driver_.WaitForPage();
    driver_.ClickElement(QStringLiteral("gt-submit"));
    ++submissions_;
    driver_.WaitWhileBusy();
  });
}

QStringList Translators::documentLines(const QString& path) {
  QStringList lines;
  if (text::HasPdfExtension(path)) {
    text::PdfTextSource& pdf = host_.pdfSource();
    const int pages = pdf.pageCount();
    // Each page is one item; its own line breaks stay inside it. The text
    // layer's radicals are repaired as on every road that sends PDF text.
    for (int i = 0; i < pages; ++i) lines.append(text::UnifyCjkRadicals(pdf.pageText(i)));
    host_.showDocumentTab(1);
    return lines;
  }
  QString error;
  if (!host_.loadPane(path, &error) || !host_.loadResultLines(path, &error)) {
    host_.showNotice(QString::fromUtf16(kUnsupportedFormatNotice));
    return lines;
  }
  lines = TextToLines(host_.paneText());
  host_.showDocumentTab(0);
  return lines;
}

void Translators::SubmitFileToTranslator2(const QString& path) {
  host_.clearResult();
  host_.setCurrentFile(path);
  QStringList lines = documentLines(path);
  lines = TextToLines(text::JoinBrokenLines(LinesToText(lines)));
  lines = TextToLines(text::SplitSentences(LinesToText(lines)));
  // Not guarded: a failure here goes to the window's exception report.
  driver_.SetElementText(QStringLiteral("source"), LinesToText(lines));
  driver_.WaitForPage();
  driver_.ClickElementNow(QStringLiteral("gt-submit"));
  ++submissions_;
  driver_.WaitForPage();
}

void Translators::SubmitToTranslator3(const QString& text) {
  if (text::IsBlank(text)) return;
  driver_.NavigateAndWait(translator3Address());
  host_.clearResult();
  guarded([&] {
    driver_.SetElementText(QStringLiteral("source-text"), text);
    driver_.WaitForPage();
    driver_.ClickElementNow(QStringLiteral("translate-text-button"));
    ++submissions_;
    driver_.WaitForPage();
  });
}

}  // namespace web
