// Whole-document reading: a document (PDF, TXT, RTF) read to its paragraphs
// as a whole-document job reads it, timed by the clock, with the counts of
// segments and of those that carry a box.
//   reading_document_segments_bench FILE...
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "reading/reading.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList files = app.arguments().mid(1);
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: reading_document_segments_bench FILE...\n");
    return 2;
  }
  int failures = 0;
  for (const QString& file : files) {
    reading::DocumentSegmentsReading reading(file);
    reading.setReaderProgram(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel-pagetext"));
    QElapsedTimer clock;
    QObject::connect(&reading, &reading::DocumentSegmentsReading::finished, &app,
                     [&](const QList<core::Segment>& segments) {
                       qsizetype boxed = 0;
                       int lastPage = -1;
                       for (const core::Segment& segment : segments) {
                         boxed += segment.box ? 1 : 0;
                         lastPage = std::max(lastPage, segment.page);
                       }
                       std::printf("%s: %lld ms, %lld segments, %lld with a box, last page %d\n", qPrintable(file),
                                   static_cast<long long>(clock.elapsed()), static_cast<long long>(segments.size()),
                                   static_cast<long long>(boxed), lastPage + 1);
                       app.quit();
                     });
    QObject::connect(&reading, &reading::DocumentSegmentsReading::failed, &app, [&](const QString& message) {
      std::fprintf(stderr, "%s\n", qPrintable(message));
      ++failures;
      app.quit();
    });
    clock.start();
    reading.start();
    app.exec();
  }
  return failures == 0 ? 0 : 1;
}
