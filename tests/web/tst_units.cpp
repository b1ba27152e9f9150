// The parts of web/ that need no page: settings, the list text form, code
// point counting, the script argument literal, the result element ids and
// the sites a page may take the browser to.

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "text/text.h"
#include "web/line_list.h"
#include "web/page_driver.h"
#include "web/result_collector.h"
#include "web/service_settings.h"
#include "web/service_sites.h"
#include "web/translators.h"

// These tests call functions directly and share no fields. The environment is the one thing that
// outlives a test, so both settings tests set or unset all four variables themselves and do not
// rely on their order.
class UnitsTest : public QObject {
  Q_OBJECT
 private slots:
  void parseRoot_data();
  void parseRoot();
  void settingsFromEnvironment();
  void settingsDefaults();
  void linesToText_data();
  void linesToText();
  void textToLines_data();
  void textToLines();
  void codePoints_data();
  void codePoints();
  void jsonLiteralKeepsTextInsideItsString_data();
  void jsonLiteralKeepsTextInsideItsString();
  void resultElementIds();
  void serviceSites_data();
  void serviceSites();
};

void UnitsTest::parseRoot_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QUrl>("expected");
  QTest::newRow("host only means https") << "fanyi.example.com" << QUrl("https://fanyi.example.com");
  QTest::newRow("http with port") << "http://127.0.0.1:8080" << QUrl("http://127.0.0.1:8080");
  QTest::newRow("path dropped") << "https://t.example.com/some/path?q=1#x" << QUrl("https://t.example.com");
  // Without a scheme, the whole text counts as host and port, so the number survives when https is
  // put in front.
  QTest::newRow("host and port") << "127.0.0.1:9000" << QUrl("https://127.0.0.1:9000");
  QTest::newRow("surrounding blanks") << "  http://a.example  " << QUrl("http://a.example");
  QTest::newRow("empty") << "" << QUrl();
  QTest::newRow("other scheme") << "file:///etc/passwd" << QUrl();
  // The slashes give this one something that looks like a host, and it must still be refused for
  // its scheme. A refused value is an empty URL.
  QTest::newRow("javascript") << "javascript://alert(1)" << QUrl();
}

void UnitsTest::parseRoot() {
  QFETCH(QString, value);
  QFETCH(QUrl, expected);
  QCOMPARE(web::ServiceSettings::ParseRoot(value), expected);
}

void UnitsTest::settingsFromEnvironment() {
  // The three addresses take different ways through the parsing: used as it is, completed with
  // https, and cut back to its root.
  qputenv("QUORVEL_TRANSLATOR1_URL", "http://127.0.0.1:1111");
  qputenv("QUORVEL_TRANSLATOR2_URL", "127.0.0.1:2222");
  qputenv("QUORVEL_TRANSLATOR3_URL", "http://127.0.0.1:3333/x");
  qputenv("QUORVEL_PAGE_TIMEOUT_MS", "1234");
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QCOMPARE(s.translator1Root, QUrl("http://127.0.0.1:1111"));
  QCOMPARE(s.translator2Root, QUrl("https://127.0.0.1:2222"));
  QCOMPARE(s.translator3Root, QUrl("http://127.0.0.1:3333"));
  QCOMPARE(s.pageTimeoutMs, 1234);
}

void UnitsTest::settingsDefaults() {
  qunsetenv("QUORVEL_TRANSLATOR1_URL");
  // Unset and unusable values must end the same way, with the default. The negative time below is
  // the same case for the number.
  qputenv("QUORVEL_TRANSLATOR2_URL", "not a url at all ://");
  qunsetenv("QUORVEL_TRANSLATOR3_URL");
  qputenv("QUORVEL_PAGE_TIMEOUT_MS", "-5");
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  // Only the form of the defaults is checked, a bare https root with a host, so an address can
  // change without touching this test.
  for (const QUrl& root : {s.translator1Root, s.translator2Root, s.translator3Root}) {
    QCOMPARE(root.scheme(), QStringLiteral("https"));
    QVERIFY(!root.host().isEmpty());
    QVERIFY(root.path().isEmpty());
  }
  QCOMPARE(s.pageTimeoutMs, 60000);
}

