#pragma once
// The arguments of `quorvel translate FILE|FOLDER… [--to zh|en]
// [--service 1|2|3|4] [--output FILE|DIR] [--bilingual-pdf]`.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/direction.h"

namespace batch {

struct TranslateArguments {
  QStringList inputs;                       // files and folders, in their order
  std::optional<core::Direction> direction; // none: chosen from each document's text
  std::optional<int> service;               // none: the whole-document entries' choice
  QString output;                           // a file (one input) or a folder; empty: beside each input
  bool bilingualPdf = false;                // a PDF also gets "<name>_双语.pdf"
  bool debug = false;                       // Qt's and the engine's own messages too
};

struct ParsedTranslateArguments {
  TranslateArguments arguments;
  QString error;  // why the arguments cannot be followed, in Chinese; empty when they can
};

// `arguments` are those after the word "translate". Options take their value
// as the next argument or after '='; names after "--" are inputs even when
// they start with '-'.
ParsedTranslateArguments ParseTranslateArguments(const QStringList& arguments);

}  // namespace batch
