// Text that reaches a page through the real page driver and web engine, for
// a sample of hostile strings: made from the characters that break script
// literals, HTML and JSON, drawn with a fixed seed, plus a few written out.
// The page reports the UTF-16 units it received as hex (ASCII only, so the
// way back cannot blur them); reading the element back must give the text.
// The fuzz harness fuzz_json_arguments covers the encoder on many more
// inputs without a browser.

#include <QRandomGenerator>
#include <QtTest>
#include <memory>

#include "tests/support/local_http_server.h"
#include "web/hidden_browser.h"
#include "web/page_driver.h"

namespace {

// A text field, and beside it the units the page saw in its input event.
// The page also counts any script that runs besides its own handler.
const char kPage[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>echo</title></head><body>
<textarea id="box"></textarea><div id="units"></div><div id="alarms">0</div>
<script>
window.alarm = function () {
  const a = document.getElementById("alarms");
  a.textContent = String(Number(a.textContent) + 1);
};
document.getElementById("box").addEventListener("input", function (e) {
  const v = e.target.value;
  const hex = [];
  for (let i = 0; i < v.length; ++i) hex.push(v.charCodeAt(i).toString(16).padStart(4, "0"));
  document.getElementById("units").textContent = hex.join(" ");
});
</script></body></html>)HTML";

QString Units(const QString& s) {
  QStringList hex;
  for (const QChar c : s) hex.append(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
  return hex.join(u' ');
}

// A text area's value keeps line breaks as LF only.
QString AsTextAreaValue(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

bool HasLoneSurrogate(const QString& s) { return !s.isValidUtf16(); }

QList<QPair<QString, QString>> Samples() {
  QList<QPair<QString, QString>> samples = {
      {QStringLiteral("script close"), QStringLiteral("</script><script>alarm()</script>")},
      {QStringLiteral("string break-out"), QStringLiteral("\"]);alarm();//")},
      {QStringLiteral("single quotes"), QStringLiteral("');alarm();('")},
      {QStringLiteral("template"), QStringLiteral("`${alarm()}`")},
      {QStringLiteral("escaped quote"), QStringLiteral("\\\"];alarm();[\"\\")},
      {QStringLiteral("html comment"), QStringLiteral("<!-- --> <![CDATA[ ]]>")},
      {QStringLiteral("image onerror"), QStringLiteral("<img src=x onerror=alarm()>")},
      {QStringLiteral("ARGS placeholder"), QStringLiteral("ARGS ARGS ARGS")},
      {QStringLiteral("separators"), QString::fromUtf16(u"a\u2028b\u2029c\u0085d")},
      {QStringLiteral("NUL and controls"), QString::fromUtf16(u"a\0b\x01\x1f\x7f", 6)},
      {QStringLiteral("emoji and CJK"), QString::fromUtf16(u"翻译😀𠀀ｔｅｓｔ")},
      {QStringLiteral("lone high"), QString::fromUtf16(u"x\xD800y", 3)},
      {QStringLiteral("lone low"), QString::fromUtf16(u"x\xDC00y", 3)},
      {QStringLiteral("reversed pair"), QString::fromUtf16(u"\xDE00\xD83D", 2)},
      {QStringLiteral("BOM and noncharacters"), QString::fromUtf16(u"\uFEFF\uFFFE\uFFFF")},
      {QStringLiteral("empty"), QString()},
  };
  // Pieces that mean something to JavaScript, HTML or JSON, and odd units.
  const QStringList alphabet = {
      QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("`"), QStringLiteral("\\"),
      QStringLiteral("</script>"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("&"),
      QStringLiteral("${"), QStringLiteral("}"), QStringLiteral("\\u0022"), QStringLiteral("\r\n"),
      QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\t"), QString(QChar(0)),
      QString(QChar(0x2028)), QString(QChar(0x2029)), QString(QChar(0xD800)), QString(QChar(0xDFFF)),
      QStringLiteral(u"中文"), QStringLiteral(u"😀"), QStringLiteral("alarm()"), QStringLiteral(" "),
      QStringLiteral("a"), QString(QChar(0xFFFD)), QString(QChar(0x00A0)), QStringLiteral("/*"),
  };
  QRandomGenerator generator(5);
  while (samples.size() < 50) {
    QString s;
    const int pieces = 1 + int(generator.bounded(12));
    for (int i = 0; i < pieces; ++i) s += alphabet.at(int(generator.bounded(alphabet.size())));
    samples.append({QStringLiteral("mix %1").arg(samples.size()), s});
  }
  return samples;
}

}  // namespace

class JsonArgumentsRoundTripTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void textArrivesIntact_data();
  void textArrivesIntact();

 private:
  testsupport::LocalHttpServer server_;
  std::unique_ptr<web::HiddenBrowser> browser_;
  std::unique_ptr<web::PageDriver> driver_;
};

void JsonArgumentsRoundTripTest::initTestCase() {
  QVERIFY(server_.isListening());
  server_.addPage(QStringLiteral("/echo"), QByteArray(kPage));
  browser_ = std::make_unique<web::HiddenBrowser>();
  browser_->resize(400, 300);
  browser_->show();
  driver_ = std::make_unique<web::PageDriver>(browser_.get(), 30000);
  driver_->NavigateAndWait(server_.url(QStringLiteral("/echo")));
}

void JsonArgumentsRoundTripTest::init() {
  // Each text starts from an empty field so the input event carries it alone.
  driver_->SetElementText(QStringLiteral("units"), QString());
}

void JsonArgumentsRoundTripTest::textArrivesIntact_data() {
  QTest::addColumn<QString>("text");
  for (const auto& [name, text] : Samples()) QTest::newRow(qPrintable(name)) << text;
}

void JsonArgumentsRoundTripTest::textArrivesIntact() {
  QFETCH(QString, text);
  const QString expected = AsTextAreaValue(text);
  driver_->SetElementText(QStringLiteral("box"), text);
  QCOMPARE(driver_->ReadElementText(QStringLiteral("units")), Units(expected));
  QCOMPARE(driver_->ReadElementText(QStringLiteral("alarms")), QStringLiteral("0"));
  // The way back goes through the engine's UTF-8 values, which cannot carry a
  // lone surrogate; the units above already showed that the page got it.
  if (!HasLoneSurrogate(expected)) QCOMPARE(driver_->ReadElementText(QStringLiteral("box")), expected);
}

QTEST_MAIN(JsonArgumentsRoundTripTest)
#include "tst_json_arguments_round_trip.moc"
