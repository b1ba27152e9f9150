#include "core/translation_memory.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include "core/memory_schema.h"

namespace core {

namespace {
// Well under SQLite's limit of bound parameters in one statement.
constexpr qsizetype kHashesPerLookup = 500;
}  // namespace
namespace {

// Long enough for another program's part to be written, short enough that
// a program that hangs inside a transaction is noticed.
constexpr int kBusyTimeoutMs = 15000;

QString NewConnectionName() {
  // Connection names are process-wide; each memory object has its own.
  static QAtomicInteger<quint64> counter;
  return QStringLiteral("quorvel-memory-%1").arg(++counter);
}

bool Exec(QSqlDatabase db, const QString& statement, QString* error = nullptr) {
  QSqlQuery query(db);
  if (query.exec(statement)) return true;
  if (error) *error = query.lastError().text();
  return false;
}

// The first column of a statement's first row, or an invalid value.
QVariant Scalar(QSqlDatabase db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.exec(statement) || !query.next()) return {};
  return query.value(0);
}

QString StoreFailure(const QString& why) { return QStringLiteral("翻译记忆无法写入：%1").arg(why); }

}  // namespace

QString DefaultMemoryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Quorvel/memory.sqlite");
}

QByteArray SourceHash(const QString& source) {
  return QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256);
}

TranslationMemory::TranslationMemory(const QString& path) : path_(path), connection_(NewConnectionName()) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  const Opened opened = open(path_);
  if (opened == Opened::Ready) return;
  close();
  if (opened == Opened::Newer) {
    notice_ = QStringLiteral("翻译记忆 %1 来自更新版本的 Quorvel，本次不改动它，译文只记在内存里").arg(path_);
  } else {
    const QString aside = moveAside();
    if (!aside.isEmpty() && open(path_) == Opened::Ready) {
      notice_ = QStringLiteral("翻译记忆 %1 已损坏或无法读取，已改名为 %2，另起了一个新的翻译记忆")
                    .arg(path_, QFileInfo(aside).fileName());
      return;
    }
    close();
    notice_ = QStringLiteral("翻译记忆 %1 已损坏或无法读取，也无法另起一个，本次译文只记在内存里").arg(path_);
  }
  persistent_ = false;
  open(QStringLiteral(":memory:"));
}

TranslationMemory::~TranslationMemory() { close(); }

void TranslationMemory::close() {
  {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isValid()) db.close();
  }
  if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

TranslationMemory::Opened TranslationMemory::open(const QString& file) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(file);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
  if (!db.open()) return Opened::Damaged;
  // Nothing is written before the file is known to be sound and ours: the
  // first statement reads the header (a file that is no database fails
  // here), and a newer version's file is left exactly as it is.
  const QVariant version = Scalar(db, QStringLiteral("PRAGMA user_version"));
  if (!version.isValid()) return Opened::Damaged;
  if (version.toInt() > CurrentMemorySchema()) return Opened::Newer;
  if (Scalar(db, QStringLiteral("PRAGMA quick_check")).toString() != u"ok") return Opened::Damaged;
  if (!Scalar(db, QStringLiteral("PRAGMA journal_mode=WAL")).isValid()) return Opened::Damaged;
  Exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
  QString error;
  return migrate(&error) ? Opened::Ready : Opened::Damaged;
}

bool TranslationMemory::migrate(QString* error) {
  const QList<QStringList>& steps = MemoryMigrations();
  for (;;) {
    bool done = false;
    const bool ok = inTransaction(
        [&] {
          // Read inside the transaction: another program may have taken
          // the same step meanwhile.
          const QVariant version = Scalar(database(), QStringLiteral("PRAGMA user_version"));
          if (!version.isValid()) return false;
          const int from = version.toInt();
          if (from >= int(steps.size())) {
            done = true;
            return true;
          }
          for (const QString& statement : steps[from])
            if (!Exec(database(), statement, error)) return false;
          // A number of our own, not outside text: PRAGMA takes no parameters.
          return Exec(database(), QStringLiteral("PRAGMA user_version = %1").arg(from + 1), error);
        },
        error);
    if (!ok) return false;
    if (done) return true;
  }
}

QString TranslationMemory::moveAside() {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path_ + QStringLiteral(".broken-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = path_ + QStringLiteral(".broken-") + stamp + QStringLiteral("-%1").arg(n);
  if (!QFile::rename(path_, aside)) return {};
  // A write-ahead log left beside a new file would be played into it.
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString companion = path_ + QLatin1String(suffix);
    if (QFileInfo::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix)))
      QFile::remove(companion);
  }
  return aside;
}

QSqlDatabase TranslationMemory::database() const { return QSqlDatabase::database(connection_, false); }

