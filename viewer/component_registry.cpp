#include "viewer/component_registry.h"

#include <QDir>
#include <QSettings>

namespace viewer {
namespace {

// Each call opens the store afresh so that entries written by other
// processes in the meantime are seen.
class RegistryStore {
 public:
  RegistryStore() : settings_(QSettings::NativeFormat, QSettings::UserScope, "Quorvel", "ComponentRegistry") {}
  QSettings& settings() { return settings_; }

  bool flush(QString* error) {
    settings_.sync();
    QSettings::Status status = settings_.status();
    // Unreadable old content leaves a format error on the store that read it,
    // even when the rewrite went through; a fresh read tells.
    if (status == QSettings::FormatError) status = RegistryStore().settings().status();
    if (status == QSettings::NoError) return true;
    if (error) {
      *error = status == QSettings::AccessError
                   ? QStringLiteral("无法写入组件注册表 %1").arg(RegistryLocation())
                   : QStringLiteral("组件注册表格式错误 %1").arg(RegistryLocation());
    }
    return false;
  }

 private:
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
  RegistryStore store;
  store.settings().setValue(ServerKey(classId), QDir::cleanPath(modulePath));
  if (!store.flush(error)) return false;
  if (RegisteredModulePath(classId) != QDir::cleanPath(modulePath)) {
    return Fail(error, QStringLiteral("组件注册表未保存类 %1 (%2)").arg(classId, RegistryLocation()));
  }
  return true;
}

bool UnregisterComponent(const QString& classId, QString* error) {
  if (classId.trimmed().isEmpty()) return Fail(error, QStringLiteral("类标识为空"));
  RegistryStore store;
  store.settings().remove(ClassKey(classId));
  return store.flush(error) && !store.settings().contains(ServerKey(classId));
}

QString RegisteredModulePath(const QString& classId) {
  if (classId.trimmed().isEmpty()) return {};
  RegistryStore store;
  return store.settings().value(ServerKey(classId)).toString();
}

QString RegistryLocation() {
  RegistryStore store;
  return QDir::toNativeSeparators(store.settings().fileName());
}

}  // namespace viewer
