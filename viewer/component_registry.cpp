#include "viewer/component_registry.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace viewer {
namespace {

constexpr char kOrganization[] = "Quorvel";
constexpr char kRegistryName[] = "ComponentRegistry";

// Qt keeps the registry file it read, and reads it again only when the
// file's size or modification time changed. It notes them after reading, so a
// write by another program during a read leaves an old copy under the new
// file's note, and the next write here would merge into that copy and drop
// the other program's entry. So reads take turns with writes (a lock on the
// registry's folder, gone with the program that held it), and each version
// gets a modification time later than the one before, so that two versions
// of one size never look alike. The Windows registry needs none of this.
class RegistryTurn {
 public:
  enum class Access { Read, Write };
  explicit RegistryTurn(Access access) {
#ifdef Q_OS_UNIX
    // Where QSettings keeps a user's native settings on Unix.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QLatin1Char('/') + QLatin1String(kOrganization);
    if (access == Access::Write) QDir().mkpath(folder);
    folder_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0) takeTurn(access == Access::Write ? LOCK_EX : LOCK_SH);
    if (access == Access::Write) {
      file_ = folder + QLatin1Char('/') + QLatin1String(kRegistryName) + QStringLiteral(".conf");
      before_ = QFileInfo(file_).lastModified();
    }
#else
    Q_UNUSED(access);
#endif
  }
  ~RegistryTurn() {
#ifdef Q_OS_UNIX
    if (folder_ >= 0) ::close(folder_);
#endif
  }
  RegistryTurn(const RegistryTurn&) = delete;
  RegistryTurn& operator=(const RegistryTurn&) = delete;

  // After a write in a write turn, while the turn is held.
  void markNewVersion() {
#ifdef Q_OS_UNIX
    if (!before_.isValid() || QFileInfo(file_).lastModified() > before_) return;
    QFile written(file_);
    if (written.open(QIODevice::ReadOnly)) written.setFileTime(before_.addMSecs(1), QFileDevice::FileModificationTime);
#endif
  }

 private:
#ifdef Q_OS_UNIX
  // A turn is a few milliseconds; a program stopped in the middle of one
  // does not hold up the others for good: after a while they go on without.
  void takeTurn(int operation) {
    const QDeadlineTimer deadline(kWaitMs);
    while (flock(folder_, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK && !deadline.hasExpired())
      QThread::msleep(2);
  }
#endif

  static constexpr int kWaitMs = 10000;
  int folder_ = -1;
  QString file_;
  QDateTime before_;
};

// Each access opens the store afresh, in its turn, so that entries written
// by other processes in the meantime are seen.
class RegistryStore {
 public:
  explicit RegistryStore(RegistryTurn& turn)
      : turn_(turn), settings_(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kRegistryName) {}
  QSettings& settings() { return settings_; }

  // Writes the changes; the turn must be a write turn.
  bool flush(QString* error) {
    settings_.sync();
    turn_.markNewVersion();
    QSettings::Status status = settings_.status();
    // Unreadable old content leaves a format error on the store that read it,
    // even when the rewrite went through; a fresh read, in the same turn, tells.
    if (status == QSettings::FormatError) status = RegistryStore(turn_).settings().status();
    if (status == QSettings::NoError) return true;
    if (error) {
      const QString location = QDir::toNativeSeparators(settings_.fileName());
      *error = status == QSettings::AccessError ? QStringLiteral("无法写入组件注册表 %1").arg(location)
                                                : QStringLiteral("组件注册表格式错误 %1").arg(location);
    }
    return false;
  }

 private:
  RegistryTurn& turn_;
  QSettings settings_;
};

QString ServerKey(const QString& classId) {
  return QStringLiteral("CLSID/%1/InprocServer32").arg(classId);
}

QString ClassKey(const QString& classId) { return QStringLiteral("CLSID/%1").arg(classId); }

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool RegisterComponent(const QString& classId, const QString& modulePath, QString* error) {
  if (classId.trimmed().isEmpty()) return Fail(error, QStringLiteral("类标识为空"));
  if (modulePath.isEmpty() || !QDir::isAbsolutePath(modulePath)) {
    return Fail(error, QStringLiteral("控件文件路径不是绝对路径：%1").arg(modulePath));
  }
  RegistryTurn turn(RegistryTurn::Access::Write);
  RegistryStore store(turn);
  store.settings().setValue(ServerKey(classId), QDir::cleanPath(modulePath));
  if (!store.flush(error)) return false;
  // Read back in the same turn: once it ends, another registration may
  // rightly have replaced this one.
  if (RegistryStore(turn).settings().value(ServerKey(classId)).toString() != QDir::cleanPath(modulePath)) {
    return Fail(error, QStringLiteral("组件注册表未保存类 %1 (%2)").arg(classId, QDir::toNativeSeparators(store.settings().fileName())));
  }
  return true;
}

bool UnregisterComponent(const QString& classId, QString* error) {
  if (classId.trimmed().isEmpty()) return Fail(error, QStringLiteral("类标识为空"));
  RegistryTurn turn(RegistryTurn::Access::Write);
  RegistryStore store(turn);
  store.settings().remove(ClassKey(classId));
  return store.flush(error) && !store.settings().contains(ServerKey(classId));
}

QString RegisteredModulePath(const QString& classId) {
  if (classId.trimmed().isEmpty()) return {};
  RegistryTurn turn(RegistryTurn::Access::Read);
  return RegistryStore(turn).settings().value(ServerKey(classId)).toString();
}

QString RegistryLocation() {
  RegistryTurn turn(RegistryTurn::Access::Read);
  return QDir::toNativeSeparators(RegistryStore(turn).settings().fileName());
}

}  // namespace viewer
