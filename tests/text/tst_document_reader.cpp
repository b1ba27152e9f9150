// Loading dropped non-PDF documents into the rich-text pane: our RTF reader,
// plain text in its encodings, and the refusals with their messages.
#include "text/document_reader.h"
#include "text/rtf_reader.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <unistd.h>

namespace {

// Reads up to the terminating zero, so a literal passed here cannot carry a NUL inside it; rows
// that need one build a QByteArray with an explicit length instead.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// The encoding goes by name because GB18030 has no value in QStringConverter's enum. With the
// default flags no byte order mark is written, which is why rows that need one put QChar(0xFEFF)
// in front of the text.
QByteArray Encoded(const char* encoding, const QString& s) {
  QStringEncoder encoder(encoding);
  return encoder(s);
}

// The depth counts the groups inside the outer one: Nested(2, "x") gives {\rtf1 {{x}}}, three
// levels in all. Both sides are balanced, so a refusal can come from depth alone and not from a
// missing brace.
QByteArray Nested(int depth, const QByteArray& inner) {
  return "{\\rtf1 " + QByteArray(depth, '{') + inner + QByteArray(depth, '}') + "}";
}

// Put into the document before a load. A successful load must leave no trace of it, and a refused
// one must leave it exactly as it was.
const QString kPrevious = QStringLiteral("previous content");

}  // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. The files written by all tests share one temporary directory, which goes
// away with the object.
class DocumentReaderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void rtfText_data();
  void rtfText();
  void rtfFormatting_data();
  void rtfFormatting();
  // Uses the rows of rtfText, so an RTF sample added there is checked both through a file and
  // through the reader's runs.
  void rtfPlainTextIsTheDocumentsText_data() { rtfText_data(); }
  void rtfPlainTextIsTheDocumentsText();
  void rtfWrittenInSlicesIsTheSame_data();
  void rtfWrittenInSlicesIsTheSame();
  void rtfDamagedInput();
  void rtfFontSizesStayFew();
  void rtfFormatChangesPerBlockStayFew_data();
  void rtfFormatChangesPerBlockStayFew();
  void manyLinesReadBackTheSame();
  void plainText_data();
  void plainText();
  void refused_data();
  void refused();
  void refusesDirectoryAndMissingFile();
  void refusesUnreadableFile();
  void plainTextOfDocument();

 private:
  // Gives an empty path when the file could not be opened or was not written in full, so a caller
  // can tell a failed setup from a failed load.
  QString writeFile(const QByteArray& bytes);
  QTemporaryDir dir_;
  // Counts up before each file is named, so no two tests, and no two rows of one test, write to
  // the same path.
  int fileCount_ = 0;
};

// When this fails, Qt Test runs none of the other tests, which would otherwise all fail for want
// of a place to write.
void DocumentReaderTest::initTestCase() { QVERIFY(dir_.isValid()); }

// The names are doc1, doc2 and so on with no suffix, so what a file holds can be told only from
// its bytes.
QString DocumentReaderTest::writeFile(const QByteArray& bytes) {
  const QString path = dir_.filePath(QStringLiteral("doc%1").arg(++fileCount_));
  QFile file(path);
  // The return value of write is compared with the full size to catch a short write. The data
  // reaches the disk when the QFile is destroyed on return, before the caller uses the path.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
  return path;
}

