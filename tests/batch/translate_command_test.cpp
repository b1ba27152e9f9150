// `quorvel translate` as a user runs it: the real program, on the fake
// translation server (tests/fake_services), with its own configuration and
// data folders, so that each case starts from an empty translation memory.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "core/translation_memory.h"
#include "fake_services.h"
#include "fake_translation_server.h"
#include "pdf_maker.h"

namespace {

// What one run() left behind. When `finished` is false the program was killed at the time limit,
// and `exitCode` says nothing about it.
struct Run {
  int exitCode = -1;
  bool finished = false;
  QStringList out;  // standard output, line by line
  QString err;
};

// A file that cannot be opened gives a marker instead of an empty string, so a failed comparison
// tells a missing output from an empty one.
QString Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
  return QString::fromUtf8(file.readAll());
}

// Makes the parent folders first, so tests can name nested paths directly. A failed check leaves
// this helper, not the calling test.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Paragraphs the resume case sends one by one (the server's part limit is
// 100 characters), each ending a sentence so that the re-flow keeps them apart.
QStringList ManyParagraphs(int count) {
  // The number makes the texts distinct, which the resume case needs because it compares them as
  // sets. A text has 58 or 59 characters, so two with a blank line between them come to at least
  // 118 and cannot share a part of 100.
  QStringList paragraphs;
  for (int i = 1; i <= count; ++i)
    paragraphs.append(QStringLiteral("Paragraph %1 of the long book says hello to the good world.").arg(i));
  return paragraphs;
}

// The paragraphs one request carried (a part joins them with blank lines).
QStringList ParagraphsOf(const QJsonObject& request) {
  QStringList paragraphs;
  // Trimming makes the pieces equal to the strings of ManyParagraphs(), so both can go into the
  // same sets.
  for (const QString& p : request.value(QStringLiteral("q")).toString().split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
    paragraphs.append(p.trimmed());
  return paragraphs;
}

}  // namespace

// Runs the translate command as a child process and compares its output files, standard streams
// and exit code with what the fake servers logged. Service 4 is reached through a configuration
// file that useServer() writes, while translators 1 to 3 are pointed at fake pages by environment
// variables. init() gives a test or data row new work and data folders and removes the
// configuration file, so a test that wants service 4 calls useServer() before run(). Within a test
// the data folder stays, which is how the memory and resume cases see an earlier run.
class TranslateCommandTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void exitCodes_data();
  void exitCodes();
  void translationIsWrittenBesideTheFile();
  void outputOption();
  void foldersAreTakenRecursively();
  void directionFollowsTheText_data();
  void directionFollowsTheText();
  void defaultServiceFollowsTheDirection_data();
  void defaultServiceFollowsTheDirection();
  void secondRunComesFromMemory();
  void secondRunOfAPdfIsNotReadAgain();
  void needsNoDisplay();
  void bilingualPdfBesideTheTranslation();
  void resumeAfterKill();
  void helpDocumentsTheCommand();

 private:
  // Waits for the end of the program. An empty `dataHome` means the test's own data folder;
  // `extra` is laid over the environment, and the value "<unset>" removes a variable.
  Run run(const QStringList& arguments, const QString& dataHome = {}, QProcessEnvironment extra = {});
  // Returns without waiting, for the test that has to kill the program midway.
  QProcess* startProgram(const QStringList& arguments, const QString& dataHome);
  void useServer(int partLimit = 5000);
  QString file(const QString& name) const { return work_->filePath(name); }
  // The text of a PDF's page, as pdftotext gives it.
  static QString PageText(const QString& pdf, int page);

  // Stands behind service 4; its log shows the requests sent.
  webtest::FakeTranslationServer server_;
  // The fake pages of translators 1 to 3, used by the default-service test.
  webtest::FakeServices pages_;
  // Lives as long as the class, so init() has to delete the file that a test left in it.
  QTemporaryDir config_;
  // Held by pointer so that init() can replace it; the old folder is deleted with its
  // QTemporaryDir.
  std::unique_ptr<QTemporaryDir> work_;
  std::unique_ptr<QTemporaryDir> data_;
  QString program_;  // the program run()
};

