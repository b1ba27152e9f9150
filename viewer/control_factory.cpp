/*
 * Turns a class id into a control: the registry gives a module path, the file is checked, the
 * module is loaded and its entry resolved, and the entry builds the control. A step that fails
 * throws ViewerError with its own detail, so the caller gets a non-null pointer or an exception.
 */
#include "viewer/control_factory.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "viewer/component_registry.h"
#include "viewer/viewer_error.h"

namespace viewer {
namespace {

[[noreturn]] void Fail(const QString& detail) {
  throw ViewerError(QStringLiteral("无法创建PDF查看控件：%1").arg(detail));
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

CreateControlFn ResolveCreateFunction(const QString& classId, const QString& modulePath) {
  // A QLibrary that is not unloaded explicitly keeps its module loaded until
  // the process ends, which the control's code needs.
  QLibrary module(modulePath);
  if (!module.load()) {
    Fail(QStringLiteral("无法加载控件文件 %1 (类 %2：%3)").arg(Native(modulePath), classId, module.errorString()));
  }
  auto create = reinterpret_cast<CreateControlFn>(module.resolve(kCreateControlSymbol));
  if (!create) {
    Fail(QStringLiteral("控件文件 %1 缺少入口 %2 (类 %3)")
             .arg(Native(modulePath), QString::fromLatin1(kCreateControlSymbol), classId));
  }
  return create;
}

}  // namespace

ViewerDispatch* CreateViewerControl(const QString& classId, QWidget* parent) {
  const QString modulePath = RegisteredModulePath(classId);
  if (modulePath.isEmpty()) {
    Fail(QStringLiteral("类 %1 未注册 (%2)").arg(classId, RegistryLocation()));
  }
  // Checked before loading, so that a module that was deleted is reported as not found and not as
  // a loader error. A folder at that path is turned away too.
  if (!QFileInfo(modulePath).isFile()) {
    Fail(QStringLiteral("找不到类 %1 的控件文件 %2").arg(classId, Native(modulePath)));
  }
  const CreateControlFn create = ResolveCreateFunction(classId, modulePath);
  // The UTF-8 bytes live only until this statement ends, so the entry must copy the id if it needs
  // it later.
  ViewerDispatch* control = create(classId.toUtf8().constData(), parent);
  if (!control) {
    Fail(QStringLiteral("控件文件 %1 不提供类 %2").arg(Native(modulePath), classId));
  }
  return control;
}

}  // namespace viewer
