// Dropped and opened documents: PDF, TXT and RTF files on disk, only the
// first of several, refused drops during a wait, document text that tries to
// run as script.

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "fixture.h"
#include "pdf_maker.h"
#include "web/document_intake.h"
#include "web/page_error.h"
#include "tests/support/waits.h"

using webtest::Fixture;

namespace {

// Drops or opens real files through f.translation and checks both what f.host recorded and which
// events service 1 logged. QtTest calls initTestCase() once to start the services, then init()
// before each test function and each data row. dropFiles() blocks until the text is submitted, so
// clicks and pane text are compared straight away, while the translation arrives later and is
// polled for. A document that cannot be read comes out of dropFiles() as web::DocumentError. The
// folder dir_ lasts for the whole run, so a file one test writes is still there for the next.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class IntakeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY2(f.start(), qPrintable(f.services.error())); }
  void init() { f.rebuild(); }
  void dropPdf_data();
  void dropPdf();
  void dropTextDocument_data();
  void dropTextDocument();
  void onlyTheFirstOfThreeFiles();
  void unreadableDocument();
  void badPdfIsReported_data();
  void badPdfIsReported();
  void dropSelectsTranslator1();
  void secondDropDuringAWaitIsRefused();
  void viewerOpenedDocument();
  void documentTextNeverRunsAsScript();
  void shutdownEndsADropQuietly();

 private:
  QString submittedText() {
    const auto clicks = f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
    return clicks.size() == 1 ? clicks[0].value(QStringLiteral("text")).toString() : QStringLiteral("<none>");
  }
  Fixture f;
  // Shared by all tests: unreadableDocument() needs gone.txt never to be written here, while
  // bad.pdf is rewritten for each row, since WriteOnly truncates.
  QTemporaryDir dir_;
};

void IntakeTest::dropPdf_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("lower case") << "doc.pdf";
  QTest::newRow("report.Pdf") << "report.Pdf";
  // Far beyond 260 characters in all, each name within the file system's limit.
  const QString longName = QString(60, u'長');
  // Each long name is 60 characters of 3 UTF-8 bytes, 180 bytes, under the usual 255-byte limit
  // for one name. The file name adds an ampersand, quotes and an upper-case extension.
  QTest::newRow("long path with spaces and Chinese")
      << QString(QStringLiteral("目录 with spaces/") + longName + u'/' + longName + u'/' + longName +
                 QStringLiteral("/文件 & 'x'.PDF"));
}

void IntakeTest::dropPdf() {
  QFETCH(QString, name);
  const QString path = dir_.filePath(name);
  // Only the long row needs new folders; for the other two the folder exists and mkpath() changes
  // nothing.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QVERIFY(webtest::WritePdf(path, {{QStringLiteral("hello world")}}));
  // Start on another index, so that the 0 expected below can only come from the drop. Index 0 goes
  // with service 1.
  f.host->setActiveTranslator(1);
  f.translation->dropFiles({path});
  QCOMPARE(f.host->currentFile(), path);
  QCOMPARE(f.host->viewerOpened, QStringList{path});
  QCOMPARE(f.host->activeTranslator(), 0);
  // The whole list is compared, so an extra click or the reverse order fails too.
  QCOMPARE(f.services.clicks(1),
           (QStringList{QStringLiteral("click:translateBtn"), QStringLiteral("click:compare")}));
  QVERIFY2(submittedText().contains(QStringLiteral("hello world")), qPrintable(submittedText()));
  // A dropped PDF selects tab 1, a dropped text document tab 0.
  QCOMPARE(f.host->tabs, QList<int>{1});
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("你好 世界"), kWaitMs);
}

void IntakeTest::dropTextDocument_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("TXT") << "notes.txt" << QByteArray("hello world");
  // The reader has to strip the control words: the space after \b only ends that word, the one
  // before it is text, which leaves "hello world".
  QTest::newRow("RTF") << "notes.rtf" << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 hello \\b world\\b0}");
  QTest::newRow("no extension") << "notes" << QByteArray("hello world");
}

