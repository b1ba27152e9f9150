/*
 * Builds a small PDF whose text and paragraph positions are known, and alters such files for
 * individual tests. `WriteFixture` draws the pages with Qt, records where each paragraph really
 * landed, then reopens the finished file with qpdf to add links and an outline; the list it
 * returns describes what is on the pages. `Translated` fills that list with predictable text. The
 * helpers that alter a file in place write a temporary neighbour and then swap it in. They report
 * a failed swap as false, while qpdf's own errors arrive as exceptions.
 */
#include "bilingual_fixture.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace bilingual::testing {
namespace {

// The top is in points from the page's upper edge; left edge and width follow from the page size
// when it is drawn.
struct SourceParagraph {
  QString text;
  ParagraphKind kind;
  qreal top;
};

// An empty paragraph list gives a blank page.
struct SourcePage {
  QSizeF size;
  QList<SourceParagraph> paragraphs;
};

// Each text starts with its page, counted from 1, and its index, counted from 0, so a paragraph
// can be recognised after extraction. Tops are fixed and nothing moves down when text wraps
// further, so longer text needs later tops adjusted. The links and outline rely on at least three
// pages and on a first paragraph on pages 1 and 2.
QList<SourcePage> Pages() {
  const QString body = QStringLiteral(
      "The quick brown fox jumps over the lazy dog while the reader follows each line "
      "of this paragraph to its end.");
  return {
      {QSizeF(595, 842),
       {{QStringLiteral("S1P0 Introduction"), ParagraphKind::Heading, 72},
        {QStringLiteral("S1P1 ") + body, ParagraphKind::Body, 110},
        {QStringLiteral("S1P2 ") + body + QLatin1Char(' ') + body, ParagraphKind::Body, 190},
        {QStringLiteral("S1P3 First point of the list."), ParagraphKind::ListItem, 300},
        {QStringLiteral("S1P4 Second point of the list."), ParagraphKind::ListItem, 330}}},
      {QSizeF(612, 792),
       {{QStringLiteral("S2P0 ") + body, ParagraphKind::Body, 90},
        {QStringLiteral("S2P1 ") + body, ParagraphKind::Body, 400}}},
      {QSizeF(420, 595), {{QStringLiteral("S3P0 ") + body, ParagraphKind::Body, 60}}},
      {QSizeF(595, 842), {}},
  };
}

// Both the drawing and the reported font size come from here, so they cannot drift apart.
QFont SourceFont(ParagraphKind kind) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Serif")});
  font.setPointSizeF(kind == ParagraphKind::Heading ? 16 : 11);
  font.setBold(kind == ParagraphKind::Heading);
  return font;
}

// Qt measures down from the top, PDF up from the bottom, so the edges swap: on a page 842 high, a
// box from 72 to 90 becomes 752 to 770.
QPDFObjectHandle PdfRect(const QRectF& box, qreal pageHeight) {
  return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
      box.left(), pageHeight - box.bottom(), box.right(), pageHeight - box.top()));
}

// Fit shows the whole page, so no coordinates are needed.
QPDFObjectHandle Dest(QPDFPageObjectHelper page) {
  return QPDFObjectHandle::newArray({page.getObjectHandle(), QPDFObjectHandle::newName("/Fit")});
}

// The item is made indirect because parent and siblings refer to each other in a circle, which
// only references can express. The returned handle shares the object, so `Chain` can still add
// keys.
QPDFObjectHandle OutlineItem(QPDF& pdf, const char* title, QPDFPageObjectHelper page) {
  QPDFObjectHandle item = QPDFObjectHandle::newDictionary();
  item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
  item.replaceKey("/Dest", Dest(page));
  return pdf.makeIndirectObject(item);
}

// Links the kids in both directions and to their parent. The list must not be empty, as its first
// and last elements are read without a check, and parent and kids must be indirect objects.
void Chain(QPDFObjectHandle parent, std::vector<QPDFObjectHandle> kids) {
  for (size_t i = 0; i < kids.size(); ++i) {
    kids[i].replaceKey("/Parent", parent);
    if (i > 0) kids[i].replaceKey("/Prev", kids[i - 1]);
    if (i + 1 < kids.size()) kids[i].replaceKey("/Next", kids[i + 1]);
  }
  parent.replaceKey("/First", kids.front());
  parent.replaceKey("/Last", kids.back());
  parent.replaceKey("/Count", QPDFObjectHandle::newInteger(int(kids.size())));
}

