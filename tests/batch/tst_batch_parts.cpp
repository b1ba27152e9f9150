// The pieces of `quorvel translate` that decide before anything is sent:
// its arguments, the documents found, where translations go, the direction
// chosen and what the progress looks like.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

#include "batch/batch.h"
#include "core/document_job.h"

using batch::CollectInputFiles;
using batch::ParseTranslateArguments;
using batch::PlanOutputPaths;
using core::Direction;

namespace {

// A check that fails here returns from this helper only: the test is marked failed, yet its caller
// runs on. Parent folders are made first because opening a file for writing creates none.
void Touch(const QString& path, const QByteArray& bytes = "hello\n") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The direction functions take a document's segments, so one string is wrapped as a list of one.
QList<core::Segment> Text(const QString& text) { return {{text, -1, std::nullopt}}; }

}  // namespace

// Qt Test runs the private slots as test functions; a slot ending in `_data` fills the table for
// the slot of the same name, which then runs once per row.
class BatchPartsTest : public QObject {
  Q_OBJECT
 private slots:
  void arguments_data();
  void arguments();
  void folderIsTakenRecursively();
  void missingAndEmptyInputs();
  void sameFileNamedTwiceOnce();
  void outputPaths_data();
  void outputPaths();
  void outputOverAnInputIsRefused();
  void direction_data();
  void direction();
  void plainProgressLines();
  void terminalBar();
  void bilingualOnlyForPdf();
};

// Rows that expect an error still fill each column, but `arguments()` stops after the message
// there, so their remaining values are placeholders and are never compared.
void BatchPartsTest::arguments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("error");  // a piece of the message; empty: accepted
  QTest::addColumn<QStringList>("inputs");
  QTest::addColumn<int>("direction");  // -1 none, 0 to Chinese, 1 to English
  QTest::addColumn<int>("service");    // 0 none
  QTest::addColumn<QString>("output");
  QTest::addColumn<bool>("bilingual");

  QTest::newRow("one file") << QStringList{"a.pdf"} << "" << QStringList{"a.pdf"} << -1 << 0 << "" << false;
  // Options may stand between inputs: "b" follows the last flag and is still collected, which also
  // shows that the bilingual flag takes no value from the next argument.
  QTest::newRow("all options")
      << QStringList{"a.pdf", "--to", "en", "--service", "4", "--output", "out", "--bilingual-pdf", "b"} << ""
      << QStringList{"a.pdf", "b"} << 1 << 4 << "out" << true;
  QTest::newRow("values after =") << QStringList{"--to=zh", "--service=2", "--output=x.txt", "a"} << ""
                                  << QStringList{"a"} << 0 << 2 << "x.txt" << false;
  QTest::newRow("-o") << QStringList{"-o", "d/", "a"} << "" << QStringList{"a"} << -1 << 0 << "d/" << false;
  // After "--" each argument is a name, even "--to", which would otherwise ask for a value.
  QTest::newRow("after --") << QStringList{"--", "-notes.txt", "--to"} << "" << QStringList{"-notes.txt", "--to"}
                            << -1 << 0 << "" << false;
  QTest::newRow("a lone dash is a name") << QStringList{"-"} << "" << QStringList{"-"} << -1 << 0 << "" << false;
  QTest::newRow("nothing to translate") << QStringList{} << "没有给出要翻译的文件" << QStringList{} << -1 << 0 << ""
                                        << false;
  QTest::newRow("only options") << QStringList{"--to", "zh"} << "没有给出要翻译的文件" << QStringList{} << -1 << 0
                                << "" << false;
  QTest::newRow("bad direction") << QStringList{"a", "--to", "fr"} << "--to 应为 zh 或 en" << QStringList{} << -1 << 0
                                 << "" << false;
  // 5 is the first number above the accepted range of 1 to 4.
  QTest::newRow("service 5") << QStringList{"a", "--service", "5"} << "--service 应为 1、2、3 或 4"
                             << QStringList{} << -1 << 0 << "" << false;
  QTest::newRow("service word") << QStringList{"a", "--service", "two"} << "--service 应为" << QStringList{} << -1
                                << 0 << "" << false;
  QTest::newRow("value missing at the end") << QStringList{"a", "--output"} << "--output 缺少取值" << QStringList{}
                                            << -1 << 0 << "" << false;
  // An equals sign with nothing after it gets the same message as an option that ends the list.
  QTest::newRow("empty output") << QStringList{"a", "--output="} << "--output 缺少取值" << QStringList{} << -1 << 0
                                << "" << false;
  QTest::newRow("unknown option") << QStringList{"a", "--fast"} << "未知的选项“--fast”" << QStringList{} << -1 << 0
                                  << "" << false;
  QTest::newRow("flag with a value") << QStringList{"a", "--bilingual-pdf=yes"} << "不带取值" << QStringList{} << -1
                                     << 0 << "" << false;
  // A repeated option is refused rather than letting the later value win.
  QTest::newRow("two directions") << QStringList{"a", "--to", "zh", "--to", "en"} << "只能给一次" << QStringList{}
                                  << -1 << 0 << "" << false;
}

