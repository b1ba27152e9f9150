// A document's paragraphs, the parts they are sent in, and the translations
// placed back on their paragraphs whatever the service does to the breaks.
#include "core/core.h"
#include "text/text.h"

#include <QtTest>
#include <functional>

namespace {

// Takes a UTF-16 literal up to its terminating null. A character such as \U0001D400 becomes a
// surrogate pair, so one code point fills two QChars.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Puts each text on page 0 with no box; grouping and alignment are compared by text and index
// alone.
QList<core::Segment> Paragraphs(const QStringList& texts) {
  QList<core::Segment> segments;
  for (const QString& text : texts) segments.append({text, 0, std::nullopt});
  return segments;
}

// Services as they treat line breaks. Each translates a line by
// upper-casing it (Latin) or reversing it (other scripts).
QString TranslateLine(const QString& line) {
  // One character at or above U+2E80 makes the whole line non-Latin and so reversed. An empty line
  // counts as Latin and stays empty, which keeps the blank lines between paragraphs.
  bool latin = true;
  for (const QChar c : line) latin = latin && c.unicode() < 0x2E80;
  if (latin) return line.toUpper();
  QString reversed = line;
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

// Empty entries are kept: "a\n\nb" gives "a", "" and "b", so joining with one line feed restores
// the same breaks.
QStringList LinesOf(const QString& text) { return text.split(u'\n'); }

// Translates line by line first and then spoils only the breaks, so the words coming back stay
// predictable whichever kind is chosen.
QString Service(const QString& kind, const QString& sent) {
  QStringList lines;
  for (const QString& line : LinesOf(sent)) lines.append(TranslateLine(line));
  if (kind == u"keeps breaks") return lines.join(u'\n');
  if (kind == u"single breaks") {
    // The blank lines between paragraphs go, and what is left is joined by single CRLFs. The
    // number of non-empty lines still equals the number of paragraphs.
    lines.removeAll(QString());
    return lines.join(QStringLiteral("\r\n"));
  }
  if (kind == u"merges two paragraphs") {
    lines.removeAll(QString());
    // Four paragraphs come back as three: "ONE A TWO B", "THREE C", "FOUR D". A part of a single
    // paragraph is left as it is, which is where the halving ends.
    if (lines.size() >= 2) lines[0] += u' ' + lines.takeAt(1);
    return lines.join(QStringLiteral("\n\n"));
  }
  if (kind == u"breaks a paragraph") {
    // Its first paragraph comes back as two lines.
    lines.removeAll(QString());
    // Reads the first line without a check, so the sent text must hold at least one non-empty
    // line. "ONE A" turns into "ONE" and "A" on two lines; a first line without a blank stays
    // whole.
    const qsizetype blank = lines[0].indexOf(u' ');
    if (blank > 0) lines[0] = lines[0].left(blank) + u'\n' + lines[0].mid(blank + 1);
    return lines.join(QStringLiteral("\n\n"));
  }
  if (kind == u"empty") return QString();
  // A misspelt kind ends here, and its text matches no expected translation, so the row fails
  // instead of passing unnoticed.
  return QStringLiteral("unknown service");
}

// A bare braced list cannot be an operand of <<, and the value streamed into a row must have
// exactly the column's type, QList<int>.
QList<int> Indices(std::initializer_list<int> list) { return QList<int>(list); }

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The tests follow a document's path: text or pages cut into segments, segments grouped
// into parts under a limit, and answers placed back by paragraph index.
class PartsTest : public QObject {
  Q_OBJECT

 private slots:
  void segmentsOfText();
  void segmentsOfPages_data();
  void segmentsOfPages();
  void grouping_data();
  void grouping();
  void alignment_data();
  void alignment();
  void memoryFillsParagraphs();
};

// The input mixes CRLF, LF and a lone CR as line ends. Lines that are empty or hold only blanks
// give no segment, the outer blanks of a line are trimmed, and the page number passed in lands on
// every segment.
void PartsTest::segmentsOfText() {
  const QList<core::Segment> segments =
      core::SegmentsOfText(QStringLiteral("  First line.\r\n\r\n \t\r\nSecond\nThird\r"), 3);
  // A failed QCOMPARE returns from the test, so the indexing below is not reached with too few
  // segments.
  QCOMPARE(segments.size(), 3);
  QCOMPARE(segments[0].text, QStringLiteral("First line."));
  QCOMPARE(segments[1].text, QStringLiteral("Second"));
  QCOMPARE(segments[2].text, QStringLiteral("Third"));
  for (const core::Segment& segment : segments) {
    QCOMPARE(segment.page, 3);
    QVERIFY(!segment.box);
  }
}

void PartsTest::segmentsOfPages_data() {
  QTest::addColumn<QStringList>("pages");
  QTest::addColumn<QStringList>("texts");
  // Holds the index of the page each segment starts on, counted from 0.
  QTest::addColumn<QList<int>>("pageOfEach");

  QTest::newRow("one paragraph a page")
      << QStringList{QStringLiteral("Hello world.\r\n"), QStringLiteral("Good morning.\r\n")}
      << QStringList{QStringLiteral("Hello world."), QStringLiteral("Good morning.")} << Indices({0, 1});
  QTest::newRow("a sentence running on to the next page stays on the first")
      << QStringList{QStringLiteral("Short one.\r\nA sentence that\r\n"),
                     QStringLiteral("goes on here.\r\nLast one.")}
      << QStringList{QStringLiteral("Short one."), QStringLiteral("A sentence that goes on here."),
                     QStringLiteral("Last one.")}
      << Indices({0, 0, 1});
  // Empty pages still count: "Two." is expected on page 3, not on page 1.
  QTest::newRow("empty pages between")
      << QStringList{QStringLiteral("One."), QString(), QStringLiteral("  \r\n"), QStringLiteral("Two.")}
      << QStringList{QStringLiteral("One."), QStringLiteral("Two.")} << Indices({0, 3});
  // The second sentence begins on page 0 and ends on page 1, so it belongs to page 0, with a blank
  // where the pages were joined. The radical U+2F08 comes out as the ordinary character 人.
  QTest::newRow("chinese sentences split, radicals unified")
      << QStringList{S(u"第一句。第二\r\n"), S(u"句。\u2F08们。")}
      << QStringList{S(u"第一句。"), S(u"第二 句。"), S(u"人们。")} << Indices({0, 0, 1});
  // The first page is three code points but five UTF-16 units long. Mixing the two counts while
  // mapping text back to pages could put the second segment on the wrong page.
  QTest::newRow("characters outside the basic plane count once")
      << QStringList{S(u"\U0001D400\U0001D401.\r\n"), S(u"\U0001D402 x.")}
      << QStringList{S(u"\U0001D400\U0001D401."), S(u"\U0001D402 x.")} << Indices({0, 1});
}

void PartsTest::segmentsOfPages() {
  QFETCH(QStringList, pages);
  QFETCH(QStringList, texts);
  QFETCH(QList<int>, pageOfEach);
  const QList<core::Segment> segments = core::SegmentsOfPages(pages);
  QStringList gotTexts;
  QList<int> gotPages;
  for (const core::Segment& segment : segments) {
    gotTexts.append(segment.text);
    gotPages.append(segment.page);
  }
  QCOMPARE(gotTexts, texts);
  QCOMPARE(gotPages, pageOfEach);
  // The same pages give the same segments.
  QCOMPARE(core::SegmentsOfPages(pages), segments);
}

void PartsTest::grouping_data() {
  QTest::addColumn<QStringList>("paragraphs");
  // The rows write qsizetype(100) rather than 100, because a plain int would not match this
  // column's type.
  QTest::addColumn<qsizetype>("limit");
  QTest::addColumn<QStringList>("sent");

  QTest::newRow("all in one part")
      << QStringList{QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")} << qsizetype(100)
      << QStringList{QStringLiteral("One.\n\nTwo.\n\nThree.")};
  // 4 + 2 + 4 = 10: the two line feeds between paragraphs count towards the limit, and a part may
  // fill it completely.
  QTest::newRow("exactly at the limit, breaks counted")
      << QStringList{QStringLiteral("One."), QStringLiteral("Two.")} << qsizetype(10)
      << QStringList{QStringLiteral("One.\n\nTwo.")};
  QTest::newRow("one over the limit starts a new part")
      << QStringList{QStringLiteral("One."), QStringLiteral("Two.")} << qsizetype(9)
      << QStringList{QStringLiteral("One."), QStringLiteral("Two.")};
  // Two paragraphs take 4 + 2 + 4 = 10 code points; the third would bring the part to 16.
  QTest::newRow("chinese counted in code points")
      << QStringList{S(u"第一段。"), S(u"第二段。"), S(u"第三段。")} << qsizetype(10)
      << QStringList{S(u"第一段。\n\n第二段。"), S(u"第三段。")};
  // "Three four." has 11 characters and fits alone, while "One two. Three four." has 20. "Hi."
  // cannot share a part with "One two." either, since 3 + 2 + 8 = 13.
  QTest::newRow("a paragraph over the limit cut at sentence ends")
      << QStringList{QStringLiteral("Hi."), QStringLiteral("One two. Three four. Five six."), QStringLiteral("Bye.")}
      << qsizetype(12)
      << QStringList{QStringLiteral("Hi."), QStringLiteral("One two."), QStringLiteral("Three four."),
                     QStringLiteral("Five six."), QStringLiteral("Bye.")};
  QTest::newRow("a chinese paragraph over the limit")
      << QStringList{S(u"第一句话。第二句话。第三句话。")} << qsizetype(6)
      << QStringList{S(u"第一句话。"), S(u"第二句话。"), S(u"第三句话。")};
  QTest::newRow("empty paragraphs are not sent")
      << QStringList{QString(), QStringLiteral("a"), QStringLiteral(" \t"), QStringLiteral("b")} << qsizetype(100)
      << QStringList{QStringLiteral("a\n\nb")};
  // Line feeds in a part then stand only between paragraphs, so the lines of an answer can be
  // matched to paragraphs. A CRLF becomes one blank, not two.
  QTest::newRow("a paragraph's own line breaks become blanks")
      << QStringList{QStringLiteral("a\r\nb"), QStringLiteral("c")} << qsizetype(100)
      << QStringList{QStringLiteral("a b\n\nc")};
}

void PartsTest::grouping() {
  QFETCH(QStringList, paragraphs);
  QFETCH(qsizetype, limit);
  QFETCH(QStringList, sent);
  QStringList got;
  for (const core::Part& part : core::GroupIntoParts(Paragraphs(paragraphs), limit)) {
    // Checks the limit on its own, in code points, so a row whose expected parts were too long
    // would fail as well.
    QVERIFY2(text::CodePointCount(part.text) <= limit, qPrintable(part.text));
    got.append(part.text);
  }
  QCOMPARE(got, sent);
}

void PartsTest::alignment_data() {
  QTest::addColumn<QStringList>("paragraphs");
  QTest::addColumn<qsizetype>("limit");
  QTest::addColumn<QString>("service");
  QTest::addColumn<QStringList>("translations");
  // Counts every part given to the service, repeats included. When three paragraphs come back as
  // four lines, that is 1 whole part, 2 halves and 2 singles from the second half: 5.
  QTest::addColumn<int>("sends");

  const QStringList four{QStringLiteral("one a"), QStringLiteral("two b"), QStringLiteral("three c"),
                         QStringLiteral("four d")};
  const QStringList fourUpper{QStringLiteral("ONE A"), QStringLiteral("TWO B"), QStringLiteral("THREE C"),
                              QStringLiteral("FOUR D")};
  QTest::newRow("one for one") << four << qsizetype(1000) << QStringLiteral("keeps breaks") << fourUpper << 1;
  QTest::newRow("blank lines collapsed by the service")
      << four << qsizetype(1000) << QStringLiteral("single breaks") << fourUpper << 1;
  // 4 -> 2 + 2 -> 1 + 1 + 1 + 1: seven sends.
  QTest::newRow("fewer paragraphs back: halved down to one")
      << four << qsizetype(1000) << QStringLiteral("merges two paragraphs") << fourUpper << 7;
  // 3 come back as 4: halves [one] and [two, three]; the single one is
  // taken whole, its lines joined.
  QTest::newRow("more paragraphs back")
      << QStringList{QStringLiteral("one a"), QStringLiteral("two b"), QStringLiteral("three c")} << qsizetype(1000)
      << QStringLiteral("breaks a paragraph")
      << QStringList{QStringLiteral("ONE A"), QStringLiteral("TWO B"), QStringLiteral("THREE C")} << 5;
  // "Hi." and the three sentences go out as four parts; the three answers return to one paragraph,
  // joined by blanks.
  QTest::newRow("a paragraph over the limit, pieces joined")
      << QStringList{QStringLiteral("Hi."), QStringLiteral("One two. Three four. Five six.")} << qsizetype(12)
      << QStringLiteral("keeps breaks")
      << QStringList{QStringLiteral("HI."), QStringLiteral("ONE TWO. THREE FOUR. FIVE SIX.")} << 4;
  // Each piece is reversed by itself, but the pieces keep their order.
  QTest::newRow("chinese, pieces joined without blanks")
      << QStringList{S(u"第一句话。第二句话。"), S(u"短。")} << qsizetype(6) << QStringLiteral("keeps breaks")
      << QStringList{S(u"。话句一第。话句二第"), S(u"。短")} << 3;
  QTest::newRow("empty paragraphs stay empty and are not sent")
      << QStringList{QStringLiteral("a"), QString(), QStringLiteral("   "), QStringLiteral("b")} << qsizetype(100)
      << QStringLiteral("keeps breaks")
      << QStringList{QStringLiteral("A"), QString(), QString(), QStringLiteral("B")} << 1;
  // One send for both and one for each half. An empty answer for a single paragraph is accepted as
  // its translation, so the halving stops.
  QTest::newRow("an empty result: halved, then each paragraph empty")
      << QStringList{QStringLiteral("a"), QStringLiteral("b")} << qsizetype(100) << QStringLiteral("empty")
      << QStringList{QString(), QString()} << 3;
}

// Plays the sender: takes a part from the queue, has the service translate it, and hands the
// answer to accept(), which returns the parts to send again, or none once the answer is placed.
void PartsTest::alignment() {
  QFETCH(QStringList, paragraphs);
  QFETCH(qsizetype, limit);
  QFETCH(QString, service);
  QFETCH(QStringList, translations);
  QFETCH(int, sends);

  core::Alignment alignment(Paragraphs(paragraphs), limit);
  QList<core::Part> queue = alignment.parts();
  int sent = 0;
  while (!queue.isEmpty()) {
    const core::Part part = queue.takeFirst();
    QVERIFY(text::CodePointCount(part.text) <= limit);
    ++sent;
    const QList<core::Part> again = alignment.accept(part, Service(service, part.text));
    // Prepending from last to first keeps the repeated parts in order, ahead of those not yet
    // sent.
    for (qsizetype i = again.size(); i-- > 0;) queue.prepend(again[i]);
    // Ends the loop with a failure should accept() keep returning parts.
    QVERIFY(sent < 100);
  }
  QCOMPARE(sent, sends);
  QStringList got;
  for (int i = 0; i < paragraphs.size(); ++i) {
    QVERIFY2(alignment.isTranslated(i), qPrintable(QString::number(i)));
    got.append(alignment.translation(i));
  }
  QCOMPARE(got, translations);
  // Blank paragraphs were whole from the start; the others finished once each.
  QList<int> finished = alignment.takeFinished();
  // Sorted because paragraphs need not finish in document order.
  std::sort(finished.begin(), finished.end());
  QList<int> sendable;
  for (int i = 0; i < paragraphs.size(); ++i)
    if (!text::IsBlank(paragraphs[i])) sendable.append(i);
  QCOMPARE(finished, sendable);
  // Taking the finished indices empties the list, so each one is reported once.
  QVERIFY(alignment.takeFinished().isEmpty());
}

// A translation can be set without any part being sent. It counts as translated and is reported as
// finished just like an accepted answer, while paragraph 0 stays out of the list.
void PartsTest::memoryFillsParagraphs() {
  core::Alignment alignment(Paragraphs({QStringLiteral("a"), QStringLiteral("b")}), 100);
  QVERIFY(!alignment.isTranslated(1));
  // An unfinished paragraph also reads as an empty string; only isTranslated() tells it from one
  // whose translation is empty.
  QCOMPARE(alignment.translation(1), QString());
  alignment.setTranslation(1, QStringLiteral("乙"));
  QVERIFY(alignment.isTranslated(1));
  QCOMPARE(alignment.translation(1), QStringLiteral("乙"));
  QCOMPARE(alignment.takeFinished(), QList<int>{1});
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PartsTest)
#include "tst_parts.moc"
