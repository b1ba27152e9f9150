#pragma once
// The documents a `quorvel translate` run takes: each file named as it is,
// and the PDF, TXT and RTF files under each folder named, at any depth.

#include <QList>
#include <QString>
#include <QStringList>

namespace batch {

struct InputFile {
  QString path;            // absolute
  QString folderRelative;  // for a file found under a folder named: its folder below it ("" at the top)
  bool fromFolder = false;
};

struct InputFiles {
  QList<InputFile> files;  // each once, in the order named; a folder's files sorted by path
  QStringList problems;    // inputs that cannot be read, in Chinese, one each
};

// The translations this program writes are never taken as inputs from a
// folder: a second run over the folder would translate them again.
bool IsOwnOutput(const QString& fileName);
// PDF, TXT or RTF by its extension.
bool IsDocumentName(const QString& fileName);

InputFiles CollectInputFiles(const QStringList& names);

}  // namespace batch