void DocumentReaderTest::rtfText_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<QString>("expected");

  // The last \par ends the paragraph "World" and does not open an empty one after it, so no line
  // break follows the text.
  QTest::newRow("paragraphs") << QByteArray("{\\rtf1\\ansi Hello\\par World\\par}")
                              << S(u"Hello\r\nWorld");
  QTest::newRow("empty paragraph kept")
      << QByteArray("{\\rtf1 a\\par\\par b\\par}") << S(u"a\r\n\r\nb");
  // \line stays within the paragraph but reads back as the same \r\n as a paragraph's end.
  QTest::newRow("line break inside a paragraph")
      << QByteArray("{\\rtf1 a\\line b}") << S(u"a\r\nb");
  QTest::newRow("backslash before newline ends a paragraph")
      << QByteArray("{\\rtf1 a\\\nb}") << S(u"a\r\nb");
  QTest::newRow("raw line breaks are no text") << QByteArray("{\\rtf1 a\r\nb\nc}") << S(u"abc");
  // One space after a control word is its delimiter and is eaten. Of the two after \b0 the second
  // is text, so one space remains between the words.
  QTest::newRow("control word eats one space")
      << QByteArray("{\\rtf1\\b bold\\b0  x}") << S(u"bold x");
  // The font's name is itself written as escaped bytes in the font table and must not reach the
  // text. After it each pair of escapes is one character: d6 d0 is the first of the six.
  QTest::newRow("chinese in code page 936 with font table")
      << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
                    "\\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs24 \\'d6\\'d0\\'ce\\'c4\\'b7\\'ad\\'d2\\'eb\\par}")
      << S(u"中文翻译");
  // No \ansicpg here: \fcharset134 on \f1 decides how the four bytes are read, and going back to
  // \f0 ends that.
  QTest::newRow("code page from the font's character set")
      << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 SimSun;}}"
                    "\\f0 ab\\f1\\'c4\\'e3\\'ba\\'c3\\f0 cd}")
      << S(u"ab你好cd");
  QTest::newRow("default code page 936 without fonts")
      << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}") << S(u"你好");
  // Bytes above 0x7F that are not escaped go through the code page as well, and two neighbouring
  // ones have to be joined before decoding.
  QTest::newRow("raw GBK bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \xc4\xe3\xba\xc3}")
                                 << S(u"你好");
  QTest::newRow("big5") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset136 MingLiU;}}"
                                      "\\f0\\'a4\\'a4\\'a4\\'e5}")
                        << S(u"中文");
  QTest::newRow("shift-jis") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}"
                                           "\\f0\\'93\\'fa\\'96\\'7b}")
                             << S(u"日本");
  QTest::newRow("korean") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset129 Gulim;}}"
                                        "\\f0\\'c7\\'d1\\'b1\\'db}")
                          << S(u"한글");
  // Byte 80 is the euro sign in code page 1252 but a control code in Latin-1, so this row tells
  // the two apart.
  QTest::newRow("western 1252") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80 5}")
                                << S(u"café € 5");
  QTest::newRow("unicode with fallback")
      << QByteArray("{\\rtf1\\ansi\\uc1\\u20013?\\u25991?}") << S(u"中文");
  QTest::newRow("negative unicode")
      << QByteArray("{\\rtf1\\u-26124?}") << S(u"\u99F4");
  QTest::newRow("unicode with two-byte fallback")
      << QByteArray("{\\rtf1\\ansi\\ansicpg936\\uc2\\u20013\\'d6\\'d0\\u25991\\'ce\\'c4!}")
      << S(u"中文!");
  QTest::newRow("unicode without fallback") << QByteArray("{\\rtf1\\uc0\\u20013 x}") << S(u"中x");
  // The two numbers are 0xD83D and 0xDE00 once 65536 is added. The fallback between them must be
  // skipped without parting the pair, or two replacement characters would come out.
  QTest::newRow("surrogate pair from two units")
      << QByteArray("{\\rtf1\\u-10179?\\u-8704?}") << S(u"\U0001F600");
  QTest::newRow("lone surrogate replaced") << QByteArray("{\\rtf1 a\\u-10179?b}")
                                           << S(u"a\uFFFDb");
  // 70000 does not fit in 16 bits. It gives one replacement character, and its fallback is skipped
  // as after a good number.
  QTest::newRow("unicode out of range") << QByteArray("{\\rtf1 a\\u70000?b}")
                                        << S(u"a\uFFFDb");
  QTest::newRow("control codes as unicode are dropped")
      << QByteArray("{\\rtf1 a\\u10?b\\u13?c\\u9?d}") << S(u"abc\td");
  QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << S(u"abd");
  QTest::newRow("skip count belongs to its group")
      << QByteArray("{\\rtf1{\\uc2\\u20013 ab}\\u25991 c}") << S(u"中文");
  QTest::newRow("escaped braces and backslash")
      << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << S(u"a{b}c\\d");
  QTest::newRow("special spaces and hyphens")
      << QByteArray("{\\rtf1 a\\~b\\-c\\_d}") << S(u"a\u00A0b\u00ADc\u2011d");
  QTest::newRow("tab and quotes")
      << QByteArray("{\\rtf1 a\\tab b \\lquote c\\rquote \\emdash d}") << S(u"a\tb ‘c’—d");
  // \* marks a group that a reader may skip when it does not know the word after it. The inner {y}
  // goes with it, and text starts again at b.
  QTest::newRow("ignorable destinations")
      << QByteArray("{\\rtf1 a{\\*\\generator Riched20 10.0;}{\\*\\unknownthing x{y}z}b}")
      << S(u"ab");
  // These groups are skipped without a \* in front. The letters x, y and z stand between them to
  // show that text is taken up again after each kind.
  QTest::newRow("skipped groups")
      << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                    "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                    "{\\header H}{\\footer F}{\\headerl L}{\\footerr R}x"
                    "{\\pict\\pngblip\\picw10 89504e470d0a}y"
                    "{\\object\\objemb{\\*\\objclass Word}{\\objdata 0102}}z}")
      << S(u"xyz");
  // \bin4 makes the next four bytes, }}{{, raw data. Were they counted as braces, the picture and
  // the document would both end too early and the b would be lost.
  QTest::newRow("binary data in a picture")
      << QByteArray("{\\rtf1 a{\\pict\\bin4 }}{{}b}") << S(u"ab");
  // A field holds its instruction and its visible result; the address in the first is left out and
  // the second joins the surrounding sentence.
  QTest::newRow("field shows its result")
      << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}"
                    "{\\fldrslt link}} here}")
      << S(u"see link here");
  QTest::newRow("as WordPad writes it")
      << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\nouicompat\\deflang1033\\deflangfe2052"
                    "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                    "{\\f1\\fnil\\fcharset0 Calibri;}}\r\n"
                    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang2052\\'c4\\'e3\\'ba\\'c3"
                    "\\f1\\lang1033 , world.\\par\r\n"
                    "\\cf1\\b Bold red\\cf0\\b0\\par\r\n}\r\n")
      << S(u"你好, world.\r\nBold red");
  QTest::newRow("nested groups") << QByteArray("{\\rtf1 a{b{c{d}e}f}g}") << S(u"abcdefg");
  // This depth must load, while refused_data expects an error at 100000, so the reader's limit has
  // to lie between the two.
  QTest::newRow("three thousand groups deep") << Nested(3000, "deep") << S(u"deep");
  // Groups still open at the end of the input are no error: the text so far is kept, including
  // that of the unfinished bold group.
  QTest::newRow("truncated file gives what is there")
      << QByteArray("{\\rtf1 hello {\\b wor") << S(u"hello wor");
  // The escape has one hex digit where two are needed, so it gives no character at all.
  QTest::newRow("truncated inside an escape")
      << QByteArray("{\\rtf1 ab\\'d") << S(u"ab");
  QTest::newRow("text after the last brace ignored")
      << QByteArray("{\\rtf1 a}b{c}") << S(u"a");
  QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}}") << S(u"a");
  // An RTF file without text loads as an empty document, unlike a file of zero bytes, which
  // refused_data expects to fail.
  QTest::newRow("nothing inside") << QByteArray("{\\rtf1}") << QString();
}

