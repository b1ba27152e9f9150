#pragma once
// Where each document's translation goes: "<name>_译文.txt" beside it by
// default; with --output, that file (one document) or that folder (a folder
// that exists or ends with a separator, or several documents), where the
// files found under a folder named keep their folders below it. The
// bilingual PDF "<name>_双语.pdf" goes where the text goes.

#include <QList>
#include <QString>
#include <QStringList>

#include "batch/input_files.h"

namespace batch {

struct OutputPaths {
  QStringList texts;      // per input, absolute
  QStringList bilingual;  // per input, absolute
  QString error;          // in Chinese; empty when every input has a place of its own
};

OutputPaths PlanOutputPaths(const QList<InputFile>& inputs, const QString& output);

}  // namespace batch
