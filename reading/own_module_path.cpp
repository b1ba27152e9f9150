#include "reading/own_module_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>

#include <iterator>
#else
#include <dlfcn.h>
#endif

namespace reading {
namespace {

// Any address inside this module identifies it.
void Anchor() {}

QString LoadedFileName() {
#ifdef Q_OS_WIN
  HMODULE handle = nullptr;
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&Anchor), &handle)) return {};
  wchar_t buffer[32768];
  const DWORD length = GetModuleFileNameW(handle, buffer, DWORD(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return {};
  return QString::fromWCharArray(buffer, int(length));
#else
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Anchor), &info) || !info.dli_fname) return {};
  return QFile::decodeName(info.dli_fname);
#endif
}

}  // namespace

QString OwnModulePath() {
  const QString name = LoadedFileName();
  if (name.isEmpty()) return {};
  // The loader reports the name it was given, which may be relative to the
  // working directory of the moment.
  return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

}  // namespace reading
