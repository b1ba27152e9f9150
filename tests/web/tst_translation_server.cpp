// Translator 4, the translation server with LibreTranslate's interface, on
// the fake server: both directions, long texts in parts, every failure, the
// key, and drops when the user's file gives it the drops.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "fake_translation_server.h"
#include "fixture.h"
#include "web/result_collector.h"
#include "web/server_translator.h"
#include "web/translators.h"

using webtest::Fixture;
using webtest::FakeTranslationServer;

namespace {

// The tests search all output for the first three characters, not the whole value, so a shortened
// key is found too. A new value needs the same beginning, or those searches find nothing and pass.
const QString kKey = QStringLiteral("k3y-Do-Not-Show-7f1c");

// Every message Qt logs while a test runs, to look for the key in.
QStringList& CapturedLog() {
  // One list serves the whole run, so a test that installs Capture clears it first.
  static QStringList log;
  return log;
}

void Capture(QtMsgType, const QMessageLogContext&, const QString& message) { CapturedLog().append(message); }

}  // namespace

// The fixture and the fake server are started once and shared; init() puts both back to a known
// state before every test. A test then adjusts the fake with control(), calls rebuild() if it
// needs other settings, runs a command, and compares what the host shows with what the fake
// logged.
class TranslationServerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void bothDirections_data();
  void bothDirections();
  void documentCommandTakesThePdfText();
  void blankPaneSendsNothing();
  void longTextArrivesWholeAndInOrder();
  void failuresGiveTheErrorText_data();
  void failuresGiveTheErrorText();
  void keyIsSentAndShownNowhere();
  void untrustedCertificateIsRefused();
  void redirectsStayWithTheConfiguredServer_data();
  void redirectsStayWithTheConfiguredServer();
  void keyEchoedByTheServerIsHidden();
  void oversizedAnswersAreRefused_data();
  void oversizedAnswersAreRefused();
  void dropsGoToTheServerOnlyWhenTheFileSaysSo_data();
  void dropsGoToTheServerOnlyWhenTheFileSaysSo();

 private:
  void rebuild(web::ServerSettings server, int timeoutMs = 15000);
  web::ServerSettings serverSettings() const;

  Fixture f;
  FakeTranslationServer server_;
};

void TranslationServerTest::initTestCase() {
  QVERIFY2(f.start(), qPrintable(f.services.error()));
  QVERIFY2(server_.start(), qPrintable(server_.error()));
}

void TranslationServerTest::init() {
  // The tests count log entries from zero and expect normal answers unless they ask for something
  // else, so the fake is reset each time. The last step replaces the translation made by the
  // fixture with one that knows the server.
  f.rebuild();
  server_.reset();
  rebuild(serverSettings());
}

web::ServerSettings TranslationServerTest::serverSettings() const {
  // Everything but the address stays at its default, including the key, which is why
  // bothDirections expects none in the request.
  web::ServerSettings s;
  s.url = server_.url();
  return s;
}

void TranslationServerTest::rebuild(web::ServerSettings server, int timeoutMs) {
  web::ServiceSettings settings = f.settings(timeoutMs);
  settings.server = server;
  // The old translation was built on the old host, so it has to go before the host is replaced;
  // the other order would leave it pointing at a destroyed object.
  f.translation.reset();
  f.host = std::make_unique<webtest::TestHost>();
  // This is a new object, so signal spies and connections made before a rebuild are gone. Tests
  // connect after calling it.
  f.translation = std::make_unique<web::Translation>(*f.host, f.browser, settings);
}

void TranslationServerTest::bothDirections_data() {
  QTest::addColumn<bool>("document");
  QTest::addColumn<web::Direction>("direction");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("translation");
  QTest::newRow("pane, English to Chinese") << false << web::Direction::EnglishToChinese << "hello world"
                                            << "en" << "zh" << "你好 世界";
  QTest::newRow("pane, Chinese to English") << false << web::Direction::ChineseToEnglish << "谢谢 你"
                                            << "zh" << "en" << "thank you";
  QTest::newRow("document, English to Chinese") << true << web::Direction::EnglishToChinese << "good book"
                                                << "en" << "zh" << "好 书";
}

