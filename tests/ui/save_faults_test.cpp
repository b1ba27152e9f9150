// Saving the result where the disk refuses the write: through Ctrl+S and the
// real save dialog, the old file must survive and the message must say why.

#include <QtTest>
#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "viewer/module_registration.h"
#include "tests/support/local_http_server.h"
#include "tests/support/small_disk.h"
#include "tests/support/window_actions.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"

namespace {

using testsupport::FillDisk;
using testsupport::ModalAnswerer;
using testsupport::SmallDisk;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}



// Lowers this process's file size limit for as long as it lives, so that
// writes past it fail as on a full disk (EFBIG instead of a signal).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace

class SaveFaultsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir programFolder_;
  testsupport::LocalHttpServer server_;

  // Saves `result` over `target` as a person does: Ctrl+S, the path typed
  // into the dialog, the overwrite confirmed. Returns the notices shown.
  QStringList saveThroughDialog(const QString& result, const QString& target, rlim_t sizeLimit) {
    ui::Tfrmmain window(programFolder_.path() + QLatin1Char('/'));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return {QStringLiteral("window not shown")};
    window.putResult(result);
    ModalAnswerer answerer(target);
    {
      std::optional<FileSizeLimit> limit;
      if (sizeLimit != RLIM_INFINITY) limit.emplace(sizeLimit);
      QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    }
    QTest::qWait(100);
    return answerer.notices;
  }

 private slots:
  void initTestCase() {
    qunsetenv("QUORVEL_AUTOMATION");  // the notices are real message boxes here
    const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
    QCOMPARE(viewer::RegisterViewerModule(module).outcome, viewer::RegistrationOutcome::Registered);
    server_.addPage(QStringLiteral("/"), "<html><body>translator</body></html>");
    for (const char* name : {"QUORVEL_TRANSLATOR1_URL", "QUORVEL_TRANSLATOR2_URL", "QUORVEL_TRANSLATOR3_URL"})
      qputenv(name, server_.url(QString()).toString().toUtf8());
  }

  void refusedWriteKeepsOldFile_data() {
    QTest::addColumn<bool>("onFullDisk");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("resultLength");
    QTest::addColumn<QString>("cause");
    const QString full = QStringLiteral("磁盘空间不足");
    const QString refused = QStringLiteral("写入失败，磁盘可能已满或出错");
    // A short result used to stay in the write buffer and vanish in the
    // final flush; a long one used to leave its first buffer's worth.
    QTest::newRow("full disk, short result") << true << qint64(0) << 10 << full;
    QTest::newRow("little room, long result") << true << qint64(8192) << 100000 << full;
    QTest::newRow("file size limit, short result") << false << qint64(0) << 10 << refused;
    QTest::newRow("file size limit, long result") << false << qint64(8192) << 100000 << refused;
  }

  void refusedWriteKeepsOldFile() {
    QFETCH(bool, onFullDisk);
    QFETCH(qint64, room);
    QFETCH(int, resultLength);
    QFETCH(QString, cause);
    SmallDisk disk;
    QTemporaryDir plainFolder;
    if (onFullDisk && !disk.mounted()) QSKIP("mounting a small file system needs root");
    const QString folder = onFullDisk ? disk.path() : plainFolder.path();
    const QString target = folder + QStringLiteral("/result.txt");
    QVERIFY(WriteFile(target, "the old translation"));
    if (onFullDisk) QVERIFY(FillDisk(folder, room));

    const QString result = QString(resultLength, u'译');
    const QStringList notices = saveThroughDialog(result, target, onFullDisk ? RLIM_INFINITY : rlim_t(room));

    QCOMPARE(ReadAll(target), QByteArray("the old translation"));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, QStringList{QStringLiteral("result.txt")});
    QVERIFY2(!notices.isEmpty(), "the failure was not reported");
    QCOMPARE(notices.last(), QStringLiteral("无法保存译文：%1（%2）").arg(QDir::toNativeSeparators(target), cause));
  }

  // The same road with room to spare replaces the file.
  void saveThroughDialogReplacesFile() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("result.txt"));
    QVERIFY(WriteFile(target, "the old translation"));
    const QStringList notices = saveThroughDialog(QStringLiteral("新的\n译文"), target, RLIM_INFINITY);
    QCOMPARE(ReadAll(target), QStringLiteral("新的\r\n译文").toUtf8());
    for (const QString& notice : notices) QVERIFY2(!notice.startsWith(QStringLiteral("无法保存")), qPrintable(notice));
  }
};

QTEST_MAIN(SaveFaultsTest)
#include "save_faults_test.moc"
