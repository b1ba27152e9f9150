// A PDF read to its paragraphs by the real reader process, with no view:
// paragraphs set at known places come back with their pages and boxes, and a
// scanned page's paragraphs with the boxes recognition found.
#include "reading/page_text_protocol.h"
#include "reading/reading.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "scanned_pages.h"
#include "test_pdf.h"

namespace {

using Segments = QList<core::Segment>;

const QString kScanFirst = QStringLiteral(
    "The committee will meet again on Thursday to review the budget for the coming year.");
const QString kScanSecond = QStringLiteral("Every department should send its figures before the meeting.");

constexpr double kLineGap = 14;

// An A4 PDF at `path`, in points from its top left corner, drawn by `draw`
// (false when it could not be).
bool WriteA4(const QString& path, const std::function<bool(QPdfWriter&, QPainter&)>& draw) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  QPainter painter(&writer);
  return painter.isActive() && draw(writer, painter) && painter.end();
}

// A4 in points. Page 0: text at known places (baselines in points from the
// top); page 1: a scan of two paragraphs; page 2: one more line of text.
bool WriteDocument(const QString& path) {
  return WriteA4(path, [](QPdfWriter& writer, QPainter& painter) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(QPointF(72, 100), QStringLiteral("Alpha paragraph begins here"));
    painter.drawText(QPointF(72, 100 + kLineGap), QStringLiteral("and ends on this line."));
    painter.drawText(QPointF(300, 400), QStringLiteral("Beta stands alone."));
    painter.drawText(QPointF(72, 600), QStringLiteral("Gamma heading"));
    painter.drawText(QPointF(72, 640), QStringLiteral("Delta follows the heading."));
    writer.newPage();
    const test_support::ScannedPage scan = test_support::MakeScannedPage({kScanFirst, kScanSecond}, {});
    if (scan.paragraphs != 2) return false;
    painter.drawImage(QRectF(QPointF(0, 0), writer.pageLayout().fullRectPoints().size()), scan.image);
    writer.newPage();
    painter.drawText(QPointF(72, 100), QStringLiteral("Omega ends the document."));
    return true;
  });
}

// Two sections, each a bold heading larger than its text, then a paragraph
// of several sentences over several lines: baselines of each line (points
// from the top) are kept in `lines`.
struct Section {
  QString heading;
  QStringList lines;
  double headingBaseline = 0;
  double firstBaseline = 0;
};

QList<Section> Sections() {
  return {{QStringLiteral("Getting started"),
           {QStringLiteral("The program reads a document and keeps its layout. It"),
            QStringLiteral("needs no setup at all. Every page is read in order,"),
            QStringLiteral("and each paragraph is sent on its own.")},
           120, 150},
          {QStringLiteral("Saving your work"),
           {QStringLiteral("Results are kept in a file beside the document. They"),
            QStringLiteral("come back when the same file is opened again.")},
           260, 290}};
}

bool WriteHeadings(const QString& path) {
  return WriteA4(path, [](QPdfWriter&, QPainter& painter) {
    QFont heading(QStringLiteral("Liberation Sans"));
    heading.setPixelSize(16);
    heading.setBold(true);
    QFont body(QStringLiteral("Liberation Serif"));
    body.setPixelSize(11);
    for (const Section& section : Sections()) {
      painter.setFont(heading);
      painter.drawText(QPointF(72, section.headingBaseline), section.heading);
      painter.setFont(body);
      for (int i = 0; i < section.lines.size(); ++i)
        painter.drawText(QPointF(72, section.firstBaseline + i * kLineGap), section.lines[i]);
    }
    return true;
  });
}

struct Outcome {
  bool finished = false;
  Segments segments;
  QString failure;
};

Outcome Read(const QString& path) {
  reading::DocumentSegmentsReading reading(path);
  reading.setReaderProgram(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel-pagetext"));
  QSignalSpy finished(&reading, &reading::DocumentSegmentsReading::finished);
  QSignalSpy failed(&reading, &reading::DocumentSegmentsReading::failed);
  reading.start();
  Outcome outcome;
  if (!QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 240000)) return outcome;
  outcome.finished = !finished.isEmpty();
  if (outcome.finished)
    outcome.segments = finished.first().first().value<Segments>();
  else
    outcome.failure = failed.first().first().toString();
  return outcome;
}