void TranslateCommandTest::initTestCase() {
  QVERIFY2(server_.start(), qPrintable(server_.error()));
  QVERIFY2(pages_.start(), qPrintable(pages_.error()));
  QVERIFY(config_.isValid());
}

void TranslateCommandTest::init() {
  server_.reset();
  // Without this, the "no server set" row would find the file of the row before it.
  QFile::remove(config_.filePath(QStringLiteral("Quorvel/translators.json")));
  work_ = std::make_unique<QTemporaryDir>();
  data_ = std::make_unique<QTemporaryDir>();
  // Undoes the change made by secondRunOfAPdfIsNotReadAgain(), which runs a copy of the program.
  program_ = QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel");
}

// `partLimit` is the number of characters the server takes in one part; a small one forces a
// document into several requests.
void TranslateCommandTest::useServer(int partLimit) {
  Write(config_.filePath(QStringLiteral("Quorvel/translators.json")),
        QStringLiteral(R"({"server": {"url": "%1", "partLimit": %2}})").arg(server_.url().toString()).arg(partLimit).toUtf8());
}

QProcess* TranslateCommandTest::startProgram(const QStringList& arguments, const QString& dataHome) {
  // Owned by the test object, so the caller may keep the pointer without deleting it.
  auto* process = new QProcess(this);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.isEmpty() ? data_->path() : dataHome);
  process->setProcessEnvironment(env);
  process->setWorkingDirectory(work_->path());
  process->start(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel"), QStringList{QStringLiteral("translate")} + arguments);
  return process;
}

Run TranslateCommandTest::run(const QStringList& arguments, const QString& dataHome, QProcessEnvironment extra) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.isEmpty() ? data_->path() : dataHome);
  // Applied last, so a test can override even the folders set above.
  for (const QString& key : extra.keys()) {
    // An empty value would still leave the variable set, hence a marker for removal.
    if (extra.value(key) == u"<unset>")
      env.remove(key);
    else
      env.insert(key, extra.value(key));
  }
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(work_->path());
  process.start(program_, QStringList{QStringLiteral("translate")} + arguments);
  Run result;
  // Three minutes at most; a program that hangs is killed and reported through `finished`.
  result.finished = process.waitForFinished(180000);
  if (!result.finished) process.kill();
  result.exitCode = process.exitCode();
  // Dropping empty parts removes the one after the last line end, so the list can be compared
  // directly with the expected paths.
  result.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

// The rows fix what the codes mean: 0 for a full translation, 1 when the service failed or the
// output could not be written, 2 when the arguments, a document or the configuration do not allow
// the work.
void TranslateCommandTest::exitCodes_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("serverMode");  // "none": no server in the user's file
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("says");        // a piece of standard error

  QTest::newRow("translated") << QStringList{"a.txt", "--service", "4"} << "normal" << 0 << "全文翻译完成：1 段，0 段失败";
  // Three failing parts are enough to pause the run. With the single part of the next row the run
  // reaches its end instead and counts one failed paragraph.
  QTest::newRow("service keeps failing") << QStringList{"three.txt", "--service", "4"} << "error" << 1
                                         << "翻译服务连续失败，已暂停";
  QTest::newRow("the only part keeps failing") << QStringList{"a.txt", "--service", "4"} << "error" << 1
                                               << "全文翻译完成：1 段，1 段失败";
  // "a.txt.d" is created as a plain file, so the folder "a.txt.d/x" cannot be made.
  QTest::newRow("output cannot be written") << QStringList{"a.txt", "--service", "4", "--output", "a.txt.d/x/out.txt"}
                                            << "normal" << 1 << "无法保存译文";
  QTest::newRow("nothing named") << QStringList{} << "normal" << 2 << "没有给出要翻译的文件";
  QTest::newRow("unknown option") << QStringList{"a.txt", "--fast"} << "normal" << 2 << "未知的选项“--fast”";
  QTest::newRow("bad direction") << QStringList{"a.txt", "--to", "de"} << "normal" << 2 << "--to 应为 zh 或 en";
  QTest::newRow("bad service") << QStringList{"a.txt", "--service", "9"} << "normal" << 2 << "--service 应为";
  // One missing name gives code 2 even though a.txt beside it exists.
  QTest::newRow("missing file") << QStringList{"a.txt", "nowhere.pdf", "--service", "4"} << "normal" << 2
                                << "找不到文件或文件夹：nowhere.pdf";
  QTest::newRow("folder without documents") << QStringList{"empty", "--service", "4"} << "normal" << 2
                                            << "文件夹中没有 PDF、TXT 或 RTF 文件";
  QTest::newRow("no text in the file") << QStringList{"blank.txt", "--service", "4"} << "normal" << 2
                                       << "文档中没有可翻译的文字";
  QTest::newRow("not a PDF") << QStringList{"fake.pdf", "--service", "4"} << "normal" << 2 << "fake.pdf";
  QTest::newRow("no server set") << QStringList{"a.txt", "--service", "4"} << "none" << 2 << "没有配置翻译服务器";
  // a.txt alone would give 0 and blank.txt gives 2; the run ends with the higher code.
  QTest::newRow("the worst counts") << QStringList{"a.txt", "blank.txt", "--service", "4"} << "normal" << 2
                                    << "文档中没有可翻译的文字";
}

