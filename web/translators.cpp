/*
 * Sends text to a translator's web page or to the translation server. The page routes meet in
 * pageSteps, which runs one definition's steps through the PageDriver and counts the submissions.
 * Around it submit adds the length limit, the navigation and the error text; a whole document goes
 * to pageSteps directly and so gets none of these. The server route uses no page and writes its
 * result into the editor itself.
 */
#include "web/translators.h"

#include <exception>

#include "text/text.h"
#include "web/line_list.h"
#include "web/page_driver.h"
#include "web/page_steps.h"
#include "web/result_collector.h"
#include "web/server_translator.h"
#include "web/translation_host.h"

namespace web {

Translators::Translators(TranslationHost& host, PageDriver& driver, const ServiceSettings& settings)
    : host_(host), driver_(driver), settings_(settings) {
  for (int i = 0; i < 3; ++i) definitions_.append(settings.definition(i));
}

// The direction is fixed. The built-in definition has no fragment for either direction, so there
// it makes no difference to the address.
QUrl Translators::translator1Address() const { return definitions_[0].address(Direction::EnglishToChinese); }

QUrl Translators::translator2Address(Direction direction) const { return definitions_[1].address(direction); }

QUrl Translators::translator3Address() const { return definitions_[2].address(Direction::EnglishToChinese); }

QString Translators::PdfTextForTranslator1(text::PdfTextSource& source) const {
  const qsizetype limit = definitions_[0].limit;
  // One code point past the limit is enough to decide: with a limit of 20000, 20001 are asked for,
  // which submit finds too long and cuts to 18000.
  return limit > 0 ? text::ExtractPdfTextPrefix(source, limit + 1) : text::ExtractPdfText(source);
}

QString Translators::PaneTextForTranslator1() const {
  const qsizetype limit = definitions_[0].limit;
  return limit > 0 ? host_.paneTextStart(limit + 1) : host_.paneText();
}

template <typename Steps>
void Translators::guarded(Steps steps) {
  // Cancelled has to be caught first; the general handler would otherwise swallow it and write an
  // error text into a closing window.
  try {
    steps();
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    host_.putResult(QString::fromUtf16(kErrorText));
  }
}

void Translators::SubmitToTranslator1(QString text, bool withSourceText) {
  submit(definitions_[0], Direction::EnglishToChinese, text, {.opensPage = true, .compare = withSourceText});
}

void Translators::SubmitTextToTranslator2(const QString& text) {
  submit(definitions_[1], Direction::EnglishToChinese, text, {.opensPage = false});
}

void Translators::SubmitToTranslator3(const QString& text) {
  submit(definitions_[2], Direction::EnglishToChinese, text, {.opensPage = true});
}

bool Translators::serverTakesDrops() const {
  return server_ && settings_.server && settings_.server->useForDrops;
}

QString Translators::SubmitToServer(const QString& text, Direction direction) {
  // Set before the checks, so the server becomes the active translator even when there is nothing
  // to send.
  host_.setActiveTranslator(kServerTranslator);
  if (!server_ || text::IsBlank(text)) return {};
  host_.clearResult();
  try {
    // Each part goes in as it arrives: the editor takes small pieces, never
    // a whole long document at once, and the user sees the work go on.
    server_->Translate(text, direction, [this](const QString& translated) {
      if (!translated.isEmpty()) host_.appendResult(translated);
    });
    return {};
  } catch (const ServerError& e) {
    // Replaces the parts already appended, so no half translation stays beside the error.
    // Exceptions other than ServerError go on to the caller.
    host_.putResult(QString::fromUtf16(kErrorText));
    return e.message();
  }
}

void Translators::submit(const TranslatorDefinition& d, Direction direction, QString text, const Road& road) {
  if (road.opensPage) {
    if (text::IsBlank(text)) return;
    if (d.limit > 0 && text::CodePointCount(text) > d.limit) {
      host_.showNotice(QString::fromUtf16(kTooLongNotice));
      text = text::FirstCodePoints(text, d.kept);
    }
    // Runs before clearResult and outside guarded: if navigation throws, the caller gets the
    // exception and the old result is still in the editor.
    driver_.NavigateAndWait(d.address(direction));
  }
  host_.clearResult();
  guarded([&] { pageSteps(d, text, road); });
}

void Translators::pageSteps(const TranslatorDefinition& d, const QString& text, const Road& road) {
  RunPageSteps(driver_, d, text, {.compare = road.compare, .document = road.document}, [this] { ++submissions_; });
}

QStringList Translators::documentLines(const QString& path) {
  QStringList lines;
  if (text::HasPdfExtension(path)) {
    text::PdfTextSource& pdf = host_.pdfSource();
    const int pages = pdf.pageCount();
    // Each page is one item; its own line breaks stay inside it. The text
    // layer's radicals are repaired as on every road that sends PDF text.
    for (int i = 0; i < pages; ++i) lines.append(text::UnifyCjkRadicals(pdf.pageText(i)));
    if (pages > 0) pdf.endOfReading();
    host_.showDocumentTab(1);
    return lines;
  }
  QString error;
  // The result editor is loaded only once the pane has accepted the file.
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
  // Joining comes before splitting, so that a sentence broken over several lines is whole when the
  // sentence ends are looked for.
  lines = TextToLines(text::JoinBrokenLines(LinesToText(lines)));
  lines = TextToLines(text::SplitSentences(LinesToText(lines)));
  // Not guarded: a failure here goes to the window's exception report.
  pageSteps(definitions_[1], LinesToText(lines), {.opensPage = false, .document = true});
}

}  // namespace web