void TranslationServerTest::bothDirections() {
  QFETCH(bool, document);
  QFETCH(web::Direction, direction);
  QFETCH(QString, text);
  QFETCH(QString, source);
  QFETCH(QString, target);
  QFETCH(QString, translation);
  QVERIFY(f.translation->hasServer());
  f.host->setPaneText(text);
  // The name does not end in .pdf, so the document command sends the pane's text; the file itself
  // is not needed.
  f.host->setCurrentFile(QStringLiteral("/nowhere/notes.txt"));
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  // The result is checked on the next line without waiting, so both commands must not return
  // before the answer is in.
  document ? f.translation->documentToServer(direction) : f.translation->paneToServer(direction);
  QCOMPARE(f.host->resultText(), translation);
  QCOMPARE(f.host->clears, 1);
  QCOMPARE(f.host->appends, 1);  // one part, added as it arrived
  QCOMPARE(f.host->activeTranslator(), web::kServerTranslator);
  // A successful translation reports no outcome; the signal is what failures are told by.
  QVERIFY(outcome.isEmpty());
  const QJsonArray log = server_.log();
  QCOMPARE(log.size(), 1);
  const QJsonObject request = log[0].toObject();
  QCOMPARE(request.value(QStringLiteral("q")).toString(), text);
  QCOMPARE(request.value(QStringLiteral("source")).toString(), source);
  QCOMPARE(request.value(QStringLiteral("target")).toString(), target);
  QCOMPARE(request.value(QStringLiteral("format")).toString(), QStringLiteral("text"));
  // isNull() is false for a field that is absent, so the fake has to log an explicit null when a
  // request carries no key.
  QVERIFY(request.value(QStringLiteral("api_key")).isNull());  // none configured, none sent
  // No page was opened for it, and the collector leaves the result alone,
  // short as it is.
  QVERIFY(f.services.log(1).isEmpty());
  // qWait keeps the event loop running, so timers that might still change the result get their
  // chance before it is compared again.
  QTest::qWait(1500);
  QCOMPARE(f.host->resultText(), translation);
}

void TranslationServerTest::documentCommandTakesThePdfText() {
  // A PDF is current but the viewer holds none: its (empty) text is sent as
  // the PDF commands send it, so nothing goes out, and the PDF tab shows.
  f.host->setPaneText(QStringLiteral("hello"));
  // The pane holds text on purpose: with a PDF current it must not be sent in place of the missing
  // PDF text.
  f.host->setCurrentFile(QStringLiteral("/nowhere/paper.pdf"));
  f.translation->documentToServer(web::Direction::EnglishToChinese);
  QCOMPARE(f.host->tabs, QList<int>{1});
  QVERIFY(server_.log().isEmpty());
  QCOMPARE(f.host->puts, 0);
}

