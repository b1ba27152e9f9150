// Loading a document file as the intake does: the input is written to a
// file and read back through LoadDocumentFile. What must hold: success leaves
// the document holding the file's text (RTF: the reader's text; otherwise the
// decoded text); failure gives a Chinese message and leaves the document as it
// was.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "gui_app.h"
#include "text/document_reader.h"
#include "text/plain_text_decoder.h"
#include "text/rtf_reader.h"
#include "text_checks.h"

namespace {

std::unique_ptr<QTemporaryDir> g_dir;

bool HasChinese(const QString& s) {
  for (QChar c : s) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

QString ExpectedText(const QByteArray& bytes) {
  if (text::LooksLikeRtf(bytes)) {
    QString runs;
    for (const text::RtfParagraph& p : text::ReadRtf(bytes).paragraphs) {
      for (const text::RtfRun& run : p.runs) runs += run.text;
    }
    return runs;
  }
  return text::DecodePlainText(bytes).text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartGuiApplication(argc, argv);
  g_dir = std::make_unique<QTemporaryDir>();
  return g_dir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = g_dir->filePath(QStringLiteral("输入 文件.txt"));
  {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
  }

  const QString previous = QStringLiteral("previous text");
  QTextDocument doc(previous);
  const text::DocumentLoadResult result = text::LoadDocumentFile(path, doc);
  if (result.ok) {
    FUZZ_CHECK(result.error.isEmpty());
    const QString shown = text::DocumentPlainText(doc);
    FUZZ_CHECK(shown.isValidUtf16());
    FUZZ_CHECK(fuzz::WithoutBreaks(shown) == fuzz::WithoutBreaks(ExpectedText(bytes)));
  } else {
    FUZZ_CHECK(HasChinese(result.error));
    FUZZ_CHECK(doc.toPlainText() == previous);
  }
  return 0;
}
