// Translator definitions as data without a page: the selector check, the
// user's file (what it changes, and each way it can be wrong), and the
// cutting of long texts for the translation server.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "web/css_selector.h"
#include "web/service_settings.h"
#include "web/request_parts.h"
#include "web/user_definitions.h"

namespace {

// Checks how translator settings are loaded and how long text is cut, with no page and no network.
// The settings tests share one route: init points the configuration folder at a temporary
// directory and clears the old user file, a test puts its own file at path_, and
// ServiceSettings::FromEnvironment then reads file and environment together. A good file must
// change just the fields it names, and a bad one must leave the built-in definitions in force and
// say why in userFileProblem. The selector check and SplitIntoRequests are called directly with
// rows of data. The environment and the folder outlive a single test, so the order "init, write,
// load" is what keeps the tests apart.
const char kSettingsVariables[][24] = {"QUORVEL_TRANSLATOR1_URL", "QUORVEL_TRANSLATOR2_URL",
                                       "QUORVEL_TRANSLATOR3_URL", "QUORVEL_PAGE_TIMEOUT_MS"};

}  // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row. All rows run on this one object, so whatever one leaves in its fields or on disk meets the
// next one.
class DefinitionsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void selectors_data();
  void selectors();
  void missingFileIsSilent();
  void userFileOverridesFields();
  void environmentRootWinsOverFile();
  void badUserFile_data();
  void badUserFile();
  void unreadableUserFile_data();
  void unreadableUserFile();
  void serverSection();
  void parts_data();
  void parts();

 private:
  void writeUserFile(const QByteArray& bytes);
  // Lives as long as the test object and deletes its directory when that is destroyed. Files left
  // by one row are therefore still there when the next begins, and init has to remove them.
  QTemporaryDir config_;
  QString path_;
};