void TranslateCommandTest::exitCodes() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, serverMode);
  QFETCH(int, exitCode);
  QFETCH(QString, says);
  Write(file("a.txt"), "hello world.\n");
  // Three parts of one paragraph each (the server takes 100 characters).
  Write(file("three.txt"), "The first paragraph says hello to the whole wide world out there.\n\n"
                           "The second paragraph says good morning to the world out there.\n\n"
                           "The third paragraph says thank you to the whole world out there.\n");
  // White space and line ends alone: the file can be read but holds nothing to translate.
  Write(file("blank.txt"), " \r\n\r\n\t\r\n");
  Write(file("fake.pdf"), "this is not a PDF at all\n");
  Write(file("a.txt.d"), "a file where a folder is wanted\n");
  // The inner folder makes the search go down a level and still find no document.
  QVERIFY(QDir().mkpath(file("empty/inner")));
  if (serverMode != u"none") {
    // With 100 characters a part, a.txt fits in one. The first two paragraphs of three.txt have 65
    // and 62 characters, so they cannot share one.
    useServer(100);
    server_.control(QUrlQuery{{QStringLiteral("mode"), serverMode}});
  }
  const Run r = run(arguments);
  QVERIFY(r.finished);
  // Checked before the code, so a failure prints what the program said.
  QVERIFY2(r.err.contains(says), qPrintable(r.err));
  QCOMPARE(r.exitCode, exitCode);
}

void TranslateCommandTest::translationIsWrittenBesideTheFile() {
  useServer();
  Write(file("notes.txt"), "hello world.\r\n\r\nthank you.\r\n");
  const Run r = run({file("notes.txt"), QStringLiteral("--service"), QStringLiteral("4")});
  QCOMPARE(r.exitCode, 0);
  const QString output = file(QStringLiteral("notes_译文.txt"));
  // Standard output carries the path of the written file and nothing else.
  QCOMPARE(r.out, QStringList{output});
  // Compared as raw bytes, because decoding the text could hide a byte order mark.
  QFile written(output);
  QVERIFY(written.open(QIODevice::ReadOnly));
  // UTF-8 without a mark, CR LF between lines, as the editor saves.
  QCOMPARE(written.readAll(), QStringLiteral("你好 WORLD.\r\n谢谢 YOU.").toUtf8());
  // Only its own lines: no Qt or engine chatter.
  for (const QString& line : r.err.split(u'\n', Qt::SkipEmptyParts))
    QVERIFY2(line.contains(QStringLiteral("notes.txt")) || line.startsWith(QStringLiteral("全文翻译")), qPrintable(line));
}

