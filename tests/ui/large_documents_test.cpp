// Large TXT and RTF documents dropped on the real window, on the fake
// services: the text goes out as soon as it is read, while the pane fills,
// and the window keeps painting whatever the document's size or kind.

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "fake_services.h"
#include "tests/support/window_test_setup.h"
#include "text/document_reader.h"
#include "text/text.h"
#include "ui/pane_views.h"
#include "ui/tfrmmain.h"
#include "ui/work_status.h"
#include "web/translation.h"

namespace {

// Counts the paint events a widget and its children get.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* window, int* paints) : paints_(paints) {
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    window->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++*paints_;
    return false;
  }

 private:
  int* paints_;
};

// Asks the window to repaint five times over half a second; the paints that
// came (none from a window held up).
int PaintsOverHalfASecond(QWidget* window) {
  int paints = 0;
  PaintCounter counter(window, &paints);
  for (int i = 0; i < 5; ++i) {
    window->update();
    QTest::qWait(100);
  }
  return paints;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// `count` short lines, "l0" to "l9" over and over, each ended by LF.
QByteArray ShortLines(int count) {
  QByteArray bytes;
  bytes.reserve(qsizetype(count) * 3);
  for (int i = 0; i < count; ++i) {
    bytes.append('l');
    bytes.append(char('0' + i % 10));
    bytes.append('\n');
  }
  return bytes;
}

// What a page's text field holds of a text: its first 18000 characters (what
// translator 1 is given of a longer one), line ends as LF.
QString AsSent(const QString& text) {
  QString sent = text::FirstCodePoints(text, 18000);
  sent.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return sent;
}

// The text the pane holds for such a file: CR LF between the lines.
QString ShortLinesText(int count) {
  QString text = QString::fromLatin1(ShortLines(count));
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text;
}

}  // namespace

class LargeDocumentsTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir programFolder_;
  QTemporaryDir work_;

  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    auto window = std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
    window->show();
    return window;
  }
  static QPlainTextEdit* plainPane(ui::Tfrmmain& window) {
    return window.findChild<QPlainTextEdit*>(QStringLiteral("redt1Plain"));
  }
  // The first text put into translator 1's input.
  QString sentText() {
    const auto inputs = services_.events(1, QStringLiteral("input"));
    return inputs.isEmpty() ? QString() : inputs.first().value(QStringLiteral("text")).toString();
  }

 private slots:
  void initTestCase() {
    const QString problem = testsupport::PrepareWindowTest(services_, {.pageTimeoutMs = 30000});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
  void init() { services_.reset(); }

  // A TXT's text is on its way to the page while the pane is still being
  // filled; the pane then shows the same text whole.
  void textGoesOutWhileThePaneFills() {
    const QString path = work_.filePath(QStringLiteral("lines.txt"));
    QVERIFY(WriteFile(path, ShortLines(300000)));
    const QString expected = ShortLinesText(300000);
    auto window = makeWindow();
    auto* translation = window->findChild<web::Translation*>();
    QVERIFY(translation);
    bool looked = false;
    QString paneTextAtSend;
    QString shownAtSend;
    connect(translation, &web::Translation::statusChanged, window.get(), [&](const QString& step) {
      if (looked || !step.startsWith(QStringLiteral("正在打开翻译页面"))) return;
      looked = true;
      paneTextAtSend = window->paneText();
      shownAtSend = text::DocumentPlainText(*plainPane(*window)->document());
    });
    window->openFiles({path});
    QVERIFY(looked);
    QCOMPARE(paneTextAtSend, expected);
    QVERIFY2(shownAtSend.size() < expected.size(), "the pane was filled before the text went out");
    QTRY_COMPARE_WITH_TIMEOUT(text::DocumentPlainText(*plainPane(*window)->document()), expected, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!sentText().isEmpty(), 30000);
    QCOMPARE(sentText(), AsSent(expected));
    QCOMPARE(window->paneText(), expected);
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
  }

  // The status line says how far a file has been read, of how much.
  void statusShowsHowFarTheFileIsRead() {
    const QString path = work_.filePath(QStringLiteral("big.txt"));
    QVERIFY(WriteFile(path, QByteArray("Words to read, line after line.\n").repeated(12 * 1024 * 1024 / 32)));
    auto window = makeWindow();
    auto* status = window->findChild<ui::WorkStatus*>();
    QVERIFY(status);
    QStringList seen;
    connect(status, &ui::WorkStatus::textChanged, window.get(), [&](const QString& shown) {
      if (shown.startsWith(QStringLiteral("正在读取文件")) && !seen.contains(shown)) seen << shown;
    });
    window->openFiles({path});
    QVERIFY2(!seen.isEmpty(), "no reading shown");
    for (const QString& shown : seen)
      QVERIFY2(QRegularExpression(QStringLiteral("^正在读取文件… \\d+/12 MB \\d+ 秒$")).match(shown).hasMatch(),
               qPrintable(shown));
    QVERIFY2(seen.last().startsWith(QStringLiteral("正在读取文件… 12/12 MB")), qPrintable(seen.join(u'|')));
  }

  // A TXT of millions of short lines: sent, shown whole, and the window
  // paints on, also when its width changes and when the pane is scrolled to
  // the end (QTextEdit never finished laying such a document out).
  void millionsOfLinesLeaveTheWindowLive() {
    const int lines = 2000000;
    const QString path = work_.filePath(QStringLiteral("millions.txt"));
    QVERIFY(WriteFile(path, ShortLines(lines)));
    const QString expected = ShortLinesText(lines);
    auto window = makeWindow();
    window->openFiles({path});
    QTRY_VERIFY_WITH_TIMEOUT(!sentText().isEmpty(), 60000);
    QCOMPARE(sentText(), AsSent(expected));
    QPlainTextEdit* pane = plainPane(*window);
    QTRY_COMPARE_WITH_TIMEOUT(text::DocumentPlainText(*pane->document()), expected, 60000);
    QVERIFY(pane->isVisible());
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
    window->resize(window->width() - 120, window->height());
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
    pane->moveCursor(QTextCursor::End);
    pane->ensureCursorVisible();
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
    QCOMPARE(window->paneText(), expected);
  }

  // A large RTF, which QTextEdit would lay out in steps that each hold the
  // window up, is shown in the plain-text view, which lays out only what it
  // shows: the whole text in its formats, editable, and its text is what
  // went out. A small one stays in the rich-text view.
  void rtfGoesToTheViewThatLaysItOutLive_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("plainView");
    QTest::newRow("30000 runs") << 30000 << true;
    QTest::newRow("200 runs") << 200 << false;
  }
  void rtfGoesToTheViewThatLaysItOutLive() {
    QFETCH(int, runs);
    QFETCH(bool, plainView);
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\n";
    QString expected;
    for (int i = 0; i < runs; ++i) {
      rtf += i % 2 ? "{\\b bold" + QByteArray::number(i) + " }" : "{\\cf1 red" + QByteArray::number(i) + " }";
      expected += (i % 2 ? QStringLiteral("bold%1 ") : QStringLiteral("red%1 ")).arg(i);
      if (i % 1000 == 999) {
        rtf += "\\par\n";
        expected += QStringLiteral("\r\n");
      }
    }
    rtf += "last}";
    expected += QStringLiteral("last");
    const QString path = work_.filePath(QStringLiteral("runs.rtf"));
    QVERIFY(WriteFile(path, rtf));
    auto window = makeWindow();
    window->openFiles({path});
    QTRY_VERIFY_WITH_TIMEOUT(!sentText().isEmpty(), 60000);
    QCOMPARE(sentText(), AsSent(expected));
    auto* pane = window->findChild<ui::PaneViews*>();
    QVERIFY(pane);
    QCOMPARE(pane->showsPlain(), plainView);
    QTextDocument* document = pane->document();
    QCOMPARE(bool(qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout())), plainView);
    QCOMPARE(text::DocumentPlainText(*document), expected);
    QCOMPARE(window->paneText(), expected);
    QVERIFY(!(plainView ? pane->plain()->isReadOnly() : pane->rich()->isReadOnly()));
    const QTextCursor red = document->find(QStringLiteral("red%1 ").arg(runs - 2));
    QVERIFY(!red.isNull());
    QCOMPARE(red.charFormat().foreground().color(), QColor(200, 0, 0));
    const QTextCursor bold = document->find(QStringLiteral("bold%1 ").arg(runs - 1));
    QVERIFY(!bold.isNull());
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
  }
};

QTEST_MAIN(LargeDocumentsTest)
#include "large_documents_test.moc"
