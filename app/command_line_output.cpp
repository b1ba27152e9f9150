#include "app/command_line_output.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace app {

void KeepToOwnLines(bool debug) {
  if (debug || qEnvironmentVariableIsSet("QT_LOGGING_RULES")) return;
  // Every category, the uncategorised messages included; a fatal error still shows.
  QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
  // Chromium logs to standard error on its own, from every process of the engine.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.isEmpty()) flags += ' ';
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--log-level=3");
}

}  // namespace app
