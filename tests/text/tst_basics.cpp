// Trimming, blank test, GB18030 byte counts and the extension test.
#include "text/text.h"

#include <QtTest>

namespace {
// Reads up to the first NUL, so a text that contains one has to be built another way.
QString S(const char16_t* s) { return QString::fromUtf16(s); }
}  // namespace

// Qt Test runs each _data slot first and then the slot of the same name once per row. QFETCH finds
// a column by its name and type, so both must match the addColumn call.
class BasicsTest : public QObject {
  Q_OBJECT

 private slots:
  void trim_data();
  void trim();
  void gb18030ByteCount_data();
  void gb18030ByteCount();
  void extension_data();
  void extension();
  void splitIntoParts_data();
  void splitIntoParts();
};

void BasicsTest::trim_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("trimmed");
  QTest::addColumn<bool>("blank");

  QTest::newRow("empty") << QString() << QString() << true;
  QTest::newRow("spaces and breaks") << S(u" \t\r\n ") << QString() << true;
  // The length is given explicitly. Together with the DEL row this fixes the boundary: codes up to
  // 32 are trimmed, 127 is not.
  QTest::newRow("all control codes up to 32")
      << QString::fromLatin1("\x01\x02\x1f\x20\x0b\x0c", 6) << QString() << true;
  // Built from a QChar because S would stop at the NUL and only repeat the empty row.
  QTest::newRow("NUL counts as blank") << QString(QChar(0)) << QString() << true;
  QTest::newRow("word inside blanks") << S(u"  ab c \r\n") << S(u"ab c") << false;
  QTest::newRow("inner blanks stay") << S(u"a \r\n b") << S(u"a \r\n b") << false;
  QTest::newRow("DEL is not trimmed") << S(u"\x7f") << S(u"\x7f") << false;
  QTest::newRow("no-break space is not trimmed") << S(u"\u00a0x\u00a0") << S(u"\u00a0x\u00a0") << false;
  QTest::newRow("ideographic space is not trimmed") << S(u"\u3000") << S(u"\u3000") << false;
  QTest::newRow("chinese") << S(u"\r\n中文 ") << S(u"中文") << false;
  // The emoji is a surrogate pair, and neither half may be taken for a blank.
  QTest::newRow("emoji at the edges") << S(u" \U0001F600 ") << S(u"\U0001F600") << false;
}

void BasicsTest::trim() {
  QFETCH(QString, input);
  QFETCH(QString, trimmed);
  QFETCH(bool, blank);
  QCOMPARE(text::Trim(input), trimmed);
  QCOMPARE(text::IsBlank(input), blank);
}

void BasicsTest::gb18030ByteCount_data() {
  QTest::addColumn<QString>("input");
  // The rows must stream exactly this type, hence the qsizetype(...) around each number.
  QTest::addColumn<qsizetype>("bytes");

  QTest::newRow("empty") << QString() << qsizetype(0);
  QTest::newRow("ascii") << S(u"abc 123") << qsizetype(7);
  QTest::newRow("chinese, two bytes each as in code page 936") << S(u"中文翻译") << qsizetype(8);
  QTest::newRow("full-width punctuation") << S(u"。，！") << qsizetype(6);
  // Two ideographs of two bytes and five letters make 4 + 5 = 9; one more letter in the next row
  // makes ten.
  QTest::newRow("nine bytes short of the threshold") << S(u"中文abcde") << qsizetype(9);
  QTest::newRow("ten bytes") << S(u"中文abcdef") << qsizetype(10);
  // Code page 936 has the euro sign as a single byte, so this row tells the two encodings apart.
  QTest::newRow("euro sign, two bytes in GB18030") << S(u"\u20ac") << qsizetype(2);
  // Two UTF-16 units but one character: counting each half by itself would go wrong here.
  QTest::newRow("emoji, four bytes") << S(u"\U0001F600") << qsizetype(4);
  QTest::newRow("extension B ideograph, four bytes") << S(u"\U00020000") << qsizetype(4);
  // Hangul lies inside the basic plane, so four bytes are not limited to surrogate pairs.
  QTest::newRow("korean hangul, four bytes") << S(u"\uD55C") << qsizetype(4);
}

void BasicsTest::gb18030ByteCount() {
  QFETCH(QString, input);
  QFETCH(qsizetype, bytes);
  QCOMPARE(text::Gb18030ByteCount(input), bytes);
}