void DocumentReaderTest::rtfText() {
  QFETCH(QByteArray, rtf);
  QFETCH(QString, expected);
  const QString path = writeFile(rtf);
  QVERIFY(!path.isEmpty());

  // Starting from old content shows that loading replaces the text: had it been appended, the
  // comparison below would fail.
  QTextDocument doc(kPrevious);
  const text::DocumentLoadResult result = text::LoadDocumentFile(path, doc);
  QVERIFY2(result.ok, qPrintable(result.error));
  QVERIFY(result.error.isEmpty());
  QCOMPARE(text::DocumentPlainText(doc), expected);
}

namespace {

// Each fragment's text and format, in order: what the pane shows.
QList<std::pair<QString, QTextCharFormat>> Fragments(const QTextDocument& doc) {
  // A fragment is a stretch of one format within a block. The "<block>" entry after each block
  // makes the boundaries count too: "a" and an empty block give "a", "<block>", "<block>", which
  // differs from "a" alone in one block.
  QList<std::pair<QString, QTextCharFormat>> fragments;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it)
      fragments.append({it.fragment().text(), it.fragment().charFormat()});
    fragments.append({QStringLiteral("<block>"), QTextCharFormat()});
  }
  return fragments;
}

}  // namespace

// The text sent for an RTF file is made from its runs, without a document.
void DocumentReaderTest::rtfPlainTextIsTheDocumentsText() {
  QFETCH(QByteArray, rtf);
  QFETCH(QString, expected);
  // Both texts come from the same parsed content. Each is held against the expected text, not just
  // against the other, so a mistake they share would show as well.
  const text::RtfContent content = text::ReadRtf(rtf);
  QTextDocument doc;
  text::WriteRtfContent(content, doc);
  QCOMPARE(text::DocumentPlainText(doc), expected);
  QCOMPARE(text::RtfPlainText(content), expected);
}

