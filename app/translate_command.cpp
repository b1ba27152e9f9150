/*
 * Runs a batch translation without a window. Arguments and inputs are checked before the
 * application object exists, so a mistake returns exit code 2 without starting Qt. After that,
 * BatchRun works inside the event loop, and its finished signal supplies the exit code.
 */
#include "app/translate_command.h"

#include <QDir>
#include <QTimer>
#include <cstdio>

#include "app/command_line.h"
#include "app/command_line_output.h"
#include "app/quorvel_application.h"
#include "batch/batch.h"
#include "core/translation_memory.h"

namespace app {

namespace {

void PrintError(const QString& text) {
  std::fputs(QStringLiteral("quorvel translate：%1\n").arg(text).toUtf8().constData(), stderr);
  std::fflush(stderr);
}

}  // namespace

int RunTranslateCommand(const QStringList& arguments, int& qtArgc, char** qtArgv) {
  const batch::ParsedTranslateArguments parsed = batch::ParseTranslateArguments(arguments);
  if (!parsed.error.isEmpty()) {
    PrintError(parsed.error + QStringLiteral("。用 quorvel --help 查看用法。"));
    return kCommandLineError;
  }
  QString problem;
  const QList<batch::DocumentTask> tasks = batch::PlanTasks(parsed.arguments, &problem);
  if (!problem.isEmpty()) {
    // The problem text holds one reason per line, and each gets the command's prefix.
    for (const QString& line : problem.split(u'\n')) PrintError(line);
    return kCommandLineError;
  }
  // Nothing is shown, so no display is needed, whatever the session's
  // platform: a run over ssh or from cron works as well as on a desktop.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  KeepToOwnLines(parsed.arguments.debug);
  QuorvelApplication application(qtArgc, qtArgv);
  // The memory and the progress output are declared before the run, which uses them by reference,
  // so they are destroyed after it.
  core::TranslationMemory memory;
  batch::ProgressOutput progress(stderr, batch::ProgressOutput::IsTerminal(stderr));
  if (!memory.notice().isEmpty()) progress.line(memory.notice());
  batch::BatchRun run(tasks, memory, progress);
  QObject::connect(&run, &batch::BatchRun::finished, &application, &QCoreApplication::exit, Qt::QueuedConnection);
  // Starting is put off until exec() runs, because an exit requested before the event loop is up
  // would have no effect.
  QTimer::singleShot(0, &run, &batch::BatchRun::start);
  return application.exec();
}

}  // namespace app