void UnitsTest::linesToText_data() {
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("text");
  QTest::newRow("empty list") << QStringList{} << "";
  // Each entry is closed by CR LF rather than separated by it, which keeps a list with one empty
  // line apart from an empty list.
  QTest::newRow("one empty line") << QStringList{""} << "\r\n";
  QTest::newRow("two lines") << QStringList{"a", "b"} << "a\r\nb\r\n";
  // Breaks inside an entry pass through unchanged, so this gives the same text as three separate
  // entries would; the original list cannot be told from the text.
  QTest::newRow("page with its own breaks") << QStringList{"a\r\nb", "c"} << "a\r\nb\r\nc\r\n";
}

void UnitsTest::linesToText() {
  QFETCH(QStringList, lines);
  QFETCH(QString, text);
  QCOMPARE(web::LinesToText(lines), text);
}

void UnitsTest::textToLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("empty") << "" << QStringList{};
  QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
  QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
  QTest::newRow("lone LF") << "a\nb" << QStringList{"a", "b"};
  // Only CR followed by LF is one break. Here LF ends "a" and CR then ends an empty line before
  // "b".
  QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
  QTest::newRow("final break ends the last line") << "a\r\n" << QStringList{"a"};
  // A break ends a line and does not start another: the first ends "a", the second ends an empty
  // line, and nothing follows.
  QTest::newRow("blank last line") << "a\r\n\r\n" << QStringList{"a", ""};
  QTest::newRow("only a break") << "\n" << QStringList{""};
}

void UnitsTest::textToLines() {
  QFETCH(QString, text);
  QFETCH(QStringList, lines);
  QCOMPARE(web::TextToLines(text), lines);
}

void UnitsTest::codePoints_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("keep");
  QTest::addColumn<QString>("kept");
  // One code point stored as two UTF-16 units. In the second row the string has four units but
  // counts 3, and keeping 2 code points returns three units.
  const QString pair = QString::fromUtf16(u"\xD83D\xDE00");
  QTest::newRow("ascii") << "abcdef" << 6 << 3 << "abc";
  QTest::newRow("pair counts once") << "a" + pair + "b" << 3 << 2 << "a" + pair;
  QTest::newRow("pair never split") << pair + pair << 2 << 1 << pair;
  // A surrogate without its partner counts as a code point of its own and is kept as it is,
  // neither dropped nor joined to the next character.
  QTest::newRow("lone high surrogate counts once") << QString::fromUtf16(u"\xD800z", 2) << 2 << 1
                                                   << QString::fromUtf16(u"\xD800", 1);
  // Asking for more than there is returns the whole text.
  QTest::newRow("keep more than there is") << "ab" << 2 << 5 << "ab";
}

void UnitsTest::codePoints() {
  QFETCH(QString, text);
  QFETCH(int, count);
  QFETCH(int, keep);
  QFETCH(QString, kept);
  QCOMPARE(text::CodePointCount(text), count);
  QCOMPARE(text::FirstCodePoints(text, keep), kept);
}

void UnitsTest::jsonLiteralKeepsTextInsideItsString_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("script end") << "</script><!--";
  QTest::newRow("quotes") << "\"'`\\";
  QTest::newRow("separators") << QString::fromUtf16(u"\u2028\u2029");
  // The length is given because the text begins with a zero character, which would otherwise end
  // it at once.
  QTest::newRow("controls") << QString::fromUtf16(u"\0\r\n\t", 4);
  QTest::newRow("chinese") << "中文";
  QTest::newRow("lone surrogate") << QString::fromUtf16(u"a\xD800b", 3);
  QTest::newRow("quote inside") << "\"]; alert(1); [\"";
}

