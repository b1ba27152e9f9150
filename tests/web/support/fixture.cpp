/*
 * Builds a window whose browser lies under a cover of the same size; rebuild(), called after
 * start(), puts a new host and Translation on that browser and the running services.
 */
#include "fixture.h"

namespace webtest {

bool Fixture::start() {
  if (!services.start()) return false;
  window = std::make_unique<QWidget>();
  window->resize(800, 600);
  browser = new web::HiddenBrowser(window.get());
  browser->setGeometry(0, 0, 800, 600);
  auto* cover = new QWidget(window.get());
  cover->setGeometry(0, 0, 800, 600);
  cover->setAutoFillBackground(true);
  cover->raise();
  window->show();
  return true;
}

web::ServiceSettings Fixture::settings(int pageTimeoutMs) const {
  web::ServiceSettings s;
  s.translator1Root = services.root(1);
  s.translator2Root = services.root(2);
  s.translator3Root = services.root(3);
  s.pageTimeoutMs = pageTimeoutMs;
  return s;
}

void Fixture::rebuild(int pageTimeoutMs) {
  // The old Translation goes first, as it was built on the host that the next line destroys.
  translation.reset();
  host = std::make_unique<TestHost>();
  translation = std::make_unique<web::Translation>(*host, browser, settings(pageTimeoutMs));
  services.reset();
}

}  // namespace webtest