void IntakeTest::dropTextDocument() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  const QString path = dir_.filePath(name);
  QVERIFY(WriteFile(path, bytes));
  f.translation->dropFiles({path});
  QCOMPARE(f.host->currentFile(), path);
  // Text documents go to the pane and bypass the viewer.
  QVERIFY(f.host->viewerOpened.isEmpty());
  QCOMPARE(f.host->paneText().trimmed(), QStringLiteral("hello world"));
  QCOMPARE(submittedText().trimmed(), QStringLiteral("hello world"));
  QCOMPARE(f.services.clicks(1).last(), QStringLiteral("click:compare"));
  QCOMPARE(f.host->tabs, QList<int>{0});
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("你好 世界"), kWaitMs);
}

void IntakeTest::onlyTheFirstOfThreeFiles() {
  const QString first = dir_.filePath(QStringLiteral("first.txt"));
  const QString second = dir_.filePath(QStringLiteral("second.pdf"));
  const QString third = dir_.filePath(QStringLiteral("third.txt"));
  QVERIFY(WriteFile(first, "hello"));
  QVERIFY(webtest::WritePdf(second, {{QStringLiteral("world")}}));
  QVERIFY(WriteFile(third, "book"));
  f.translation->dropFiles({first, second, third});
  QCOMPARE(f.host->currentFile(), first);
  // The second file is a PDF, so opening it as well would show up here.
  QVERIFY(f.host->viewerOpened.isEmpty());
  QCOMPARE(submittedText().trimmed(), QStringLiteral("hello"));
  QCOMPARE(f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")).size(), 1);
}

void IntakeTest::unreadableDocument() {
  const QString path = dir_.filePath(QStringLiteral("gone.txt"));
  f.host->setActiveTranslator(1);
  bool thrown = false;
  try {
    f.translation->dropFiles({path});
  } catch (const web::DocumentError& e) {
    thrown = true;
    QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
  }
  QVERIFY(thrown);
  // The path is recorded even though reading fails; the tab and the translator are left as they
  // were.
  QCOMPARE(f.host->currentFile(), path);
  QVERIFY(f.host->tabs.isEmpty());
  QCOMPARE(f.host->activeTranslator(), 1);
  QVERIFY(f.services.log(1).isEmpty());
}

void IntakeTest::badPdfIsReported_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("cause");
  QTest::newRow("empty") << QByteArray() << QStringLiteral("文件是空的");
  QTest::newRow("text named .pdf") << QByteArray("Just some words.\r\n") << QStringLiteral("文件内容不是PDF格式");
  // The header is right but the file breaks off inside its first object, so a check of the first
  // bytes alone would pass it.
  QTest::newRow("damaged") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Cat") << QStringLiteral("文件已损坏");
  // Header and end marker are both present; the /Encrypt entry in the trailer has to decide the
  // cause, although object 5 is not in the file.
  QTest::newRow("password")
      << QByteArray("%PDF-1.4\n1 0 obj <<>> endobj\ntrailer << /Encrypt 5 0 R >>\n%%EOF")
      << QStringLiteral("文件有密码保护");
}

void IntakeTest::badPdfIsReported() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, cause);
  const QString path = dir_.filePath(QStringLiteral("bad.pdf"));
  QVERIFY(WriteFile(path, bytes));
  f.host->setActiveTranslator(1);
  QString message;
  try {
    f.translation->dropFiles({path});
  } catch (const web::DocumentError& e) {
    message = QString::fromUtf8(e.what());
  }
  // If nothing is thrown, message stays empty and this fails. The two-argument arg() fills both
  // places in one pass, so a percent sign in the path is not taken for a place marker.
  QCOMPARE(message, QStringLiteral("不是有效的PDF文件：%1（%2）").arg(QDir::toNativeSeparators(path), cause));
  // The viewer is asked to open the file before the failure is reported; the translator is not
  // switched.
  QCOMPARE(f.host->viewerOpened, QStringList{path});
  QCOMPARE(f.host->activeTranslator(), 1);
  // Nothing is sent (a late report of the previous test's page may still come in).
  QVERIFY(f.services.events(1, QStringLiteral("input")).isEmpty());
  QVERIFY(f.services.clicks(1).isEmpty());
}

void IntakeTest::dropSelectsTranslator1() {
  f.host->setPaneText(QStringLiteral("hello"));
  f.translation->N10Click();
  QCOMPARE(f.host->activeTranslator(), 1);
  const QString path = dir_.filePath(QStringLiteral("after.txt"));
  QVERIFY(WriteFile(path, "good morning"));
  f.translation->dropFiles({path});
  QCOMPARE(f.host->activeTranslator(), 0);
  // The earlier "hello" would give another result, so this text can only come from the dropped
  // file.
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("好 早上"), kWaitMs);
}