void TranslateCommandTest::outputOption() {
  useServer();
  Write(file("in/a.txt"), "hello.\n");
  Write(file("in/b.txt"), "world.\n");
  // One document to a file of the user's choice.
  Run r = run({file("in/a.txt"), QStringLiteral("--service=4"), QStringLiteral("--output"), file("out/mine.txt")});
  // The folder "out" did not exist either, so the program had to create it for a single file too.
  QCOMPARE(r.exitCode, 0);
  // In the expected texts "hello" before a space becomes 你好, while "hello." with its full stop
  // becomes "HELLO.".
  QCOMPARE(Read(file("out/mine.txt")), QStringLiteral("HELLO."));
  QVERIFY(!QFile::exists(file(QStringLiteral("in/a_译文.txt"))));
  // Several into a folder that does not exist yet.
  r = run({file("in/a.txt"), file("in/b.txt"), QStringLiteral("--service=4"), QStringLiteral("-o"), file("many")});
  // With two documents the same option names a folder, and the files in it keep their default
  // names.
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(Read(file(QStringLiteral("many/a_译文.txt"))), QStringLiteral("HELLO."));
  QCOMPARE(Read(file(QStringLiteral("many/b_译文.txt"))), QStringLiteral("WORLD."));
}

void TranslateCommandTest::foldersAreTakenRecursively() {
  useServer();
  Write(file("books/top.txt"), "hello.\n");
  Write(file("books/a/b/c/deep.txt"), "world.\n");
  Write(file("books/a/notes.rtf"), "{\\rtf1\\ansi good morning.\\par}");
  // A type the command does not take; it must show up neither in the output list nor in the
  // server's log.
  Write(file("books/a/skip.doc"), "not taken\n");
  const Run r = run({QStringLiteral("books"), QStringLiteral("--service"), QStringLiteral("4")});
  QCOMPARE(r.exitCode, 0);
  const QStringList expected{file(QStringLiteral("books/a/b/c/deep_译文.txt")), file(QStringLiteral("books/a/notes_译文.txt")),
                             file(QStringLiteral("books/top_译文.txt"))};
  // The order counts as well: deep.txt, then notes.rtf, then top.txt. The folder was given by a
  // relative name, yet the paths come out in full.
  QCOMPARE(r.out, expected);
  QCOMPARE(Read(expected[0]), QStringLiteral("WORLD."));
  QCOMPARE(Read(expected[1]), QStringLiteral("好 MORNING."));
  QCOMPARE(Read(expected[2]), QStringLiteral("HELLO."));
  // One request for each of the three documents, and none for skip.doc.
  QCOMPARE(server_.log().size(), 3);
  // A second run over the folder does not take the translations as documents.
  const Run again = run({QStringLiteral("books"), QStringLiteral("--service"), QStringLiteral("4")});
  QCOMPARE(again.exitCode, 0);
  // Had the translations been taken as documents, the list would also hold names with the suffix
  // twice.
  QCOMPARE(again.out, expected);
}

void TranslateCommandTest::directionFollowsTheText_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("translation");
  QTest::newRow("English to Chinese") << QByteArray("good book.\n") << QStringList{} << "en" << "zh" << "好 BOOK.";
  // Words without a translation come back altered, 使用 as 用使 and gnuplot as GNUPLOT, so text that
  // was merely copied would not match.
  QTest::newRow("Chinese to English") << QByteArray("你好 世界 使用 gnuplot 翻译\n") << QStringList{} << "zh" << "en"
                                      << "hello world 用使 GNUPLOT translation";
  // Here the text is Chinese already, but --to decides: the request names English as its source,
  // the opposite of the target.
  QTest::newRow("told to Chinese") << QByteArray("你好 世界\n") << QStringList{"--to", "zh"} << "en" << "zh"
                                   << "hello world";
  QTest::newRow("told to English") << QByteArray("good book.\n") << QStringList{"--to", "en"} << "zh" << "en"
                                   << "好 BOOK.";
}

