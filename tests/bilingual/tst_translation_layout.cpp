// Where the translated lines go: at their source's height, shrunk before they
// flow, in their own column, never over one another.

#include "bilingual/translation_layout.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTest>

using namespace bilingual;

namespace {

// Builds a paragraph whose set size is always 10, so the shrinking tests can take any laid-out
// size below 10 as a sign of shrinking. The source text is the same everywhere; only box,
// translation and kind vary.
Paragraph Make(QRectF box, const QString& translation, ParagraphKind kind = ParagraphKind::Body) {
  Paragraph p;
  p.box = box;
  p.source = QStringLiteral("source");
  p.translation = translation;
  p.kind = kind;
  p.fontSize = 10;
  return p;
}

QString Repeat(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct Laid {
  QRectF first;    // the first line of the paragraph
  QRectF all;      // all its lines on the first page
  qreal size = 0;  // its font size
};

// Walks the page's lines in their stored order and takes the first match as the paragraph's first
// line, so lines of one paragraph must be stored top to bottom. A paragraph with no line on the
// page gives null rectangles and size 0, which the continuation test relies on.
Laid Of(const TranslationPage& page, int paragraph) {
  Laid laid;
  for (const PlacedLine& line : page.lines) {
    if (line.paragraph != paragraph) continue;
    if (laid.all.isNull()) {
      laid.first = line.rect;
      laid.size = page.layouts[size_t(line.layout)]->font().pointSizeF();
    }
    laid.all = laid.all.isNull() ? line.rect : laid.all.united(line.rect);
  }
  return laid;
}

// Compares each pair of lines once, lines of the same paragraph included, and names a clash by
// paragraph numbers, such as "0/1". Rectangles that only touch at an edge do not intersect, so
// tightly stacked lines pass.
QStringList Overlaps(const TranslationPage& page) {
  QStringList found;
  for (size_t i = 0; i < page.lines.size(); ++i)
    for (size_t j = i + 1; j < page.lines.size(); ++j)
      if (page.lines[i].rect.intersects(page.lines[j].rect))
        found << QStringLiteral("%1/%2").arg(page.lines[i].paragraph).arg(page.lines[j].paragraph);
  return found;
}

}  // namespace

class TranslationLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The buffer is emptied while closed, so nothing of the previous test's output is left in it.
    buffer_.setData(QByteArray());
    QVERIFY(buffer_.open(QIODevice::WriteOnly));
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    // At 72 dots per inch one device unit is one point, so line rectangles compare directly with
    // the boxes.
    writer_->setResolution(72);
  }
  void cleanup() {
    // The writer works on the buffer, so it goes before the buffer is closed.
    writer_.reset();
    buffer_.close();
  }

  void paragraphsStartAtTheirSourceHeight() {
    QList<Paragraph> paragraphs{Make({72, 100, 450, 14}, QStringLiteral("标题"), ParagraphKind::Heading),
                                      Make({72, 140, 450, 60}, QStringLiteral("第一段译文。")),
                                      Make({72, 400, 450, 60}, QStringLiteral("第二段译文。"))};
    paragraphs[0].fontSize = 0;  // unknown: a heading is still set larger than the body
    const auto pages = LayOutTranslation(paragraphs, QSizeF(595, 842), 1, writer_.get());
    QCOMPARE(pages.size(), size_t(1));
    for (int i = 0; i < paragraphs.size(); ++i) QCOMPARE(Of(pages[0], i).first.top(), paragraphs[i].box.top());
    QVERIFY(Of(pages[0], 0).size > Of(pages[0], 1).size);
    QVERIFY(pages[0].layouts[0]->font().bold());
  }

  void tallTranslationShrinksBeforeItFlows() {
    // 60 times 5 is 300 characters; at size 10 roughly 45 fit across 450 points, so about seven
    // lines are needed where the box is only 30 high.
    const QList<Paragraph> paragraphs{Make({72, 100, 450, 30}, Repeat(QStringLiteral("很长的译文"), 60)),
                                      Make({72, 200, 450, 30}, QStringLiteral("下一段。"))};
    const auto pages = LayOutTranslation(paragraphs, QSizeF(595, 842), 1, writer_.get());
    const Laid first = Of(pages[0], 0);
    QVERIFY2(first.size < 10 && first.size >= kMinimumFontSize, qPrintable(QString::number(first.size)));
    // The text may leave its own box, which ends at 130, but must stop before the next paragraph
    // at 200.
    QVERIFY(first.all.bottom() <= 200);
    QCOMPARE(Of(pages[0], 1).first.top(), 200.0);
  }

  void textTooTallEvenWhenShrunkPushesTheNextDown() {
    // 1500 characters with only 40 points before the next paragraph: the size stops at the minimum
    // and the rest is gained by moving paragraph 1 down.
    const QList<Paragraph> paragraphs{Make({72, 100, 450, 30}, Repeat(QStringLiteral("很长的译文"), 300)),
                                      Make({72, 140, 450, 30}, QStringLiteral("下一段。"))};
    const auto pages = LayOutTranslation(paragraphs, QSizeF(595, 842), 1, writer_.get());
    QCOMPARE(Of(pages[0], 0).size, kMinimumFontSize);
    QVERIFY(Of(pages[0], 1).first.top() >= Of(pages[0], 0).all.bottom());
    QVERIFY(Overlaps(pages[0]).isEmpty());
  }

  void columnsStayApart() {
    const QList<Paragraph> paragraphs{Make({40, 100, 240, 200}, Repeat(QStringLiteral("左栏译文"), 20)),
                                      Make({310, 100, 240, 200}, Repeat(QStringLiteral("右栏译文"), 20))};
    const auto pages = LayOutTranslation(paragraphs, QSizeF(595, 842), 1, writer_.get());
    QVERIFY(Of(pages[0], 0).all.right() < 310);
    // A long neighbour in the other column must not push this paragraph down or sideways.
    QCOMPARE(Of(pages[0], 1).first.top(), 100.0);
    QCOMPARE(Of(pages[0], 1).first.left(), 310.0);
  }

  void overflowGoesToContinuationsInOrder_data() {
    QTest::addColumn<int>("repeats");
    QTest::newRow("one page more") << 400;
    QTest::newRow("several pages more") << 2500;
  }

  void overflowGoesToContinuationsInOrder() {
    QFETCH(int, repeats);
    const QList<Paragraph> paragraphs{Make({72, 600, 450, 30}, Repeat(QStringLiteral("很长的译文"), repeats)),
                                      Make({72, 700, 450, 30}, QStringLiteral("最后一段。"))};
    const auto pages = LayOutTranslation(paragraphs, QSizeF(595, 842), 7, writer_.get());
    QVERIFY(pages.size() >= 2);
    // Counted over all pages, so a line lost or set twice at a page break shows up as a wrong
    // total.
    int characters = 0;
    for (const TranslationPage& page : pages) {
      QVERIFY(Overlaps(page).isEmpty());
      for (const PlacedLine& line : page.lines) {
        QVERIFY(line.rect.bottom() <= page.size.height());
        // Both indexes belong to this page: the layout is looked up in the page's own list, and
        // the line within that layout.
        if (line.paragraph == 0) characters += page.layouts[size_t(line.layout)]->lineAt(line.line).textLength();
      }
    }
    QCOMPARE(characters, int(paragraphs[0].translation->size()));
    // The last paragraph follows the first, on the last page.
    QVERIFY(!Of(pages.back(), 1).all.isNull());
  }

 private:
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
};

QTEST_MAIN(TranslationLayoutTest)
#include "tst_translation_layout.moc"
