#pragma once
// Failures of web/. All derive from std::exception; what() is a message the
// window's exception report can show as it stands.

#include <QString>
#include <stdexcept>

namespace web {

// A page operation failed: a missing element, a script without an answer, a
// wait that ran out.
class PageError : public std::runtime_error {
 public:
  explicit PageError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// A dropped document could not be read; the message is the reader's, for the user.
class DocumentError : public std::runtime_error {
 public:
  explicit DocumentError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace web
