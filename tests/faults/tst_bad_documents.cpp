// Bad TXT and RTF documents through the real document loading: the committed
// corpus in tests/data/documents, plus the cases that need a special file
// system object or size. Every case ends in the right text or a Chinese
// message; a failure leaves the document as it was.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "text/document_reader.h"
#include "text/rtf_reader.h"

namespace {

const QString kPrevious = QStringLiteral("what the pane held before");

QString CorpusFile(const QString& name) {
  return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/data/documents/") + name;
}

bool HasChinese(const QString& s) {
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  return s.contains(han);
}

// True when the pieces occur in `text` in this order.
bool ContainsInOrder(const QString& text, const QStringList& pieces) {
  qsizetype from = 0;
  for (const QString& piece : pieces) {
    const qsizetype at = text.indexOf(piece, from);
    if (at < 0) return false;
    from = at + piece.size();
  }
  return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Outcome {
  text::DocumentLoadResult result;
  QString shown;  // the document's text afterwards
};

Outcome Load(const QString& path) {
  QTextDocument doc(kPrevious);
  Outcome outcome{text::LoadDocumentFile(path, doc), {}};
  outcome.shown = text::DocumentPlainText(doc);
  return outcome;
}

}  // namespace

class BadDocumentsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Committed files: "ok" rows give the text (exact, or pieces in order);
  // "error" rows give a part of the message.
  void corpus_data();
  void corpus();

  void nestingAroundTheLimit_data();
  void nestingAroundTheLimit();
  void sizeAroundTheLimit_data();
  void sizeAroundTheLimit();
  void notARegularFile_data();
  void notARegularFile();
  void unreadableFile();
  void fileDeletedBeforeReading();
  void oddNames_data();
  void oddNames();

 private:
  QTemporaryDir dir_;
};

void BadDocumentsTest::corpus_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QStringList>("expected");  // ok: [exact] or pieces; error: [message part]
  QTest::addColumn<bool>("exact");

  const auto ok = [](const char* file, const QString& text) {
    QTest::newRow(file) << QString::fromUtf8(file) << true << QStringList{text} << true;
  };
  const auto okPieces = [](const char* file, const QStringList& pieces) {
    QTest::newRow(file) << QString::fromUtf8(file) << true << pieces << false;
  };
  const auto error = [](const char* file, const QString& part) {
    QTest::newRow(file) << QString::fromUtf8(file) << false << QStringList{part} << false;
  };

  ok("truncated-mid-word.rtf", QStringLiteral(u"中文 first\r\nsecond par"));
  okPieces("truncated-in-escape.rtf", {QStringLiteral("caf")});
  okPieces("truncated-in-control-word.rtf", {QStringLiteral("text")});
  ok("truncated-in-font-table.rtf", QString());
  ok("unbalanced-open.rtf", QStringLiteral("bold italic\r\nplain"));
  ok("unbalanced-close.rtf", QStringLiteral("one"));
  // Out-of-range numbers neither crash nor swallow the text after them.
  okPieces("bad-unicode.rtf", {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                               QStringLiteral("w")});
  okPieces("bad-numbers.rtf", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("d")});
  ok("gbk-chinese.txt", QStringLiteral(u"这是一个测试。\r\n第二行\r\n第三行\r\n第四行"));
  ok("utf8-chinese.txt", QStringLiteral(u"中文与English混合\r\n下一行"));
  ok("rtf-lookalike.txt", QStringLiteral("{\\rt not rtf after all}"));
  ok("only-bom.txt", QString());
  error("binary-with-nul.txt", QStringLiteral(u"二进制"));
  error("undecodable.txt", QStringLiteral(u"编码"));
  // A cut-off last unit is refused, not shown as U+FFFD.
  error("utf16-odd-length.txt", QStringLiteral(u"编码"));
  error("utf32-cut-off.txt", QStringLiteral(u"编码"));
  error("utf32-beyond-unicode.txt", QStringLiteral(u"编码"));
  // The mark is read once; a second one is text.
  ok("double-bom.txt", QStringLiteral(u"\uFEFFkept"));
  error("utf16-lone-surrogate.txt", QStringLiteral(u"编码"));
  error("empty.txt", QStringLiteral(u"空"));
}

