// The translation memory on real files: what is kept, a damaged file, two
// programs writing at once, and files of older and newer schema versions.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "core/job_records.h"
#include "core/kept_segments.h"
#include "core/memory_schema.h"
#include "core/translation_memory.h"

using core::Direction;
using core::TranslationMemory;

namespace {

QByteArray ReadAll(const QString& path) {
  // A file that cannot be opened reads as empty, so a comparison with known content fails instead
  // of passing unnoticed.
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

QStringList BrokenFiles(const QString& folder) {
  // Folders are listed too, because one of the damaged cases moves a folder aside. Sorting by name
  // puts a name before the same name with something added, so first() is the main file even if a
  // companion lies beside it.
  return QDir(folder).entryList({QStringLiteral("memory.sqlite.broken-*")}, QDir::AllEntries | QDir::Hidden,
                                QDir::Name);
}

// A file as an older version left it: the first `version` steps' tables,
// a translation and, once there are jobs, a job.
void MakeOldFile(const QString& path, int version) {
  {
    // A connection of its own name keeps the fixture apart from the memory's connections. The
    // inner block ends the database and query objects before removeDatabase(), which Qt requires
    // for a connection to be released.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery query(db);
    // Version n is the result of the first n steps: for version 2, steps 0 and 1 run. The fixture
    // uses the real migration list, so a step already released must not be edited, or these files
    // no longer look like old ones.
    for (int step = 0; step < version; ++step)
      for (const QString& statement : core::MemoryMigrations().at(step)) QVERIFY(query.exec(statement));
    // No column names are given, so the table must have exactly six columns in each version built
    // here. A step that adds a column to it would need this statement changed.
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO translations VALUES (?, ?, ?, ?, ?, 0)")));
    query.addBindValue(QStringLiteral("1"));
    query.addBindValue(QStringLiteral("en-zh"));
    // The hash comes from the program's own function, so the lookup after the migration can find
    // the row.
    query.addBindValue(core::SourceHash(QStringLiteral("old paragraph")));
    query.addBindValue(QStringLiteral("old paragraph"));
    query.addBindValue(QStringLiteral("旧段落"));
    QVERIFY(query.exec());
    // Jobs exist from the second step on; the columns are named here, so later additions with
    // defaults do no harm.
    if (version >= 2) {
      QVERIFY(query.prepare(QStringLiteral("INSERT INTO jobs (document_hash, path, service, direction, parts,"
                                           " parts_done, state, started_at, updated_at)"
                                           " VALUES (?, '/d/old.pdf', '1', 'en-zh', 7, 3, 'paused', 0, 0)")));
      query.addBindValue(QByteArray("old document"));
      QVERIFY(query.exec());
    }
    if (version >= 3) {
      // A document whose segments a job kept, cut by the rules of then.
      QVERIFY(query.exec(QStringLiteral("INSERT INTO documents (document_hash, segments, saved_at) VALUES (x'6b657074', 1, 0)")));
      QVERIFY(query.exec(QStringLiteral("INSERT INTO document_segments (document_hash, position, text, page,"
                                        " box_left, box_top, box_width, box_height)"
                                        " VALUES (x'6b657074', 0, 'Heading Body.', 0, 1, 2, 3, 4)")));
    }
    QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

void SetVersion(const QString& path, int version) {
  {
    // Changes only the number, not the tables. Called with the current version it serves just to
    // fold the log into the file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    // Back to a rollback journal, so that the file alone holds everything.
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

}  // namespace

class MemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsWhatWasStored();
  void manyAtOnce();
  void defaultPathFollowsTheDataFolder();
  void damagedFile_data();
  void damagedFile();
  void twoWriters();
  void olderSchemaIsMigrated_data();
  void olderSchemaIsMigrated();
  void documentSegmentsAreKept();
  void segmentsOfOlderRules();
  void newerSchemaIsLeftAlone();
};

void MemoryTest::keepsWhatWasStored() {
  QTemporaryDir dir;
  // The folder "sub" does not exist yet, so opening the memory has to create it.
  const QString path = dir.filePath(QStringLiteral("sub/memory.sqlite"));
  // Would end the statement and drop the table if it were pasted into the SQL instead of bound.
  const QString hostile = QStringLiteral("x'); DROP TABLE translations; --");
  // A character 0 in the middle: handled as a C string, the text would shrink to "a", and the key
  // with it.
  const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  {
    TranslationMemory memory(path);
    QCOMPARE(memory.notice(), QString());
    QVERIFY(memory.isPersistent());
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(memory.store(QStringLiteral("1"), Direction::EnglishToChinese,
                         {{QStringLiteral("Hello world."), QStringLiteral("你好世界。")},
                          {hostile, QStringLiteral("敌意")},
                          {withNul, QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")},
                          {QStringLiteral("Empty one."), QString()}}));
    QVERIFY(memory.store(QStringLiteral("1"), Direction::ChineseToEnglish,
                         {{QStringLiteral("你好"), QStringLiteral("Hello")}}));
  }
  // Opened anew from the path, so the checks below read what reached the file and not what the
  // first object held.
  TranslationMemory memory(path);
  QCOMPARE(memory.notice(), QString());
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("Hello world.")),
           std::optional<QString>(QStringLiteral("你好世界。")));
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, hostile),
           std::optional<QString>(QStringLiteral("敌意")));
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, withNul),
           std::optional<QString>(QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")));
  // An empty translation that was stored is a hit with an empty text, which differs from
  // std::nullopt for a paragraph never stored.
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("Empty one.")),
           std::optional<QString>(QString()));
  // The key is service, direction and source.
  QCOMPARE(memory.lookup(QStringLiteral("2"), Direction::EnglishToChinese, QStringLiteral("Hello world.")),
           std::nullopt);
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::ChineseToEnglish, QStringLiteral("Hello world.")),
           std::nullopt);
  // One missing full stop makes another source: the match is exact.
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("Hello world")),
           std::nullopt);
  const QHash<int, QString> many = memory.lookupMany(
      QStringLiteral("1"), Direction::EnglishToChinese,
      {QStringLiteral("unknown"), QStringLiteral("Hello world."), withNul});
  // The keys are positions in the list asked for. "unknown" at 0 is left out rather than given an
  // empty text, so 1 and 2 remain.
  QCOMPARE(many.size(), 2);
  QCOMPARE(many.value(1), QStringLiteral("你好世界。"));
  // Only this one key goes; the entry in the other direction, checked next, stays.
  QVERIFY(memory.forget(QStringLiteral("1"), Direction::EnglishToChinese, {QStringLiteral("Hello world.")}));
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("Hello world.")),
           std::nullopt);
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::ChineseToEnglish, QStringLiteral("你好")),
           std::optional<QString>(QStringLiteral("Hello")));
  QCOMPARE(memory.schemaVersion(), core::CurrentMemorySchema());
  QCOMPARE(memory.database().driverName(), QStringLiteral("QSQLITE"));
  QSqlQuery mode(memory.database());
  QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
  // The write-ahead log lets other programs read while one writes, which the test with several
  // writers depends on.
  QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
}

