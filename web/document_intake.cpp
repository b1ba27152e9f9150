#include "web/document_intake.h"

#include <QScopeGuard>

#include "text/text.h"
#include "web/page_error.h"
#include "web/result_collector.h"
#include "web/translator_definition.h"
#include "web/translation_host.h"
#include "web/translators.h"

namespace web {

DocumentIntake::DocumentIntake(TranslationHost& host, Translators& translators)
    : host_(host), translators_(translators) {}

void DocumentIntake::WMDropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QString path = paths.first();
  host_.setCurrentFile(path);
  if (text::HasPdfExtension(path))
    dropPdf(path);
  else
    dropOtherDocument(path);
}

void DocumentIntake::dropPdf(const QString& path) {
  // A file the viewer cannot open is reported, not sent as an empty text.
  if (!host_.openInViewer(path)) throw DocumentError(text::PdfOpenFailure(path));
  selectDropTranslator();
  submitPdf();
  host_.showDocumentTab(1);
}

void DocumentIntake::dropOtherDocument(const QString& path) {
  QString error;
  // Ticks during the load read the new translator's page; a file that cannot
  // be read leaves the translator as it was.
  const std::uint8_t before = host_.activeTranslator();
  selectDropTranslator();
  auto restore = qScopeGuard([&] { host_.setActiveTranslator(before); });
  // The message reaches the window's exception report; nothing is submitted.
  if (!host_.loadPane(path, &error)) throw DocumentError(error);
  restore.dismiss();
  // Translator 1 needs only as much of a long text as decides what it is sent.
  submit(translators_.serverTakesDrops() ? host_.paneText() : translators_.PaneTextForTranslator1());
  host_.showDocumentTab(0);
}

void DocumentIntake::foxRsdk1OpenDocument(const QString& FilePath) {
  host_.setCurrentFile(FilePath);
  selectDropTranslator();
  submitPdf();
}

void DocumentIntake::selectDropTranslator() {
  // Reading pages lets the collector's ticks run: from here on they read the
  // result element of the translator the document goes to, not the one of
  // the command before.
  host_.setActiveTranslator(translators_.serverTakesDrops() ? kServerTranslator : 0);
}

void DocumentIntake::submitPdf() {
  // Translator 1 needs only as many pages as decide what it is sent.
  if (translators_.serverTakesDrops())
    submit(text::ExtractPdfText(host_.pdfSource()));
  else
    submit(translators_.PdfTextForTranslator1(host_.pdfSource()));
}

void DocumentIntake::submit(const QString& text) {
  if (translators_.serverTakesDrops()) {
    // The server needs the language: a text with more Chinese than Latin
    // letters goes to English.
    qsizetype chinese = 0, latin = 0;
    for (QChar c : text) {
      if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ++chinese;
      else if (c.isLetter() && c.unicode() < 0x250) ++latin;
    }
    const QString failure = translators_.SubmitToServer(
        text, chinese > latin ? Direction::ChineseToEnglish : Direction::EnglishToChinese);
    if (!failure.isEmpty() && serverFailed_) serverFailed_(failure);
    return;
  }
  translators_.SubmitToTranslator1(text, true);
}

}  // namespace web