void UnitsTest::jsonLiteralKeepsTextInsideItsString() {
  QFETCH(QString, text);
  const QString literal = web::PageDriver::JsonArrayLiteral({QStringLiteral("id"), text});
  // Raw control characters are not valid inside a JSON string, and U+2028 and U+2029 end a line in
  // older JavaScript, so all of them must appear only as escapes.
  for (const QChar c : literal) {
    QVERIFY(c.unicode() >= 0x20);
    QVERIFY(c.unicode() != 0x2028 && c.unicode() != 0x2029);
  }
  QVERIFY(literal.startsWith(QStringLiteral("[\"id\",\"")));
  QVERIFY(literal.endsWith(QStringLiteral("\"]")));
  const QJsonArray parsed = QJsonDocument::fromJson(literal.toUtf8()).array();
  // An unescaped quote would close the string early and leave invalid JSON or a different number
  // of elements. Two elements, with the text unchanged, show that it stayed inside.
  QCOMPARE(parsed.size(), 2);
  QCOMPARE(parsed[1].toString(), text);
}

void UnitsTest::resultElementIds() {
  QCOMPARE(web::ResultElementId(0), QStringLiteral("outputText"));
  QCOMPARE(web::ResultElementId(1), QStringLiteral("result_box"));
  QCOMPARE(web::ResultElementId(2), QStringLiteral("translated-text"));
  // The ids count from 0, and a number past the last one gives an empty string instead of another
  // page's id.
  QVERIFY(web::ResultElementId(3).isEmpty());
  QVERIFY(web::ResultElementId(255).isEmpty());
}

void UnitsTest::serviceSites_data() {
  QTest::addColumn<QUrl>("root");
  QTest::addColumn<QUrl>("target");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("same host, other path") << QUrl("https://fanyi.youdao.com") << QUrl("https://fanyi.youdao.com/x?y") << true;
  // Hosts match when they share the registrable domain, google.com here, even if neither contains
  // the other.
  QTest::newRow("consent page of the domain") << QUrl("https://translate.google.com")
                                              << QUrl("https://consent.google.com/ml") << true;
  QTest::newRow("bare domain") << QUrl("https://fanyi.youdao.com") << QUrl("https://youdao.com/") << true;
  QTest::newRow("other scheme of the host") << QUrl("https://a.example.com") << QUrl("http://a.example.com") << true;
  QTest::newRow("country second level") << QUrl("https://a.example.co.uk") << QUrl("https://b.example.co.uk") << true;
  // co.uk is a public suffix, so the last two labels are not enough: example.co.uk and other.co.uk
  // are different sites.
  QTest::newRow("another site under co.uk") << QUrl("https://a.example.co.uk") << QUrl("https://other.co.uk") << false;
  QTest::newRow("look-alike domain") << QUrl("https://translate.yandex.com") << QUrl("https://yandex.com.evil.net") << false;
  // An address is compared as a whole and names are not looked up, so localhost does not match
  // 127.0.0.1. The next row shows that the port plays no part.
  QTest::newRow("ip address, other host") << QUrl("http://127.0.0.1:5000") << QUrl("http://localhost:5000") << false;
  QTest::newRow("ip address, other port") << QUrl("http://127.0.0.1:5000") << QUrl("http://127.0.0.1:6000/") << true;
  // Cutting off the first label, as for a domain name, would make no sense for an address; these
  // two share their beginning and are still different hosts.
  QTest::newRow("neighbouring ip") << QUrl("http://10.0.0.1") << QUrl("http://10.0.0.2/") << false;
  QTest::newRow("local file") << QUrl("https://fanyi.youdao.com") << QUrl("file:///etc/passwd") << false;
  QTest::newRow("data url") << QUrl("https://fanyi.youdao.com") << QUrl("data:text/html,hi") << false;
}

void UnitsTest::serviceSites() {
  QFETCH(QUrl, root);
  QFETCH(QUrl, target);
  QFETCH(bool, allowed);
  // The root under test comes second, so the function has to look beyond the first one. The
  // refused rows show at the same time that the unrelated root lets none of them in.
  QCOMPARE(web::IsServiceSite(target, {QUrl("https://unrelated.example.org"), root}), allowed);
}

QTEST_MAIN(UnitsTest)
#include "tst_units.moc"