void DocumentReaderTest::rtfWrittenInSlicesIsTheSame_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<bool>("shortRuns");  // no run long enough to be cut into blocks
  // Every third group is coloured, italic and ends its paragraph; the two after it are bold.
  // Neighbouring runs therefore have both equal and differing formats, and the slices fall on
  // paragraph ends as well as between runs.
  QByteArray runs = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}";
  for (int i = 0; i < 300; ++i) runs += i % 3 ? "{\\b word }" : "{\\cf1\\i other \\u20013?}\\par ";
  QTest::newRow("runs and paragraphs") << runs + "}" << true;
  // 1000 repeats of 11 characters make one run of 11000, followed by a surrogate pair. A limit of
  // one character would fall between the pair's halves, yet the text must read back intact.
  QTest::newRow("one long run across blocks")
      << "{\\rtf1 " + QByteArray("long words ").repeated(1000) + "\\u-10179?\\u-8704?}" << false;
  QTest::newRow("empty paragraphs") << QByteArray("{\\rtf1 a\\par\\par\\par b\\line c\\par}") << true;
}

// Written into the pane a slice at a time, the document is the one written
// at once: the same text, blocks and formats.
void DocumentReaderTest::rtfWrittenInSlicesIsTheSame() {
  QFETCH(QByteArray, rtf);
  QFETCH(bool, shortRuns);
  const text::RtfContent content = text::ReadRtf(rtf);
  QTextDocument whole;
  text::WriteRtfContent(content, whole);
  // The limits are characters and runs per slice. The small ones make cuts inside runs and between
  // them, {4096, 2} lets the run limit bite first in the sample of short runs, and the last pair
  // is larger than any sample.
  for (const auto& [characters, runs] : {std::pair<int, int>{7, 3}, {1, 1}, {4096, 2}, {100000, 100000}}) {
    QTextDocument sliced;
    text::RtfWriter writer(content);
    int slices = 0;
    // writeSome returns true while content is left, and its false is the sole way out of the loop.
    // The cursor goes back to the end before each call so that the next slice continues the text.
    for (QTextCursor end(&sliced);; ++slices) {
      end.movePosition(QTextCursor::End);
      if (!writer.writeSome(end, characters, runs)) break;
    }
    QCOMPARE(text::DocumentPlainText(sliced), text::DocumentPlainText(whole));
    QCOMPARE(text::DocumentPlainText(sliced), text::RtfPlainText(content));
    // The count leaves out the last call, the one that returned false. With limits above the whole
    // content the first call finishes, so it stays 0.
    if (characters >= 100000) QCOMPARE(slices, 0);
    else QVERIFY(slices >= 1);
    // A long run cut into slices may be cut into blocks elsewhere.
    if (shortRuns || characters >= 100000) QCOMPARE(Fragments(sliced), Fragments(whole));
  }
}

// Each row names a word in the one document that rtfFormatting builds. An invalid QColor means
// that no foreground may be set at all, and 12 points is the size expected where no \fs applies.
void DocumentReaderTest::rtfFormatting_data() {
  QTest::addColumn<QString>("word");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<bool>("underline");
  QTest::addColumn<double>("points");
  QTest::addColumn<QColor>("color");

  QTest::newRow("plain") << "plain" << false << false << false << 12.0 << QColor();
  QTest::newRow("bold") << "heavy" << true << false << false << 12.0 << QColor();
  QTest::newRow("bold ends with group") << "after" << false << false << false << 12.0 << QColor();
  QTest::newRow("italic") << "slanted" << false << true << false << 12.0 << QColor();
  QTest::newRow("underline") << "under" << false << false << true << 12.0 << QColor();
  QTest::newRow("underline off") << "over" << false << false << false << 12.0 << QColor();
  QTest::newRow("size") << "big" << false << false << false << 20.0 << QColor();
  QTest::newRow("half point size") << "small" << false << false << false << 7.5 << QColor();
  QTest::newRow("colour") << "red" << false << false << false << 12.0 << QColor(255, 0, 0);
  QTest::newRow("colour and bold") << "blue" << true << false << false << 12.0
                                   << QColor(0, 0, 255);
  // \cf0 chooses the empty first entry of the colour table, which stands for the pane's own text
  // colour and not for black.
  QTest::newRow("automatic colour") << "auto" << false << false << false << 12.0 << QColor();
  // Bold, italic, underline, size 15 and red are all set in this group before \plain, so any one
  // of them left over would fail the row.
  QTest::newRow("plain resets") << "reset" << false << false << false << 12.0 << QColor();
  QTest::newRow("bold chinese from code page") << S(u"中文") << true << false << false << 14.0
                                               << QColor(255, 0, 0);
  QTest::newRow("italic chinese from unicode") << S(u"翻译") << false << true << false << 12.0
                                               << QColor();
}

