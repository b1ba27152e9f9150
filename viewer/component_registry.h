#pragma once
// The per-user component registry: which module file provides a class id.
// Native settings format: an INI file under the user's configuration folder
// on Linux, HKEY_CURRENT_USER on Windows. No administrator rights needed.
// Key: "CLSID/<class id>/InprocServer32" = absolute module path.

#include <QString>

namespace viewer {

// Records `modulePath` (must be absolute) for `classId`, replacing an older
// entry. The write is flushed and checked before returning; on Unix reads and
// writes take turns (a lock on the registry's folder) and the file is replaced
// atomically, so programs that register at the same moment do not lose each
// other's entries.
bool RegisterComponent(const QString& classId, const QString& modulePath, QString* error = nullptr);

// Removes the entry of `classId`; true when no entry remains.
bool UnregisterComponent(const QString& classId, QString* error = nullptr);

// The module path recorded for `classId`; empty when there is none.
QString RegisteredModulePath(const QString& classId);

// Where the registry lives (file path or registry key), for messages.
QString RegistryLocation();

}  // namespace viewer
