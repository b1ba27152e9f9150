#pragma once
// The translation memory: what each service made of each paragraph, one
// file shared by every window and the command line
// ($XDG_DATA_HOME/Quorvel/memory.sqlite; the local application data folder
// on Windows). SQLite in WAL mode with a busy time-out, so that two programs
// write at once without losing a write; one transaction per finished part.
//
// A file that is damaged or cannot be read is moved aside
// (memory.sqlite.broken-<time>) and a new one started, with one message
// naming it. A file written by a newer version is left as it is and the
// memory lives in RAM for this run. Every statement takes outside text as
// bound parameters only.
//
// One object is one connection, used on the thread that made it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/direction.h"

class QSqlDatabase;

namespace core {

// The memory's file in the user's data folder.
QString DefaultMemoryPath();
// The key of a paragraph's source text.
QByteArray SourceHash(const QString& source);

class TranslationMemory {
 public:
  explicit TranslationMemory(const QString& path = DefaultMemoryPath());
  ~TranslationMemory();
  TranslationMemory(const TranslationMemory&) = delete;
  TranslationMemory& operator=(const TranslationMemory&) = delete;

  const QString& path() const { return path_; }
  // What went wrong with the file on opening, in Chinese; empty when nothing did.
  const QString& notice() const { return notice_; }
  // False when the memory lives in RAM only (the file could not be used).
  bool isPersistent() const { return persistent_; }
  int schemaVersion() const;

  // A paragraph's translation by the service in that direction, if known.
  std::optional<QString> lookup(const QString& service, Direction direction, const QString& source) const;
  // Several at once: index in `sources` -> translation, for the known ones.
  QHash<int, QString> lookupMany(const QString& service, Direction direction, const QStringList& sources) const;

  struct Entry {
    QString source;
    QString translation;
  };
  // Keeps the paragraphs of one finished part, all or none, with whatever
  // `alongside` writes in the same transaction (a job's progress). On
  // failure *error says why, in Chinese.
  bool store(const QString& service, Direction direction, const QList<Entry>& entries, QString* error = nullptr,
             const std::function<bool()>& alongside = {});
  // Forgets these paragraphs' translations (to have them translated anew).
  bool forget(const QString& service, Direction direction, const QStringList& sources, QString* error = nullptr);

  // The connection, for the parts of the core that keep more than
  // translations here (jobs).
  QSqlDatabase database() const;
  // Runs `work` inside BEGIN IMMEDIATE ... COMMIT; rolls back when it
  // returns false or a statement fails.
  bool inTransaction(const std::function<bool()>& work, QString* error = nullptr);

 private:
  enum class Opened { Ready, Damaged, Newer };
  Opened open(const QString& file);
  bool migrate(QString* error);
  void close();
  QString moveAside();

  QString path_;
  QString connection_;
  QString notice_;
  bool persistent_ = true;
};

}  // namespace core