void BatchPartsTest::arguments() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, error);
  const batch::ParsedTranslateArguments parsed = ParseTranslateArguments(arguments);
  // The table holds only a piece of the message, so wording around it may change without breaking
  // a row.
  if (!error.isEmpty()) {
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    return;
  }
  QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
  QFETCH(QStringList, inputs);
  QFETCH(int, direction);
  QFETCH(int, service);
  QFETCH(QString, output);
  QFETCH(bool, bilingual);
  QCOMPARE(parsed.arguments.inputs, inputs);
  // Presence is compared before the value: a mismatch leaves the function, so the optional is
  // dereferenced only when it is filled.
  QCOMPARE(parsed.arguments.direction.has_value(), direction >= 0);
  if (direction >= 0)
    QCOMPARE(*parsed.arguments.direction,
             direction == 0 ? Direction::EnglishToChinese : Direction::ChineseToEnglish);
  // An absent service becomes 0, the table's mark for none.
  QCOMPARE(parsed.arguments.service.value_or(0), service);
  QCOMPARE(parsed.arguments.output, output);
  QCOMPARE(parsed.arguments.bilingualPdf, bilingual);
}

void BatchPartsTest::folderIsTakenRecursively() {
  QTemporaryDir dir;
  const QDir d(dir.path());
  for (const char* name : {"top.txt", "b/Book.PDF", "b/c/deep.rtf", "b/c/d/e/deeper.txt", "b/skip.doc",
                           "b/noext", "b/top_译文.txt", "b/Book_双语.pdf", "b/.hidden.txt"})
    Touch(d.filePath(QString::fromUtf8(name)));
  const batch::InputFiles inputs = CollectInputFiles({dir.path()});
  QVERIFY2(inputs.problems.isEmpty(), qPrintable(inputs.problems.join(u'\n')));
  QStringList found;
  QStringList folders;
  for (const batch::InputFile& file : inputs.files) {
    found.append(d.relativeFilePath(file.path));
    folders.append(file.folderRelative);
    QVERIFY(file.fromFolder);
  }
  // The order is that of the whole relative path, character by character: "b/c/d/e/deeper.txt"
  // comes before "b/c/deep.rtf" because after "b/c/d" a slash sorts before "e".
  QCOMPARE(found, (QStringList{"b/.hidden.txt", "b/Book.PDF", "b/c/d/e/deeper.txt", "b/c/deep.rtf", "top.txt"}));
  // The folder is relative to the one that was given and leaves out the file name, so a file at
  // the top has an empty one. Output planning uses it to rebuild the tree.
  QCOMPARE(folders, (QStringList{"b", "b", "b/c/d/e", "b/c", ""}));
}

