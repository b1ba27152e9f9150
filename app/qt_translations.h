#pragma once
// Qt's own texts in Chinese, as the rest of the interface, whatever the
// system's language: the buttons and labels of the standard dialogs (saving,
// message boxes) and the standard menus of the editors.

class QCoreApplication;

namespace app {

// Installs Qt's Chinese translations on `application`; false when they are
// not installed on this system (Debian: qt6-translations-l10n).
bool InstallQtChineseTranslations(QCoreApplication& application);

}  // namespace app
