// A document read to its paragraphs off the caller's thread: TXT and RTF as
// the window would translate them, failures named in Chinese, cancels that
// silence the reading.
#include "reading/reading.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

using Segments = QList<core::Segment>;

// Reads up to the terminating zero, so the literal must not contain one.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Builds the segments expected of formats without pages: page -1 and no box.
Segments Unpaged(const QStringList& texts) {
  Segments segments;
  for (const QString& text : texts) segments.append({text, -1, std::nullopt});
  return segments;
}

// Returns an empty path when the file cannot be opened or is written short. Empty bytes still
// create a file, since 0 bytes written equals the size 0.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
  return path;
}

// When finished is false and failure is empty, the reading signalled nothing before the time
// limit.
struct Outcome {
  bool finished = false;
  Segments segments;
  QString failure;
  QStringList statuses;
};

Outcome Read(const QString& path) {
  reading::DocumentSegmentsReading reading(path);
  Outcome outcome;
  QObject::connect(&reading, &reading::DocumentSegmentsReading::progress,
                   [&](const QString& status) { outcome.statuses.append(status); });
  // Both spies are attached before start(), so no signal can slip past them.
  QSignalSpy finished(&reading, &reading::DocumentSegmentsReading::finished);
  QSignalSpy failed(&reading, &reading::DocumentSegmentsReading::failed);
  reading.start();
  // qWaitFor keeps the event loop running, which results posted from the reading thread need in
  // order to arrive. Blocking here would end in the time limit.
  if (!QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 60000)) return outcome;
  if (!finished.isEmpty()) {
    outcome.finished = true;
    outcome.segments = finished.first().first().value<Segments>();
  } else {
    outcome.failure = failed.first().first().toString();
  }
  return outcome;
}

}  // namespace

// Most tests write a small file, read it through Read() and compare the outcome. The last three
// hold the reading object themselves, because they test its threading, cancelling and destruction
// rather than its text.
class DocumentSegmentsTest : public QObject {
  Q_OBJECT
 private slots:
  void textDocuments_data();
  void textDocuments();
  void failures_data();
  void failures();
  void sameFileSameSegments();
  void signalsComeOnTheCallersThread();
  void cancelSilencesWhatWasOnItsWay();
  void destroyedWhileReading();
};

void DocumentSegmentsTest::textDocuments_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<Segments>("expected");
  // Broken lines are joined and sentences split, as the window re-flows the
  // pane's text before it is translated; blank lines make no paragraph.
  QTest::newRow("utf-8 broken lines") << "a.txt"
                                      << QByteArray("The first line is\r\nbroken in two. And a second sentence.\r\n"
                                                    "\r\n   \r\nLast paragraph\nhere\n")
                                      << Unpaged({"The first line is broken in two.", "And a second sentence.",
                                                  "Last paragraph here"});
  // The first three bytes are the UTF-8 byte order mark and must not show up in the text. The full
  // stop 。 splits the sentences although no space follows it.
  QTest::newRow("utf-8 with mark, chinese")
      << "b.txt" << QByteArray("\xEF\xBB\xBF" "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE7\xAC\xAC\xE4\xBA\x8C")
      << Unpaged({S(u"中文。"), S(u"第二")});
  // The bytes D6 D0 are not valid UTF-8, since a lead byte D6 needs a byte from 80 to BF after it.
  // The reader therefore has to settle on the other encoding.
  QTest::newRow("gb18030") << "c.txt" << QByteArray("\xD6\xD0\xCE\xC4\xA1\xA3\r\n\xD6\xD0")
                           << Unpaged({S(u"中文。"), S(u"中")});
  // The first \par falls in mid-sentence, so its two halves are joined. After \b0 the first space
  // merely ends the control word and the second is text, which gives "Bold second." with one
  // space.
  QTest::newRow("rtf") << "d.rtf"
                       << QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0 Arial;}\\f0 First paragraph is\\par cut here.\\par "
                                     "\\b Bold\\b0  second.\\par}")
                       << Unpaged({"First paragraph is cut here.", "Bold second."});
  // Decided by the bytes, not the name, as the window does.
  QTest::newRow("rtf named txt") << "e.txt" << QByteArray("{\\rtf1 Only one.\\par}") << Unpaged({"Only one."});
}

void DocumentSegmentsTest::textDocuments() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(Segments, expected);
  QTemporaryDir dir;
  const QString path = WriteFile(dir, name, bytes);
  QVERIFY(!path.isEmpty());
  const Outcome outcome = Read(path);
  // An empty message on failure here means the reading ran out of time.
  QVERIFY2(outcome.finished, qPrintable(outcome.failure));
  QCOMPARE(outcome.segments, expected);
  QVERIFY(!outcome.statuses.isEmpty());
  QVERIFY2(outcome.statuses.first().contains(name), qPrintable(outcome.statuses.first()));
}