// A bad input is reported without stopping the collection: the two good files around the bad ones
// are still found, and the problems keep the order of the inputs.
void BatchPartsTest::missingAndEmptyInputs() {
  QTemporaryDir dir;
  const QDir d(dir.path());
  QVERIFY(d.mkpath("empty/inner"));
  // The folder does hold a file, two levels down, but of a kind that is not taken from folders, so
  // it is reported as having nothing to translate.
  Touch(d.filePath("empty/inner/notes.doc"));
  Touch(d.filePath("a.txt"));
  Touch(d.filePath("anything.dat"));  // named as it is: read as text, as a drop would be
  const batch::InputFiles inputs =
      CollectInputFiles({d.filePath("a.txt"), d.filePath("missing.pdf"), d.filePath("empty"), d.filePath("anything.dat")});
  // The size is checked before indexing, since a mismatch ends the test before an element out of
  // range could be read.
  QCOMPARE(inputs.files.size(), 2);
  QCOMPARE(inputs.files[1].path, d.filePath("anything.dat"));
  QCOMPARE(inputs.problems.size(), 2);
  QVERIFY2(inputs.problems[0].startsWith("找不到文件或文件夹："), qPrintable(inputs.problems[0]));
  QVERIFY(inputs.problems[0].contains("missing.pdf"));
  QVERIFY2(inputs.problems[1].startsWith("文件夹中没有 PDF、TXT 或 RTF 文件："), qPrintable(inputs.problems[1]));

  if (::geteuid() != 0) {  // root reads everything
    Touch(d.filePath("locked.txt"));
    // Only the owner's write permission is left, so the file exists but cannot be opened for
    // reading, which must give a message other than the one for a missing file.
    QFile::setPermissions(d.filePath("locked.txt"), QFileDevice::WriteOwner);
    const batch::InputFiles locked = CollectInputFiles({d.filePath("locked.txt")});
    QCOMPARE(locked.problems.size(), 1);
    QVERIFY2(locked.problems[0].contains("没有读取权限"), qPrintable(locked.problems[0]));
  }
}

// One file is reached by name, through its folder and by a path with "..". Paths must be
// normalised before they are compared, or the third spelling would add a second entry. The entry
// kept is the one named directly, not the one from the folder.
void BatchPartsTest::sameFileNamedTwiceOnce() {
  QTemporaryDir dir;
  const QDir d(dir.path());
  Touch(d.filePath("x/a.txt"));
  const batch::InputFiles inputs = CollectInputFiles({d.filePath("x/a.txt"), d.filePath("x"), d.filePath("x/../x/a.txt")});
  QCOMPARE(inputs.files.size(), 1);
  QVERIFY(!inputs.files[0].fromFolder);
}

// Both lists have one entry per input, in input order. A bilingual path is planned for text files
// too; whether it is used is decided later, in `PlanTasks`.
void BatchPartsTest::outputPaths_data() {
  QTest::addColumn<QStringList>("inputs");   // relative to the temporary folder; "dir:" marks a folder's file
  QTest::addColumn<QString>("output");       // relative, or empty
  QTest::addColumn<QStringList>("texts");    // relative
  QTest::addColumn<QStringList>("bilingual");
  QTest::addColumn<QString>("error");

  // Only the last suffix is dropped: b.x.txt becomes b.x_译文.txt.
  QTest::newRow("beside each") << QStringList{"in/a.pdf", "in/b.x.txt"} << "" << QStringList{"in/a_译文.txt", "in/b.x_译文.txt"}
                               << QStringList{"in/a_双语.pdf", "in/b.x_双语.pdf"} << "";
  // The given name goes to the text alone; the bilingual PDF lands in the same folder under the
  // input's own name.
  QTest::newRow("one file to a file") << QStringList{"in/a.pdf"} << "out/result.txt" << QStringList{"out/result.txt"}
                                      << QStringList{"out/a_双语.pdf"} << "";
  // "out/" does not exist yet, so the slash alone marks it as a folder.
  QTest::newRow("one file to a folder by its slash") << QStringList{"in/a.pdf"} << "out/" << QStringList{"out/a_译文.txt"}
                                                     << QStringList{"out/a_双语.pdf"} << "";
  QTest::newRow("one file to an existing folder") << QStringList{"in/a.pdf"} << "in" << QStringList{"in/a_译文.txt"}
                                                  << QStringList{"in/a_双语.pdf"} << "";
  // With several inputs a name that does not exist is taken as a folder, even without a slash. The
  // file found in a folder keeps its subfolder below it: sub/c.txt goes to new/sub/c_译文.txt.
  QTest::newRow("several to a folder") << QStringList{"in/a.pdf", "dir:sub/c.txt"} << "new"
                                       << QStringList{"new/a_译文.txt", "new/sub/c_译文.txt"}
                                       << QStringList{"new/a_双语.pdf", "new/sub/c_双语.pdf"} << "";
  // The output already exists as a file here, so it cannot serve as the folder that several inputs
  // need.
  QTest::newRow("several to a file") << QStringList{"in/a.pdf", "in/b.txt"} << "in/a.pdf" << QStringList{}
                                     << QStringList{} << "--output 应为文件夹";
  // Both inputs would be written to new/a_译文.txt, so the plan is refused as a whole.
  QTest::newRow("same names meet") << QStringList{"in/a.txt", "other/a.txt"} << "new" << QStringList{}
                                   << QStringList{} << "译文会覆盖";
}

