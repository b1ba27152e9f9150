#pragma once
// The user's translator file (translators.json in the per-user configuration
// folder, beside the component registry): corrections to the built-in
// translators' definitions and the optional translation server. It is only
// ever read.

#include <QList>
#include <QString>
#include <optional>

#include "web/server_settings.h"
#include "web/translator_definition.h"

namespace web {

struct UserFileResult {
  bool found = false;  // a missing file is normal
  // Why the file was not used: one Chinese message naming the file, the line
  // or field and the cause. Empty when the file was used or is missing.
  QString problem;
  std::optional<ServerSettings> server;
};

// The largest translator file read; a real one is a few kilobytes.
inline constexpr qint64 kUserFileMaxBytes = 1024 * 1024;
// The most requests a whole-document translation keeps in flight on the server (server.inFlight).
inline constexpr int kMostServerInFlight = 16;
// The most hidden pages a whole-document translation keeps busy on one translator (translators.*.inFlight).
inline constexpr int kMostPagesInFlight = 8;

// $XDG_CONFIG_HOME/Quorvel/translators.json (~/.config when unset);
// %APPDATA%\Quorvel\translators.json on Windows.
QString UserDefinitionsPath();

// Applies the file at `path` to `definitions` (translators 1 to 3 in order).
// Only a regular file of at most kUserFileMaxBytes is read.
// On a problem `definitions` may be half changed: the caller starts again
// from the built-in ones.
UserFileResult ApplyUserFile(const QString& path, QList<TranslatorDefinition>& definitions);

}  // namespace web
