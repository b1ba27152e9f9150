// Reading a whole PDF's text through the viewer's members: call order, page
// joining, radical repair and re-flow; with a recording source and with real
// PDF files read through QPdfDocument.
#include "pdf_fixtures.h"
#include "text/document_parts.h"
#include "text/text.h"

#include <QTemporaryDir>
#include <QtTest>

using text::testing::PdfDocumentTextSource;
using text::testing::PdfPageContent;

Q_DECLARE_METATYPE(QList<PdfPageContent>)

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Records every member call in order.
class RecordingSource : public text::PdfTextSource {
 public:
  RecordingSource(QString path, QStringList pages) : path_(std::move(path)), pages_(std::move(pages)) {}

  QString filePath() override {
    calls.append(QStringLiteral("filePath"));
    return path_;
  }
  int pageCount() override {
    calls.append(QStringLiteral("pageCount"));
    return int(pages_.size());
  }
  QString pageText(int pageIndex) override {
    calls.append(QStringLiteral("pageText(%1)").arg(pageIndex));
    return pages_.at(pageIndex);
  }
  void member18(bool value) override { calls.append(QStringLiteral("member18(%1)").arg(value ? "true" : "false")); }
  void member17(bool value) override { calls.append(QStringLiteral("member17(%1)").arg(value ? "true" : "false")); }

  QStringList calls;

 private:
  QString path_;
  QStringList pages_;
};

// What a translator with a 20000 code point limit is sent, keeping 18000 of a
// longer text, and whether the user is told.
constexpr qsizetype kLimit = 20000;
constexpr qsizetype kKept = 18000;
QString Sent(const QString& text) {
  return text::CodePointCount(text) > kLimit ? "notice|" + text::FirstCodePoints(text, kKept) : text;
}

// `pattern` repeated over pages of `pageUnits` units, then a page of letters
// cut so that the re-flowed document has `total` code points.
QStringList Document(const QString& pattern, int pageUnits, qsizetype total) {
  // Re-flow changes the length; the body is sized by what it re-flows to.
  const double flowedPerUnit =
      double(text::CodePointCount(text::ReflowText(pattern.repeated(100)))) / (100 * pattern.size());
  const QString body = pattern.repeated(int((total - 2500) / flowedPerUnit / pattern.size()));
  QStringList pages;
  for (qsizetype at = 0; at < body.size(); at += pageUnits) pages.append(body.mid(at, pageUnits));
  pages.append(QString(5000, u'z'));
  RecordingSource whole(QStringLiteral("/d.pdf"), pages);
  const qsizetype over = text::CodePointCount(text::ExtractPdfText(whole)) - total;
  pages.last().chop(over);
  return pages;
}

}  // namespace

class PdfExtractionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void callsInOrder_data();
  void callsInOrder();
  void realPdf_data();
  void realPdf();
  void noDocumentOpen();
  void documentWithoutPages();
  void partsMakeTheWholeText_data();
  void partsMakeTheWholeText();
  void prefixEqualsWholeText_data();
  void prefixEqualsWholeText();

 private:
  QString write(const QString& name, const QList<PdfPageContent>& pages);
  QTemporaryDir dir_;
};

void PdfExtractionTest::initTestCase() { QVERIFY(dir_.isValid()); }

QString PdfExtractionTest::write(const QString& name, const QList<PdfPageContent>& pages) {
  const QString path = dir_.filePath(name);
  if (!text::testing::WritePdf(path, pages)) return QString();
  return path;
}