void BasicsTest::extension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("extension");
  QTest::addColumn<bool>("isPdf");

  QTest::newRow("lower case") << S(u"C:\\docs\\a.pdf") << S(u".PDF") << true;
  QTest::newRow("mixed case") << S(u"report.Pdf") << S(u".PDF") << true;
  QTest::newRow("upper case") << S(u"/home/u/A.PDF") << S(u".PDF") << true;
  QTest::newRow("last dot counts") << S(u"a.pdf.txt") << S(u".TXT") << false;
  QTest::newRow("pdf before last dot") << S(u"a.txt.pdf") << S(u".PDF") << true;
  QTest::newRow("no dot") << S(u"README") << QString() << false;
  QTest::newRow("empty path") << QString() << QString() << false;
  // A separator after the last dot means the file name has no extension. This row and the next two
  // cover the backslash, the slash and the colon.
  QTest::newRow("dot in a folder, backslash") << S(u"C:\\my.pdf\\file") << QString() << false;
  QTest::newRow("dot in a folder, slash") << S(u"a.pdf/b") << QString() << false;
  QTest::newRow("dot before a colon") << S(u"x.pdf:stream") << QString() << false;
  // A final dot gives "." and not an empty string, unlike a name with no dot.
  QTest::newRow("dot at end") << S(u"name.") << S(u".") << false;
  QTest::newRow("only an extension") << S(u".pdf") << S(u".PDF") << true;
  QTest::newRow("hidden folder then no dot") << S(u"/home/.config/file") << QString() << false;
  // The trailing space belongs to the extension, so ".PDF " is not equal to ".PDF".
  QTest::newRow("pdf with trailing space") << S(u"a.pdf ") << S(u".PDF ") << false;
  QTest::newRow("pdfx") << S(u"a.pdfx") << S(u".PDFX") << false;
  QTest::newRow("chinese name") << S(u"D:\\资料\\说明书.pdf") << S(u".PDF") << true;
  QTest::newRow("non-ASCII letters keep their case")
      << S(u"a.pdfé") << S(u".PDFé") << false;
  // A locale-aware upper-casing would turn "ı" into "I" and "ﬀ" into "FF".
  QTest::newRow("dotless i is no i") << S(u"a.pdı") << S(u".PDı") << false;
  QTest::newRow("full-width letters stay") << S(u"a.ｐｄｆ") << S(u".ｐｄｆ") << false;
}

void BasicsTest::extension() {
  QFETCH(QString, path);
  QFETCH(QString, extension);
  QFETCH(bool, isPdf);
  QCOMPARE(text::ExtensionOf(path), extension);
  QCOMPARE(text::HasPdfExtension(path), isPdf);
}

// Parts of at most N code points that join up to the text, cut where a
// reader would: after a line break or sentence end, else after a space.
void BasicsTest::splitIntoParts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("limit");
  QTest::addColumn<QStringList>("parts");
  // The two surrogate halves of one emoji: two UTF-16 units that count as one code point against
  // the limit.
  const QString pair = QString::fromUtf16(u"\xD83D\xDE00");
  // Exactly nine code points, so the text stays whole although a sentence ends inside it.
  QTest::newRow("fits whole") << "One. Two." << 9 << QStringList{"One. Two."};
  // An empty text gives no parts at all, not one empty part.
  QTest::newRow("empty") << "" << 5 << QStringList{};
  // Each of the first two lines takes six code points with its CR LF, so the first part fills the
  // limit of 12 exactly.
  QTest::newRow("after the last line break")
      << "One.\r\nTwo.\r\nThree" << 12 << QStringList{"One.\r\nTwo.\r\n", "Three"};
  QTest::newRow("sentence end keeps its space")
      << "One two. Three four" << 12 << QStringList{"One two. ", "Three four"};
  // The first cut comes after four characters, at the sentence end. The remaining seven have no
  // place to break, so they are cut at six.
  QTest::newRow("chinese sentence end")
      << QString::fromUtf16(u"第一句。第二句很长很长") << 6
      << QStringList{QString::fromUtf16(u"第一句。"), QString::fromUtf16(u"第二句很长很"), QString::fromUtf16(u"长")};
  QTest::newRow("no sentence end: after a space")
      << "alpha beta gamma" << 12 << QStringList{"alpha beta ", "gamma"};
  QTest::newRow("one long word: where the limit falls") << "abcdefgh" << 3 << QStringList{"abc", "def", "gh"};
  // "ab" and one emoji are three code points but four UTF-16 units; a limit counted in units would
  // fall inside the pair.
  QTest::newRow("a pair is never split")
      << "ab" + pair + pair << 3 << QStringList{"ab" + pair, pair};
  // The first eight characters are "pi is 3.", which ends in a dot. The cut must go back to the
  // space after "is", and the remaining seven then fit.
  QTest::newRow("decimal point inside a number is no sentence end")
      << "pi is 3.14 ok" << 8 << QStringList{"pi is ", "3.14 ok"};
}

void BasicsTest::splitIntoParts() {
  QFETCH(QString, text);
  QFETCH(int, limit);
  QFETCH(QStringList, parts);
  // The local variable does not hide the namespace, because lookup of a name before :: ignores
  // variables.
  QCOMPARE(text::SplitIntoParts(text, limit), parts);
}

// No GUI application is created, so the test runs without a display.
QTEST_GUILESS_MAIN(BasicsTest)
#include "tst_basics.moc"
