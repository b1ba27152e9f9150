#include "ui/work_status.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

namespace ui {

namespace {
constexpr qint64 kAwaitLimitMs = 60000;
// Each redraw of the line goes through the compositor of the whole window
// (the browser in it is drawn by GL): the seconds count one by one at
// first, then in steps of five.
constexpr qint64 kFineCountMs = 10000;
constexpr int kFineTickMs = 1000;
constexpr int kCoarseTickMs = 5000;
}

WorkStatus::WorkStatus(QStatusBar* bar) : QObject(bar), label_(new QLabel(bar)), jobLabel_(new QLabel(bar)) {
  label_->setObjectName(QStringLiteral("workStatus"));
  bar->addWidget(label_, 1);
  jobLabel_->setObjectName(QStringLiteral("jobStatus"));
  bar->addPermanentWidget(jobLabel_);
  ticker_.setInterval(kFineTickMs);
  connect(&ticker_, &QTimer::timeout, this, &WorkStatus::refresh);
}

WorkStatus::~WorkStatus() {
  if (busy_) QApplication::restoreOverrideCursor();
}

QString WorkStatus::text() const { return label_->text(); }

QString WorkStatus::jobText() const { return jobLabel_->text(); }

void WorkStatus::setJobStatus(const QString& line) { jobLabel_->setText(line); }

void WorkStatus::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ticker_.start();
  } else {
    QApplication::restoreOverrideCursor();
    if (!awaiting_) {
      ticker_.stop();
      step_.clear();
    }
  }
  refresh();
}

void WorkStatus::setAwaitingResult(bool awaiting) {
  if (awaiting == awaiting_) return;
  awaiting_ = awaiting;
  if (awaiting && !busy_) {
    setStep(QStringLiteral("正在等待译文…"));
    ticker_.start();
    return;
  }
  if (!busy_) {
    ticker_.stop();
    step_.clear();
  }
  refresh();
}

void WorkStatus::setStep(const QString& step) {
  step_ = step;
  stepClock_.start();
  ticker_.setInterval(kFineTickMs);
  if (ticker_.isActive()) ticker_.start();
  refresh();
}

void WorkStatus::showPageProgress(int page, int pages, bool recognising) {
  showReading((recognising ? QStringLiteral("正在识别第 %1/%2 页 (OCR)") : QStringLiteral("正在读取第 %1/%2 页"))
                  .arg(page)
                  .arg(pages));
}

void WorkStatus::showFileProgress(qint64 read, qint64 total) {
  // Whole megabytes for a large file, tenths for a small one.
  const int decimals = total >= 10 * 1024 * 1024 ? 0 : 1;
  const auto megabytes = [decimals](qint64 bytes) { return QString::number(bytes / (1024.0 * 1024.0), 'f', decimals); };
  showReading(QStringLiteral("正在读取文件… %1/%2 MB").arg(megabytes(read), megabytes(total)));
}

void WorkStatus::showReading(const QString& what) {
  // The seconds count from the start of the reading, not from each page.
  if (!step_.startsWith(QStringLiteral("正在读取"))) stepClock_.start();
  step_ = what;
  refresh();
}

void WorkStatus::refresh() {
  // A result that has not come within the limit is no longer waited for.
  if (awaiting_ && !busy_ && stepClock_.isValid() && stepClock_.elapsed() > kAwaitLimitMs) {
    setAwaitingResult(false);
    return;
  }
  if (!(busy_ || awaiting_) || step_.isEmpty()) {
    setText(busy_ ? QStringLiteral("正在工作…") : QString());
    return;
  }
  const qint64 elapsed = stepClock_.isValid() ? stepClock_.elapsed() : 0;
  if (elapsed >= kFineCountMs && ticker_.interval() != kCoarseTickMs) ticker_.setInterval(kCoarseTickMs);
  setText(QStringLiteral("%1 %2 秒").arg(step_).arg(elapsed / 1000));
}

void WorkStatus::setText(const QString& text) {
  if (text == label_->text()) return;
  label_->setText(text);
  emit textChanged(text);
}

}  // namespace ui