void DocumentSegmentsTest::failures_data() {
  QTest::addColumn<QString>("name");
  // A null array and an empty one mean different things here: QByteArray("") is not null, so the
  // "empty" row does get a file of zero bytes.
  QTest::addColumn<QByteArray>("bytes");  // null: no such file
  QTest::addColumn<QString>("cause");
  QTest::newRow("missing") << "missing.txt" << QByteArray() << S(u"文件不存在");
  QTest::newRow("empty") << "empty.txt" << QByteArray("") << S(u"文件是空的");
  // The explicit length 8 is needed because the data starts with a zero byte. Without it the array
  // would end there and this row would repeat the "empty" one.
  QTest::newRow("binary") << "binary.txt" << QByteArray("\x00\x01\x02\x03\xFF\xFE\x00\x00", 8) << S(u"二进制");
}

void DocumentSegmentsTest::failures() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, cause);
  QTemporaryDir dir;
  const QString path = bytes.isNull() ? dir.filePath(name) : WriteFile(dir, name, bytes);
  const Outcome outcome = Read(path);
  QVERIFY(!outcome.finished);
  QVERIFY2(outcome.failure.contains(cause), qPrintable(outcome.failure));
  QVERIFY2(outcome.failure.contains(QDir::toNativeSeparators(path)), qPrintable(outcome.failure));
}

void DocumentSegmentsTest::sameFileSameSegments() {
  QTemporaryDir dir;
  QByteArray bytes;
  for (int i = 0; i < 2000; ++i) bytes += "Line " + QByteArray::number(i) + " of a long\r\ndocument. ";
  const QString path = WriteFile(dir, "long.txt", bytes);
  const Outcome first = Read(path);
  const Outcome second = Read(path);
  QVERIFY(first.finished);
  QCOMPARE(first.segments.size(), 2000);
  QCOMPARE(first.segments.at(7).text, QStringLiteral("Line 7 of a long document."));
  QCOMPARE(second.segments, first.segments);
}

void DocumentSegmentsTest::signalsComeOnTheCallersThread() {
  QTemporaryDir dir;
  reading::DocumentSegmentsReading reading(WriteFile(dir, "a.txt", "One."));
  QThread* heard = nullptr;
  // With a direct connection the lambda runs on whichever thread emits. The default kind would
  // queue a signal from another thread over to this one, and the test would pass even if the
  // signal came from the wrong thread.
  connect(&reading, &reading::DocumentSegmentsReading::finished, this,
          [&](const Segments&) { heard = QThread::currentThread(); }, Qt::DirectConnection);
  reading.start();
  reading.start();  // a second start does nothing
  QTRY_VERIFY_WITH_TIMEOUT(heard != nullptr, 60000);
  QCOMPARE(heard, QThread::currentThread());
}

void DocumentSegmentsTest::cancelSilencesWhatWasOnItsWay() {
  // The reading is done and its result posted, but not yet delivered: a
  // cancel now still keeps it from being signalled.
  QTemporaryDir dir;
  reading::DocumentSegmentsReading reading(WriteFile(dir, "a.txt", "One."));
  QSignalSpy finished(&reading, &reading::DocumentSegmentsReading::finished);
  QSignalSpy progress(&reading, &reading::DocumentSegmentsReading::progress);
  reading.start();
  // Relies on the reading keeping its thread as a QObject child; start() must have been called by
  // then.
  QThread* const thread = reading.findChild<QThread*>();
  QVERIFY(thread);
  // wait() blocks without running the event loop, so whatever the thread posted stays queued until
  // after the cancel. Waiting with qWaitFor would deliver it too early.
  QVERIFY(thread->wait(60000));
  reading.cancel();
  // Delivers what is still queued, so the zero counts below show that the results were dropped and
  // not merely late.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(finished.count(), 0);
  // Progress is silenced too, as the loop has not run between start() and cancel().
  QCOMPARE(progress.count(), 0);
}

void DocumentSegmentsTest::destroyedWhileReading() {
  // A large file: the destructor stops the reading where it is and joins.
  QTemporaryDir dir;
  QByteArray bytes;
  // 40 << 20 is 41,943,040 bytes, or 40 MiB.
  bytes.reserve(40 << 20);
  while (bytes.size() < (40 << 20)) bytes += "A line of a large file that goes on\r\n";
  const QString path = WriteFile(dir, "large.txt", bytes);
  // Frees the 40 MiB before the reading starts.
  bytes = QByteArray();
  bool heard = false;
  {
    reading::DocumentSegmentsReading reading(path);
    connect(&reading, &reading::DocumentSegmentsReading::finished, this, [&] { heard = true; });
    connect(&reading, &reading::DocumentSegmentsReading::failed, this, [&] { heard = true; });
    reading.start();
    // Gives the thread 50 ms to get going, so that the closing brace destroys the object with the
    // reading under way.
    QTest::qWait(50);
  }
  // Runs anything still queued, which would set heard if a signal got through after the
  // destructor.
  QCoreApplication::processEvents();
  QVERIFY(!heard);
}

// No GUI is needed here, but the application object is: results reach the tests through its event
// loop.
QTEST_GUILESS_MAIN(DocumentSegmentsTest)
#include "tst_document_segments.moc"
