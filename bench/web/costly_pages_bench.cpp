// A small PDF whose every page costs much: 20000 pages that share one
// content stream of 30 MB (a 3 MB file), dropped on the real window
// (offscreen, the fake services on 127.0.0.1). Measured: the time from the
// drop to the text arriving in translator 1's input element (the page's own
// clock), the notice the window gave, and how much of the text went out.
// --limit S closes the window after S seconds (default 600) if nothing was
// sent by then. QUORVEL_READING_CPU_SECONDS, when set, is the reader's
// budget for the run.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "viewer/module_registration.h"
#include "fake_services.h"
#include "hostile_pdfs.h"
#include "ui/pdf_text_reading.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int limitS = 600;
  int pages = 20000;
  int megabytes = 30;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--limit") limitS = std::max(1, atoi(argv[i + 1]));
    if (QByteArray(argv[i]) == "--pages") pages = std::max(1, atoi(argv[i + 1]));
    if (QByteArray(argv[i]) == "--megabytes") megabytes = std::max(1, atoi(argv[i + 1]));
  }
  qputenv("QUORVEL_AUTOMATION", "1");
  const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
  if (viewer::RegisterViewerModule(module).outcome != viewer::RegistrationOutcome::Registered) return 1;
  webtest::FakeServices services;
  if (!services.start()) return 1;
  services.exportRoots();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("shared.pdf"));
  if (!testsupport::WriteSharedContentsDocument(path, pages, megabytes)) return 1;
  std::printf("file: %d pages sharing one %d MB content stream, %.1f MB on disk; reading budget: %s CPU s\n", pages,
              megabytes, QFileInfo(path).size() / 1e6,
              qEnvironmentVariableIsSet("QUORVEL_READING_CPU_SECONDS")
                  ? qPrintable(qEnvironmentVariable("QUORVEL_READING_CPU_SECONDS"))
                  : "built-in");

  ui::Tfrmmain window(dir.path() + QLatin1Char('/'));
  window.resize(1061, 660);
  window.show();
  QSignalSpy notices(window.findChild<ui::PdfTextReading*>(), &ui::PdfTextReading::noticeDue);
  // Nothing sent within the limit: the window is closed, which stops the reading.
  QTimer::singleShot(limitS * 1000, &window, &QWidget::close);
  QElapsedTimer clock;
  clock.start();
  const qint64 dropAt = QDateTime::currentMSecsSinceEpoch();
  window.openFiles({path});
  const qint64 handled = clock.elapsed();
  const auto inputs = services.events(1, QStringLiteral("input"));
  const auto sent = services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  if (inputs.isEmpty()) {
    std::printf("nothing sent within %.1f s (drop handled after %.1f s)\n", limitS * 1.0, handled / 1000.0);
  } else {
    const QString text = sent.isEmpty() ? QString() : sent.first().value(QStringLiteral("text")).toString();
    std::printf("drop to input: %.1f s; %lld characters sent, %lld pages' text\n",
                (qint64(inputs.first().value(QStringLiteral("at")).toDouble()) - dropAt) / 1000.0,
                qint64(text.size()), qint64(text.count(QStringLiteral("Shared page"))));
  }
  for (const QList<QVariant>& notice : notices) std::printf("notice: %s\n", qPrintable(notice.at(0).toString()));
  return 0;
}