QString Describe(const core::Segment& segment) {
  const QRectF box = segment.box.value_or(QRectF());
  return QStringLiteral("\"%1\" page %2 box %3,%4 %5x%6%7")
      .arg(segment.text)
      .arg(segment.page)
      .arg(box.x())
      .arg(box.y())
      .arg(box.width())
      .arg(box.height())
      .arg(segment.box ? QString() : QStringLiteral(" (none)"));
}

// Within a few points: the box is the glyphs', not the baseline's.
bool Near(double value, double expected, double slack = 4) { return qAbs(value - expected) <= slack; }

}  // namespace

class PdfSegmentsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void textLayerParagraphsWithTheirBoxes();
  void scannedPageParagraphsWithTheirBoxes();
  void headingsAreSegmentsOfTheirOwn();
  void sameFileSameSegments();
  void failures_data();
  void failures();
  void cancelEndsTheReader();
  void wholeDocumentReadingHasItsOwnBudget();
  void missingReaderIsNotADamagedFile();

 private:
  QTemporaryDir work_;
  QString document_;
  Outcome read_;
};

void PdfSegmentsTest::initTestCase() {
  QVERIFY(work_.isValid());
  document_ = work_.filePath(QStringLiteral("known places.pdf"));
  QVERIFY(WriteDocument(document_));
  read_ = Read(document_);
  QVERIFY2(read_.finished, qPrintable(read_.failure));
  for (const core::Segment& segment : read_.segments) qInfo().noquote() << Describe(segment);
}

void PdfSegmentsTest::textLayerParagraphsWithTheirBoxes() {
  const Segments& segments = read_.segments;
  QVERIFY(segments.size() >= 5);
  // Cut at the reader's paragraphs, each re-flowed as the window does: the
  // broken line joined, the heading (no sentence end) on its own.
  QCOMPARE(segments.at(0).text, QStringLiteral("Alpha paragraph begins here and ends on this line."));
  QCOMPARE(segments.at(1).text, QStringLiteral("Beta stands alone."));
  QCOMPARE(segments.at(2).text, QStringLiteral("Gamma heading"));
  QCOMPARE(segments.at(3).text, QStringLiteral("Delta follows the heading."));
  QCOMPARE(segments.last().text, QStringLiteral("Omega ends the document."));
  for (int i : {0, 1, 2, 3}) QCOMPARE(segments.at(i).page, 0);
  QCOMPARE(segments.last().page, 2);
  for (int i : {0, 1, 2, 3}) QVERIFY2(segments.at(i).box, qPrintable(Describe(segments.at(i))));
  QVERIFY2(segments.last().box, qPrintable(Describe(segments.last())));

  // Two lines: from above the first baseline to the second's.
  const QRectF alpha = *segments.at(0).box;
  QVERIFY2(Near(alpha.left(), 72) && alpha.top() > 100 - 14 && alpha.top() < 100 &&
               Near(alpha.bottom(), 100 + kLineGap, 5),
           qPrintable(Describe(segments.at(0))));
  const QRectF beta = *segments.at(1).box;
  QVERIFY2(Near(beta.left(), 300) && beta.top() > 400 - 14 && Near(beta.bottom(), 400, 5),
           qPrintable(Describe(segments.at(1))));
  // The heading's box, and its paragraph's below it.
  const QRectF gamma = *segments.at(2).box;
  QVERIFY2(Near(gamma.left(), 72) && gamma.top() > 600 - 14 && Near(gamma.bottom(), 600, 5),
           qPrintable(Describe(segments.at(2))));
  const QRectF delta = *segments.at(3).box;
  QVERIFY2(Near(delta.left(), 72) && delta.top() > 640 - 14 && Near(delta.bottom(), 640, 5),
           qPrintable(Describe(segments.at(3))));
  const QRectF omega = *segments.last().box;
  QVERIFY2(Near(omega.left(), 72) && Near(omega.bottom(), 100, 5), qPrintable(Describe(segments.last())));
}

