#pragma once
// Harnesses that fill a QTextDocument need a GUI application for fonts; it
// runs on the offscreen platform for the life of the fuzzing process. It is
// never destroyed: libFuzzer ends with exit(), and destroying the application
// among the static destructors, after Qt's own globals are gone, crashes.

#include <QGuiApplication>
#include <cstdlib>

namespace fuzz {

inline void StartGuiApplication(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication* const app = new QGuiApplication(*argc, *argv);
  (void)app;
}

}  // namespace fuzz
