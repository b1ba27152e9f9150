#pragma once
// Harnesses that fill a QTextDocument need a GUI application for fonts; it
// runs on the offscreen platform and lives as long as the fuzzing process.

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace fuzz {

inline void StartGuiApplication(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static std::unique_ptr<QGuiApplication> app;
  if (!app) app = std::make_unique<QGuiApplication>(*argc, *argv);
}

}  // namespace fuzz