// A document's worth of paragraphs looked up at once: more than one
// statement takes, the same paragraph more than once, some unknown, and a
// lookup inside a transaction that is already open.
void MemoryTest::manyAtOnce() {
  QTemporaryDir dir;
  TranslationMemory memory(dir.filePath(QStringLiteral("memory.sqlite")));
  QList<TranslationMemory::Entry> entries;
  // Only even numbers are stored, 600 of them, so known and unknown paragraphs alternate in the
  // lookup below.
  for (int i = 0; i < 1200; i += 2)
    entries.append({QStringLiteral("Paragraph %1.").arg(i), QStringLiteral("第 %1 段。").arg(i)});
  QVERIFY(memory.store(QStringLiteral("4"), Direction::EnglishToChinese, entries));
  QStringList sources;
  for (int i = 0; i < 1200; ++i) sources.append(QStringLiteral("Paragraph %1.").arg(i));
  sources.append(QStringLiteral("Paragraph 2."));  // again, at the end
  const QHash<int, QString> found = memory.lookupMany(QStringLiteral("4"), Direction::EnglishToChinese, sources);
  // The 600 stored paragraphs and the repeated one at position 1200. A result keyed by text
  // instead of position would hold only 600.
  QCOMPARE(found.size(), 601);
  for (int i = 0; i < 1200; ++i) {
    if (i % 2 == 0)
      QCOMPARE(found.value(i), QStringLiteral("第 %1 段。").arg(i));
    else
      QVERIFY(!found.contains(i));
  }
  QCOMPARE(found.value(1200), QStringLiteral("第 2 段。"));
  QVERIFY(memory.lookupMany(QStringLiteral("4"), Direction::ChineseToEnglish, sources).isEmpty());
  // An empty list is a valid question with an empty answer.
  QVERIFY(memory.lookupMany(QStringLiteral("4"), Direction::EnglishToChinese, {}).isEmpty());
  QHash<int, QString> inside;
  // The lookup must not try to open a transaction of its own here, as SQLite does not nest them.
  // Returning true commits.
  QVERIFY(memory.inTransaction([&] {
    inside = memory.lookupMany(QStringLiteral("4"), Direction::EnglishToChinese, sources.mid(0, 3));
    return true;
  }));
  // Of paragraphs 0, 1 and 2 only 0 and 2 were stored.
  QCOMPARE(inside.size(), 2);
}

