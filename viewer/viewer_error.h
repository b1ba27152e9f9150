#pragma once
// The error raised when the viewer control cannot be created or a member call
// fails; what() is UTF-8 text meant for the user's exception report.

#include <QString>
#include <stdexcept>

namespace viewer {

class ViewerError : public std::runtime_error {
 public:
  explicit ViewerError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace viewer
