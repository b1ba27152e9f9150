/*
 * Loads a module by path, calls its registration entry and unloads it, giving each stage that can
 * stop the run its own outcome. DescribeRegistration turns the result into the user's line, and
 * RegisterViewerControl reduces it to a bool.
 */
#include "viewer/module_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "viewer/viewer_dispatch.h"

namespace viewer {

QString ProgramFolder() {
  // The slash is added before the conversion, so the closing separator becomes native too and a
  // file name can follow directly.
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

QString OcxPath() { return ProgramFolder() + QLatin1String(kModuleFileName); }

RegistrationResult RegisterViewerModule(const QString& path) {
  RegistrationResult result;
  if (!QFileInfo(path).isFile()) {
    result.outcome = RegistrationOutcome::MissingFile;
    return result;
  }
  QLibrary module(path);
  if (!module.load()) {
    result.outcome = RegistrationOutcome::NotLoadable;
    result.detail = module.errorString();
    return result;
  }
  auto registerServer =
      reinterpret_cast<RegisterServerFn>(module.resolve(kRegisterServerSymbol));
  if (!registerServer) {
    result.outcome = RegistrationOutcome::NoEntry;
    result.detail = module.errorString();
  } else {
    result.code = registerServer();
    // Only 0 is success; a positive code such as 1 counts as failure too.
    result.outcome = result.code == 0 ? RegistrationOutcome::Registered
                                      : RegistrationOutcome::RegistrationFailed;
  }
  // Reached with and without an entry, so a successful load is matched on both paths; detail has
  // been filled by then.
  module.unload();
  return result;
}

bool RegisterViewerControl(const QString& path) {
  const RegistrationOutcome outcome = RegisterViewerModule(path).outcome;
  return outcome == RegistrationOutcome::Registered ||
         outcome == RegistrationOutcome::RegistrationFailed;
}

QString DescribeRegistration(const RegistrationResult& result, const QString& path) {
  switch (result.outcome) {
    case RegistrationOutcome::Registered:
      return QStringLiteral("注册成功");
    case RegistrationOutcome::RegistrationFailed:
      return QStringLiteral("注册失败：%1 的注册入口返回错误代码 %2").arg(path).arg(result.code);
    case RegistrationOutcome::MissingFile:
      return QStringLiteral("注册失败：找不到文件 %1").arg(path);
    case RegistrationOutcome::NotLoadable:
      // Both texts go into one arg() call, so a "%2" inside the path is not taken for the second
      // placeholder.
      return QStringLiteral("注册失败：无法加载模块 %1（%2）").arg(path, result.detail);
    case RegistrationOutcome::NoEntry:
      return QStringLiteral("注册失败：模块 %1 没有注册入口 DllRegisterServer").arg(path);
  }
  return {};
}

}  // namespace viewer
