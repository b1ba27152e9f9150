// What the window says about a PDF's reading, and what it still sends: a
// document without any text says so (with the pages looked at); pages that
// recognition could not read are named in one notice while the others' text
// goes to translator 1; a reading that runs out of its time budget says how
// many pages it read, and their text goes out.

#include <QtTest>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "fake_services.h"
#include "tests/support/window_test_setup.h"
#include "hostile_pdfs.h"
#include "ui/pdf_text_reading.h"
#include "ui/tfrmmain.h"

namespace {

// Pages of lines and a circle, drawn: no text layer, nothing a recogniser reads.
bool WriteFigurePdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setResolution(72);
  QPainter painter(&writer);
  if (!painter.isActive()) return false;
  painter.setPen(QPen(Qt::black, 3));
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    painter.drawEllipse(QRectF(150, 200, 300, 300));
    painter.drawLine(QPointF(100, 650), QPointF(500, 150));
  }
  return painter.end();
}

}  // namespace

class ReadingNoticesTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir work_;

  // Drops the file on a new window; the notices it gave, and what
  // translator 1's page was given to translate ("" when nothing).
  QPair<QStringList, QString> drop(const QString& path) {
    ui::Tfrmmain window(work_.path() + QLatin1Char('/'));
    window.show();
    auto* reading = window.findChild<ui::PdfTextReading*>();
    if (!reading) return {};
    QSignalSpy notices(reading, &ui::PdfTextReading::noticeDue);
    window.openFiles({path});
    QStringList said;
    for (const QList<QVariant>& notice : notices) said.append(notice.at(0).toString());
    const auto sent = services_.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
    return {said, sent.isEmpty() ? QString() : sent.first().value(QStringLiteral("text")).toString()};
  }

 private slots:
  void initTestCase() {
    QVERIFY(work_.isValid());
    const QString problem = testsupport::PrepareWindowTest(services_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
  void init() { services_.reset(); }

  void documentWithoutTextSaysSo() {
    const QString path = work_.filePath(QStringLiteral("figures.pdf"));
    QVERIFY(WriteFigurePdf(path, 2));
    const auto [notices, sent] = drop(path);
    QCOMPARE(notices, QStringList{QStringLiteral("这个PDF没有可以读取的文字（查看了 2 页，其中 2 页经过文字识别）。")});
    QCOMPARE(sent, QString());
  }

  void unreadablePagesNamedAndTheRestSent() {
    const QString path = work_.filePath(QStringLiteral("poster.pdf"));
    QVERIFY(testsupport::WriteOversizedScanDocument(path, 200));
    const auto [notices, sent] = drop(path);
    QCOMPARE(notices, QStringList{QStringLiteral("第 2 页无法识别：页面太大（200×200 英寸），无法绘制")});
    QVERIFY2(sent.contains(QStringLiteral("Before the large page")) &&
                 sent.contains(QStringLiteral("After the large page")),
             qPrintable(sent));
  }

  void timeBudgetEndsWithTheUsualNoticeAndTheTextGoesOut() {
    const QString path = work_.filePath(QStringLiteral("shared.pdf"));
    QVERIFY(testsupport::WriteSharedContentsDocument(path, 2000, 8));
    qputenv("QUORVEL_READING_CPU_SECONDS", "1.5");
    const auto unset = qScopeGuard([] { qunsetenv("QUORVEL_READING_CPU_SECONDS"); });
    const auto [notices, sent] = drop(path);
    QCOMPARE(notices.size(), 1);
    static const QRegularExpression cut(
        QStringLiteral("^读取PDF文字的时间超出限度，已停止，只读取了前 (\\d+) 页的文字。$"));
    const QRegularExpressionMatch match = cut.match(notices.value(0));
    QVERIFY2(match.hasMatch(), qPrintable(notices.value(0)));
    const int pagesRead = match.captured(1).toInt();
    QVERIFY(pagesRead > 0 && pagesRead < 2000);
    QCOMPARE(sent.count(QStringLiteral("Shared page")), pagesRead);
  }
};

QTEST_MAIN(ReadingNoticesTest)
#include "reading_notices_test.moc"