void DocumentReaderTest::rtfFormatting() {
  QFETCH(QString, word);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(bool, underline);
  QFETCH(double, points);
  QFETCH(QColor, color);

  // The semicolon that opens the colour table makes entry 0 empty, so \cf1 is red and \cf2 blue.
  // \fs counts half points: \fs40 is 20, \fs15 is 7.5 and \fs28 is 14.
  const QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\f0 "
      "plain {\\b heavy} after {\\i slanted} {\\ul under\\ulnone  over} {\\fs40 big} "
      "{\\fs15 small}\\par {\\cf1 red} {\\cf2\\b blue} {\\cf0 auto} "
      "{\\b\\i\\ul\\fs30\\cf1\\plain reset}\\line "
      "{\\b\\cf1\\fs28 \\'d6\\'d0\\'ce\\'c4}{\\i\\u32763?\\u35793?}\\par}";
  const QString path = writeFile(rtf);
  QVERIFY(!path.isEmpty());
  QTextDocument doc;
  QVERIFY(text::LoadDocumentFile(path, doc).ok);

  QTextCursor found = doc.find(word, 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
  // The two Chinese words stand side by side with no space, so a search for whole words can miss
  // them; the second search takes the letters wherever they are.
  if (found.isNull()) found = doc.find(word);
  QVERIFY2(!found.isNull(), qPrintable(text::DocumentPlainText(doc)));
  // The format of every character of the word, not only of its end.
  for (int pos = found.selectionStart() + 1; pos <= found.selectionEnd(); ++pos) {
    // A cursor reports the format of the character before it, hence positions one past the start
    // up to the end. "heavy" fills characters 6 to 10, and positions 7 to 11 look at them.
    QTextCursor at(&doc);
    at.setPosition(pos);
    const QTextCharFormat format = at.charFormat();
    QCOMPARE(format.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
    QCOMPARE(format.fontUnderline(), underline);
    QCOMPARE(format.fontPointSize(), points);
    if (color.isValid()) {
      QVERIFY(format.hasProperty(QTextFormat::ForegroundBrush));
      QCOMPARE(format.foreground().color(), color);
    } else {
      // The property is asked for, not the colour: a format without a foreground returns a default
      // brush whose colour is black, which would look the same as black text set on purpose.
      QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    }
  }
}

// A file of very many lines is laid out in fewer paragraphs, and its text
// reads back line for line.
void DocumentReaderTest::manyLinesReadBackTheSame() {
  QByteArray file;
  QStringList lines;
  for (int i = 0; i < 30000; ++i) {
    lines.append(QStringLiteral("line %1").arg(i));
    // One line in three ends in CR LF and the others in LF, so mixed endings must read back alike.
    // The file ends with a line break, which the expected text keeps.
    file += lines.last().toUtf8() + (i % 3 ? "\n" : "\r\n");
  }
  const QString path = writeFile(file);
  QTextDocument doc;
  QVERIFY(text::LoadDocumentFile(path, doc).ok);
  // Fewer than 1000 blocks for 30000 lines means over 30 lines in a block on average, so breaks
  // within a block must read back as \r\n just as those between blocks do.
  QVERIFY2(doc.blockCount() < 1000, qPrintable(QString::number(doc.blockCount())));
  QCOMPARE(text::DocumentPlainText(doc), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Every size costs the layout a font: sizes are clamped to a word
// processor's 1 to 1638 points, and past 64 sizes a new one becomes the
// nearest in use, so a document of 20000 sizes lays out as quickly as any.
void DocumentReaderTest::rtfFontSizesStayFew() {
  // The two extremes come first so that both clamped sizes are taken into use before the 64 places
  // are filled by the sizes that follow.
  QByteArray rtf = "{\\rtf1\\ansi {\\fs1 tiny}{\\fs99999 huge}";
  for (int size = 2; size < 20000; ++size) rtf += "{\\fs" + QByteArray::number(size) + " x}";
  // This run comes after thousands of sizes that had to settle for a near one. A size already in
  // use must still be matched exactly, however late it appears again.
  rtf += "{\\fs21 last}}";
  const QString path = writeFile(rtf);
  QTextDocument doc;
  QVERIFY(text::LoadDocumentFile(path, doc).ok);
  QSet<double> sizes;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) sizes.insert(it.fragment().charFormat().fontPointSize());
  QVERIFY2(sizes.size() <= 64, qPrintable(QString::number(sizes.size())));
  QVERIFY(sizes.contains(1.0));     // \fs1 is half a point: clamped up
  QVERIFY(sizes.contains(1638.0));  // \fs99999: clamped down
  // Among the first 64 sizes in use; 10.5 pt (\fs21) is one of them.
  const QTextCursor last = doc.find(QStringLiteral("last"));
  QVERIFY(!last.isNull());
  QCOMPARE(last.charFormat().fontPointSize(), 10.5);
}

// 200 formats fit in one block. 3000 need twelve: eleven full blocks of 256 take 2816 runs, and
// the last holds the other 184.
void DocumentReaderTest::rtfFormatChangesPerBlockStayFew_data() {
  QTest::addColumn<int>("runs");
  QTest::addColumn<int>("blocks");
  QTest::newRow("a paragraph of a few formats") << 200 << 1;
  // Each block held up to 2000 changes before.
  QTest::newRow("a colour for every character") << 3000 << 12;
}

// The text layout looks a font up for every change of format: a paragraph
// of thousands of changes goes on in continuation blocks of at most 256, and
// reads back the same; one of a few changes stays one block.
void DocumentReaderTest::rtfFormatChangesPerBlockStayFew() {
  QFETCH(int, runs);
  QFETCH(int, blocks);
  QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}";
  QString expected;
  for (int i = 0; i < runs; ++i) {
    // Neighbours differ in format and have one character each, so no two runs can merge and the
    // number of runs is also the number of characters.
    rtf += i % 2 ? "{\\cf1 r}" : "{\\b b}";
    expected += i % 2 ? u'r' : u'b';
  }
  const text::RtfContent content = text::ReadRtf(rtf + "}");
  QCOMPARE(text::MeasureRtf(content).characters, runs);
  // A change lies between two neighbouring runs, so 200 runs have 199.
  QCOMPARE(text::MeasureRtf(content).formatChanges, runs - 1);
  QTextDocument doc;
  text::WriteRtfContent(content, doc);
  QCOMPARE(doc.blockCount(), blocks);
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    int fragments = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) ++fragments;
    QVERIFY2(fragments <= 256, qPrintable(QString::number(fragments)));
  }
  // The expected text has no line break although it may fill twelve blocks: a continuation block
  // must not be read back as a new paragraph.
  QCOMPARE(text::DocumentPlainText(doc), expected);
  QCOMPARE(text::RtfPlainText(content), expected);
}