void PdfExtractionTest::callsInOrder_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QStringList>("pages");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QStringList>("calls");

  const QStringList opening = {"filePath", "member18(false)", "member17(false)", "pageCount"};

  QTest::newRow("no document") << QString() << QStringList{"ignored"} << QString()
                               << QStringList{"filePath"};
  QTest::newRow("no pages") << "/docs/empty.pdf" << QStringList{} << QString() << opening;
  QTest::newRow("pages meet at a space")
      << "/docs/a.pdf" << QStringList{"Page one ends here", "Next page."}
      << S(u"Page one ends here Next page.\r\n")
      << opening + QStringList{"pageText(0)", "pageText(1)"};
  QTest::newRow("sentence end at a page end is kept")
      << "/docs/d.pdf" << QStringList{"The end.", "Next page"}
      << S(u"The end.\r\n\r\nNext page") << opening + QStringList{"pageText(0)", "pageText(1)"};
  QTest::newRow("CR LF split across pages")
      << "/docs/e.pdf" << QStringList{"one\r", "\ntwo", "", "three"} << S(u"one two three")
      << opening + QStringList{"pageText(0)", "pageText(1)", "pageText(2)", "pageText(3)"};
  QTest::newRow("break at page end is joined")
      << "/docs/b.pdf" << QStringList{"first\r\n", "second\r\nthird"} << S(u"first second third")
      << opening + QStringList{"pageText(0)", "pageText(1)"};
  QTest::newRow("radicals repaired before re-flow")
      << "/docs/c.pdf" << QStringList{S(u"\u2F00\u2F08\r\n"), S(u"\u2F47\u3002"), S(u"\u2F49")}
      << S(u"一人 日。\r\n\r\n月") << opening + QStringList{"pageText(0)", "pageText(1)", "pageText(2)"};
}

void PdfExtractionTest::callsInOrder() {
  QFETCH(QString, path);
  QFETCH(QStringList, pages);
  QFETCH(QString, expected);
  QFETCH(QStringList, calls);

  RecordingSource source(path, pages);
  QCOMPARE(text::ExtractPdfText(source), expected);
  QCOMPARE(source.calls, calls);
}

void PdfExtractionTest::realPdf_data() {
  QTest::addColumn<QList<PdfPageContent>>("pages");
  QTest::addColumn<QString>("expected");

  QTest::newRow("two pages meet at a space")
      << QList<PdfPageContent>{{{"IMPLIED"}}, {{"WARRANTIES."}}}
      << S(u"IMPLIED WARRANTIES.\r\n");
  QTest::newRow("broken lines joined, sentences split")
      << QList<PdfPageContent>{{{"The quick brown fox", "jumps over the lazy dog.", "It ran",
                              "away; the end"}}}
      << S(u"The quick brown fox jumps over the lazy dog.\r\n\r\nIt ran away;\r\n the end");
  // QPdfWriter puts Kangxi radicals into the text layer for 一 人 日 文 行 ...
  QTest::newRow("chinese with radicals repaired")
      << QList<PdfPageContent>{{{S(u"第一行文字"), S(u"人日月。")}}, {{S(u"第二页")}}}
      << S(u"第一行文字 人日月。\r\n\r\n第二页");
  QTest::newRow("page without text layer")
      << QList<PdfPageContent>{{{"Before the picture"}}, {{}, true}, {{"after it."}}}
      << S(u"Before the picture after it.\r\n");
  QTest::newRow("only a picture") << QList<PdfPageContent>{{{}, true}} << QString();
}

void PdfExtractionTest::realPdf() {
  QFETCH(QList<PdfPageContent>, pages);
  QFETCH(QString, expected);

  const QString path = write(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()), pages);
  QVERIFY(!path.isEmpty());
  PdfDocumentTextSource source(path);
  QVERIFY(source.isLoaded());
  QCOMPARE(source.pageCount(), pages.size());

  QCOMPARE(text::ExtractPdfText(source), expected);
  QCOMPARE(source.member18Calls(), 1);
  QCOMPARE(source.member17Calls(), 1);
}

void PdfExtractionTest::noDocumentOpen() {
  PdfDocumentTextSource source{QString()};
  QCOMPARE(text::ExtractPdfText(source), QString());
  QCOMPARE(source.member18Calls(), 0);
  QCOMPARE(source.member17Calls(), 0);
}