void TranslateCommandTest::directionFollowsTheText() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, options);
  QFETCH(QString, source);
  QFETCH(QString, target);
  QFETCH(QString, translation);
  useServer();
  Write(file("doc.txt"), text);
  const Run r = run(QStringList{QStringLiteral("doc.txt"), QStringLiteral("--service"), QStringLiteral("4")} + options);
  QCOMPARE(r.exitCode, 0);
  const QJsonArray log = server_.log();
  // The text is one short paragraph, so one request is expected, and log[0] below is the whole
  // exchange.
  QCOMPARE(log.size(), 1);
  QCOMPARE(log[0].toObject().value(QStringLiteral("source")).toString(), source);
  QCOMPARE(log[0].toObject().value(QStringLiteral("target")).toString(), target);
  QCOMPARE(Read(file(QStringLiteral("doc_译文.txt"))), translation);
}

void TranslateCommandTest::defaultServiceFollowsTheDirection_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("translator");
  QTest::addColumn<QString>("translation");
  QTest::newRow("to Chinese on translator 1") << QByteArray("good book.\n") << 1 << "好 BOOK.";
  QTest::newRow("to English on translator 2") << QByteArray("你好 世界\n") << 2 << "hello world";
}

void TranslateCommandTest::defaultServiceFollowsTheDirection() {
  QFETCH(QByteArray, text);
  QFETCH(int, translator);
  QFETCH(QString, translation);
  // init() resets the translation server but not these pages, so clicks of the row before have to
  // be cleared here.
  pages_.reset();
  Write(file("doc.txt"), text);
  // Holds nothing but the overrides; run() lays them over the inherited environment.
  QProcessEnvironment env;
  for (int n = 1; n <= 3; ++n)
    env.insert(QStringLiteral("QUORVEL_TRANSLATOR%1_URL").arg(n), pages_.root(n).toString());
  // Neither a service nor a direction is given, so the program has to choose both from the text.
  const Run r = run({QStringLiteral("doc.txt")}, {}, env);
  QVERIFY2(r.exitCode == 0, qPrintable(r.err));
  QCOMPARE(Read(file(QStringLiteral("doc_译文.txt"))), translation);
  // Row 1 expects clicks on translator 1 and none on 2; row 2 the reverse.
  const int other = translator == 1 ? 2 : 1;
  QVERIFY(!pages_.events(translator, QStringLiteral("click")).isEmpty());
  QVERIFY(pages_.events(other, QStringLiteral("click")).isEmpty());
  // useServer() was not called, so service 4 must stay out of it.
  QVERIFY(server_.log().isEmpty());
  // The web engine under the hidden pages stays quiet too.
  for (const QString& line : r.err.split(u'\n', Qt::SkipEmptyParts))
    QVERIFY2(line.startsWith(QStringLiteral("doc.txt：")) || line.startsWith(QStringLiteral("全文翻译")), qPrintable(line));
}

void TranslateCommandTest::secondRunComesFromMemory() {
  useServer();
  Write(file("a.txt"), "hello world.\n\ngood morning.\n");
  const Run first = run({QStringLiteral("a.txt"), QStringLiteral("--service"), QStringLiteral("4")});
  QCOMPARE(first.exitCode, 0);
  const QString once = Read(file(QStringLiteral("a_译文.txt")));
  // Counted instead of written as a number, so the test does not depend on how paragraphs are
  // grouped into requests.
  const int requests = int(server_.log().size());
  // With zero requests the comparisons below would hold without proving anything.
  QVERIFY(requests > 0);
  // Removed so that the second run has to write the file again for the comparison to succeed.
  QFile::remove(file(QStringLiteral("a_译文.txt")));
  const Run second = run({QStringLiteral("a.txt"), QStringLiteral("--service"), QStringLiteral("4")});
  QCOMPARE(second.exitCode, 0);
  QCOMPARE(server_.log().size(), requests);  // nothing sent again
  QCOMPARE(Read(file(QStringLiteral("a_译文.txt"))), once);
  // Another memory (another user) sends it again.
  QTemporaryDir otherData;
  const Run other = run({QStringLiteral("a.txt"), QStringLiteral("--service"), QStringLiteral("4")}, otherData.path());
  QCOMPARE(other.exitCode, 0);
  // The log has not been reset since the first run, so one more full translation doubles the
  // count.
  QCOMPARE(server_.log().size(), 2 * requests);
}

