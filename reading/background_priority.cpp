#include "reading/background_priority.h"

#include <QDir>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace reading {

namespace {
// As far below the window as the viewer's page-size reading.
constexpr int kBackgroundNice = 10;
}  // namespace

void LowerProcessPriority(qint64 pid) {
  if (pid <= 0) return;
#ifdef Q_OS_LINUX
  // Linux keeps a nice value per thread; the main thread's passes on to the
  // threads started after.
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const id_t thread = id_t(task.toLongLong(&ok));
    if (ok) setpriority(PRIO_PROCESS, thread, kBackgroundNice);
  }
#endif
}

}  // namespace reading
