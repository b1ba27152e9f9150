// The bilingual export on a document written here, read back as a reader
// would: words and boxes (Poppler), links and outline (qpdf), fonts (pdffonts).

#include "bilingual/bilingual.h"
#include "bilingual_fixture.h"
#include "pdf_inspection.h"

#include <QDir>

#include <cmath>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace bilingual;
using namespace bilingual::testing;

namespace {

// True if at least one character lies in the range U+4E00 to U+9FFF; the rest of the text may be
// anything.
bool HasChinese(const QString& text) {
  return text.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]")));
}

// Words on the right halves overlapping one another.
QStringList OverlappingWords(const PdfReadBack& pdf, int page, qreal half) {
  // Each box is shrunk by 0.3 points on every side before the test, so neighbours that merely
  // touch are not reported. The inner loop starts at i + 1, which names each pair once and never
  // pairs a word with itself.
  const QList<Word> words = pdf.wordsBetween(page, half, 2 * half);
  QStringList overlaps;
  for (int i = 0; i < words.size(); ++i)
    for (int j = i + 1; j < words.size(); ++j)
      if (words[i].box.adjusted(0.3, 0.3, -0.3, -0.3).intersects(words[j].box.adjusted(0.3, 0.3, -0.3, -0.3)))
        overlaps << words[i].text + QStringLiteral(" / ") + words[j].text;
  return overlaps;
}

// Returns the first word that contains the text, since punctuation or other characters may be
// joined to a token. The pointer goes into the caller's list: keep that list alive, or use the
// result only as a yes or no within the same expression.
const Word* FindWord(const QList<Word>& words, const QString& text) {
  for (const Word& word : words)
    if (word.text.contains(text)) return &word;
  return nullptr;
}

// Expected text must pass through this before it is compared with textIn, which removes white
// space from what it reads.
QString WithoutSpace(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

}  // namespace