// Page 1's heading links to page 3, page 2's first paragraph to an address;
// the outline names pages 1 and 3, with page 2 under page 3's entry.
bool AddLinksAndOutline(const QString& path, const QList<QList<Paragraph>>& paragraphs,
                        const QList<SourcePage>& pages) {
  const QByteArray name = QFile::encodeName(path);
  QPDF pdf;
  pdf.processFile(name.constData());
  std::vector<QPDFPageObjectHelper> helpers = QPDFPageDocumentHelper(pdf).getAllPages();
  QPDFObjectHandle toPage3 = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
  // The recorded box counts from the top, so it is flipped with the height of its own page; pages
  // differ in size.
  toPage3.replaceKey("/Rect", PdfRect(paragraphs[0][0].box, pages[0].size.height()));
  toPage3.replaceKey("/Dest", Dest(helpers[2]));
  helpers[0].getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(toPage3)}));
  QPDFObjectHandle address = QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Link /Border [0 0 0] /A << /S /URI /URI (https://example.org/guide) >> >>");
  address.replaceKey("/Rect", PdfRect(paragraphs[1][0].box, pages[1].size.height()));
  helpers[1].getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(address)}));

  QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  QPDFObjectHandle first = OutlineItem(pdf, "第一章 引言", helpers[0]);
  QPDFObjectHandle appendix = OutlineItem(pdf, "附录", helpers[2]);
  Chain(outlines, {first, appendix});
  // The appendix entry is already linked into the outline; children can still be added because the
  // handle refers to the same object.
  Chain(appendix, {OutlineItem(pdf, "细节", helpers[1])});
  pdf.getRoot().replaceKey("/Outlines", outlines);

  // qpdf keeps reading from the source file while it writes, so the result cannot go straight over
  // it.
  const QByteArray temporary = name + ".tmp";
  QPDFWriter writer(pdf, temporary.constData());
  writer.write();
  // Qt's rename does not replace an existing file, so the old one is removed first. If the rename
  // then fails, the content is left only under the temporary name.
  return QFile::remove(path) && QFile::rename(QString::fromLocal8Bit(temporary), path);
}

}  // namespace

QString Token(int page, int index) { return QStringLiteral("T%1P%2").arg(page).arg(index); }

// The token counts paragraphs from 0 but the sentence from 1: page 2, index 0 gives "T2P0"
// followed by 第2页第1段.
QString TranslationOf(int page, int index) {
  // 文 is also a Kangxi radical look-alike in Noto CJK: it must come back as 文.
  return Token(page, index) + QStringLiteral(" 这是第%1页第%2段的译文，读者可以对照原文逐段阅读。")
                                  .arg(page)
                                  .arg(index + 1);
}

// Works on its own copy of the list. A null `keep` translates every paragraph; otherwise it is
// asked with the page from 1 and the index from 0, and a refused paragraph stays as it was.
QList<QList<Paragraph>> Translated(QList<QList<Paragraph>> pages, bool (*keep)(int, int)) {
  for (int p = 0; p < pages.size(); ++p)
    for (int i = 0; i < pages[p].size(); ++i)
      if (!keep || keep(p + 1, i)) pages[p][i].translation = TranslationOf(p + 1, i);
  return pages;
}

// Returns an empty list when drawing or the later qpdf step fails.
QList<QList<Paragraph>> WriteFixture(const QString& path) {
  const QList<SourcePage> pages = Pages();
  QList<QList<Paragraph>> result;
  {
    // The scope ends the writer before qpdf opens the file, which must be complete by then.
    QPdfWriter writer(path);
    // At 72 dots per inch one drawing unit is one point, so the boxes need no conversion.
    writer.setResolution(72);
    QPainter painter;
    for (int p = 0; p < pages.size(); ++p) {
      // The layout is set before the page is started, since it applies to the page begun next.
      writer.setPageLayout(QPageLayout(QPageSize(pages[p].size, QPageSize::Point), QPageLayout::Portrait,
                                       QMarginsF(), QPageLayout::Point));
      // Starting the painter opens the first page; each later one needs `newPage`, which also
      // yields the blank page without any drawing.
      if (p == 0 ? !painter.begin(&writer) : !writer.newPage()) return {};
      QList<Paragraph> paragraphs;
      for (const SourceParagraph& source : pages[p].paragraphs) {
        painter.setFont(SourceFont(source.kind));
        // A margin of 72 on both sides leaves 451 of 595 points for text.
        const QRectF room(72, source.top, pages[p].size.width() - 144, 400);
        QRectF drawn;
        // `drawn` receives the area the wrapped text really takes, and that is recorded instead of
        // the much taller room offered.
        painter.drawText(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, source.text, &drawn);
        Paragraph paragraph;
        paragraph.box = drawn;
        paragraph.source = source.text;
        paragraph.kind = source.kind;
        paragraph.fontSize = SourceFont(source.kind).pointSizeF();
        paragraphs << paragraph;
      }
      result << paragraphs;
    }
    if (!painter.end()) return {};
  }
  return AddLinksAndOutline(path, result, pages) ? result : QList<QList<Paragraph>>{};
}