void TranslationServerTest::blankPaneSendsNothing() {
  f.host->setPaneText(QStringLiteral(" \r\n\t "));
  // An earlier result is put in place first, to show that a command with nothing to send does not
  // clear it.
  f.host->putResult(QStringLiteral("kept"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  QVERIFY(server_.log().isEmpty());
  QCOMPARE(f.host->resultText(), QStringLiteral("kept"));
  QCOMPARE(f.host->clears, 0);
}

void TranslationServerTest::longTextArrivesWholeAndInOrder() {
  // The fake refuses any request over its limit, as the real server does.
  server_.control(QUrlQuery{{QStringLiteral("char_limit"), QStringLiteral("120")}});
  web::ServerSettings s = serverSettings();
  // This must not exceed the fake's limit above, or the fake would refuse the parts.
  s.partLimit = 120;
  rebuild(s);
  QStringList sentences;
  // A sentence is 28 characters long, or 29 from number 10 on. Four of the longer ones with three
  // spaces make 119, which fits in 120, while five of even the short ones make 144. So a part
  // holds at most four, and 40 sentences need at least the 10 requests checked below.
  for (int i = 1; i <= 40; ++i) sentences.append(QStringLiteral("Sentence number %1 goes here.").arg(i));
  const QString text = sentences.join(u' ');
  f.host->setPaneText(text);
  f.translation->paneToServer(web::Direction::EnglishToChinese);

  // The fake upper-cases unknown words: the whole text, in order.
  QCOMPARE(f.host->resultText(), text.toUpper());
  const QJsonArray log = server_.log();
  QVERIFY2(log.size() >= 10, qPrintable(QString::number(log.size())));
  QStringList parts;
  for (const QJsonValue& entry : log) {
    const QString q = entry.toObject().value(QStringLiteral("q")).toString();
    QVERIFY2(q.size() <= 120, qPrintable(q));
    QVERIFY2(q.endsWith(u'.'), qPrintable(q));  // cut at sentence ends
    parts.append(q);
  }
  // The parts travel without the space that stood between them, yet the result above has it, so
  // the client must put it back when joining the answers.
  QCOMPARE(parts.join(u' '), text);
}

void TranslationServerTest::failuresGiveTheErrorText_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<QString>("cause");
  // An empty mode leaves the fake as it is; this row never reaches it, since the address is
  // changed to a port nobody listens on.
  QTest::newRow("connection refused") << QString() << true << QStringLiteral("无法连接翻译服务器");
  QTest::newRow("HTTP 500 with an error body") << QStringLiteral("error") << false
                                               << QStringLiteral("返回 HTTP 500：Cannot translate text: model not loaded");
  QTest::newRow("malformed JSON") << QStringLiteral("malformed") << false << QStringLiteral("应答无法识别");
  QTest::newRow("JSON without translatedText") << QStringLiteral("no-field") << false << QStringLiteral("应答无法识别");
  QTest::newRow("time-out") << QStringLiteral("slow") << false << QStringLiteral("秒内没有应答");
}

void TranslationServerTest::failuresGiveTheErrorText() {
  QFETCH(QString, mode);
  QFETCH(bool, refused);
  QFETCH(QString, cause);
  web::ServerSettings s = serverSettings();
  if (refused) s.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(webtest::UnusedPort()));
  // The delay goes along with every mode but matters for the slow one: 4000 ms is well past the
  // 1500 ms time limit given to rebuild below, so the client gives up first.
  if (!mode.isEmpty()) server_.control(QUrlQuery{{QStringLiteral("mode"), mode}, {QStringLiteral("delay"), QStringLiteral("4000")}});
  rebuild(s, 1500);
  f.host->setPaneText(QStringLiteral("hello world"));
  f.host->setCurrentFile(QStringLiteral("/nowhere/notes.txt"));
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  QCOMPARE(f.host->resultText(), QString::fromUtf16(web::kErrorText));
  QCOMPARE(outcome.size(), 1);
  const QString message = outcome[0][0].toString();
  // The message starts with the translator's name in every row; only the cause after it differs.
  QVERIFY2(message.startsWith(QStringLiteral("翻译4 (服务器) 出错：")), qPrintable(message));
  QVERIFY2(message.contains(cause), qPrintable(message));
  // Nothing else of the window changes.
  QCOMPARE(f.host->paneText(), QStringLiteral("hello world"));
  QCOMPARE(f.host->currentFile(), QStringLiteral("/nowhere/notes.txt"));
  QVERIFY(f.host->tabs.isEmpty());
  QVERIFY(f.host->notices.isEmpty());
  // A failure must end the busy state too, not only show the error text.
  QVERIFY(!f.translation->isBusy());
}

