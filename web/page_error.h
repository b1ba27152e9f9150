#pragma once
// The failure of a page operation: a missing element, a script error, a wait
// that ran out or was cut short by the window closing.

#include <QString>
#include <stdexcept>

namespace web {

class PageError : public std::runtime_error {
 public:
  explicit PageError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace web