int TranslationMemory::schemaVersion() const {
  return Scalar(database(), QStringLiteral("PRAGMA user_version")).toInt();
}

bool TranslationMemory::inTransaction(const std::function<bool()>& work, QString* error) {
  QString why;
  // IMMEDIATE takes the write lock at once (waiting up to the busy
  // time-out), so a reader never has to upgrade to a writer mid-way, where
  // SQLite could only give up.
  if (!Exec(database(), QStringLiteral("BEGIN IMMEDIATE"), &why)) {
    if (error) *error = why;
    return false;
  }
  if (work() && Exec(database(), QStringLiteral("COMMIT"), &why)) return true;
  Exec(database(), QStringLiteral("ROLLBACK"));
  if (error && error->isEmpty()) *error = why.isEmpty() ? QStringLiteral("事务未完成") : why;
  return false;
}

std::optional<QString> TranslationMemory::lookup(const QString& service, Direction direction,
                                                 const QString& source) const {
  const QHash<int, QString> found = lookupMany(service, direction, {source});
  if (found.contains(0)) return found.value(0);
  return std::nullopt;
}

QHash<int, QString> TranslationMemory::lookupMany(const QString& service, Direction direction,
                                                  const QStringList& sources) const {
  QHash<int, QString> found;
  // The same paragraph may stand several times in a document.
  QHash<QByteArray, QList<int>> wanted;
  for (int i = 0; i < sources.size(); ++i) wanted[SourceHash(sources[i])].append(i);
  const QList<QByteArray> hashes = wanted.keys();
  QSqlDatabase db = database();
  // One read transaction, and many hashes a statement: a statement of its own
  // per paragraph took and dropped the file's locks each time, and cost about
  // 70 µs a paragraph, a second and a half for a 300-page manual.
  const bool ownTransaction = db.transaction();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  qsizetype prepared = -1;  // how many hashes the prepared statement takes
  for (qsizetype first = 0; first < hashes.size(); first += kHashesPerLookup) {
    const qsizetype count = qMin(kHashesPerLookup, hashes.size() - first);
    if (count != prepared) {
      QStringList marks(count, QStringLiteral("?"));
      if (!query.prepare(QStringLiteral("SELECT source_hash, source, translation FROM translations"
                                        " WHERE service = ? AND direction = ? AND source_hash IN (%1)")
                             .arg(marks.join(u',')))) {
        break;
      }
      prepared = count;
    }
    query.bindValue(0, service);
    query.bindValue(1, DirectionKey(direction));
    for (qsizetype i = 0; i < count; ++i) query.bindValue(int(2 + i), hashes[first + i]);
    if (!query.exec()) continue;
    while (query.next()) {
      const QString source = query.value(1).toString();
      // The source is compared too: a hash is a key, not a proof.
      for (const int index : wanted.value(query.value(0).toByteArray()))
        if (sources[index] == source) found.insert(index, query.value(2).toString());
    }
    query.finish();
  }
  if (ownTransaction) db.commit();
  return found;
}

bool TranslationMemory::store(const QString& service, Direction direction, const QList<Entry>& entries,
                              QString* error, const std::function<bool()>& alongside) {
  QString why;
  const bool ok = inTransaction(
      [&] {
        QSqlQuery query(database());
        if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO translations"
                                          " (service, direction, source_hash, source, translation, saved_at)"
                                          " VALUES (?, ?, ?, ?, ?, ?)"))) {
          why = query.lastError().text();
          return false;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const Entry& entry : entries) {
          query.bindValue(0, service);
          query.bindValue(1, DirectionKey(direction));
          query.bindValue(2, SourceHash(entry.source));
          query.bindValue(3, entry.source);
          query.bindValue(4, entry.translation.isNull() ? QStringLiteral("") : entry.translation);
          query.bindValue(5, now);
          if (!query.exec()) {
            why = query.lastError().text();
            return false;
          }
        }
        return !alongside || alongside();
      },
      &why);
  if (!ok && error) *error = StoreFailure(why);
  return ok;
}

bool TranslationMemory::forget(const QString& service, Direction direction, const QStringList& sources,
                               QString* error) {
  QString why;
  const bool ok = inTransaction(
      [&] {
        QSqlQuery query(database());
        if (!query.prepare(QStringLiteral("DELETE FROM translations"
                                          " WHERE service = ? AND direction = ? AND source_hash = ?"))) {
          why = query.lastError().text();
          return false;
        }
        for (const QString& source : sources) {
          query.bindValue(0, service);
          query.bindValue(1, DirectionKey(direction));
          query.bindValue(2, SourceHash(source));
          if (!query.exec()) {
            why = query.lastError().text();
            return false;
          }
        }
        return true;
      },
      &why);
  if (!ok && error) *error = StoreFailure(why);
  return ok;
}

}  // namespace core
