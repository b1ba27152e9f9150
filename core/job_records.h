#pragma once
// Whole-document jobs as the memory keeps them: which document (by the hash
// of its file), which service and direction, how many parts and how many
// are done, so that a job can be offered again after a close or a crash.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "core/direction.h"

namespace core {

class TranslationMemory;

struct JobRecord {
  qint64 id = 0;
  QByteArray documentHash;
  QString path;
  QString service;
  Direction direction = Direction::EnglishToChinese;
  int parts = 0;
  int partsDone = 0;
  int failedParagraphs = 0;
  QString state;  // "running", "paused", "stopped", "finished"
};

// The hash of a file's bytes; empty when it cannot be read.
QByteArray DocumentHash(const QString& path);
// The same, read in pieces: empty as soon as `cancelled` says so, so that a
// thread hashing a large file can be told to give up.
QByteArray DocumentHash(const QString& path, const std::function<bool()>& cancelled);

std::optional<JobRecord> FindJob(TranslationMemory& memory, const QByteArray& documentHash,
                                 const QString& service, Direction direction);
// Writes the record (a new one when its id is 0, which then gets one);
// false when the memory refused.
bool SaveJob(TranslationMemory& memory, JobRecord& record);

// "继续上次的全文翻译（已完成 N/M 段）"
QString ResumeOffer(const JobRecord& record);

}  // namespace core
