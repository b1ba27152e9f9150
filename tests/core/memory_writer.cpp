// Writes parts into a translation memory as a second program would: the
// arguments are the memory's file, a service name and a count of parts of
// five paragraphs each. Exit code 0 when every part was kept.
#include <QCoreApplication>
#include <QTextStream>

#include "core/translation_memory.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 2;
  core::TranslationMemory memory(args[1]);
  if (!memory.notice().isEmpty() || !memory.isPersistent()) return 3;
  const int parts = args[3].toInt();
  for (int part = 0; part < parts; ++part) {
    QList<core::TranslationMemory::Entry> entries;
    for (int paragraph = 0; paragraph < 5; ++paragraph) {
      const QString source = QStringLiteral("part %1 paragraph %2").arg(part).arg(paragraph);
      entries.append({source, args[2] + QStringLiteral(": ") + source});
    }
    QString error;
    if (!memory.store(args[2], core::Direction::EnglishToChinese, entries, &error)) {
      QTextStream(stderr) << error << '\n';
      return 1;
    }
  }
  return 0;
}