// Runs before each test function and again before each data row.
void DefinitionsTest::init() {
  QVERIFY(config_.isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  // environmentRootWinsOverFile sets one of these, and so may the shell that starts the test. Left
  // in place, they would override the roots that other tests expect from the file or the built-in
  // definitions.
  for (const char* name : kSettingsVariables) qunsetenv(name);
  path_ = config_.filePath(QStringLiteral("Quorvel/translators.json"));
  // QFile::remove deletes a file, a pipe or a link (not the link's target) but fails on a folder,
  // which the "folder" row leaves here; rmdir then takes that, as it is empty. With nothing at the
  // path both calls fail, and that is fine.
  if (!QFile::remove(path_)) QDir().rmdir(path_);
  // Makes sure that the code under test looks in the temporary directory. Otherwise the tests
  // would read the real settings of whoever runs them.
  QCOMPARE(web::UserDefinitionsPath(), path_);
}

// Puts exactly these bytes at path_, creating the folder above it when needed. The local QFile
// closes on return, which flushes its buffer, so a load that follows sees the whole content.
void DefinitionsTest::writeUserFile(const QByteArray& bytes) {
  QVERIFY(QDir().mkpath(QFileInfo(path_).path()));
  QFile file(path_);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

void DefinitionsTest::selectors_data() {
  QTest::addColumn<QString>("selector");
  QTest::addColumn<bool>("valid");
  QTest::newRow("id") << "#inputText" << true;
  QTest::newRow("id with dash and underscore") << "#gt-submit, #result_box" << true;
  QTest::newRow("class and type") << "textarea.src-v2" << true;
  QTest::newRow("attribute") << "[data-role=source]" << true;
  QTest::newRow("attribute quoted with flag") << "div[aria-label=\"Source text\" i]" << true;
  // The two blanks between span and a count as one descendant combinator, so this row covers all
  // four kinds.
  QTest::newRow("combinators") << "main > div.box + p ~ span  a" << true;
  QTest::newRow("pseudo-class with argument") << "li:nth-child(2n+1):not(.hidden)" << true;
  QTest::newRow("pseudo-element") << "p::first-line" << true;
  // The C++ literal holds one backslash: the selector is #a\:b and means the id "a:b", not a
  // pseudo-class.
  QTest::newRow("escaped colon") << "#a\\:b" << true;
  QTest::newRow("universal") << "*" << true;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("blank") << "   " << false;
  QTest::newRow("lone hash") << "#" << false;
  QTest::newRow("id starting with a digit") << "#1abc" << false;
  // The selector is #\31 abc. Hex 31 is the character "1" and the blank ends the escape, so it
  // names the id "1abc", the one the row above may not write plainly.
  QTest::newRow("id starting with an escaped digit") << "#\\31 abc" << true;
  QTest::newRow("unclosed attribute") << "[data-role=source" << false;
  // The closing bracket lies inside the open string, so both the string and the attribute are
  // unfinished.
  QTest::newRow("unclosed string") << "[title=\"abc]" << false;
  QTest::newRow("dangling combinator") << "div >" << false;
  // CSS takes such relative selectors in some places, such as inside :has(), but a selector in a
  // definition has to stand on its own.
  QTest::newRow("leading combinator is not allowed here") << "> div" << false;
  QTest::newRow("double comma") << "a,,b" << false;
  QTest::newRow("trailing comma") << "a," << false;
  QTest::newRow("unclosed parenthesis") << "li:not(.a" << false;
  QTest::newRow("stray bracket") << "div]" << false;
  QTest::newRow("dot without class") << "div." << false;
}

void DefinitionsTest::selectors() {
  QFETCH(QString, selector);
  QFETCH(bool, valid);
  const QString problem = web::CssSelectorProblem(selector);
  // An empty problem text means the selector is valid. Comparing it with the expected flag lets
  // one check serve both kinds of row, and a failure prints the selector with the reason given.
  QVERIFY2(problem.isEmpty() == valid, qPrintable(selector + QStringLiteral(" → ") + problem));
}

// Having no user file is the normal case and no problem to report. The last check shows that
// loading does not create one either.
void DefinitionsTest::missingFileIsSilent() {
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QVERIFY(s.userFileProblem.isEmpty());
  QVERIFY(!s.server);
  // definition() counts from 0, so 0 stands for translator1 in the file and 2 for translator3.
  QCOMPARE(s.definition(0).input.selectors, QStringList{QStringLiteral("#inputText")});
  QVERIFY(!QFileInfo::exists(path_));
}

// One file shows both ways to change selectors, and leaves enough unnamed to show that fields are
// merged one by one rather than a translator being replaced as a whole.
void DefinitionsTest::userFileOverridesFields() {
  writeUserFile(R"({
    "translators": {
      "translator1": {
        "root": "http://127.0.0.1:8123",
        "input": {"addSelectors": ["#src-v2-1"], "put": "value"},
        "translate": {"selectors": ["#go-v2-1", "button.go-v2"], "waitAfter": "busy"},
        "result": {"settleMs": 6500},
        "limit": 100, "kept": 90, "inFlight": 3,
        "hosts": ["login.example.com"]
      },
      "translator2": {"fragments": {"en-zh": "en/zh/"}}
    }
  })");
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QVERIFY2(s.userFileProblem.isEmpty(), qPrintable(s.userFileProblem));
  QCOMPARE(s.translator1Root, QUrl(QStringLiteral("http://127.0.0.1:8123")));
  const web::TranslatorDefinition t1 = s.definition(0);
  // addSelectors goes in front of the built-in list, so the user's selector comes first and
  // #inputText stays behind it. The extra parentheses are for the preprocessor, which would
  // otherwise split the macro's arguments at the comma inside the braces.
  QCOMPARE(t1.input.selectors, (QStringList{QStringLiteral("#src-v2-1"), QStringLiteral("#inputText")}));
  QCOMPARE(t1.put, web::PutText::Value);
  // Here selectors was used, not addSelectors, so the built-in list is gone and just the two from
  // the file remain, in their order.
  QCOMPARE(t1.translate.selectors, (QStringList{QStringLiteral("#go-v2-1"), QStringLiteral("button.go-v2")}));
  QCOMPARE(t1.translate.waitAfter, web::Wait::Busy);
  QCOMPARE(t1.translate.waitBefore, web::Wait::Page);  // not named: kept
  QCOMPARE(t1.result.selectors, QStringList{QStringLiteral("#outputText")});
  QCOMPARE(t1.compare.selectors, QStringList{QStringLiteral("#compare")});
  QCOMPARE(t1.settleMs, 6500);
  // The 6500 ms given to translator1 must not reach its neighbour, which keeps the default.
  QCOMPARE(s.definition(1).settleMs, web::kDefaultSettleMs);
  QCOMPARE(t1.limit, 100);
  QCOMPARE(t1.kept, 90);
  QCOMPARE(t1.inFlight, 3);
  QCOMPARE(s.definition(1).inFlight, web::kDefaultPagesInFlight);
  // The file names a bare host; it comes back as an https address among the sites of the services.
  QVERIFY(s.serviceSites().contains(QUrl(QStringLiteral("https://login.example.com"))));
  QCOMPARE(s.definition(1).address(web::Direction::EnglishToChinese).fragment(), QStringLiteral("en/zh/"));
  // The file gave a fragment for en-zh alone, so the other direction keeps its built-in one.
  QCOMPARE(s.definition(1).address(web::Direction::ChineseToEnglish).fragment(), QStringLiteral("zh-CN/en/"));
  QCOMPARE(s.definition(2).input.selectors, QStringList{QStringLiteral("#source-text")});
}

// The variable has to be set after init, which clears it, and before FromEnvironment, which reads
// it. The file itself is valid, so losing to the environment must not count as a problem.
void DefinitionsTest::environmentRootWinsOverFile() {
  writeUserFile(R"({"translators": {"translator3": {"root": "https://file.example.com"}}})");
  qputenv("QUORVEL_TRANSLATOR3_URL", "http://127.0.0.1:7777");
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QVERIFY2(s.userFileProblem.isEmpty(), qPrintable(s.userFileProblem));
  QCOMPARE(s.translator3Root, QUrl(QStringLiteral("http://127.0.0.1:7777")));
  // The winning root must also reach the address that is opened, not just the translator3Root
  // field.
  QCOMPARE(s.definition(2).address(web::Direction::EnglishToChinese), QUrl(QStringLiteral("http://127.0.0.1:7777/")));
}

// Each row gives a faulty file, the place the message must name and the cause it must state.
// Faults in the JSON itself are placed by line, faults in its meaning by the path of the field.
void DefinitionsTest::badUserFile_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("cause");
  QTest::newRow("not JSON: a comma missing on line 3")
      << QByteArray("{\n  \"translators\": {\n    \"translator1\": {\"limit\": 5 \"kept\": 4}\n  }\n}\n")
      << QStringLiteral("第 3 行") << QStringLiteral("不是有效的 JSON");
  QTest::newRow("not JSON: cut short")
      << QByteArray("{\"translators\": {\n") << QStringLiteral("第 2 行") << QStringLiteral("不是有效的 JSON");
  QTest::newRow("top level is an array") << QByteArray("[1, 2]") << QStringLiteral("第 1 行")
                                         << QStringLiteral("最外层应当是一个对象");
  QTest::newRow("unknown top field") << QByteArray(R"({"translator": {}})") << QStringLiteral("字段 translator")
                                     << QStringLiteral("未知字段");
  QTest::newRow("unknown translator") << QByteArray(R"({"translators": {"translator5": {}}})")
                                      << QStringLiteral("字段 translators.translator5") << QStringLiteral("没有这个翻译服务");
  QTest::newRow("unknown role field")
      << QByteArray(R"({"translators": {"translator1": {"input": {"selector": ["#a"]}}}})")
      << QStringLiteral("字段 translators.translator1.input.selector") << QStringLiteral("未知字段");
  QTest::newRow("selectors not an array")
      << QByteArray(R"({"translators": {"translator2": {"result": {"selectors": "#a"}}}})")
      << QStringLiteral("字段 translators.translator2.result.selectors") << QStringLiteral("应当是选择器的数组");
  QTest::newRow("limit of wrong type")
      << QByteArray(R"({"translators": {"translator1": {"limit": "many"}}})")
      << QStringLiteral("字段 translators.translator1.limit") << QStringLiteral("整数");
  QTest::newRow("wait of unknown kind")
      << QByteArray(R"({"translators": {"translator1": {"translate": {"waitAfter": "forever"}}}})")
      << QStringLiteral("字段 translators.translator1.translate.waitAfter") << QStringLiteral("\"busy\"");
  QTest::newRow("selector that does not parse")
      << QByteArray(R"({"translators": {"translator1": {"input": {"selectors": ["#ok", "textarea[name=q"]}}}})")
      << QStringLiteral("字段 translators.translator1.input.selectors[1]")
      << QStringLiteral("选择器“textarea[name=q”无法解析");
  QTest::newRow("root that is no web address")
      << QByteArray(R"({"translators": {"translator1": {"root": "ftp://x.example.com"}}})")
      << QStringLiteral("字段 translators.translator1.root") << QStringLiteral("http://");
  QTest::newRow("every selector removed")
      << QByteArray(R"({"translators": {"translator1": {"translate": {"selectors": []}}}})")
      << QStringLiteral("字段 translators.translator1") << QStringLiteral("至少要有一个选择器");
  QTest::newRow("settle time of ten hours")
      << QByteArray(R"({"translators": {"translator2": {"result": {"settleMs": 36000000}}}})")
      << QStringLiteral("字段 translators.translator2.result.settleMs") << QStringLiteral("应当在 0 到 600000 之间");
  // settleMs belongs to the result role alone. The value 100 is within range, so it is the place
  // that makes the field unknown.
  QTest::newRow("settle time on another role")
      << QByteArray(R"({"translators": {"translator2": {"input": {"settleMs": 100}}}})")
      << QStringLiteral("字段 translators.translator2.input.settleMs") << QStringLiteral("未知字段");
  QTest::newRow("server without address") << QByteArray(R"({"server": {"apiKey": "k"}})")
                                          << QStringLiteral("字段 server.url") << QStringLiteral("缺少服务器地址");
  QTest::newRow("part limit too small") << QByteArray(R"({"server": {"url": "https://a.example", "partLimit": 3}})")
                                        << QStringLiteral("字段 server.partLimit") << QStringLiteral("不小于 100");
  QTest::newRow("no requests in flight") << QByteArray(R"({"server": {"url": "https://a.example", "inFlight": 0}})")
                                         << QStringLiteral("字段 server.inFlight") << QStringLiteral("不小于 1");
  QTest::newRow("no pages in flight") << QByteArray(R"({"translators": {"translator2": {"inFlight": 0}}})")
                                      << QStringLiteral("字段 translators.translator2.inFlight") << QStringLiteral("不小于 1");
  // One above the upper bound of 8 for pages; the server section has its own bound of 16, tried
  // with 17 below.
  QTest::newRow("too many pages in flight") << QByteArray(R"({"translators": {"translator1": {"inFlight": 9}}})")
                                            << QStringLiteral("字段 translators.translator1.inFlight") << QStringLiteral("1 到 8");
  QTest::newRow("pages in flight of wrong type")
      << QByteArray(R"({"translators": {"translator3": {"inFlight": "2"}}})")
      << QStringLiteral("字段 translators.translator3.inFlight") << QStringLiteral("整数");
  QTest::newRow("too many requests in flight")
      << QByteArray(R"({"server": {"url": "https://a.example", "inFlight": 17}})")
      << QStringLiteral("字段 server.inFlight") << QStringLiteral("1 到 16");
}

void DefinitionsTest::badUserFile() {
  QFETCH(QByteArray, content);
  QFETCH(QString, place);
  QFETCH(QString, cause);
  writeUserFile(content);
  // Taken after the write and before the load, so that a later time can come from the load alone.
  const QDateTime modified = QFileInfo(path_).lastModified();
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QVERIFY2(s.userFileProblem.contains(QDir::toNativeSeparators(path_)), qPrintable(s.userFileProblem));
  QVERIFY2(s.userFileProblem.contains(place), qPrintable(s.userFileProblem));
  QVERIFY2(s.userFileProblem.contains(cause), qPrintable(s.userFileProblem));
  // The message must also tell the user that the built-in definitions are now in use.
  QVERIFY2(s.userFileProblem.contains(QStringLiteral("内置")), qPrintable(s.userFileProblem));
  // The built-in definitions, whatever part of the file was read before the fault.
  QVERIFY(s.definitions.isEmpty());
  QVERIFY(!s.server);
  QCOMPARE(s.definition(0).input.selectors, QStringList{QStringLiteral("#inputText")});
  QCOMPARE(s.definition(0).limit, 20000);
  QCOMPARE(s.definition(1).translate.selectors, QStringList{QStringLiteral("#gt-submit")});
  QCOMPARE(s.translator1Root.scheme(), QStringLiteral("https"));
  // Nothing is written to the user's file.
  QFile file(path_);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), content);
  // Equal bytes would not reveal a file rewritten with its own content; the modification time can.
  QCOMPARE(QFileInfo(path_).lastModified(), modified);
}

void DefinitionsTest::unreadableUserFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("cause");
  QTest::newRow("linked to /dev/zero") << "zero" << QStringLiteral("不是普通文件");
  QTest::newRow("a named pipe") << "fifo" << QStringLiteral("不是普通文件");
  QTest::newRow("a folder") << "folder" << QStringLiteral("不是普通文件");
  QTest::newRow("a string past the size limit") << "long" << QStringLiteral("超过 1 MB");
}

void DefinitionsTest::unreadableUserFile() {
  // Read in full, these grow the program without end or block its start.
  QFETCH(QString, kind);
  QFETCH(QString, cause);
  QVERIFY(QDir().mkpath(QFileInfo(path_).path()));
  if (kind == u"zero") {
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path_));
  } else if (kind == u"fifo") {
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here,
    // so its kind has to be checked first. Mode 0600 lets the owner read it, which leaves its kind
    // as the reason for refusal.
    QVERIFY(::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0);
  } else if (kind == u"folder") {
    QVERIFY(QDir().mkpath(path_));
  } else {
    // The key alone is kUserFileMaxBytes long, so the text around it takes the file past the
    // limit. It is well-formed JSON with a usable address, which leaves the size as its one fault.
    writeUserFile("{\"server\": {\"url\": \"https://a.example\", \"apiKey\": \"" +
                  QByteArray(web::kUserFileMaxBytes, 'k') + "\"}}");
  }
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QVERIFY2(s.userFileProblem.contains(QDir::toNativeSeparators(path_)), qPrintable(s.userFileProblem));
  QVERIFY2(s.userFileProblem.contains(cause), qPrintable(s.userFileProblem));
  QVERIFY2(s.userFileProblem.contains(QStringLiteral("内置")), qPrintable(s.userFileProblem));
  QVERIFY(s.definitions.isEmpty());
  QVERIFY(!s.server);
  QCOMPARE(s.definition(0).input.selectors, QStringList{QStringLiteral("#inputText")});
}

void DefinitionsTest::serverSection() {
  writeUserFile(R"({"server": {"url": "https://mt.example.org/api", "apiKey": "s3cret",
                               "partLimit": 1200, "useForDrops": true, "chinese": "zh-Hans", "inFlight": 3}})");
  const web::ServiceSettings s = web::ServiceSettings::FromEnvironment();
  QVERIFY2(s.userFileProblem.isEmpty(), qPrintable(s.userFileProblem));
  // Must come before the lines that reach through s.server; a failed QVERIFY leaves the function.
  QVERIFY(s.server);
  QCOMPARE(s.server->url, QUrl(QStringLiteral("https://mt.example.org/api")));
  QCOMPARE(s.server->apiKey, QStringLiteral("s3cret"));
  QCOMPARE(s.server->partLimit, 1200);
  QVERIFY(s.server->useForDrops);
  // The file does not name the English code, so this is the default, while the Chinese one is
  // replaced.
  QCOMPARE(s.server->english, QStringLiteral("en"));
  QCOMPARE(s.server->chinese, QStringLiteral("zh-Hans"));
  QCOMPARE(s.server->inFlight, 3);
}

void DefinitionsTest::parts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("limit");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("short text is one part") << "Hello world." << 100 << QStringList{"Hello world."};
  // The first two sentences take 20 characters and the limit of 22 reaches into "Five". The cut
  // goes back to 20, and the blank after it belongs to neither part.
  QTest::newRow("cut after the last sentence that fits")
      << "One two. Three four. Five six." << 22 << QStringList{"One two. Three four.", "Five six."};
  QTest::newRow("a decimal point is no sentence end")
      << "Pi is 3.14159 or so. Next." << 21 << QStringList{"Pi is 3.14159 or so.", "Next."};
  // Two sentences of 5 characters make 10, and the eleventh already starts the third. No blank
  // follows the full stop, so the parts join with nothing between them.
  QTest::newRow("Chinese sentence ends need no blank")
      << "你好世界。今天很好。明天也好。" << 11 << QStringList{"你好世界。今天很好。", "明天也好。"};
  QTest::newRow("no sentence end: at a blank") << "aaaa bbbb cccc" << 10 << QStringList{"aaaa bbbb", "cccc"};
  QTest::newRow("one endless word: anywhere") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
  // The emoji takes two UTF-16 units, so a cut at 3 would fall between them. The first part stops
  // at 2 instead, and the next holds the emoji and "c", again 3 units.
  QTest::newRow("a surrogate pair stays whole")
      << QString::fromUtf8("ab😀cd") << 3 << QStringList{"ab", QString::fromUtf8("😀c"), "d"};
  QTest::newRow("line breaks end sentences") << "line one\nline two\nline three" << 18
                                             << QStringList{"line one\nline two", "line three"};
}

void DefinitionsTest::parts() {
  QFETCH(QString, text);
  QFETCH(int, limit);
  QFETCH(QStringList, expected);
  const QList<web::RequestPart> parts = web::SplitIntoRequests(text, limit);
  QStringList got;
  QString rejoined;
  for (const web::RequestPart& part : parts) {
    // The limit holds for the text of a part, counted in UTF-16 units; the separator is not
    // included.
    QVERIFY2(part.text.size() <= limit, qPrintable(part.text));
    got.append(part.text);
    rejoined += part.text + part.separator;
  }
  QCOMPARE(got, expected);
  // Texts and separators put together must give the input back exactly, so whatever is cut out
  // between parts has to be kept in a separator.
  QCOMPARE(rejoined, text);
}

// Nothing here needs a widget or a screen, so a plain core application is enough.
QTEST_GUILESS_MAIN(DefinitionsTest)
#include "tst_definitions.moc"