void PdfSegmentsTest::scannedPageParagraphsWithTheirBoxes() {
  Segments scanned;
  for (const core::Segment& segment : read_.segments)
    if (segment.page == 1) scanned.append(segment);
  // Two sentences, one a paragraph: each on its own paragraph's box.
  QCOMPARE(scanned.size(), 2);
  QVERIFY2(scanned.at(0).text.contains(QStringLiteral("committee will meet")), qPrintable(scanned.at(0).text));
  QVERIFY2(scanned.at(1).text.contains(QStringLiteral("department should")), qPrintable(scanned.at(1).text));
  const QRectF page(0, 0, 595.3, 841.9);
  for (const core::Segment& segment : scanned) {
    QVERIFY2(segment.box, qPrintable(Describe(segment)));
    // The scan's margins are an inch; the paragraphs wrap at the margins.
    QVERIFY2(page.contains(*segment.box) && Near(segment.box->left(), 72, 8) && segment.box->width() > 200,
             qPrintable(Describe(segment)));
  }
  QVERIFY2(scanned.at(0).box->bottom() <= scanned.at(1).box->top() + 1,
           qPrintable(Describe(scanned.at(0)) + " / " + Describe(scanned.at(1))));
  QVERIFY2(Near(scanned.at(0).box->top(), 72, 12), qPrintable(Describe(scanned.at(0))));
}

// A heading has no sentence end, so the re-flow runs it into the paragraph
// below; cut where the reader found paragraphs, each heading is a segment
// with its own box, and each paragraph one segment whatever its sentences.
void PdfSegmentsTest::headingsAreSegmentsOfTheirOwn() {
  const QString path = work_.filePath(QStringLiteral("headings.pdf"));
  QVERIFY(WriteHeadings(path));
  const Outcome outcome = Read(path);
  QVERIFY2(outcome.finished, qPrintable(outcome.failure));
  const Segments& segments = outcome.segments;
  QStringList described;
  for (const core::Segment& segment : segments) described.append(Describe(segment));
  const QString all = described.join(QStringLiteral(" | "));
  const QList<Section> sections = Sections();
  QCOMPARE(segments.size(), 2 * sections.size());
  for (int i = 0; i < sections.size(); ++i) {
    const core::Segment& heading = segments.at(2 * i);
    const core::Segment& paragraph = segments.at(2 * i + 1);
    QCOMPARE(heading.text, sections[i].heading);
    QCOMPARE(paragraph.text, sections[i].lines.join(QLatin1Char(' ')));
    QVERIFY2(heading.box && paragraph.box, qPrintable(all));
    // The heading's box holds its one line and ends above the paragraph's,
    // which starts at its own first line.
    QVERIFY2(Near(heading.box->bottom(), sections[i].headingBaseline, 5) && heading.box->height() < 24,
             qPrintable(all));
    QVERIFY2(heading.box->bottom() < paragraph.box->top(), qPrintable(all));
    QVERIFY2(paragraph.box->top() > sections[i].firstBaseline - 14 && paragraph.box->top() < sections[i].firstBaseline,
             qPrintable(all));
    const double lastBaseline = sections[i].firstBaseline + (sections[i].lines.size() - 1) * kLineGap;
    QVERIFY2(Near(paragraph.box->bottom(), lastBaseline, 5), qPrintable(all));
    // Known for a heading: larger than the text, and bold.
    QVERIFY2(heading.heading && !paragraph.heading, qPrintable(all));
    QVERIFY2(Near(heading.textSize, 16, 0.5) && Near(paragraph.textSize, 11, 0.5),
             qPrintable(QStringLiteral("%1 %2").arg(heading.textSize).arg(paragraph.textSize)));
  }
  // The same file, the same segments.
  const Outcome again = Read(path);
  QVERIFY2(again.finished, qPrintable(again.failure));
  QCOMPARE(again.segments, segments);
}

void PdfSegmentsTest::sameFileSameSegments() {
  const Outcome again = Read(document_);
  QVERIFY2(again.finished, qPrintable(again.failure));
  QCOMPARE(again.segments, read_.segments);
}

