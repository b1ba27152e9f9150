// The RTF reader on arbitrary bytes, then the document it fills. What must
// hold: no crash or hang whatever the groups, escapes and code pages; the
// text is well-formed UTF-16 (lone \uN surrogates are replaced); "too deep"
// only with more opening braces than the depth limit; writing the content
// into a document keeps every character of the runs.

#include <QByteArray>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gui_app.h"
#include "text/document_reader.h"
#include "text/rtf_reader.h"
#include "text_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartGuiApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs should look like RTF to reach past the header.
  QByteArray bytes("{\\rtf1 ");
  bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));

  const text::RtfContent content = text::ReadRtf(bytes);
  if (content.error == text::RtfError::TooDeep) {
    FUZZ_CHECK(bytes.count('{') > text::kRtfMaxGroupDepth);
    return 0;
  }

  QString runs;
  for (const text::RtfParagraph& paragraph : content.paragraphs) {
    for (const text::RtfRun& run : paragraph.runs) {
      FUZZ_CHECK(run.text.isValidUtf16());
      FUZZ_CHECK(run.format.halfPoints > 0);
      runs += run.text;
    }
  }

  QTextDocument doc;
  text::WriteRtfContent(content, doc);
  const QString shown = text::DocumentPlainText(doc);
  FUZZ_CHECK(shown.isValidUtf16());
  if (fuzz::WithoutBreaks(shown) != fuzz::WithoutBreaks(runs)) {
    std::fprintf(stderr, "runs:  %s\nshown: %s\n", fuzz::Escaped(runs).constData(),
                 fuzz::Escaped(shown).constData());
  }
  FUZZ_CHECK(fuzz::WithoutBreaks(shown) == fuzz::WithoutBreaks(runs));
  return 0;
}
