#pragma once
// The set-up shared by the tests that drive the real main window on the fake
// translation services: the viewer module beside the program registered, the
// fake services started and the window's translators pointed at them.
// Header-only: the program folder comes from the test's own QUORVEL_PROGRAM_DIR.

#include <QByteArray>
#include <QString>

#include "fake_services.h"
#include "viewer/module_registration.h"
#include "viewer/viewer.h"

namespace testsupport {

struct WindowTestSetup {
  // The translator pages' wait, when set (QUORVEL_PAGE_TIMEOUT_MS).
  int pageTimeoutMs = 0;
  // Notices are printed instead of waiting for a click (QUORVEL_AUTOMATION).
  bool printNotices = true;
};

// Empty when everything is set up; otherwise what failed.
inline QString PrepareWindowTest(webtest::FakeServices& services, const WindowTestSetup& setup = {}) {
  const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
  if (viewer::RegisterViewerModule(module).outcome != viewer::RegistrationOutcome::Registered)
    return QStringLiteral("the viewer module %1 was not registered").arg(module);
  if (!services.start()) return QStringLiteral("the fake services did not start: ") + services.error();
  services.exportRoots();
  if (setup.pageTimeoutMs > 0) qputenv("QUORVEL_PAGE_TIMEOUT_MS", QByteArray::number(setup.pageTimeoutMs));
  if (setup.printNotices) qputenv("QUORVEL_AUTOMATION", "1");
  return {};
}

}  // namespace testsupport
