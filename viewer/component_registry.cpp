#include "viewer/component_registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <optional>

namespace viewer {
namespace {

constexpr char kOrganization[] = "Quorvel";
constexpr char kRegistryName[] = "ComponentRegistry";

// Qt 6.4 notes the file's size and time after reading it, and later skips
// reading while they stay the same. A write by another program during a read
// leaves this process an old copy under the new file's note; its next write
// would be merged into that copy and drop the other program's entry. So every
// access takes its turn, and reads and writes never overlap across programs.
// (The Windows registry needs none.)
class RegistryTurn {
 public:
  RegistryTurn() {
#ifndef Q_OS_WIN
    // Where QSettings keeps a user's native settings on Unix.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QLatin1Char('/') + QLatin1String(kOrganization);
    QDir().mkpath(folder);
    lock_.emplace(folder + QLatin1Char('/') + QLatin1String(kRegistryName) + QStringLiteral(".turn"));
    // QLockFile::lock() backs off to seconds between tries; turns are short.
    const QDeadlineTimer deadline(kWaitMs);
    while (!(held_ = lock_->tryLock(0)) && !deadline.hasExpired() &&
           lock_->error() == QLockFile::LockFailedError)
      QThread::msleep(2);
#endif
  }
  // Unix: whether the turn was taken. A folder that cannot take the lock file
  // cannot take the registry either; reading it alone does no harm.
  bool held() const { return held_; }

 private:
  static constexpr int kWaitMs = 20000;
  std::optional<QLockFile> lock_;
  bool held_ = true;
};

// Each access opens the store afresh, in its turn, so that entries written
// by other processes in the meantime are seen.
class RegistryStore {
 public:
  explicit RegistryStore(const RegistryTurn&)
      : settings_(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kRegistryName) {}
  QSettings& settings() { return settings_; }

 private:
  QSettings settings_;
};

QString ServerKey(const QString& classId) {
  return QStringLiteral("CLSID/%1/InprocServer32").arg(classId);
}

QString ClassKey(const QString& classId) { return QStringLiteral("CLSID/%1").arg(classId); }

QString Location(const RegistryTurn& turn) {
  return QDir::toNativeSeparators(RegistryStore(turn).settings().fileName());
}

QString ModulePath(const RegistryTurn& turn, const QString& classId) {
  return RegistryStore(turn).settings().value(ServerKey(classId)).toString();
}

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

bool FailToWrite(const RegistryTurn& turn, QString* error) {
  return Fail(error, QStringLiteral("无法写入组件注册表 %1").arg(Location(turn)));
}

bool Flush(const RegistryTurn& turn, RegistryStore& store, QString* error) {
  store.settings().sync();
  QSettings::Status status = store.settings().status();
  // Unreadable old content leaves a format error on the store that read it,
  // even when the rewrite went through; a fresh read tells.
  if (status == QSettings::FormatError) status = RegistryStore(turn).settings().status();
  if (status == QSettings::NoError) return true;
  if (status == QSettings::AccessError) return FailToWrite(turn, error);
  return Fail(error, QStringLiteral("组件注册表格式错误 %1").arg(Location(turn)));
}

}  // namespace

bool RegisterComponent(const QString& classId, const QString& modulePath, QString* error) {
  if (classId.trimmed().isEmpty()) return Fail(error, QStringLiteral("类标识为空"));
  if (modulePath.isEmpty() || !QDir::isAbsolutePath(modulePath)) {
    return Fail(error, QStringLiteral("控件文件路径不是绝对路径：%1").arg(modulePath));
  }
  const RegistryTurn turn;
  if (!turn.held()) return FailToWrite(turn, error);
  {
    RegistryStore store(turn);
    store.settings().setValue(ServerKey(classId), QDir::cleanPath(modulePath));
    if (!Flush(turn, store, error)) return false;
  }
  if (ModulePath(turn, classId) != QDir::cleanPath(modulePath)) {
    return Fail(error, QStringLiteral("组件注册表未保存类 %1 (%2)").arg(classId, Location(turn)));
  }
  return true;
}

bool UnregisterComponent(const QString& classId, QString* error) {
  if (classId.trimmed().isEmpty()) return Fail(error, QStringLiteral("类标识为空"));
  const RegistryTurn turn;
  if (!turn.held()) return FailToWrite(turn, error);
  RegistryStore store(turn);
  store.settings().remove(ClassKey(classId));
  return Flush(turn, store, error) && !store.settings().contains(ServerKey(classId));
}

QString RegisteredModulePath(const QString& classId) {
  if (classId.trimmed().isEmpty()) return {};
  return ModulePath(RegistryTurn(), classId);
}

QString RegistryLocation() { return Location(RegistryTurn()); }

}  // namespace viewer