void TranslationServerTest::keyIsSentAndShownNowhere() {
  server_.control(QUrlQuery{{QStringLiteral("api_key"), kKey}});
  web::ServerSettings s = serverSettings();
  s.apiKey = kKey;
  CapturedLog().clear();
  // The handler goes in before the rebuild so that messages logged while the translation is being
  // constructed are caught as well.
  const QtMessageHandler previous = qInstallMessageHandler(Capture);
  rebuild(s);
  QStringList shown;
  connect(f.translation.get(), &web::Translation::outcomeReported, [&shown](const QString& m) { shown.append(m); });
  connect(f.translation.get(), &web::Translation::statusChanged, [&shown](const QString& m) { shown.append(m); });
  f.host->setPaneText(QStringLiteral("hello"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  shown.append(f.host->resultText());
  // Kept now because the second rebuild replaces the host, and the first result with it.
  const QString firstResult = f.host->resultText();

  // A wrong key: the server's refusal is reported, still without the key.
  web::ServerSettings wrong = s;
  // The wrong key begins like the right one, so the same search at the end finds either.
  wrong.apiKey = kKey + QStringLiteral("-wrong");
  rebuild(wrong);
  // The earlier connections died with the previous translation, so the new one is connected again.
  connect(f.translation.get(), &web::Translation::outcomeReported, [&shown](const QString& m) { shown.append(m); });
  f.host->setPaneText(QStringLiteral("hello"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  shown.append(f.host->resultText());
  // The handler is put back before the checks: a failing check returns from the function at once
  // and would leave Capture installed for the tests that follow.
  qInstallMessageHandler(previous);

  QCOMPARE(firstResult, QStringLiteral("你好"));
  // This shows that the refusal really was reported; without it, the search for the key could pass
  // on empty output.
  QVERIFY2(shown.join(u'|').contains(QStringLiteral("HTTP 403")), qPrintable(shown.join(u'|')));
  const QJsonArray log = server_.log();
  // The refused request is logged as well, so there are two entries, the accepted one first.
  QCOMPARE(log.size(), 2);
  QCOMPARE(log[0].toObject().value(QStringLiteral("api_key")).toString(), kKey);
  for (const QString& text : shown + CapturedLog()) QVERIFY2(!text.contains(QStringLiteral("k3y")), qPrintable(text));
}

void TranslationServerTest::untrustedCertificateIsRefused() {
  QTemporaryDir dir;
  QString certificate, key;
  QVERIFY2(webtest::MakeSelfSignedCertificate(dir.path(), &certificate, &key), "openssl could not make a certificate");
  FakeTranslationServer tls;
  QVERIFY2(tls.start(certificate, key), qPrintable(tls.error()));
  QCOMPARE(tls.url().scheme(), QStringLiteral("https"));
  web::ServerSettings s;
  s.url = tls.url();
  s.apiKey = kKey;
  rebuild(s);
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  f.host->setPaneText(QStringLiteral("hello"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  QCOMPARE(f.host->resultText(), QString::fromUtf16(web::kErrorText));
  QCOMPARE(outcome.size(), 1);
  // A failed TLS handshake is reported with the same cause as a refused connection.
  QVERIFY2(outcome[0][0].toString().contains(QStringLiteral("无法连接翻译服务器")), qPrintable(outcome[0][0].toString()));
  // The request, key and all, never went over the unverified connection
  // (the test itself, trusting the certificate, does reach the server).
  QVERIFY(!tls.control({}).isEmpty());
  // An empty log alone could also mean a dead server, which is why control() has to get an answer
  // first.
  QVERIFY(tls.log().isEmpty());
}

void TranslationServerTest::redirectsStayWithTheConfiguredServer_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("elsewhere");
  // The rows on the same server show that redirects as such are followed; only leaving the
  // configured server is refused.
  QTest::newRow("307 to another server") << 307 << true;
  QTest::newRow("308 to another server") << 308 << true;
  QTest::newRow("307 on the same server") << 307 << false;
  QTest::newRow("308 on the same server") << 308 << false;
}

void TranslationServerTest::redirectsStayWithTheConfiguredServer() {
  // A 307 or 308 repeats the POST, body and key included, wherever it points.
  QFETCH(int, status);
  QFETCH(bool, elsewhere);
  FakeTranslationServer other;
  QVERIFY2(other.start(), qPrintable(other.error()));
  // Resolving an absolute path keeps the scheme, host and port and replaces only the path.
  const QUrl target = (elsewhere ? other.url() : server_.url()).resolved(QUrl(QStringLiteral("/v2/translate")));
  server_.control(QUrlQuery{{QStringLiteral("mode"), QStringLiteral("redirect")},
                            {QStringLiteral("redirect_status"), QString::number(status)},
                            {QStringLiteral("redirect_to"), target.toString()}});
  web::ServerSettings s = serverSettings();
  s.apiKey = kKey;
  rebuild(s);
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  f.host->setPaneText(QStringLiteral("hello world"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  if (elsewhere) {
    // The other server's own log is the proof here: the error text alone would not show whether
    // the request had been sent before it was refused.
    QVERIFY2(other.log().isEmpty(), "the request went to another server");
    QCOMPARE(f.host->resultText(), QString::fromUtf16(web::kErrorText));
    QCOMPARE(outcome.size(), 1);
    const QString message = outcome[0][0].toString();
    // The message has to name the place the redirect pointed to, so the user can see where the
    // server wanted to send the text.
    QVERIFY2(message.contains(other.url().toString()), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("另一个网站")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("k3y")), qPrintable(message));
  } else {
    QCOMPARE(f.host->resultText(), QStringLiteral("你好 世界"));
    QVERIFY(outcome.isEmpty());
    const QJsonArray log = server_.log();
    QVERIFY2(log.size() == 2, QJsonDocument(log).toJson().constData());  // the first request and the one it was sent on to
    // The second entry still has the key, so the body was repeated in full and not dropped on the
    // way.
    QCOMPARE(log[1].toObject().value(QStringLiteral("api_key")).toString(), kKey);
  }
}

void TranslationServerTest::keyEchoedByTheServerIsHidden() {
  // The server's error repeats the request: JSON with the key inside.
  server_.control(QUrlQuery{{QStringLiteral("mode"), QStringLiteral("echo")}});
  web::ServerSettings s = serverSettings();
  s.apiKey = kKey;
  CapturedLog().clear();
  const QtMessageHandler previous = qInstallMessageHandler(Capture);
  rebuild(s);
  QStringList shown;
  connect(f.translation.get(), &web::Translation::outcomeReported, [&shown](const QString& m) { shown.append(m); });
  f.host->setPaneText(QStringLiteral("hello"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  shown.append(f.host->resultText());
  // The service check (and its printed report) takes the server's failure as it comes.
  web::ServerTranslator server(s, 15000);
  try {
    server.Translate(QStringLiteral("hello"), web::Direction::EnglishToChinese);
    QFAIL("the echoing server gave a translation");
  } catch (const web::ServerError& e) {
    // Calling the translator directly passes by everything web::Translation does to a message. The
    // key must therefore be masked already in the thrown error, in both message() and what().
    shown.append(e.message());
    shown.append(QString::fromUtf8(e.what()));
  }
  qInstallMessageHandler(previous);
  // One request came from the pane command and one from the direct call.
  QCOMPARE(server_.log().size(), 2);
  const QString all = shown.join(u'|');
  QVERIFY2(all.contains(QStringLiteral("HTTP 400：Invalid request")), qPrintable(all));
  // Only the value is masked. The field name still being there proves that the echoed request did
  // reach the output, so the search below has something to look through.
  QVERIFY2(all.contains(QStringLiteral("\"api_key\":\"***\"")), qPrintable(all));
  for (const QString& text : shown + CapturedLog()) QVERIFY2(!text.contains(QStringLiteral("k3y")), qPrintable(text));
}

void TranslationServerTest::oversizedAnswersAreRefused_data() {
  QTest::addColumn<QString>("mode");
  QTest::newRow("a 50 MB answer") << QStringLiteral("huge");
  QTest::newRow("an answer that never ends") << QStringLiteral("endless");
}

void TranslationServerTest::oversizedAnswersAreRefused() {
  QFETCH(QString, mode);
  server_.control(QUrlQuery{{QStringLiteral("mode"), mode}});
  // The size limit, not the time limit, must end it, even on a loaded
  // machine under the sanitizers (30 s was not always enough there).
  rebuild(serverSettings(), 90000);
  // The spy is made after the rebuild, since it watches the new translation.
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  f.host->setPaneText(QStringLiteral("hello world"));
  f.translation->paneToServer(web::Direction::EnglishToChinese);
  QCOMPARE(f.host->resultText(), QString::fromUtf16(web::kErrorText));
  QCOMPARE(outcome.size(), 1);
  const QString message = outcome[0][0].toString();
  // The cause tells the two limits apart: a time-out would speak of seconds without an answer, not
  // of the size.
  QVERIFY2(message.contains(QStringLiteral("的应答超过 1 MB")), qPrintable(message));
  QVERIFY(!f.translation->isBusy());
}

void TranslationServerTest::dropsGoToTheServerOnlyWhenTheFileSaysSo_data() {
  QTest::addColumn<bool>("useForDrops");
  QTest::addColumn<QString>("content");
  QTest::addColumn<QString>("target");
  QTest::newRow("server takes English drops") << true << QStringLiteral("good morning") << QStringLiteral("zh");
  QTest::newRow("server takes Chinese drops") << true << QStringLiteral("谢谢 你") << QStringLiteral("en");
  // The target is empty because this row expects no request to compare it with.
  QTest::newRow("translator 1 keeps the drops") << false << QStringLiteral("good morning") << QString();
}

void TranslationServerTest::dropsGoToTheServerOnlyWhenTheFileSaysSo() {
  QFETCH(bool, useForDrops);
  QFETCH(QString, content);
  QFETCH(QString, target);
  web::ServerSettings s = serverSettings();
  s.useForDrops = useForDrops;
  rebuild(s);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("notes.txt"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content.toUtf8());
  // The text must be on disk before dropFiles opens the path.
  file.close();
  // No direction is given: it has to come from the content, so the English text goes out with
  // target zh and the Chinese one with en.
  f.translation->dropFiles({path});
  const QJsonArray log = server_.log();
  if (useForDrops) {
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].toObject().value(QStringLiteral("target")).toString(), target);
    QCOMPARE(f.host->activeTranslator(), web::kServerTranslator);
    // The server must take the drop instead of translator 1's page, not in addition to it.
    QVERIFY(f.services.events(1, QStringLiteral("click")).isEmpty());
  } else {
    QVERIFY(log.isEmpty());
    QCOMPARE(f.host->activeTranslator(), 0);
    // The order counts: the translate button is clicked before the compare button, and nothing
    // else is clicked.
    QCOMPARE(f.services.clicks(1), (QStringList{QStringLiteral("click:translateBtn"), QStringLiteral("click:compare")}));
  }
}

// The macro supplies main(). The .moc file is included because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TranslationServerTest)
#include "tst_translation_server.moc"