// The first and last page are the same number, which limits the text to that page, and "-" sends
// it to standard output. The marker is also returned when pdftotext cannot be started.
QString TranslateCommandTest::PageText(const QString& pdf, int page) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                           QString::number(page), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                           QStringLiteral("-")});
  if (!text.waitForFinished(60000)) return QStringLiteral("<pdftotext did not end>");
  return QString::fromUtf8(text.readAllStandardOutput());
}

// A PDF translated before comes from the memory without being read again:
// the program runs from a folder of its own, and its page-text reader,
// which reads every PDF, is taken away before the second run.
void TranslateCommandTest::secondRunOfAPdfIsNotReadAgain() {
  useServer();
  QTemporaryDir programs;
  // Copies are used because the reader is deleted later, and the other tests still need the built
  // one.
  for (const QString& name : {QStringLiteral("quorvel"), QStringLiteral("quorvel-pagetext")})
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_PROGRAM_DIR "/") + name, programs.filePath(name)));
  // From here on run() starts the copy; init() sets the path back for the next test.
  program_ = programs.filePath(QStringLiteral("quorvel"));
  // Two pages; the empty string leaves a gap that keeps the first page's two sentences apart as
  // paragraphs.
  QVERIFY(webtest::WritePdf(file("book.pdf"), {{"hello world.", "", "good morning."}, {"thank you."}}));
  const QStringList arguments{QStringLiteral("book.pdf"), QStringLiteral("--service"), QStringLiteral("4"),
                              QStringLiteral("--bilingual-pdf")};
  const QString translation = file(QStringLiteral("book_译文.txt"));
  const QString bilingual = file(QStringLiteral("book_双语.pdf"));

  const Run first = run(arguments);
  QVERIFY2(first.exitCode == 0, qPrintable(first.err));
  const QString once = Read(translation);
  QVERIFY2(once.contains(QStringLiteral("你好 WORLD.")), qPrintable(once));
  const qsizetype requests = server_.log().size();
  // With both outputs gone, the second run has to produce them again from what the data folder
  // holds.
  QVERIFY(QFile::remove(translation));
  QVERIFY(QFile::remove(bilingual));
  QVERIFY(QFile::remove(programs.filePath(QStringLiteral("quorvel-pagetext"))));

  const Run second = run(arguments);
  QVERIFY2(second.exitCode == 0, qPrintable(second.err));
  // The server's log has not grown, so the text came from the memory.
  QCOMPARE(server_.log().size(), requests);
  QCOMPARE(Read(translation), once);
  // The paragraphs kept their boxes: each stands beside its translation.
  QVERIFY2(PageText(bilingual, 1).contains(QStringLiteral("你好 WORLD.")), qPrintable(PageText(bilingual, 1)));
  // The second page is checked as well, to show that paragraphs returned to their own pages.
  QVERIFY2(PageText(bilingual, 2).contains(QStringLiteral("谢谢 YOU.")), qPrintable(PageText(bilingual, 2)));

  // Without a job kept for it, a PDF needs the reader: the same program
  // cannot read a new one.
  QVERIFY(webtest::WritePdf(file("other.pdf"), {{"another book."}}));
  const Run other = run({QStringLiteral("other.pdf"), QStringLiteral("--service"), QStringLiteral("4")});
  // The control for the check above: it shows that removing the reader does stop a PDF the program
  // has not met.
  QCOMPARE(other.exitCode, 2);
}

void TranslateCommandTest::needsNoDisplay() {
  useServer();
  Write(file("a.txt"), "hello.\n");
  QProcessEnvironment env;
  // Asks for a platform plugin that needs an X server and then takes both display variables away,
  // so a program that relied on a display could not start.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral("<unset>"));
  env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("<unset>"));
  const Run r = run({QStringLiteral("a.txt"), QStringLiteral("--service"), QStringLiteral("4")}, {}, env);
  QVERIFY2(r.exitCode == 0, qPrintable(r.err));
  QCOMPARE(Read(file(QStringLiteral("a_译文.txt"))), QStringLiteral("HELLO."));
}