// Cut and scrambled RTF must end in a result, with well-formed text, never in
// a crash or a hang (run it under the sanitizers to see memory faults).
void DocumentReaderTest::rtfDamagedInput() {
  const QByteArray sample =
      "{\\rtf1\\ansi\\ansicpg936\\uc1{\\fonttbl{\\f0\\fcharset134 SimSun;}{\\f1\\fcharset128 M;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\\f0 a\\'d6\\'d0{\\b\\cf1 b\\u-10179?\\u-8704?}"
      "{\\*\\x{\\pict\\bin3 {}}}\\f1\\'93\\'fa\\par{\\uc2\\u20013\\'d6\\'d0 c}\\line d\\~e}";
  // Mostly characters with a meaning in RTF: braces, backslash, the hex escape's quote, digits,
  // the minus sign and letters of short control words, plus raw bytes above 0x7F that can begin or
  // break a double-byte character.
  const QByteArray alphabet = "{}\\'*;0123456789abfuv -\x80\xd6\xff";
  // The fixed seed gives the same damaged inputs in every run, so a failing one can be had again.
  QRandomGenerator random(20261215);
  for (int round = 0; round < 3000; ++round) {
    // bounded(n) gives 0 to n - 1, so between 5 bytes and the full sample are kept. The first
    // five, {\rtf, are neither cut nor changed, as insertions start at 5 too; the input is still
    // recognised as RTF.
    QByteArray damaged = sample.left(5 + random.bounded(int(sample.size()) - 4));
    const int changes = random.bounded(6);
    for (int i = 0; i < changes; ++i) {
      const int at = 5 + random.bounded(int(damaged.size()) - 4);
      damaged.insert(at, alphabet.at(random.bounded(int(alphabet.size()))));
    }
    const text::RtfContent content = text::ReadRtf(damaged);
    // Damage is not reported as an error. At most five braces are added to a shallow sample, far
    // too few to reach the nesting limit.
    QCOMPARE(content.error, text::RtfError::None);
    // Even an input cut down to its first five bytes must give one paragraph, so users of the
    // content can count on a first one.
    QVERIFY(!content.paragraphs.isEmpty());
    for (const text::RtfParagraph& paragraph : content.paragraphs) {
      for (const text::RtfRun& run : paragraph.runs) {
        // A cut after the first half of the surrogate pair must not leave that half in a run. On
        // failure the damaged input is printed.
        QVERIFY2(run.text.isValidUtf16(), damaged.constData());
        // Line breaks belong to the structure of paragraphs; one inside a run would make a break
        // that the paragraph list does not know of.
        QVERIFY(!run.text.contains(u'\n') && !run.text.contains(u'\r'));
      }
    }
  }
}