// The index counts from 0; one out of range, negative included, throws from `at`. PDF allows only
// multiples of 90 degrees.
bool RotatePage(const QString& path, int pageIndex, int degrees) {
  const QByteArray name = QFile::encodeName(path);
  QPDF pdf;
  pdf.processFile(name.constData());
  QPDFPageDocumentHelper(pdf).getAllPages().at(size_t(pageIndex)).getObjectHandle().replaceKey(
      "/Rotate", QPDFObjectHandle::newInteger(degrees));
  const QByteArray temporary = name + ".tmp";
  // The unnamed writer is gone at the end of the statement, which closes the temporary file before
  // it is renamed.
  QPDFWriter(pdf, temporary.constData()).write();
  return QFile::remove(path) && QFile::rename(QString::fromLocal8Bit(temporary), path);
}

// Cycles through the original pages until the count is reached: with 4 pages and a count of 10,
// the last page is a copy of page 2. A count no larger than the document adds nothing.
bool Repeat(const QString& path, int pageCount) {
  const QByteArray name = QFile::encodeName(path);
  QPDF pdf;
  pdf.processFile(name.constData());
  QPDFPageDocumentHelper document(pdf);
  // The list is taken before adding, so the copies do not change the length of the cycle.
  const std::vector<QPDFPageObjectHelper> original = document.getAllPages();
  // qpdf adds a copy of a page that is already in the document.
  for (int i = int(original.size()); i < pageCount; ++i)
    document.addPage(original[size_t(i) % original.size()], false);
  const QByteArray temporary = name + ".tmp";
  QPDFWriter(pdf, temporary.constData()).write();
  return QFile::remove(path) && QFile::rename(QString::fromLocal8Bit(temporary), path);
}

// The point is in PDF coordinates, measured from the page's bottom, unlike a paragraph's box. The
// file needs an outline with at least one entry, such as the one `WriteFixture` adds.
bool AddPointOutlineEntry(const QString& path, int pageIndex, QPointF pdfPoint) {
  const QByteArray name = QFile::encodeName(path);
  QPDF pdf;
  pdf.processFile(name.constData());
  QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(size_t(pageIndex)).getObjectHandle();
  QPDFObjectHandle outlines = pdf.getRoot().getKey("/Outlines");
  QPDFObjectHandle last = outlines.getKey("/Last");
  // Returning here leaves the file untouched, as nothing has been written yet.
  if (!last.isDictionary()) return false;
  QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("定点"));
  // XYZ takes left, top and zoom; a zoom of 0 keeps the reader's current one.
  item.replaceKey("/Dest", QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/XYZ"),
                                                       QPDFObjectHandle::newReal(pdfPoint.x(), 2),
                                                       QPDFObjectHandle::newReal(pdfPoint.y(), 2),
                                                       QPDFObjectHandle::newInteger(0)}));
  item.replaceKey("/Parent", outlines);
  item.replaceKey("/Prev", last);
  // The old last entry must point forward too, because readers walk the outline by its next links
  // and would not reach the new entry.
  last.replaceKey("/Next", item);
  outlines.replaceKey("/Last", item);
  outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(outlines.getKey("/Count").getIntValue() + 1));
  const QByteArray temporary = name + ".tmp";
  QPDFWriter(pdf, temporary.constData()).write();
  return QFile::remove(path) && QFile::rename(QString::fromLocal8Bit(temporary), path);
}

// Runs the qpdf command, which must be on the path, and writes a second file with 256-bit
// encryption; the input is kept.
bool Encrypt(const QString& in, const QString& out, const QString& userPassword) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner-secret"),
                                      QStringLiteral("256"), QStringLiteral("--"), in, out});
  // A program that cannot start or takes over a minute fails the wait. qpdf exits with 3 when it
  // only has warnings, and that counts as failure as well.
  return qpdf.waitForFinished(60000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

}  // namespace bilingual::testing
