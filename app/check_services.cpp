/*
 * Checks the translation services through a browser in a hidden window. Settings read from the
 * environment shape the browser, the page driver and the check. The check then sends its result
 * lines by signal to stdout, while a problem with the user's file goes to stderr.
 */
#include "app/check_services.h"

#include <QWidget>
#include <cstdio>
#include <memory>

#include "web/hidden_browser.h"
#include "web/page_driver.h"
#include "web/server_translator.h"
#include "web/service_check.h"
#include "web/service_settings.h"

namespace app {
namespace {

void PrintLine(std::FILE* stream, const QString& line) {
  std::fputs(line.toUtf8().constData(), stream);
  std::fputc('\n', stream);
  // Flushing after each line lets a reader on a pipe see a result as soon as it is ready.
  std::fflush(stream);
}

}  // namespace

int RunCheckServices() {
  const web::ServiceSettings settings = web::ServiceSettings::FromEnvironment();
  if (!settings.userFileProblem.isEmpty()) PrintLine(stderr, settings.userFileProblem);

  // The browser lives in a window that is laid out but never put on screen.
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(800, 600);
  auto* browser = new web::HiddenBrowser(&window);
  browser->resize(800, 600);
  browser->hiddenPage()->setServiceRoots(settings.serviceSites());
  window.show();

  web::PageDriver driver(browser, settings.pageTimeoutMs);
  // Stays null when the settings name no server, and the check then receives a null pointer. It is
  // declared before the check so that it outlives it.
  std::unique_ptr<web::ServerTranslator> server;
  if (settings.server) server = std::make_unique<web::ServerTranslator>(*settings.server, settings.pageTimeoutMs);
  web::ServiceCheck check(driver, browser->page(), settings, server.get());
  QObject::connect(&check, &web::ServiceCheck::lineReady, [](const QString& line) { PrintLine(stdout, line); });
  const bool allWork = check.run();
  return allWork ? 0 : 1;
}

}  // namespace app