void DocumentReaderTest::plainText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("expected");

  // Has ASCII, three-byte and four-byte UTF-8 characters and a CR LF, so each encoding below has
  // to carry both a surrogate pair and a line break.
  const QString sample = S(u"Hello 中文 \U0001F600\r\n第二行");
  QTest::newRow("utf-8") << sample.toUtf8() << sample;
  QTest::newRow("utf-8 with BOM") << "\xEF\xBB\xBF" + sample.toUtf8() << sample;
  QTest::newRow("utf-16 LE with BOM") << Encoded("UTF-16LE", QChar(0xFEFF) + sample) << sample;
  QTest::newRow("utf-16 BE with BOM") << Encoded("UTF-16BE", QChar(0xFEFF) + sample) << sample;
  // This mark is FF FE 00 00 and begins with the UTF-16 LE mark FF FE. Were the shorter one
  // accepted first, the file would be read as UTF-16 with NUL characters in it.
  QTest::newRow("utf-32 LE with BOM") << Encoded("UTF-32LE", QChar(0xFEFF) + sample) << sample;
  QTest::newRow("utf-32 BE with BOM") << Encoded("UTF-32BE", QChar(0xFEFF) + sample) << sample;
  QTest::newRow("gb18030") << Encoded("GB18030", sample) << sample;
  // D6 opens a two-byte UTF-8 sequence but D0 cannot continue it, so the bytes are not UTF-8 and
  // are read as GB18030, which includes GBK.
  QTest::newRow("gbk bytes") << QByteArray("\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4") << S(u"中文测试");
  // CR LF counts as one break, so the LF after it adds the empty line before d.
  QTest::newRow("lone LF and lone CR end lines")
      << QByteArray("a\nb\rc\r\n\nd") << S(u"a\r\nb\r\nc\r\n\r\nd");
  QTest::newRow("rtf marker not at the start is text")
      << QByteArray(" {\\rtf1 x}") << S(u" {\\rtf1 x}");
  // The file is not empty, so it loads, but the mark is no text and nothing else is there.
  QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << QString();
}

void DocumentReaderTest::plainText() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, expected);
  const QString path = writeFile(bytes);
  QVERIFY(!path.isEmpty());

  QTextDocument doc(kPrevious);
  const text::DocumentLoadResult result = text::LoadDocumentFile(path, doc);
  QVERIFY2(result.ok, qPrintable(result.error));
  QCOMPARE(text::DocumentPlainText(doc), expected);
}