void BadDocumentsTest::corpus() {
  QFETCH(QString, file);
  QFETCH(bool, ok);
  QFETCH(QStringList, expected);
  QFETCH(bool, exact);

  const QString path = CorpusFile(file);
  QVERIFY2(QFileInfo::exists(path), qPrintable(path));
  const Outcome outcome = Load(path);
  if (ok) {
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.error));
    QVERIFY(outcome.shown.isValidUtf16());
    if (exact) {
      QCOMPARE(outcome.shown, expected.first());
    } else {
      QVERIFY2(ContainsInOrder(outcome.shown, expected), qPrintable(outcome.shown));
    }
  } else {
    QVERIFY(!outcome.result.ok);
    QVERIFY2(outcome.result.error.contains(expected.first()), qPrintable(outcome.result.error));
    QVERIFY(outcome.result.error.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(outcome.shown, kPrevious);
  }
}

// The reader keeps groups on its own stack: depth up to the limit reads,
// deeper is refused with a message, and neither touches the call stack.
void BadDocumentsTest::nestingAroundTheLimit_data() {
  QTest::addColumn<int>("depth");
  QTest::addColumn<bool>("ok");
  QTest::newRow("4000 deep") << 4000 << true;
  QTest::newRow("at the limit") << text::kRtfMaxGroupDepth - 1 << true;
  QTest::newRow("5000 deep") << 5000 << false;
  QTest::newRow("200000 deep") << 200000 << false;
}

void BadDocumentsTest::nestingAroundTheLimit() {
  QFETCH(int, depth);
  QFETCH(bool, ok);
  // The outer "{\rtf1" group is one level; `depth` more are inside it.
  const QByteArray bytes = "{\\rtf1 " + QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + "}";
  const QString path = dir_.filePath(QStringLiteral("nested-%1.rtf").arg(depth));
  QVERIFY(WriteFile(path, bytes));
  const Outcome outcome = Load(path);
  QCOMPARE(outcome.result.ok, ok);
  if (ok) {
    QCOMPARE(outcome.shown, QStringLiteral("deep"));
  } else {
    QVERIFY2(outcome.result.error.contains(QStringLiteral(u"嵌套")), qPrintable(outcome.result.error));
    QCOMPARE(outcome.shown, kPrevious);
  }
}

// Sparse files: the size is there without the disk space. Just under the
// limit a file is read (zero bytes make it binary); above it, it is refused
// before anything is read.
void BadDocumentsTest::sizeAroundTheLimit_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<QString>("messagePart");
  QTest::newRow("64 MiB of zeros") << text::kMaxDocumentBytes << QStringLiteral(u"二进制");
  QTest::newRow("one byte over") << text::kMaxDocumentBytes + 1 << QStringLiteral("64 MiB");
  QTest::newRow("4 GiB") << qint64(4) * 1024 * 1024 * 1024 << QStringLiteral("64 MiB");
}

void BadDocumentsTest::sizeAroundTheLimit() {
  QFETCH(qint64, size);
  QFETCH(QString, messagePart);
  const QString path = dir_.filePath(QStringLiteral("sparse.txt"));
  QVERIFY(WriteFile(path, {}));
  QVERIFY(QFile::resize(path, size));
  const Outcome outcome = Load(path);
  QFile::remove(path);
  QVERIFY(!outcome.result.ok);
  QVERIFY2(outcome.result.error.contains(messagePart), qPrintable(outcome.result.error));
  QVERIFY(HasChinese(outcome.result.error));
  QCOMPARE(outcome.shown, kPrevious);
}

// Paths that are no regular file. A FIFO or a device would block or never
// end if it were read; each must be refused without reading.
void BadDocumentsTest::notARegularFile_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("messagePart");

  const QString folder = dir_.filePath(QStringLiteral("a folder.txt"));
  QDir().mkpath(folder);
  QTest::newRow("directory") << folder << QStringLiteral(u"文件夹");

  const QString loopA = dir_.filePath(QStringLiteral("loop-a.txt"));
  const QString loopB = dir_.filePath(QStringLiteral("loop-b.txt"));
  QFile::link(loopB, loopA);
  QFile::link(loopA, loopB);
  QTest::newRow("symlink loop") << loopA << QStringLiteral(u"不存在");

  const QString dangling = dir_.filePath(QStringLiteral("dangling.txt"));
  QFile::link(dir_.filePath(QStringLiteral("nowhere")), dangling);
  QTest::newRow("dangling symlink") << dangling << QStringLiteral(u"不存在");

  const QString fifo = dir_.filePath(QStringLiteral("pipe.txt"));
  ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
  QTest::newRow("fifo") << fifo << QStringLiteral(u"不是普通文件");

  QTest::newRow("endless device") << QStringLiteral("/dev/zero") << QStringLiteral(u"不是普通文件");
  QTest::newRow("empty path") << QString() << QStringLiteral(u"不存在");
}

