// The start of a plain-text file's text, known before the whole file is
// decoded: the look over the bytes agrees with Qt's UTF-8 decoder, and the
// start is always the start of the text the whole file gives, or is not
// given at all.
#include "text/document_reader.h"
#include "text/utf8_scan.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stateless makes a sequence cut off at the end an error instead of keeping it for a next call.
// decode works lazily, so its result has to be turned into a QString before hasError can tell
// anything.
bool QtTakesAsUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString decoded = decoder.decode(bytes);
  return !decoder.hasError();
}

// Feeding two pieces makes the scan carry a half-seen sequence from one to the next. A split of 0
// or of the full size feeds an empty piece, which must change nothing.
bool ScanTakesAsUtf8(QByteArrayView bytes, qsizetype split) {
  text::Utf8Scan scan;
  scan.feed(bytes.first(split));
  scan.feed(bytes.sliced(split));
  return scan.valid();
}

// What the window's text is for the whole file.
QString WholeText(const QString& path) {
  // Takes the full route of reading, decoding and turning paragraphs into plain text. The
  // bracketed words returned on failure match no sample's text, so a failed step shows up in the
  // comparison.
  QByteArray bytes;
  if (!text::ReadDocumentBytes(path, &bytes).ok) return QStringLiteral("<unreadable>");
  QString paragraphs;
  if (!text::DecodeDocumentText(path, bytes, &paragraphs).ok) return QStringLiteral("<undecodable>");
  return text::ParagraphsPlainText(paragraphs);
}

QByteArray Gb18030(const QString& s) {
  QStringEncoder encoder("GB18030");
  return encoder(s);
}

}  // namespace

class DocumentStartTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  int files_ = 0;
  // Returns an empty path on failure. The suffix is .txt even for the RTF sample, which must be
  // recognised by its content.
  QString writeFile(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("doc%1.txt").arg(++files_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
  }

 private slots:
  // Every one- and two-byte sequence, and every three- and four-byte
  // sequence whose lead and second byte matter, padded with a tail that
  // completes or cuts it, split anywhere between two pieces.
  void scanAgreesWithQtsDecoder() {
    QList<QByteArray> cases;
    for (int a = 0; a < 256; ++a) {
      cases.append(QByteArray(1, char(a)));
      for (int b = 0; b < 256; ++b) cases.append(QByteArray{char(a), char(b)});
    }
    // Second bytes from 70 to C7 reach past both ends of the continuation range 80 to BF and cross
    // the special limits within it. ED 9F BF is U+D7FF and valid, while ED A0 80 would be a
    // surrogate and is not.
    for (int lead = 0xE0; lead <= 0xF7; ++lead)
      for (int second = 0x70; second <= 0xC7; ++second)
        for (const QByteArray& tail : {QByteArray("\x80"), QByteArray("\xBF"), QByteArray("\xBE"),
                                       QByteArray("\xBF\x80"), QByteArray("\x80\xBF\x41"),
                                       QByteArray("\x41"), QByteArray()})
          cases.append(QByteArray{char(lead), char(second)} + tail);
    int checked = 0;
    for (const QByteArray& bytes : cases) {
      // Within a longer text too: ASCII on both sides, eight bytes at a time.
      for (const QByteArray& whole : {bytes, QByteArray("abcdefghij") + bytes + QByteArray("klmnopqrstuvw")}) {
        // Asked once for all splits: where the bytes are divided must not change the answer.
        const bool expected = QtTakesAsUtf8(whole);
        for (qsizetype split = 0; split <= whole.size(); ++split) {
          if (ScanTakesAsUtf8(whole, split) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 split at %2: Qt says %3")
                                 .arg(QString::fromLatin1(whole.toHex(' ')))
                                 .arg(split)
                                 .arg(expected)));
          ++checked;
        }
      }
    }
    // Guards against loops that check nothing. The 65536 two-byte cases alone give 196608 checks,
    // with three splits each.
    QVERIFY(checked > 100000);
  }

  void scanFindsNulBytes() {
    // The NUL stands just after the first eight bytes, alone, as the last of sixteen, and after a
    // three-byte character, so it is met both inside and outside a stretch of eight. The lengths
    // are explicit because a literal would end at it.
    for (const QByteArray& bytes : {QByteArray("abcdefgh\0ijklmnop", 17), QByteArray("\0", 1),
                                    QByteArray("abcdefghijklmno\0", 16), QByteArray("\xE4\xB8\xAD\0", 4)}) {
      text::Utf8Scan scan;
      scan.feed(bytes);
      QVERIFY2(scan.hasNul(), bytes.toHex().constData());
    }
    text::Utf8Scan clean;
    // The zero that ends the literal is not part of what is fed, so a NUL reported here would be a
    // false one.
    clean.feed("abcdefghijklmnopqrstuvwxyz \xE4\xB8\xAD");
    QVERIFY(!clean.hasNul());
    QVERIFY(clean.valid());
  }

  // found says whether a start may be given, whole whether it is already the entire text. The test
  // looks at the first 64 bytes, and every row but the short one is longer than that.
  void startIsTheStartOfTheWholeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("whole");
    const QByteArray lines = QByteArray("The quick brown fox.\r\n").repeated(20);
    // Each line is 22 bytes: seven characters of three bytes and an LF. Byte 64 is the 20th of the
    // third line, inside its seventh character, which must not come out broken.
    const QByteArray chinese = QString::fromUtf16(u"中文的一行字。\n").toUtf8().repeated(20);
    QTest::newRow("CR LF lines") << lines << true << false;
    QTest::newRow("LF lines") << QByteArray("a line\n").repeated(40) << true << false;
    QTest::newRow("lone CRs") << QByteArray("a line\r").repeated(40) << true << false;
    // The CR is byte 64 and the LF byte 65, so at the cut it cannot be seen whether the CR ends
    // the line alone.
    QTest::newRow("CR at the cut, LF after it") << QByteArray(63, 'x') + "\r\n" + QByteArray(100, 'y') << true
                                                << false;
    QTest::newRow("Chinese") << chinese << true << false;
    QTest::newRow("one long Chinese line, cut inside a character")
        << QString::fromUtf16(u"中文").toUtf8().repeated(100) << true << false;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + chinese << true << false;
    // With a UTF-8 mark the encoding is settled, so NUL bytes do not stop a start from being
    // given; without one, as in a later row, they do.
    QTest::newRow("UTF-8 mark, NUL bytes") << QByteArray("\xEF\xBB\xBF") + QByteArray("a\0b\n", 4).repeated(30)
                                           << true << false;
    QTest::newRow("short file, whole") << QByteArray("short\r\ntext") << true << true;
    // The first 64 bytes look like sound UTF-8, but the two at the end change how the whole file
    // is read. A start given before the rest was scanned would be wrong.
    QTest::newRow("a stray byte at the end makes it GB18030") << chinese + "\xC4\xE3" << false << false;
    QTest::newRow("GB18030") << Gb18030(QString::fromUtf16(u"中文的一行字。\n").repeated(20)) << false << false;
    QTest::newRow("a NUL byte at the end") << lines + QByteArray("\0", 1) << false << false;
    QTest::newRow("cut-off sequence at the end") << lines + "\xE4\xB8" << false << false;
    QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFE") + QByteArray("a\0\n\0", 4).repeated(40) << false << false;
  }

  void startIsTheStartOfTheWholeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    QFETCH(bool, whole);
    const QString path = writeFile(bytes);
    QVERIFY(!path.isEmpty());
    qint64 lastRead = 0;
    const text::DocumentStart start =
        text::ReadDocumentStart(path, 64, [&](qint64 read, qint64 total) {
          // A failing QCOMPARE leaves just this lambda. The test is marked as failed, but its body
          // goes on.
          QCOMPARE(total, bytes.size());
          lastRead = read;
        });
    QVERIFY(start.result.ok);
    QVERIFY(!start.rtf);
    // Progress must reach the full size in each row, also where no start is found.
    QCOMPARE(lastRead, bytes.size());
    QCOMPARE(start.found, found);
    // Having no start is not a failure: the result was still ok above, and the caller has to wait
    // for the full decoding.
    if (!found) return;
    QCOMPARE(start.whole, whole);
    const QString text = WholeText(path);
    if (whole) {
      QCOMPARE(start.text, text);
    } else {
      QVERIFY2(!start.text.isEmpty() || bytes.startsWith("\xEF\xBB\xBF"), "nothing decoded");
      // Must come before the comparison, because first() may not be asked for more characters than
      // the text has.
      QVERIFY2(start.text.size() < text.size(), "the start is not shorter than the text");
      QCOMPARE(start.text, text.first(start.text.size()));
    }
  }

  void rtfAndFailures() {
    const text::DocumentStart rtf = text::ReadDocumentStart(writeFile("{\\rtf1 hello}"), 64);
    QVERIFY(rtf.result.ok);
    QVERIFY(rtf.rtf);
    QVERIFY(!rtf.found);
    const text::DocumentStart empty = text::ReadDocumentStart(writeFile(QByteArray()), 64);
    // The empty file fails here as it does in a full load, so the caller learns of it at this
    // early step.
    QVERIFY(!empty.result.ok);
    QVERIFY(empty.result.error.contains(QStringLiteral("空")));
    const text::DocumentStart missing = text::ReadDocumentStart(dir_.filePath(QStringLiteral("none.txt")), 64);
    QVERIFY(!missing.result.ok);
  }

  // A step that is told to stop ends without its result.
  void stopsWhenAsked() {
    // 400000 lines of 15 bytes make 6 MB, enough for each step to ask more than once whether to
    // stop.
    const QString path = writeFile(QByteArray("a line of text\n").repeated(400000));
    int looks = 0;
    // Says go on at the first look and stop at the second, so each step is stopped after it has
    // begun. The count is set back to 0 before the next step.
    const auto stopAtSecondLook = [&looks] { return ++looks > 1; };
    const text::DocumentStart start = text::ReadDocumentStart(path, 64, {}, stopAtSecondLook);
    QVERIFY(!start.found);
    // Exactly two: once told to stop, the step does not ask again.
    QCOMPARE(looks, 2);
    QByteArray bytes;
    looks = 0;
    QVERIFY(!text::ReadDocumentBytes(path, &bytes, {}, stopAtSecondLook).ok);
    // A stopped read leaves nothing behind, so part of a file cannot be taken for all of it. The
    // next call, without a stop function, reads the bytes that decoding needs.
    QVERIFY(bytes.isEmpty());
    QVERIFY(text::ReadDocumentBytes(path, &bytes).ok);
    QString paragraphs;
    looks = 0;
    QVERIFY(!text::DecodeDocumentText(path, bytes, &paragraphs, stopAtSecondLook).ok);
    QVERIFY(paragraphs.isEmpty());
  }
};

QTEST_MAIN(DocumentStartTest)
#include "tst_document_start.moc"