void DocumentReaderTest::refused_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<qint64>("sparseSize");  // > 0: a file of this size, no bytes written
  QTest::addColumn<QString>("messagePart");

  QTest::newRow("empty") << QByteArray() << qint64(0) << S(u"文件是空的");
  // The length is given because a QByteArray made from a plain literal would stop at the first
  // zero byte.
  QTest::newRow("binary") << QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) << qint64(0)
                          << S(u"二进制");
  QTest::newRow("NUL in text") << QByteArray("text\0more", 9) << qint64(0) << S(u"二进制");
  // FF occurs in neither encoding, so there is nothing left to read the file as.
  QTest::newRow("neither utf-8 nor gb18030") << QByteArray("abc\x80\xff\xfe") << qint64(0)
                                             << S(u"编码");
  // After the mark come the letter a and then DC00, the second half of a pair without its first.
  // The literal is split in two because an a right after \xFE would be read as another hex digit.
  QTest::newRow("broken utf-16") << QByteArray("\xFF\xFE" "a\0\x00\xDC", 6) << qint64(0)
                                 << S(u"编码");
  // One byte over the limit, the smallest size that must be refused.
  QTest::newRow("too large") << QByteArray() << text::kMaxDocumentBytes + 1 << S(u"64 MiB");
  QTest::newRow("rtf nested too deep") << Nested(100000, "x") << qint64(0) << S(u"嵌套");
  // An unfinished file is normally read as far as it goes, but two million open groups must be
  // refused for their depth all the same.
  QTest::newRow("rtf opening braces only")
      << "{\\rtf1" + QByteArray(2'000'000, '{') << qint64(0) << S(u"嵌套");
}

void DocumentReaderTest::refused() {
  QFETCH(QByteArray, bytes);
  QFETCH(qint64, sparseSize);
  QFETCH(QString, messagePart);

  const QString path = writeFile(bytes);
  QVERIFY(!path.isEmpty());
  // Resizing gives the file its length without the test holding or writing 64 MiB.
  if (sparseSize > 0) QVERIFY(QFile::resize(path, sparseSize));

  QTextDocument doc(kPrevious);
  const text::DocumentLoadResult result = text::LoadDocumentFile(path, doc);
  QVERIFY(!result.ok);
  // Just the telling part of the message is compared, so the rest of its wording can change
  // without touching these rows.
  QVERIFY2(result.error.contains(messagePart), qPrintable(result.error));
  QCOMPARE(doc.toPlainText(), kPrevious);
}

void DocumentReaderTest::refusesDirectoryAndMissingFile() {
  QTextDocument doc(kPrevious);

  text::DocumentLoadResult result = text::LoadDocumentFile(dir_.path(), doc);
  QVERIFY(!result.ok);
  QVERIFY2(result.error.contains(S(u"文件夹")), qPrintable(result.error));

  result = text::LoadDocumentFile(dir_.filePath(QStringLiteral("no-such-file.txt")), doc);
  QVERIFY(!result.ok);
  QVERIFY2(result.error.contains(S(u"不存在")), qPrintable(result.error));

  QCOMPARE(doc.toPlainText(), kPrevious);
}

void DocumentReaderTest::refusesUnreadableFile() {
  const QString path = writeFile("secret");
  QVERIFY(!path.isEmpty());
  QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
  // Asked after the read permission is taken away: an account such as root can still open the
  // file, and then there is no failure to test.
  if (::access(QFile::encodeName(path).constData(), R_OK) == 0) {
    QSKIP("running with rights that read any file");
  }
  QTextDocument doc(kPrevious);
  const text::DocumentLoadResult result = text::LoadDocumentFile(path, doc);
  QVERIFY(!result.ok);
  QVERIFY2(result.error.contains(S(u"无法打开")), qPrintable(result.error));
  QCOMPARE(doc.toPlainText(), kPrevious);
}

void DocumentReaderTest::plainTextOfDocument() {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  cursor.insertText(S(u"one"));
  cursor.insertBlock();
  cursor.insertBlock();
  // U+2028 is a line break inside a block and must come out as \r\n. The no-break space must
  // survive, where QTextDocument::toPlainText would turn it into an ordinary space.
  cursor.insertText(S(u"three\u2028still three\u00A0nbsp"));
  QCOMPARE(text::DocumentPlainText(doc), S(u"one\r\n\r\nthree\r\nstill three\u00A0nbsp"));

  // A new document already has one empty block, which must give no text and no line break.
  QTextDocument empty;
  QCOMPARE(text::DocumentPlainText(empty), QString());
}

QTEST_MAIN(DocumentReaderTest)
#include "tst_document_reader.moc"
