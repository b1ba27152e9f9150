#pragma once
// A full disk on demand, for the tests of saving and exporting: a small
// file system of the test's own (root only) and a filler that leaves a
// chosen number of bytes free.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <unistd.h>

namespace testsupport {

class SmallDisk {
 public:
  SmallDisk() {
    if (geteuid() != 0) return;
    mounted_ = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                            QStringLiteral("-o"), QStringLiteral("size=1m"),
                                                            QStringLiteral("tmpfs"), dir_.path()}) == 0;
  }
  ~SmallDisk() {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {dir_.path()});
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

// Fills the file system holding `folder` up to the last block, then gives
// back `room` bytes.
inline bool FillDisk(const QString& folder, qint64 room) {
  const QString filler = folder + QStringLiteral("/filler");
  QFile file(filler);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const QByteArray block(4096, 'f');
  while (file.write(block) == block.size()) {
  }
  const qint64 full = file.size();
  file.close();
  return room == 0 || QFile::resize(filler, qMax<qint64>(0, full - room));
}

}  // namespace testsupport