void BatchPartsTest::outputPaths() {
  QFETCH(QStringList, inputs);
  QFETCH(QString, output);
  QFETCH(QStringList, texts);
  QFETCH(QStringList, bilingual);
  QFETCH(QString, error);
  QTemporaryDir dir;
  const QDir d(dir.path());
  QList<batch::InputFile> files;
  for (QString name : inputs) {
    const bool fromFolder = name.startsWith("dir:");
    if (fromFolder) name = "in/" + name.mid(4);
    // The inputs are really created, because some rows depend on "in" being an existing folder or
    // "in/a.pdf" an existing file.
    Touch(d.filePath(name));
    // For "dir:sub/c.txt" the name is now "in/sub/c.txt"; its folder "in/sub" loses the three
    // characters "in/" and leaves "sub".
    files.append({d.filePath(name), fromFolder ? QFileInfo(name).path().mid(3) : QString(), fromFolder});
  }
  // An empty output is passed as an empty string, since joining it to the temporary folder would
  // name that folder and send everything there. A row ending in a slash must reach the planner
  // ending in one.
  const batch::OutputPaths paths = PlanOutputPaths(files, output.isEmpty() ? QString() : d.filePath(output) + (output.endsWith('/') ? "/" : ""));
  if (!error.isEmpty()) {
    QVERIFY2(paths.error.contains(error), qPrintable(paths.error));
    return;
  }
  QVERIFY2(paths.error.isEmpty(), qPrintable(paths.error));
  QStringList gotTexts, gotBilingual;
  // The temporary folder's name differs on each run, so paths are made relative again before
  // comparing.
  for (const QString& p : paths.texts) gotTexts.append(d.relativeFilePath(p));
  for (const QString& p : paths.bilingual) gotBilingual.append(d.relativeFilePath(p));
  QCOMPARE(gotTexts, texts);
  QCOMPARE(gotBilingual, bilingual);
}

// A single file with a file as output gets exactly that path, which here is the input itself.
void BatchPartsTest::outputOverAnInputIsRefused() {
  QTemporaryDir dir;
  const QString input = QDir(dir.path()).filePath("a.txt");
  Touch(input);
  const batch::OutputPaths paths = PlanOutputPaths({{input, QString(), false}}, input);
  QVERIFY2(paths.error.contains("译文会覆盖要翻译的文件"), qPrintable(paths.error));
}

void BatchPartsTest::direction_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("chinese");
  QTest::newRow("English") << "Hello world, this is a book." << false;
  QTest::newRow("Chinese") << "你好，世界。这是一本书。" << true;
  // Twelve Chinese characters stand against twelve Latin letters and the text still counts as
  // Chinese, so a rule asking for more characters than letters would fail this row.
  QTest::newRow("Chinese with English names") << "使用 gnuplot 和 LaTeX 绘制函数图像的方法" << true;
  QTest::newRow("English with a Chinese word") << "The word 翻译 means translation in this book." << false;
  // Two Chinese characters outweigh ten digits because digits count for neither side.
  QTest::newRow("numbers do not count") << "第 1234567890 章" << true;
  QTest::newRow("Japanese kana are not Chinese") << "これはテストです" << false;
  // With no letters of either kind the answer is not Chinese, so the direction falls back to
  // translating into Chinese.
  QTest::newRow("nothing") << "12 + 34 = 46" << false;
}

void BatchPartsTest::direction() {
  QFETCH(QString, text);
  QFETCH(bool, chinese);
  QCOMPARE(batch::IsMostlyChinese(Text(text)), chinese);
  // The direction leads away from the language found: Chinese text goes to English, anything else
  // to Chinese.
  const Direction way = batch::ChooseDirection(Text(text));
  QCOMPARE(way, chinese ? Direction::ChineseToEnglish : Direction::EnglishToChinese);
  // As the whole-document entries: translator 1 to Chinese, 2 to English.
  QCOMPARE(batch::DefaultService(way), chinese ? 2 : 1);
}

