#pragma once
// One window with the browser covered by another widget (as the main window
// stacks it under the result editor), a TestHost and a Translation on the
// fake services.

#include <QWidget>
#include <memory>

#include "fake_services.h"
#include "test_host.h"
#include "web/hidden_browser.h"
#include "web/translation.h"

namespace webtest {

class Fixture {
 public:
  bool start();
  // A fresh host and Translation with this page time limit.
  void rebuild(int pageTimeoutMs = 15000);
  web::ServiceSettings settings(int pageTimeoutMs) const;

  FakeServices services;
  std::unique_ptr<QWidget> window;
  web::HiddenBrowser* browser = nullptr;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<web::Translation> translation;
};

}  // namespace webtest