void MemoryTest::defaultPathFollowsTheDataFolder() {
  QTemporaryDir dir;
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
  const QString path = core::DefaultMemoryPath();
  // A null value means the variable was not set at all, which is not the same as set to nothing.
  // It is restored before the comparison, because a failing QCOMPARE leaves the function at once.
  if (before.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", before);
  QCOMPARE(path, dir.path() + QStringLiteral("/Quorvel/memory.sqlite"));
}

void MemoryTest::damagedFile_data() {
  QTest::addColumn<QString>("damage");
  QTest::newRow("not a database") << QStringLiteral("garbage");
  QTest::newRow("pages overwritten") << QStringLiteral("overwritten");
  QTest::newRow("a folder in its place") << QStringLiteral("folder");
  QTest::newRow("garbage with a write-ahead log beside it") << QStringLiteral("garbage with log");
}

void MemoryTest::damagedFile() {
  QFETCH(QString, damage);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memory.sqlite"));
  QByteArray original;
  // Covers both garbage rows; the one whose name ends in "log" also gets a file where SQLite looks
  // for its write-ahead log.
  if (damage.startsWith(u"garbage")) {
    // 50 bytes 200 times are 10000 bytes, more than two pages of 4096, so the file is not rejected
    // merely for being short.
    original = QByteArray("this is no database, only text that fills a page. ").repeated(200);
    WriteAll(path, original);
    if (damage.endsWith(u"log")) WriteAll(path + QStringLiteral("-wal"), QByteArray(4096, '\x37'));
  } else if (damage == u"overwritten") {
    {
      TranslationMemory memory(path);
      QList<TranslationMemory::Entry> entries;
      for (int i = 0; i < 2000; ++i)
        entries.append({QStringLiteral("paragraph %1").arg(i), QStringLiteral("段落 %1").arg(i)});
      // The memory is closed at the end of this block, before the file is changed underneath it.
      QVERIFY(memory.store(QStringLiteral("1"), Direction::EnglishToChinese, entries));
    }
    SetVersion(path, core::CurrentMemorySchema());  // also folds the log into the file
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Makes sure there are pages beyond the first to scramble; with too few entries the damage
    // would miss.
    QVERIFY(file.size() > 3 * 4096);
    // Everything after the first page (the header and schema) is scrambled.
    QVERIFY(file.seek(4096));
    QCOMPARE(file.write(QByteArray(int(file.size() - 4096), '\xA5')), file.size() - 4096);
    file.close();
    // Read after the damage, since it is the damaged file that must turn up unchanged under its
    // new name.
    original = ReadAll(path);
  } else {
    // SQLite cannot open a folder as a database. The file inside shows later that the folder was
    // moved whole and not emptied.
    QVERIFY(QDir().mkpath(path));
    WriteAll(path + QStringLiteral("/inside.txt"), "kept");
  }

  TranslationMemory memory(path);
  QVERIFY2(memory.notice().contains(path), qPrintable(memory.notice()));
  QVERIFY2(memory.notice().contains(QStringLiteral("已损坏")), qPrintable(memory.notice()));
  // The damage costs the old content only: a new file takes the same path and translations are
  // kept again.
  QVERIFY(memory.isPersistent());
  const QStringList broken = BrokenFiles(dir.path());
  QVERIFY2(broken.size() >= 1, qPrintable(broken.join(u',')));
  // The user is told the new name, so the old file can be found.
  QVERIFY2(memory.notice().contains(broken.first()), qPrintable(memory.notice()));
  // Moved aside as it was.
  const QString aside = dir.filePath(broken.first());
  if (damage == u"folder")
    QCOMPARE(ReadAll(aside + QStringLiteral("/inside.txt")), QByteArray("kept"));
  else
    QCOMPARE(ReadAll(aside), original);
  // A new log may have appeared at this path by now, since the new memory is open. What must not
  // be there is the old one, which belongs to the file moved aside.
  if (damage.endsWith(u"log")) QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")) ||
                                       ReadAll(path + QStringLiteral("-wal")) != QByteArray(4096, '\x37'));
  // A new memory that works, and that the next program opens without a word.
  QVERIFY(memory.store(QStringLiteral("1"), Direction::EnglishToChinese,
                       {{QStringLiteral("Hello"), QStringLiteral("你好")}}));
  TranslationMemory again(path);
  // The notice is given once, by the opening that found the damage.
  QCOMPARE(again.notice(), QString());
  QCOMPARE(again.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("Hello")),
           std::optional<QString>(QStringLiteral("你好")));
}