void PdfSegmentsTest::failures_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("cause");
  QTest::newRow("not a pdf") << "not.pdf" << QByteArray("just some words, not a PDF\n")
                             << QStringLiteral(u"文件内容不是PDF格式");
  QTest::newRow("empty") << "empty.pdf" << QByteArray("") << QStringLiteral(u"文件是空的");
  // No one is there to give the password.
  QTest::newRow("encrypted") << "locked.pdf" << QByteArray() << QStringLiteral(u"文件有密码保护");
}

void PdfSegmentsTest::failures() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, cause);
  const QString path = work_.filePath(name);
  if (bytes.isNull())
    QVERIFY(viewer_test::WriteEncryptedPdf(path, "Locked words.", "user", "owner"));
  else
    QVERIFY(viewer_test::WriteBytes(path, bytes));
  const Outcome outcome = Read(path);
  QVERIFY(!outcome.finished);
  QVERIFY2(outcome.failure.contains(cause) && outcome.failure.contains(QDir::toNativeSeparators(path)),
           qPrintable(outcome.failure));
}

void PdfSegmentsTest::cancelEndsTheReader() {
  // Cancelled while the scan is being recognised: nothing is signalled, and
  // the destructor returns with the reader ended.
  reading::DocumentSegmentsReading reading(document_);
  reading.setReaderProgram(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel-pagetext"));
  QSignalSpy finished(&reading, &reading::DocumentSegmentsReading::finished);
  QSignalSpy failed(&reading, &reading::DocumentSegmentsReading::failed);
  QSignalSpy progress(&reading, &reading::DocumentSegmentsReading::progress);
  reading.start();
  QVERIFY(progress.wait(60000));
  reading.cancel();
  QThread* const thread = reading.findChild<QThread*>();
  QVERIFY(thread);
  QVERIFY(thread->wait(30000));
  QCoreApplication::processEvents();
  QCOMPARE(finished.count() + failed.count(), 0);
}

// A whole-document reading reads every page twice; the drop's processor
// budget ended it two hundred pages short of a 2415-page manual. A stand-in
// reader notes the budget it was started with.
void PdfSegmentsTest::wholeDocumentReadingHasItsOwnBudget() {
  const QString noted = work_.filePath(QStringLiteral("budget.txt"));
  const QString fakeReader = work_.filePath(QStringLiteral("budget-reader.sh"));
  QFile script(fakeReader);
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nprintf %s \"$" + QByteArray(reading::kReadingCpuBudgetVariable) + "\" > '" +
               noted.toUtf8() + "'\n");
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  qunsetenv(reading::kReadingCpuBudgetVariable);

  reading::DocumentSegmentsReading reading(document_);
  reading.setReaderProgram(fakeReader);
  QSignalSpy failed(&reading, &reading::DocumentSegmentsReading::failed);
  reading.start();
  QVERIFY(failed.wait(60000));  // the stand-in writes no records
  QFile budget(noted);
  QVERIFY(budget.open(QIODevice::ReadOnly));
  QCOMPARE(budget.readAll().toDouble(), reading::kWholeDocumentCpuBudgetSeconds);
  QVERIFY(reading::kWholeDocumentCpuBudgetSeconds > reading::kReadingCpuBudgetSeconds);
}

// Without its reader program beside it, the reading told of a damaged PDF:
// the user would look for a fault in a sound file.
void PdfSegmentsTest::missingReaderIsNotADamagedFile() {
  const QString missing = work_.filePath(QStringLiteral("no-such-reader"));
  reading::DocumentSegmentsReading reading(document_);
  reading.setReaderProgram(missing);
  QSignalSpy failed(&reading, &reading::DocumentSegmentsReading::failed);
  reading.start();
  QVERIFY(failed.wait(60000));
  const QString message = failed.first().first().toString();
  QVERIFY2(!message.contains(QStringLiteral("损坏")), qPrintable(message));
  QVERIFY2(message.contains(QDir::toNativeSeparators(missing)) && message.contains(QStringLiteral("找不到")),
           qPrintable(message));
}

QTEST_MAIN(PdfSegmentsTest)
#include "tst_pdf_segments.moc"