void TranslateCommandTest::bilingualPdfBesideTheTranslation() {
  useServer();
  QVERIFY(webtest::WritePdf(file("book.pdf"), {{"hello world.", "", "good morning."}, {"thank you."}}));
  Write(file("notes.txt"), "hello.\n");
  const Run r = run({QStringLiteral("book.pdf"), QStringLiteral("notes.txt"), QStringLiteral("--service"),
                     QStringLiteral("4"), QStringLiteral("--bilingual-pdf")});
  QVERIFY2(r.exitCode == 0, qPrintable(r.err));
  const QString bilingual = file(QStringLiteral("book_双语.pdf"));
  // A document's text file comes before its bilingual PDF, and the documents follow the order of
  // the arguments. The extra parentheses keep the commas in the braces from splitting the macro's
  // arguments.
  QCOMPARE(r.out, (QStringList{file(QStringLiteral("book_译文.txt")), bilingual, file(QStringLiteral("notes_译文.txt"))}));
  QVERIFY(!QFile::exists(file(QStringLiteral("notes_双语.pdf"))));  // a PDF's only
  // Each page of the book beside its translation.
  for (int page : {1, 2}) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), QStringLiteral("-enc"), QStringLiteral("UTF-8"), bilingual, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString onPage = QString::fromUtf8(text.readAllStandardOutput());
    // Looks for the source and the translation on the same page, which a file with the
    // translations gathered at its end would not pass.
    const QStringList expected = page == 1 ? QStringList{"hello world.", "你好 WORLD.", "好 MORNING."} : QStringList{"thank you.", "谢谢 YOU."};
    for (const QString& piece : expected) QVERIFY2(onPage.contains(piece), qPrintable(onPage));
  }
}