// The viewer names a file it could not open: no pages, but members 18 and
// 17 are still called.
void PdfExtractionTest::documentWithoutPages() {
  const QString path = dir_.filePath(QStringLiteral("not-a-pdf.pdf"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("this is not a PDF file\n");
  file.close();

  PdfDocumentTextSource source(path);
  QCOMPARE(source.pageCount(), 0);
  QCOMPARE(text::ExtractPdfText(source), QString());
  QCOMPARE(source.member18Calls(), 1);
  QCOMPARE(source.member17Calls(), 1);
}

QTEST_MAIN(PdfExtractionTest)
#include "tst_pdf_extraction.moc"

// Reading stops early only where the rest of the document cannot change what
// a translator is sent or whether the user is told the text is too long.
void PdfExtractionTest::prefixEqualsWholeText_data() {
  QTest::addColumn<QStringList>("pages");
  QTest::addColumn<qsizetype>("total");
  QTest::addColumn<bool>("readsEveryPage");

  const QString words = QStringLiteral("lorem ipsum dolor\r\nsit amet ");
  const QString sentences = S(u"One sentence. Another one?\r\n\u4E2D\u6587\u3002\U00020000 x");
  QTest::newRow("ends before the limit") << Document(words, 3000, kLimit - 10) << kLimit - 10 << true;
  QTest::newRow("ends at the limit") << Document(words, 3000, kLimit) << kLimit << true;
  QTest::newRow("one after the limit") << Document(words, 3000, kLimit + 1) << kLimit + 1 << true;
  QTest::newRow("three after the limit") << Document(words, 3000, kLimit + 3) << kLimit + 3 << true;
  QTest::newRow("long, pages end inside sentences")
      << Document(sentences, 997, 3 * kLimit) << 3 * kLimit << false;
  // Pages of 6k+5 units end between the CR and the LF of "abcd\r\n".
  QTest::newRow("long, CR LF split across pages")
      << Document(QStringLiteral("abcd\r\n"), 6 * 50 + 5, 3 * kLimit) << 3 * kLimit << false;
  // The limit falls exactly on the break between two pages of one word each.
  QTest::newRow("page break at the limit")
      << QStringList{QString(10000, u'a'), QString(10000, u'b'), QString(10000, u'c'),
                     QString(10000, u'd')}
      << qsizetype(40003) << false;
  QTest::newRow("blank for longer than the limit")
      << QStringList{QString(25000, u' '), QStringLiteral("text at last")} << qsizetype(25013) << true;
}

void PdfExtractionTest::prefixEqualsWholeText() {
  QFETCH(QStringList, pages);
  QFETCH(qsizetype, total);
  QFETCH(bool, readsEveryPage);

  RecordingSource whole(QStringLiteral("/d.pdf"), pages);
  const QString wholeText = text::ExtractPdfText(whole);
  QCOMPARE(text::CodePointCount(wholeText), total);  // the fixture is what the row says

  RecordingSource early(QStringLiteral("/d.pdf"), pages);
  const QString prefix = text::ExtractPdfTextPrefix(early, kLimit + 1);
  QCOMPARE(Sent(prefix), Sent(wholeText));
  const auto pagesRead = early.calls.filter(QStringLiteral("pageText")).size();
  QCOMPARE(pagesRead == pages.size(), readsEveryPage);
}

// Parts handed out while pages are still unread join up to exactly the text
// that reading every page gives, none longer than the limit, and the first
// part comes before the last page is read.
void PdfExtractionTest::partsMakeTheWholeText_data() {
  QTest::addColumn<QStringList>("pages");
  QTest::addColumn<int>("partLength");
  const QString sentences = S(u"One sentence. Another one?\r\n\u4E2D\u6587\u3002\U00020000 x");
  QTest::newRow("sentences over short pages") << Document(sentences, 997, 5 * kLimit) << 18000;
  QTest::newRow("CR LF split across pages")
      << Document(QStringLiteral("abcd\r\n"), 6 * 50 + 5, 3 * kLimit) << 7000;
  QTest::newRow("words without sentence ends") << Document(QStringLiteral("lorem ipsum "), 3000, 2 * kLimit)
                                               << 5000;
  QTest::newRow("one long word per page")
      << QStringList{QString(10000, u'a'), QString(10000, u'b'), QString(10000, u'c')} << 4000;
}

void PdfExtractionTest::partsMakeTheWholeText() {
  QFETCH(QStringList, pages);
  QFETCH(int, partLength);
  RecordingSource whole(QStringLiteral("/d.pdf"), pages);
  const QString wholeText = text::ExtractPdfText(whole);

  RecordingSource lazy(QStringLiteral("/d.pdf"), pages);
  text::DocumentParts parts(lazy, partLength);
  QString part;
  QVERIFY(parts.next(&part));
  QVERIFY(lazy.calls.filter(QStringLiteral("pageText")).size() < pages.size());
  QString joined = part;
  while (parts.next(&part)) {
    QVERIFY(text::CodePointCount(part) <= partLength);
    joined += part;
  }
  QCOMPARE(joined, wholeText);
  QCOMPARE(parts.estimatedTotal(), parts.taken());
}