void BadDocumentsTest::notARegularFile() {
  QFETCH(QString, path);
  QFETCH(QString, messagePart);
  const Outcome outcome = Load(path);
  QVERIFY(!outcome.result.ok);
  QVERIFY2(outcome.result.error.contains(messagePart), qPrintable(outcome.result.error));
  QCOMPARE(outcome.shown, kPrevious);
}

void BadDocumentsTest::unreadableFile() {
  const QString path = dir_.filePath(QStringLiteral("secret.txt"));
  QVERIFY(WriteFile(path, "secret words"));
  QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
  const bool readable = ::access(QFile::encodeName(path).constData(), R_OK) == 0;
  if (readable) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSKIP("running as root (or with CAP_DAC_READ_SEARCH): chmod 000 does not stop this process "
          "from reading, so the unreadable case cannot be made here");
  }
  const Outcome outcome = Load(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QVERIFY(!outcome.result.ok);
  QVERIFY2(outcome.result.error.contains(QStringLiteral(u"无法打开")), qPrintable(outcome.result.error));
  QCOMPARE(outcome.shown, kPrevious);
}

// A dropped file that is gone by the time it is read.
void BadDocumentsTest::fileDeletedBeforeReading() {
  const QString path = dir_.filePath(QStringLiteral("dropped then deleted.txt"));
  QVERIFY(WriteFile(path, "short-lived"));
  QVERIFY(QFile::remove(path));
  const Outcome outcome = Load(path);
  QVERIFY(!outcome.result.ok);
  QVERIFY2(outcome.result.error.contains(QStringLiteral(u"不存在")), qPrintable(outcome.result.error));
  QVERIFY(outcome.result.error.contains(path));
  QCOMPARE(outcome.shown, kPrevious);
}

// Names are used whole. A Linux file name holds at most 255 bytes, so the
// 300+ character case is a long path through nested folders.
void BadDocumentsTest::oddNames_data() {
  QTest::addColumn<QString>("relativePath");
  QTest::newRow("spaces") << QStringLiteral("  name with  spaces .txt");
  QTest::newRow("quotes") << QStringLiteral("it's \"quoted\" `x` $(y).txt");
  QTest::newRow("chinese") << QStringLiteral(u"中文文件名（测试）.rtf");
  QTest::newRow("leading dash") << QStringLiteral("-rf --help.txt");
  QTest::newRow("backslash and colon") << QStringLiteral("a\\b:c.txt");
  QTest::newRow("newline") << QStringLiteral("line\nbreak.txt");
  QString longPath;
  for (int i = 0; i < 4; ++i) longPath += QString(60, QChar(u'长')) + u'/';
  longPath += QString(70, QChar(u'名')) + QStringLiteral(".txt");
  QTest::newRow("310 characters") << longPath;
}

void BadDocumentsTest::oddNames() {
  QFETCH(QString, relativePath);
  const QString path = dir_.filePath(relativePath);
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QVERIFY(path.size() > relativePath.size());
  const bool rtf = path.endsWith(QStringLiteral(".rtf"));
  QVERIFY(WriteFile(path, rtf ? QByteArray("{\\rtf1 \\u20869?\\u23481? body}")
                              : QStringLiteral(u"内容 body").toUtf8()));

  Outcome outcome = Load(path);
  QVERIFY2(outcome.result.ok, qPrintable(outcome.result.error));
  QCOMPARE(outcome.shown, QStringLiteral(u"内容 body"));

  // The same name in a message, once the file is gone, is shown whole.
  QVERIFY(QFile::remove(path));
  outcome = Load(path);
  QVERIFY(!outcome.result.ok);
  QVERIFY2(outcome.result.error.contains(QDir::toNativeSeparators(path)), qPrintable(outcome.result.error));
}

QTEST_MAIN(BadDocumentsTest)
#include "tst_bad_documents.moc"