void TranslateCommandTest::resumeAfterKill() {
  constexpr int kParagraphs = 40;
  constexpr int kInFlight = 4;  // the server's default count of requests at once
  useServer(100);               // one paragraph a part
  const QStringList paragraphs = ManyParagraphs(kParagraphs);
  Write(file("book.txt"), paragraphs.join(QStringLiteral("\r\n\r\n")).toUtf8());

  // What an uninterrupted run writes, with a memory of its own.
  QTemporaryDir cleanData;
  // The separate data folder keeps this run out of the test's own memory; otherwise the run to be
  // killed would find its paragraphs translated already.
  const Run clean = run({QStringLiteral("book.txt"), QStringLiteral("--service"), QStringLiteral("4"),
                         QStringLiteral("--output"), QStringLiteral("clean.txt")},
                        cleanData.path());
  QCOMPARE(clean.exitCode, 0);
  const QString uninterrupted = Read(file(QStringLiteral("clean.txt")));
  // The output has one line for a paragraph, so 40 lines mean that none was lost or merged.
  QCOMPARE(uninterrupted.split(QStringLiteral("\r\n")).size(), kParagraphs);
  // 40 requests for 40 paragraphs confirm that a part carried a single one, which the counts below
  // rely on.
  QCOMPARE(server_.log().size(), kParagraphs);
  // Empties the log, so that the loop below counts the requests of the run to be killed.
  server_.reset();

  // The same run, killed with SIGKILL once a third of the paragraphs went out.
  server_.control(QUrlQuery{{QStringLiteral("mode"), QStringLiteral("slow")}, {QStringLiteral("delay"), QStringLiteral("150")}});
  QProcess* killed = startProgram({QStringLiteral("book.txt"), QStringLiteral("--service"), QStringLiteral("4")}, {});
  QElapsedTimer waited;
  waited.start();
  // Stops at 13 requests (40 / 3 in whole numbers), when the program ends by itself, or after two
  // minutes. qWait() keeps events running, which is how state() learns of an exit.
  while (server_.log().size() < kParagraphs / 3 && killed->state() != QProcess::NotRunning && waited.elapsed() < 120000)
    QTest::qWait(20);
  // A program that had already ended would leave nothing to resume.
  QCOMPARE(killed->state(), QProcess::Running);
  killed->kill();
  QVERIFY(killed->waitForFinished(10000));
  // Qt reports a process ended by a signal as a crash, so this shows that the kill ended it.
  QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
  // Saved now, because the reset before the resumed run empties the server's log.
  const QJsonArray firstRun = server_.log();
  // The killed run must not leave an unfinished translation under the final name.
  QVERIFY(!QFile::exists(file(QStringLiteral("book_译文.txt"))));

  // What the memory kept of the killed run: some, not all.
  QStringList kept;
  {
    // Opens the database the killed program left in the data folder. The block closes it again
    // before the resumed run uses the same file.
    core::TranslationMemory memory(QDir(data_->path()).filePath(QStringLiteral("Quorvel/memory.sqlite")));
    // The result maps an index in `paragraphs` to its translation, so the keys lead back to the
    // source texts.
    const QHash<int, QString> known = memory.lookupMany(QStringLiteral("4"), core::Direction::EnglishToChinese, paragraphs);
    for (auto it = known.cbegin(); it != known.cend(); ++it) kept.append(paragraphs[it.key()]);
  }
  // With none kept there is nothing to resume, and with all 40 nothing is left to send; either way
  // the checks below would prove little.
  QVERIFY2(!kept.isEmpty() && kept.size() < kParagraphs, qPrintable(QString::number(kept.size())));

  server_.reset();
  const Run resumed = run({QStringLiteral("book.txt"), QStringLiteral("--service"), QStringLiteral("4")});
  QCOMPARE(resumed.exitCode, 0);
  // The count the program announces must equal what was found in the database: with 10 kept it
  // would read 10/40.
  QVERIFY2(resumed.err.contains(QStringLiteral("继续上次的全文翻译（已完成 %1/%2 段）").arg(kept.size()).arg(kParagraphs)),
           qPrintable(resumed.err));
  // Only what was missing went out again ...
  QSet<QString> sentAgain;
  for (const QJsonValue& request : server_.log())
    for (const QString& p : ParagraphsOf(request.toObject())) sentAgain.insert(p);
  // Starts from the 40 paragraphs and takes away the kept ones; with 10 kept, 30 must be sent
  // again.
  QSet<QString> missing(paragraphs.cbegin(), paragraphs.cend());
  for (const QString& p : kept) missing.remove(p);
  // Equality works both ways: a kept paragraph sent again fails, and so does a missing one left
  // out.
  QCOMPARE(sentAgain, missing);
  // ... so nothing was sent twice over both runs but what was in flight at the kill.
  QSet<QString> sentFirst;
  for (const QJsonValue& request : firstRun)
    for (const QString& p : ParagraphsOf(request.toObject())) sentFirst.insert(p);
  // These reached the server, but their translation was not in the memory when the program was
  // killed. With four requests at once and one paragraph in each, there can be up to four.
  const QSet<QString> twice = sentFirst & sentAgain;
  QVERIFY2(twice.size() <= kInFlight, qPrintable(QStringList(twice.cbegin(), twice.cend()).join(u'|')));
  // Together the two runs must have covered the 40 paragraphs.
  QCOMPARE(sentFirst | sentAgain, QSet<QString>(paragraphs.cbegin(), paragraphs.cend()));
  // And the result is the uninterrupted run's.
  QCOMPARE(Read(file(QStringLiteral("book_译文.txt"))), uninterrupted);
}

void TranslateCommandTest::helpDocumentsTheCommand() {
  QProcess process;
  // Started directly, because run() would put "translate" in front of the option.
  process.start(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel"), {QStringLiteral("--help")});
  QVERIFY(process.waitForFinished(60000));
  const QString help = QString::fromUtf8(process.readAllStandardOutput());
  // The pieces are UTF-8 literals, decoded before the search; a failure prints the missing piece
  // itself.
  for (const char* piece : {"quorvel translate 文件或文件夹…", "--to zh|en", "--service 1|2|3|4", "--output", "--bilingual-pdf",
                            "_译文.txt", "_双语.pdf", "退出码：0", "翻译记忆"})
    QVERIFY2(help.contains(QString::fromUtf8(piece)), piece);
}

QTEST_MAIN(TranslateCommandTest)
#include "translate_command_test.moc"