void MemoryTest::twoWriters() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memory.sqlite"));
  const int parts = 150;
  QProcess first;
  QProcess second;
  // Lets the writers' error text appear in this test's output, where the exit code alone would say
  // little.
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // start() does not wait, so both programs and the loop below work on the file together. None of
  // them finds a finished file for certain, so creating the tables is part of the contest. The
  // writer's path comes in as a macro from the build.
  first.start(QStringLiteral(MEMORY_WRITER), {path, QStringLiteral("first"), QString::number(parts)});
  second.start(QStringLiteral(MEMORY_WRITER), {path, QStringLiteral("second"), QString::number(parts)});
  // This program writes meanwhile, too.
  {
    TranslationMemory memory(path);
    // One store for each paragraph, so this program takes and releases the write lock 150 times in
    // between the others.
    for (int i = 0; i < parts; ++i)
      QVERIFY(memory.store(QStringLiteral("third"), Direction::EnglishToChinese,
                           {{QStringLiteral("own %1").arg(i), QStringLiteral("自己 %1").arg(i)}}));
  }
  QVERIFY(first.waitForFinished(120000));
  QVERIFY(second.waitForFinished(120000));
  // The exit code means something only after a normal exit, so that is checked first. The writer
  // returns 1 when a store failed and 3 when its memory was not persistent or had a notice.
  QCOMPARE(first.exitStatus(), QProcess::NormalExit);
  QCOMPARE(first.exitCode(), 0);
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);

  TranslationMemory memory(path);
  QCOMPARE(memory.notice(), QString());
  for (const QString& writer : {QStringLiteral("first"), QStringLiteral("second")}) {
    QStringList sources;
    for (int part = 0; part < parts; ++part)
      for (int paragraph = 0; paragraph < 5; ++paragraph)
        sources.append(QStringLiteral("part %1 paragraph %2").arg(part).arg(paragraph));
    // Both writers used the same source texts; each passed its own name as the service, which
    // keeps the two sets of 750 apart.
    const QHash<int, QString> found = memory.lookupMany(writer, Direction::EnglishToChinese, sources);
    QCOMPARE(found.size(), sources.size());
    // Position 7 is "part 1 paragraph 2", as each part has five paragraphs.
    QCOMPARE(found.value(7), writer + QStringLiteral(": ") + sources[7]);
  }
  QSqlQuery count(memory.database());
  QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM translations")) && count.next());
  // 2 * 150 * 5 + 150 = 1650 rows: none lost, and none written twice.
  QCOMPARE(count.value(0).toInt(), 2 * parts * 5 + parts);
}

void MemoryTest::olderSchemaIsMigrated_data() {
  QTest::addColumn<int>("version");
  // One row for each version below the current one, so a new migration step gets its test without
  // a change here.
  for (int version = 1; version < core::CurrentMemorySchema(); ++version)
    QTest::addRow("version %d", version) << version;
}

