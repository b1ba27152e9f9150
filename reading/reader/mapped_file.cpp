#include "reading/reader/mapped_file.h"

#include <climits>

namespace reading {

MappedFile::MappedFile(const QString& path) : file_(path) {
  // The engines take an int length; bigger files are read as files.
  if (file_.open(QIODevice::ReadOnly) && file_.size() > 0 && file_.size() <= INT_MAX)
    bytes_ = file_.map(0, file_.size());
}

}  // namespace reading