void BatchPartsTest::plainProgressLines() {
  QTemporaryFile file;
  QVERIFY(file.open());
  // The same file is opened a second time as a C stream, which the output class writes to; the Qt
  // handle stays at the start, ready to read it all back.
  std::FILE* stream = std::fopen(QFile::encodeName(file.fileName()).constData(), "w");
  QVERIFY(stream);
  QVERIFY(!batch::ProgressOutput::IsTerminal(stream));
  {
    // The inner scope destroys the output object while its stream is still open.
    batch::ProgressOutput out(stream, false);
    out.documentStarted("/x/a.txt", 1, 2);
    out.step("正在读取");  // shown on a terminal only
    out.progress(0, 3, core::JobStatusLine(0, 3, -1));
    out.progress(0, 3, core::JobStatusLine(0, 3, -1));  // no change, no line
    // The last argument is the minutes left: 2 adds them to the line, while -1 above leaves that
    // part out.
    out.progress(1, 3, core::JobStatusLine(1, 3, 2));
    out.line("完成");
  }
  // Closing flushes the stream's buffer; reading before this could miss text.
  std::fclose(stream);
  const QString written = QString::fromUtf8(file.readAll());
  QCOMPARE(written, QString("(1/2) a.txt：开始翻译\n"
                            "(1/2) a.txt：全文翻译 第 0/3 段\n"
                            "(1/2) a.txt：全文翻译 第 1/3 段 · 约剩 2 分钟\n"
                            "完成\n"));
}

void BatchPartsTest::terminalBar() {
  // One of four parts fills a quarter of the 8 cells, so 2 are drawn.
  QCOMPARE(batch::ProgressOutput::Bar(1, 4, "全文翻译 第 1/4 段", "a.txt", 8), QString("[##......] 全文翻译 第 1/4 段  a.txt"));
  QCOMPARE(batch::ProgressOutput::Bar(4, 4, "s", "n", 4), QString("[####] s  n"));
  // A total of zero draws a full bar, so an empty document must not lead to a division by zero.
  QCOMPARE(batch::ProgressOutput::Bar(0, 0, "s", "n", 4), QString("[####] s  n"));
  QTemporaryFile file;
  QVERIFY(file.open());
  std::FILE* stream = std::fopen(QFile::encodeName(file.fileName()).constData(), "w");
  {
    // The flag forces terminal behaviour on a plain file so that the control codes can be read
    // back.
    batch::ProgressOutput out(stream, true);
    out.documentStarted("a.txt", 1, 1);
    // The bar is 24 cells wide here, so 1 of 2 fills 12. No newline follows: the next draw returns
    // to the line's start, and the erase code after the text clears what a longer earlier line
    // left behind.
    out.progress(1, 2, "s1");
    out.progress(2, 2, "s2");
    out.line("done");
  }
  std::fclose(stream);
  // Redrawn in place, cleared before a line of its own.
  const QString expected = QString("\r[############............] s1  a.txt\x1b[K") +
                           "\r[########################] s2  a.txt\x1b[K" + "\r\x1b[K" + "done\n";
  QCOMPARE(QString::fromUtf8(file.readAll()), expected);
}

void BatchPartsTest::bilingualOnlyForPdf() {
  QTemporaryDir dir;
  const QDir d(dir.path());
  Touch(d.filePath("book.PDF"));
  Touch(d.filePath("notes.txt"));
  batch::TranslateArguments arguments;
  // No output is set, so results are planned beside their inputs.
  arguments.inputs = {d.filePath("book.PDF"), d.filePath("notes.txt")};
  arguments.bilingualPdf = true;
  QString error;
  const QList<batch::DocumentTask> tasks = batch::PlanTasks(arguments, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(tasks.size(), 2);
  // The upper-case suffix is recognised as PDF, and the result gets a lower-case one.
  QCOMPARE(tasks[0].bilingualOutput, d.filePath("book_双语.pdf"));
  QVERIFY(!tasks[0].bilingualNotPdf);
  QCOMPARE(tasks[1].bilingualOutput, QString());
  // The mark means that a bilingual PDF was asked for but this input cannot have one. With the
  // option off, below, the same file is not marked.
  QVERIFY(tasks[1].bilingualNotPdf);
  arguments.bilingualPdf = false;
  const QList<batch::DocumentTask> plain = batch::PlanTasks(arguments, &error);
  QCOMPARE(plain[0].bilingualOutput, QString());
  QVERIFY(!plain[1].bilingualNotPdf);
}

// This main creates an application object without a GUI, so no display is needed. The moc output
// is included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(BatchPartsTest)
#include "tst_batch_parts.moc"