void MemoryTest::olderSchemaIsMigrated() {
  QFETCH(int, version);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memory.sqlite"));
  MakeOldFile(path, version);
  TranslationMemory memory(path);
  QCOMPARE(memory.notice(), QString());
  QCOMPARE(memory.schemaVersion(), core::CurrentMemorySchema());
  // With a single version there would be no older file to test.
  QVERIFY(core::CurrentMemorySchema() > 1);
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("old paragraph")),
           std::optional<QString>(QStringLiteral("旧段落")));
  if (version >= 2) {
    // The job is read through today's code, so columns added by later steps must have values it
    // accepts.
    const std::optional<core::JobRecord> job =
        core::FindJob(memory, QByteArray("old document"), QStringLiteral("1"), Direction::EnglishToChinese);
    QVERIFY(job);
    QCOMPARE(job->path, QStringLiteral("/d/old.pdf"));
    QCOMPARE(job->partsDone, 3);
    QCOMPARE(job->parts, 7);
  }
  if (version >= 3) {
    // Segments kept before the rules were recorded: still there, from the
    // first rules.
    const QByteArray kept("kept");
    // The fixture stored no number for the rules, so the 1 found here was filled in by the
    // migration.
    QCOMPARE(core::KeptSegmentation(memory, kept), std::optional<int>(1));
    QCOMPARE(core::KeptDocumentSegments(memory, kept),
             std::optional<QList<core::Segment>>({{QStringLiteral("Heading Body."), 0, QRectF(1, 2, 3, 4)}}));
  }
  // The later steps' tables are there and used: a job's segments are kept.
  QVERIFY(memory.database().tables().contains(QStringLiteral("jobs")));
  // No segments kept is std::nullopt, not an empty list: a job from before that step has a record
  // but no segments.
  QCOMPARE(core::KeptDocumentSegments(memory, QByteArray("old document")), std::nullopt);
  const QList<core::Segment> segments{{QStringLiteral("old paragraph"), 0, QRectF(1, 2, 3, 4)}};
  // Writing as well as reading has to work on the tables the migration added.
  QVERIFY(memory.inTransaction([&] { return core::KeepDocumentSegments(memory, QByteArray("old document"), segments); }));
  QCOMPARE(core::KeptDocumentSegments(memory, QByteArray("old document")), segments);
  // An old version is upgraded in place and must not be taken for a damaged file.
  QVERIFY(BrokenFiles(dir.path()).isEmpty());
}

// A document's segments as a job keeps them: text (empty, NUL, hostile),
// page and box or none, in order; kept once, whatever a later job brings.
void MemoryTest::documentSegmentsAreKept() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memory.sqlite"));
  const QByteArray book("hash of book.pdf");
  // One sample for each way a field can be lost: fractions in a box, values after the box that the
  // others leave at their defaults, an empty text with no box, quotes, a character 0, and page -1
  // for a text without pages. Their order has to survive as well.
  const QList<core::Segment> segments{
      {QStringLiteral("First paragraph."), 0, QRectF(72.5, 90.25, 451.0, 36.0)},
      {QStringLiteral("A heading"), 0, QRectF(72, 60, 100, 16), 15.5, true},
      {QString(), 0, std::nullopt},
      {QStringLiteral("x'); DROP TABLE document_segments; --"), 1, QRectF(0, 0, 0.5, 0.5)},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b 中文"), 2, std::nullopt},
      {QStringLiteral("A text without pages."), -1, std::nullopt},
  };
  {
    TranslationMemory memory(path);
    QCOMPARE(core::KeptDocumentSegments(memory, book), std::nullopt);
    QVERIFY(memory.inTransaction([&] { return core::KeepDocumentSegments(memory, book, segments); }));
    // A second job of the same document keeps nothing new.
    QVERIFY(memory.inTransaction(
        [&] { return core::KeepDocumentSegments(memory, book, {{QStringLiteral("other"), 0, std::nullopt}}); }));
    // Kept all or nothing: a transaction that fails leaves no segments.
    QVERIFY(!memory.inTransaction([&] {
      core::KeepDocumentSegments(memory, QByteArray("rolled back"), segments);
      // The segments were written inside the transaction; returning false undoes that and makes
      // inTransaction() return false too.
      return false;
    }));
  }
  TranslationMemory memory(path);
  // Read by a second object on the same file, so both the content and the rollback are checked as
  // stored.
  QCOMPARE(core::KeptDocumentSegments(memory, book), std::optional<QList<core::Segment>>(segments));
  QCOMPARE(core::KeptDocumentSegments(memory, QByteArray("rolled back")), std::nullopt);
  QCOMPARE(core::KeptDocumentSegments(memory, QByteArray("hash of another")), std::nullopt);
}

