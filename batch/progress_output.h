#pragma once
// How a `quorvel translate` run tells its progress on standard error: on a
// terminal, one bar that is redrawn in place; otherwise (a log, a pipe) a
// plain line each time the count of parts done changes.

#include <QString>
#include <cstdio>

namespace batch {

class ProgressOutput {
 public:
  // `terminal`: the stream is a terminal (see IsTerminal).
  ProgressOutput(std::FILE* stream, bool terminal) : stream_(stream), terminal_(terminal) {}
  ~ProgressOutput();
  ProgressOutput(const ProgressOutput&) = delete;
  ProgressOutput& operator=(const ProgressOutput&) = delete;

  static bool IsTerminal(std::FILE* stream);

  // Document `index` (1-based) of `count` begins.
  void documentStarted(const QString& name, int index, int count);
  // A step before the translation (reading the document); shown on a
  // terminal only, where it is redrawn in place.
  void step(const QString& text);
  // `status` is the job's status line ("全文翻译 第 N/M 段 · 约剩 X 分钟").
  void progress(int partsDone, int parts, const QString& status);
  // A line of its own (a notice, a document's outcome); the bar, if any,
  // is cleared first and drawn again at the next progress.
  void line(const QString& text);

  // The bar as drawn: "[#####.....] <status>  <name>".
  static QString Bar(int partsDone, int parts, const QString& status, const QString& name, int width = 24);

 private:
  void clearBar();
  void redraw(const QString& text);
  void write(const QString& text);

  std::FILE* stream_;
  bool terminal_;
  QString name_;
  QString document_;  // "(2/5) name" when there are several
  int lastDone_ = -1;
  int lastParts_ = -1;
  bool barShown_ = false;
};

}  // namespace batch
