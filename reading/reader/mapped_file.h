#pragma once
// A PDF file's bytes, mapped once and shared by the documents of every
// thread: reading from memory spares the engine a system call per few
// hundred bytes.

#include <QFile>
#include <QString>

namespace reading {

class MappedFile {
 public:
  explicit MappedFile(const QString& path);
  QString path() const { return file_.fileName(); }
  // Null when the file could not be mapped; it is then read as a file.
  const char* bytes() const { return reinterpret_cast<const char*>(bytes_); }
  int size() const { return int(file_.size()); }

 private:
  QFile file_;
  uchar* bytes_ = nullptr;
};

}  // namespace reading