// Segments kept under older rules stay as they were for the job that kept
// them; forgotten, the document is read again and its new segments kept
// under today's rules, while every translation stays in the memory.
void MemoryTest::segmentsOfOlderRules() {
  QTemporaryDir dir;
  TranslationMemory memory(dir.filePath(QStringLiteral("memory.sqlite")));
  const QByteArray book("hash of book.pdf");
  // The older rules joined heading and body into one segment, the newer ones part them, so the two
  // lists differ in length and a mixture would be noticed.
  const QList<core::Segment> before{{QStringLiteral("Heading Body one. Body two."), 0, QRectF(1, 2, 3, 4)}};
  const QList<core::Segment> after{{QStringLiteral("Heading"), 0, QRectF(1, 2, 3, 1)},
                                   {QStringLiteral("Body one. Body two."), 0, QRectF(1, 3, 3, 3)}};
  QVERIFY(memory.store(QStringLiteral("1"), Direction::EnglishToChinese, {{before[0].text, QStringLiteral("旧")}}));
  QVERIFY(memory.inTransaction([&] { return core::KeepDocumentSegments(memory, book, before); }));
  QCOMPARE(core::KeptSegmentation(memory, book), std::optional<int>(core::kSegmentationRules));
  QSqlQuery older(memory.database());
  // Makes the kept segments look older. There is no WHERE because this memory holds one document.
  QVERIFY(older.exec(QStringLiteral("UPDATE documents SET segmentation = 1")));
  QCOMPARE(core::KeptSegmentation(memory, book), std::optional<int>(1));
  // Nothing of the new segments mixes into the old ones.
  QVERIFY(memory.inTransaction([&] { return core::KeepDocumentSegments(memory, book, after); }));
  // Keeping again changes neither the segments nor their rules, so a job under way finds the same
  // paragraphs when it resumes.
  QCOMPARE(core::KeptDocumentSegments(memory, book), std::optional<QList<core::Segment>>(before));

  // The one way to new segments shown here: forget first, then keep. Keeping alone leaves the old
  // ones standing.
  QVERIFY(core::ForgetDocumentSegments(memory, book));
  QCOMPARE(core::KeptSegmentation(memory, book), std::nullopt);
  QCOMPARE(core::KeptDocumentSegments(memory, book), std::nullopt);
  QVERIFY(memory.inTransaction([&] { return core::KeepDocumentSegments(memory, book, after); }));
  QCOMPARE(core::KeptDocumentSegments(memory, book), std::optional<QList<core::Segment>>(after));
  QCOMPARE(core::KeptSegmentation(memory, book), std::optional<int>(core::kSegmentationRules));
  // Translations are filed by source text and not by document, so forgetting a document's segments
  // does not touch them.
  QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, before[0].text),
           std::optional<QString>(QStringLiteral("旧")));
}

void MemoryTest::newerSchemaIsLeftAlone() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memory.sqlite"));
  // The tables are those of version 1 and only the number is raised, so the number alone must make
  // the memory leave the file alone.
  MakeOldFile(path, 1);
  SetVersion(path, core::CurrentMemorySchema() + 1);
  // SetVersion() has folded the log into the file, so these bytes are the whole database.
  const QByteArray before = ReadAll(path);
  {
    TranslationMemory memory(path);
    QVERIFY2(memory.notice().contains(path), qPrintable(memory.notice()));
    QVERIFY2(memory.notice().contains(QStringLiteral("更新版本")), qPrintable(memory.notice()));
    // Translations are accepted for this run but do not go to the file.
    QVERIFY(!memory.isPersistent());
    // It still keeps what this run translates.
    QVERIFY(memory.store(QStringLiteral("1"), Direction::EnglishToChinese,
                         {{QStringLiteral("Hello"), QStringLiteral("你好")}}));
    QCOMPARE(memory.lookup(QStringLiteral("1"), Direction::EnglishToChinese, QStringLiteral("Hello")),
             std::optional<QString>(QStringLiteral("你好")));
  }
  // Compared after the memory is closed, so a write made on closing would be caught too.
  QCOMPARE(ReadAll(path), before);
  // A file from a newer version is not damaged, so it must stay under its own name.
  QVERIFY(BrokenFiles(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(MemoryTest)
#include "tst_memory.moc"