// Each test exports the document that init() has just written and reads the result back with
// PdfReadBack and the qpdf functions. An output page is twice as wide as its source page, with the
// original on the left and the translation on the right, so the tests look at words between 0 and
// half or between half and the full width. Page indexes start at 0, while the tokens count pages
// from 1: Token(1, 0) belongs to page index 0.
class BilingualExportTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before every test function and every data row. The folder is shared by all
  // of them, so both files are removed first, and no test can pass on an earlier test's output.
  void init() {
    QVERIFY(dir_.isValid());
    source_ = dir_.filePath(QStringLiteral("source.pdf"));
    output_ = dir_.filePath(QStringLiteral("output.pdf"));
    QFile::remove(source_);
    QFile::remove(output_);
    paragraphs_ = WriteFixture(source_);
    // WriteFixture returns an empty list on failure, so this check also catches a document that
    // was not written. The tests index pages 0 to 3 without checking again.
    QCOMPARE(paragraphs_.size(), 4);
  }

  void wholeTranslationBesideEachPage() {
    const BilingualResult result = ExportBilingualPdf({source_, {}, Translated(paragraphs_), output_});
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.continuationPages, 0);

    PdfReadBack out(output_);
    QVERIFY(out.isOpen());
    // With no continuation pages, output page n is source page n, which the loop below and the
    // link comparison depend on.
    QCOMPARE(out.pageCount(), paragraphs_.size());
    PdfReadBack in(source_);
    for (int page = 0; page < paragraphs_.size(); ++page) {
      const QSizeF original = in.pageSize(page);
      // Only the width doubles: a page of 595 x 842 becomes 1190 x 842.
      QCOMPARE(out.pageSize(page), QSizeF(original.width() * 2, original.height()));
      const qreal half = original.width();
      const QList<Word> right = out.wordsBetween(page, half, 2 * half);
      const QString rightText = out.textIn(page, QRectF(half, 0, half, original.height()));
      for (int i = 0; i < paragraphs_[page].size(); ++i) {
        const Paragraph& source = paragraphs_[page][i];
        const Word* token = FindWord(right, Token(page + 1, i));
        QVERIFY2(token, qPrintable(Token(page + 1, i)));
        // The translation must start within one and a half times the source's font size of the
        // source's top edge: 18 points for 12-point text.
        const qreal line = source.fontSize * 1.5;
        QVERIFY2(qAbs(token->box.top() - source.box.top()) <= line,
                 qPrintable(QStringLiteral("%1 at %2, source at %3").arg(token->text).arg(token->box.top()).arg(source.box.top())));
        // All of it, and 文 read back as itself, not as the radical ⽂.
        QVERIFY2(rightText.contains(WithoutSpace(TranslationOf(page + 1, i))), qPrintable(rightText));
      }
      QVERIFY2(OverlappingWords(out, page, half).isEmpty(), qPrintable(OverlappingWords(out, page, half).join('\n')));
      // The original page is untouched on the left: its words are where they were.
      QCOMPARE(out.wordsBetween(page, 0, half).size(), in.words(page).size());
    }
    QVERIFY(!out.textIn(3, QRectF(595, 0, 595, 842)).isEmpty());  // a page with no text says so
    // The lines hold page numbers and rounded rectangles, so equality means that each link kept
    // both its target and its place on the left half.
    QCOMPARE(LinksOf(output_), LinksOf(source_));
    // Without this count, two empty lists would compare equal and the check above would prove
    // nothing. The outline count below does the same job.
    QCOMPARE(LinksOf(source_).size(), 2);
    QCOMPARE(OutlineOf(output_), OutlineOf(source_));
    QCOMPARE(OutlineOf(source_).size(), 3);
    QCOMPARE(FontsNotEmbedded(output_), QStringList());
    // The translation's fonts are subsets and say so: "emb sub" both "yes".
    const QStringList translationFonts = FontLines(output_, QStringLiteral("NotoSansCJK"));
    QVERIFY(!translationFonts.isEmpty());
    for (const QString& line : translationFonts)
      QVERIFY2(line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+.*yes +yes"))), qPrintable(line));
  }

  void headingsAndListsKeepTheirForm() {
    QVERIFY(ExportBilingualPdf({source_, {}, Translated(paragraphs_), output_}).ok);
    PdfReadBack out(output_);
    // The first page is 595 points wide, so its right half runs from 595 to 1190.
    const QList<Word> right = out.wordsBetween(0, 595, 1190);
    const Word* heading = FindWord(right, Token(1, 0));
    const Word* body = FindWord(right, Token(1, 1));
    QVERIFY(heading && body);
    // Word boxes grow with the font size, so their heights stand in for it.
    QVERIFY2(heading->box.height() > body->box.height() * 1.2, "the heading is set larger");
    // A bullet stands before each list item that had no marker of its own.
    for (int i : {3, 4}) {
      const Word* item = FindWord(right, Token(1, i));
      QVERIFY(item);
      bool bulletBefore = false;
      // The bullet must share the item's line, with centres less than 3 points apart, and end
      // before the item starts. A bullet of another item fails the first condition.
      for (const Word& word : right)
        if (word.text.startsWith(QStringLiteral("•")) && qAbs(word.box.center().y() - item->box.center().y()) < 3 &&
            word.box.right() <= item->box.left() + 0.5)
          bulletBefore = true;
      QVERIFY2(bulletBefore, qPrintable(Token(1, i)));
    }
  }

  void partialTranslationShowsGreySource() {
    // Keeps the translations of paragraphs 0, 2, 4 and so on. The lambda captures nothing, which
    // lets it convert to the plain function pointer that Translated takes.
    auto onlyEven = [](int, int index) { return index % 2 == 0; };
    const BilingualResult result = ExportBilingualPdf({source_, {}, Translated(paragraphs_, onlyEven), output_});
    QVERIFY2(result.ok, qPrintable(result.error));
    PdfReadBack out(output_);
    QCOMPARE(out.pageCount(), paragraphs_.size());
    const QString rightText = out.textIn(0, QRectF(595, 0, 595, 842));
    // An untranslated paragraph appears on the right as the mark followed directly by its source
    // text.
    QVERIFY2(rightText.contains(WithoutSpace(UntranslatedMark() + paragraphs_[0][1].source)), qPrintable(rightText));
    const QList<Word> right = out.wordsBetween(0, 595, 1190);
    // Searched among the words of the right half only, because the same source word also stands in
    // the original on the left.
    const Word* grey = FindWord(right, QStringLiteral("S1P1"));
    const Word* black = FindWord(right, Token(1, 2));
    QVERIFY(grey && black);
    const PdfReadBack::Ink greyInk = out.inkIn(0, grey->box);
    const PdfReadBack::Ink blackInk = out.inkIn(0, black->box);
    // The upper bound tells grey text from blank paper at 255, the lower one from black, and the
    // small spread from a coloured tint.
    QVERIFY2(greyInk.darkest >= 100 && greyInk.darkest <= 180 && greyInk.spread <= 8,
             qPrintable(QStringLiteral("darkest %1").arg(greyInk.darkest)));
    QVERIFY2(blackInk.darkest < 60, qPrintable(QStringLiteral("darkest %1").arg(blackInk.darkest)));
    // The token of the paragraph left out must not appear, or its translation was shown after all.
    QVERIFY(!FindWord(right, Token(1, 1)));
  }

  // A translation far taller than its room: it shrinks, then flows on, and
  // whatever does not fit goes to a continuation page; nothing is lost.
  void crowdedTranslationFlowsWithoutOverlap() {
    QList<QList<Paragraph>> pages = Translated(paragraphs_);
    QString longText = Token(1, 1) + QLatin1Char(' ');
    // Numbering the sentences makes each one different, so a lost or repeated stretch would break
    // the search for the whole text below.
    for (int i = 0; i < 600; ++i) longText += QStringLiteral("第%1句很长的译文，用来填满页面。").arg(i);
    pages[0][1].translation = longText;
    const BilingualResult result = ExportBilingualPdf({source_, {}, pages, output_});
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.continuationPages >= 1);
    PdfReadBack out(output_);
    QCOMPARE(out.pageCount(), paragraphs_.size() + result.continuationPages);
    QString all;
    // Continuation pages come directly after the page they belong to, so indexes 0 to
    // continuationPages hold all of the first page's translation. Their right halves are joined in
    // that order, which lets a paragraph cut by a page break be found whole.
    for (int page = 0; page <= result.continuationPages; ++page) {
      // Without the note that heads each continuation page.
      all += out.textIn(page, QRectF(595, 0, 595, 842)).remove(QRegularExpression(QStringLiteral("（接第\\d+页译文）")));
      QVERIFY2(OverlappingWords(out, page, 595).isEmpty(), qPrintable(OverlappingWords(out, page, 595).join('\n')));
    }
    for (int i = 0; i < pages[0].size(); ++i)
      QVERIFY2(all.contains(WithoutSpace(*pages[0][i].translation)), qPrintable(Token(1, i)));
    // The page after the continuations is the original page 2 with its own translation.
    QVERIFY(FindWord(out.wordsBetween(1 + result.continuationPages, 612, 1224), Token(2, 0)));
    QStringList links = LinksOf(output_);
    // Checked before links[0] is read.
    QCOMPARE(links.size(), 2);
    // The link led to page index 2, and the pages inserted before its target must be added: with 2
    // of them it now leads to page 4.
    QVERIFY2(links[0].startsWith(QStringLiteral("page 0 link to page %1").arg(2 + result.continuationPages)), qPrintable(links[0]));
  }

  // Symbols that neither the Latin face nor Noto CJK has come from the
  // fallback face and read back as themselves, not as blank boxes.
  void glyphsMissingFromBothFacesComeFromTheFallback() {
    QList<QList<Paragraph>> pages = Translated(paragraphs_);
    const QString symbols = Token(2, 1) + QStringLiteral(" 符号：☃ ⚡ ∮ ⌘ 完");
    pages[1][1].translation = symbols;
    const BilingualResult result = ExportBilingualPdf({source_, {}, pages, output_});
    QVERIFY2(result.ok, qPrintable(result.error));
    PdfReadBack out(output_);
    const QString rightText = out.textIn(1, QRectF(612, 0, 612, 792));
    QVERIFY2(rightText.contains(WithoutSpace(symbols)), qPrintable(rightText));
    // Shows that the fallback font was really used; the text alone could also have come from
    // another face.
    QVERIFY(!FontLines(output_, QStringLiteral("DejaVu")).isEmpty());
    QCOMPARE(FontsNotEmbedded(output_), QStringList());
  }

  // Each kind selects a branch in the test below. "damaged" has no test of its own there and is
  // handled by the final else, so a new kind needs its own branch before it.
  void awkwardSourcesStillExport_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("rotated page") << "rotated";
    QTest::newRow("encrypted, no user password") << "encrypted";
    QTest::newRow("encrypted, password given") << "password";
    QTest::newRow("damaged cross-reference table") << "damaged";
    QTest::newRow("pages turned every way") << "turned";
    QTest::newRow("2000 pages") << "long";
  }

  void awkwardSourcesStillExport() {
    QFETCH(QString, kind);
    BilingualRequest request{source_, {}, Translated(paragraphs_), output_};
    int pageCount = int(paragraphs_.size());
    if (kind == QLatin1String("rotated")) {
      QVERIFY(RotatePage(source_, 1, 90));
    } else if (kind == QLatin1String("turned")) {
      QVERIFY(RotatePage(source_, 0, 270));
      QVERIFY(RotatePage(source_, 1, 180));
      QVERIFY(RotatePage(source_, 2, -90));
    } else if (kind == QLatin1String("long")) {
      // Long enough that the export reads the files in several turns.
      pageCount = 2000;
      QVERIFY(Repeat(source_, pageCount));
      // The paragraph lists must repeat in step with the pages: page 4 takes the list of page 0,
      // page 5 that of page 1.
      for (int i = int(paragraphs_.size()); i < pageCount; ++i)
        request.pages << request.pages[i % paragraphs_.size()];
    } else if (kind == QLatin1String("encrypted") || kind == QLatin1String("password")) {
      // The encrypted copy is a separate file, so source_ stays readable without a password for
      // the outline comparison at the end.
      request.sourcePath = dir_.filePath(QStringLiteral("encrypted.pdf"));
      QFile::remove(request.sourcePath);
      // For the other kind the password stays empty, which gives a file that is encrypted but
      // opens without one. Characters outside ASCII also test how the password is encoded on its
      // way through.
      if (kind == QLatin1String("password")) request.password = QStringLiteral("用户密码");
      QVERIFY(Encrypt(source_, request.sourcePath, request.password));
    } else {
      // The file is closed at the end of this block, so the export reads the changed bytes.
      QFile file(source_);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      const qsizetype xref = bytes.lastIndexOf("startxref");
      QVERIFY(xref > 0);
      // Overwrites the first table's keyword. The replacement is as long as the original, so the
      // offset found above still marks the place to cut.
      bytes.replace(bytes.indexOf("xref"), 4, "xxxx");
      bytes.truncate(xref);
      // The new trailer points at byte 123 instead of the table, so a reader has to rebuild the
      // table from the objects.
      bytes += "startxref\n123\n%%EOF\n";
      file.resize(0);
      file.write(bytes);
    }
    const BilingualResult result = ExportBilingualPdf(request);
    QVERIFY2(result.ok, qPrintable(result.error));
    if (kind == QLatin1String("damaged")) QVERIFY(!result.notes.isEmpty());
    // An output of a file that needs a password needs the same password.
    PdfReadBack out(output_, request.password);
    QVERIFY(out.isOpen());
    // PdfReadBack drops a locked document, so isOpen() is false when the password is left out.
    if (!request.password.isEmpty()) QVERIFY(!PdfReadBack(output_).isOpen());
    QCOMPARE(out.pageCount(), pageCount);
    QCOMPARE(result.outputPages, pageCount);
    // Every page keeps its own text on the left and its translation on the right.
    for (int page = 0; page < pageCount; page += page < 3 ? 1 : 397) {
      const int own = page % int(paragraphs_.size());
      if (own == 3) continue;  // the page without text
      const QSizeF size = out.pageSize(page);
      // Taken from the output page, so it also holds for pages whose sides were swapped by a turn.
      const qreal half = size.width() / 2;
      QVERIFY2(FindWord(out.wordsBetween(page, half, size.width()), Token(own + 1, 0)),
               qPrintable(QStringLiteral("page %1").arg(page + 1)));
      QVERIFY2(FindWord(out.wordsBetween(page, 0, half), QStringLiteral("S%1P0").arg(own + 1)),
               qPrintable(QStringLiteral("page %1").arg(page + 1)));
    }
    if (kind == QLatin1String("turned")) {
      // A quarter turn swaps the sides before the width is doubled: 595 x 842 is shown as 842 x
      // 595 and becomes 1684 x 595. The half turn of page 1 keeps its 612 x 792.
      QCOMPARE(out.pageSize(0), QSizeF(2 * 842, 595));
      QCOMPARE(out.pageSize(1), QSizeF(2 * 612, 792));
      QCOMPARE(out.pageSize(2), QSizeF(2 * 595, 420));
    }
    // Every 4 pages carry 2 links, so 2000 pages must give 1000.
    if (kind == QLatin1String("long")) QCOMPARE(LinksOf(output_).size(), 2 * pageCount / 4);
    if (kind == QLatin1String("rotated")) {
      QCOMPARE(out.pageSize(1), QSizeF(2 * 792, 612));
      QCOMPARE(out.wordsBetween(1, 0, 792).size(), PdfReadBack(source_).words(1).size());
    }
    // Repeat and RotatePage change source_ itself, so the comparison is with the document as it
    // was exported.
    QCOMPARE(OutlineOf(output_, request.password), OutlineOf(source_));
  }

  // An outline entry that opens a point of a turned page opens the same spot
  // of the text once the page is upright in the output.
  void pointDestinationsFollowTheTurnedPage_data() {
    QTest::addColumn<int>("degrees");
    QTest::newRow("upright") << 0;
    QTest::newRow("quarter turn") << 90;
    QTest::newRow("half turn") << 180;
    QTest::newRow("three quarters") << 270;
  }

  void pointDestinationsFollowTheTurnedPage() {
    QFETCH(int, degrees);
    // Page 2 is 612 x 792; its second paragraph starts with the word "S2P1".
    const QRectF box = paragraphs_[1][1].box;
    // Boxes are measured from the top and PDF from the bottom, so a box top of 100 on this page
    // becomes 692. The entry is added before the turn because /XYZ uses the page's own
    // coordinates, which /Rotate does not change.
    QVERIFY(AddPointOutlineEntry(source_, 1, QPointF(box.left(), 792 - box.top())));
    if (degrees != 0) QVERIFY(RotatePage(source_, 1, degrees));
    const BilingualResult result = ExportBilingualPdf({source_, {}, Translated(paragraphs_), output_});
    QVERIFY2(result.ok, qPrintable(result.error));
    const QList<QPair<int, QPointF>> targets = PointTargetsOf(output_);
    // Only the entry added here may count, so the index below is certain to be that one.
    QCOMPARE(targets.size(), 1);
    QCOMPARE(targets[0].first, 1);
    PdfReadBack out(output_);
    // Kept: FindWord points into the list.
    const QList<Word> leftWords = out.wordsBetween(1, 0, out.pageSize(1).width() / 2);
    const Word* word = FindWord(leftWords, QStringLiteral("S2P1"));
    QVERIFY(word);
    // Where the paragraph's top-left corner went when the page was turned clockwise.
    const QRectF w = word->box;
    // A clockwise quarter turn carries the top-left corner to the top right, a half turn to the
    // bottom right and three quarters to the bottom left. The box read back is that of the turned
    // word, so the matching corner has to be chosen.
    const QPointF corner = degrees == 90    ? w.topRight()
                           : degrees == 180 ? w.bottomRight()
                           : degrees == 270 ? w.bottomLeft()
                                            : w.topLeft();
    const QPointF off = targets[0].second - corner;
    // The box came from the fixture and the corner from Poppler's word box, so up to 8 points of
    // difference in each direction are allowed.
    QVERIFY2(std::abs(off.x()) < 8 && std::abs(off.y()) < 8,
             qPrintable(QStringLiteral("opens (%1, %2), the paragraph starts at (%3, %4)")
                            .arg(targets[0].second.x()).arg(targets[0].second.y()).arg(corner.x()).arg(corner.y())));
  }

  void failedExportLeavesNoFileAndSaysWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("user password needed") << "password";
    QTest::newRow("not a PDF") << "garbage";
    QTest::newRow("missing source") << "missing";
    QTest::newRow("output folder missing") << "folder";
  }

  void failedExportLeavesNoFileAndSaysWhy() {
    QFETCH(QString, kind);
    BilingualRequest request{source_, {}, Translated(paragraphs_), output_};
    if (kind == QLatin1String("password")) {
      request.sourcePath = dir_.filePath(QStringLiteral("locked.pdf"));
      QFile::remove(request.sourcePath);
      // request.password stays empty, so the export meets a file that it cannot open.
      QVERIFY(Encrypt(source_, request.sourcePath, QStringLiteral("secret")));
    } else if (kind == QLatin1String("garbage")) {
      QFile file(source_);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(QByteArray(4096, 'x'));
    } else if (kind == QLatin1String("missing")) {
      request.sourcePath = dir_.filePath(QStringLiteral("nowhere.pdf"));
    } else {
      // The path differs from output_ in this case, so the file written below only has to stay
      // untouched.
      request.outputPath = dir_.filePath(QStringLiteral("no-such-folder/output.pdf"));
    }
    // A file already at the output path stays as it was.
    QFile earlier(output_);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // Taken after the earlier file is written and before the export, so an equal list afterwards
    // means that no partial or temporary file was left among those listed.
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files);

    const BilingualResult result = ExportBilingualPdf(request);
    QVERIFY(!result.ok);
    // The message is meant for the user, so it must hold Chinese text and not only a library's
    // English message.
    QVERIFY2(HasChinese(result.error), qPrintable(result.error));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
    // This failure must mention the password, so that the user knows what to supply.
    if (kind == QLatin1String("password")) QVERIFY(result.error.contains(QStringLiteral("密码")));
  }

  void mismatchedPageListsAreTolerated() {
    QList<QList<Paragraph>> pages = Translated(paragraphs_);
    // Two lists for four pages: the pages without a list must still be written, so the page count
    // stays 4.
    pages.removeLast();
    pages.removeLast();  // pages 3 and 4 without paragraphs
    const BilingualResult result = ExportBilingualPdf({source_, {}, pages, output_});
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(PdfReadBack(output_).pageCount(), paragraphs_.size());
    pages = Translated(paragraphs_);
    // Now five lists for four pages; the extra one must not add a page.
    pages << pages.first();  // one more list than the document has pages
    QVERIFY(ExportBilingualPdf({source_, {}, pages, output_}).ok);
    QCOMPARE(PdfReadBack(output_).pageCount(), paragraphs_.size());
  }

 private:
  // One folder for the whole run, deleted with the test object.
  QTemporaryDir dir_;
  QString source_;
  QString output_;
  // The source paragraphs without translations. Tests pass them through Translated, which takes
  // its argument by value, so this list stays as init() set it.
  QList<QList<Paragraph>> paragraphs_;
};

// Supplies main(). The include after it is needed because a class with Q_OBJECT is defined in this
// .cpp, so moc's output has to be compiled with it.
QTEST_MAIN(BilingualExportTest)
#include "tst_bilingual_export.moc"