void IntakeTest::secondDropDuringAWaitIsRefused() {
  // Replaces the default set-up from init(), and has to come before the timer below takes
  // f.translation as its context.
  f.rebuild(3000);
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("never")}});
  const QString first = dir_.filePath(QStringLiteral("one.txt"));
  const QString second = dir_.filePath(QStringLiteral("two.txt"));
  QVERIFY(WriteFile(first, "hello"));
  QVERIFY(WriteFile(second, "world"));
  bool busyInside = false;
  // Fires inside the first drop's wait, because dropFiles() keeps events running while it blocks.
  // The locals captured by reference are still alive then. The second drop must return normally,
  // as Qt does not support exceptions thrown out of an event handler.
  QTimer::singleShot(500, f.translation.get(), [&] {
    busyInside = f.translation->isBusy();
    f.translation->dropFiles({second});
  });
  // The first drop waits for a page that never loads, then fails.
  QVERIFY_THROWS_EXCEPTION(web::PageError, f.translation->dropFiles({first}));
  QVERIFY(busyInside);
  QCOMPARE(f.host->notices, QStringList{QString::fromUtf16(web::kBusyDropNotice)});
  // The refused drop leaves the first document's path and text in place.
  QCOMPARE(f.host->currentFile(), first);
  QCOMPARE(f.host->paneText().trimmed(), QStringLiteral("hello"));
  // The busy state must also end when the drop leaves by an exception.
  QVERIFY(!f.translation->isBusy());
  // The page is still loading; stop it so that the load does not run on into the next test.
  f.browser->stop();
}

void IntakeTest::viewerOpenedDocument() {
  const QString path = dir_.filePath(QStringLiteral("opened.pdf"));
  QVERIFY(webtest::WritePdf(path, {{QStringLiteral("good book")}}));
  // The viewer holds the document before the translation side is told of it, the reverse of a
  // drop, where dropFiles() has the viewer open it.
  QVERIFY(f.host->pdf.open(path));
  f.host->setActiveTranslator(2);
  f.translation->foxRsdk1OpenDocument(path);
  QCOMPARE(f.host->currentFile(), path);
  QCOMPARE(f.host->activeTranslator(), 0);
  // Unlike a drop, this path leaves the selected tab alone.
  QVERIFY(f.host->tabs.isEmpty());
  QCOMPARE(f.services.clicks(1).last(), QStringLiteral("click:compare"));
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("好 书"), kWaitMs);
}

void IntakeTest::documentTextNeverRunsAsScript() {
  // Each piece tries another way out of the place where text may be embedded: a script element, a
  // string in an array, a template literal, escapes and an HTML event handler. All of them would
  // set the same title.
  const QByteArray hostile =
      "</script><script>document.title='pwned'</script>\n"
      "\"]; document.title='pwned'; [\"\n"
      "`${document.title='pwned'}` \\\" \\u0022 <img src=x onerror=\"document.title='pwned'\">\n";
  const QString path = dir_.filePath(QStringLiteral("hostile.txt"));
  QVERIFY(WriteFile(path, hostile));
  f.translation->dropFiles({path});
  QCOMPARE(submittedText().trimmed(), QString::fromUtf8(hostile).trimmed());
  // An unchanged title shows that no piece ran; the comparison above shows that none was altered
  // or dropped on the way.
  QCOMPARE(f.browser->title(), QStringLiteral("Translator 1"));
}

void IntakeTest::shutdownEndsADropQuietly() {
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("never")}});
  const QString path = dir_.filePath(QStringLiteral("late.txt"));
  QVERIFY(WriteFile(path, "hello"));
  // Shutdown arrives in the middle of the wait, as the page never finishes loading.
  QTimer::singleShot(500, f.translation.get(), [this] { f.translation->shutdown(); });
  f.translation->dropFiles({path});  // returns without an exception
  QVERIFY(!f.translation->isBusy());
  f.translation->N13Click();  // nothing starts any more
  // The page in "never" mode reports no load, so any load counted here would come from the click
  // after shutdown.
  QCOMPARE(f.services.events(1, QStringLiteral("load")).size(), 0);
  f.browser->stop();
}

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(IntakeTest)
#include "tst_intake.moc"
