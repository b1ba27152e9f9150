// A service whose page changed its layout: the built-in definitions give the
// error text, a user file with new selectors mends it; and the service check
// run as a command of the window ("检查翻译服务").

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "fixture.h"
#include "web/result_collector.h"
#include "web/translators.h"
#include "tests/support/waits.h"

using webtest::Fixture;

namespace {

using Command = void (web::Translation::*)();

// What a user writes after looking at the new page: the new ids, tried first.
const char kMendingFile[] = R"({
  "translators": {
    "translator1": {
      "input": {"addSelectors": ["#src-v2-1", "textarea[data-role=source]"]},
      "translate": {"addSelectors": ["button.go-v2"]},
      "result": {"addSelectors": ["#out-v2-1"]},
      "compare": {"addSelectors": ["a.side-by-side"]}
    },
    "translator2": {
      "input": {"addSelectors": ["#src-v2-2"]},
      "translate": {"addSelectors": ["#go-v2-2"]},
      "result": {"addSelectors": ["#out-v2-2"]}
    }
  }
})";

}  // namespace

// The two data-driven tests run the same commands on the same changed pages and differ only in the
// user file, so together they show that the file makes the difference. The two check tests use the
// built-in definitions, once on the usual pages and once with translator 1 changed.
class ChangedLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void builtInDefinitionsFailOnTheNewLayout_data();
  void builtInDefinitionsFailOnTheNewLayout();
  void userFileMendsTheNewLayout_data();
  void userFileMendsTheNewLayout();
  void checkCommandReportsIntoTheResultEditor();
  void checkCommandNamesTheMissingElements();

 private:
  // A Translation with the settings as the program reads them: environment
  // roots and the user file in this test's configuration folder.
  void rebuildFromEnvironment(const QByteArray& userFile);
  void data();

  Fixture f;
  QTemporaryDir config_;
};

void ChangedLayoutTest::initTestCase() {
  QVERIFY2(f.start(), qPrintable(f.services.error()));
  QVERIFY(config_.isValid());
  // The user file is looked up below this folder, so a file in the real configuration of whoever
  // runs the tests has no effect. It has to be set before the settings are read from the
  // environment.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  f.services.exportRoots();
}

void ChangedLayoutTest::init() {
  f.rebuild();
  // A file written for an earlier row would otherwise still mend the page in a test that expects
  // the built-in definitions to fail.
  QFile::remove(config_.filePath(QStringLiteral("Quorvel/translators.json")));
}

void ChangedLayoutTest::rebuildFromEnvironment(const QByteArray& userFile) {
  const QString path = config_.filePath(QStringLiteral("Quorvel/translators.json"));
  // Empty bytes write nothing; as init() has removed the old file, the built-in definitions then
  // apply alone.
  if (!userFile.isEmpty()) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(userFile);
  }
  web::ServiceSettings settings = web::ServiceSettings::FromEnvironment();
  // Stops on a user file that could not be used, so that a mistake in the JSON is not taken for a
  // selector that finds nothing.
  QVERIFY2(settings.userFileProblem.isEmpty(), qPrintable(settings.userFileProblem));
  settings.pageTimeoutMs = 15000;
  // The old Translation was built on the old host, so it goes before that host is replaced.
  f.translation.reset();
  f.host = std::make_unique<webtest::TestHost>();
  f.translation = std::make_unique<web::Translation>(*f.host, f.browser, settings);
}

// One table for both tests. The failing run fetches only service, command and pane; the clicks and
// the result are what the mended run expects.
void ChangedLayoutTest::data() {
  QTest::addColumn<int>("service");
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("pane");
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QString>("result");
  // The clicks carry the ids of the page's elements, whichever selector found them: button.go-v2
  // in the user file gives click:go-v2-1, and a.side-by-side gives click:cmp-v2-1. N13Click opens
  // the comparison as well, so it has two clicks where N12Click has one.
  QTest::newRow("translator 1 with the source text")
      << 1 << &web::Translation::N13Click << QStringLiteral("hello world")
      << QStringList{QStringLiteral("click:go-v2-1"), QStringLiteral("click:cmp-v2-1")} << QStringLiteral("你好 世界");
  QTest::newRow("translator 1 without") << 1 << &web::Translation::N12Click << QStringLiteral("good morning")
                                        << QStringList{QStringLiteral("click:go-v2-1")} << QStringLiteral("好 早上");
  QTest::newRow("translator 2 Chinese to English")
      << 2 << &web::Translation::N11Click << QStringLiteral("谢谢 你") << QStringList{QStringLiteral("click:go-v2-2")}
      << QStringLiteral("thank you");
}

void ChangedLayoutTest::builtInDefinitionsFailOnTheNewLayout_data() { data(); }

void ChangedLayoutTest::builtInDefinitionsFailOnTheNewLayout() {
  QFETCH(int, service);
  QFETCH(Command, command);
  QFETCH(QString, pane);
  f.services.control(service, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("changed-layout")}});
  rebuildFromEnvironment({});
  f.host->setPaneText(pane);
  (f.translation.get()->*command)();
  // The command has written the error text by the time it returns, so no wait is needed here.
  QCOMPARE(f.host->resultText(), QString::fromUtf16(web::kErrorText));
  // Without its elements the command gives up before it clicks anything, so the service gets no
  // submission.
  QVERIFY(f.services.clicks(service).isEmpty());
  // The collector leaves the error text in place.
  QTest::qWait(1500);
  QCOMPARE(f.host->resultText(), QString::fromUtf16(web::kErrorText));
}

void ChangedLayoutTest::userFileMendsTheNewLayout_data() { data(); }

void ChangedLayoutTest::userFileMendsTheNewLayout() {
  QFETCH(int, service);
  QFETCH(Command, command);
  QFETCH(QString, pane);
  QFETCH(QStringList, clicks);
  QFETCH(QString, result);
  f.services.control(service, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("changed-layout")}});
  rebuildFromEnvironment(kMendingFile);
  f.host->setPaneText(pane);
  (f.translation.get()->*command)();
  // Compares the whole list, so an extra click or a changed order fails too.
  QCOMPARE(f.services.clicks(service), clicks);
  const auto typed = f.services.events(service, QStringLiteral("input"));
  QVERIFY(!typed.isEmpty());
  // Filling the element may raise several input events; the last one holds the final text.
  QCOMPARE(typed.last().value(QStringLiteral("text")).toString(), pane);
  // The collector reads the result through the user's selectors too.
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), result, kWaitMs);
}

void ChangedLayoutTest::checkCommandReportsIntoTheResultEditor() {
  rebuildFromEnvironment({});
  f.host->setActiveTranslator(1);
  f.host->putResult(QStringLiteral("an earlier translation that stays undoable"));
  // Taken after the put above, so that only the edits of the check are counted.
  const int putsBefore = f.host->puts;
  QSignalSpy status(f.translation.get(), &web::Translation::statusChanged);
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  f.translation->checkServices();

  QCOMPARE(f.host->puts, putsBefore + 1);  // one edit: the whole report
  // clearResult() drops the undo history, so a single call would make the earlier translation
  // impossible to bring back.
  QCOMPARE(f.host->clears, 0);
  const QStringList lines = f.host->resultText().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  // A heading, one line for each of the three translators in both directions, and a summary: 8
  // lines.
  QCOMPARE(lines.size(), 1 + 6 + 1);
  QCOMPARE(lines.first(), QStringLiteral("翻译服务检查"));
  const QStringList expected{QStringLiteral("翻译1 英文-中文"), QStringLiteral("翻译1 中文-英文"),
                             QStringLiteral("翻译2 英文-中文"), QStringLiteral("翻译2 中文-英文"),
                             QStringLiteral("翻译3 英文-中文"), QStringLiteral("翻译3 中文-英文")};
  for (int i = 0; i < 6; ++i) {
    QVERIFY2(lines[1 + i].startsWith(QStringLiteral("正常 ") + expected[i]), qPrintable(lines[1 + i]));
    QVERIFY2(lines[1 + i].contains(QStringLiteral("试译")), qPrintable(lines[1 + i]));
  }
  QVERIFY2(lines[2].contains(QStringLiteral("试译“你好”得到“hello”")), qPrintable(lines[2]));
  QCOMPARE(lines.last(), QStringLiteral("翻译服务检查完毕：全部正常"));
  QCOMPARE(outcome.size(), 1);
  QCOMPARE(outcome[0][0].toString(), QStringLiteral("翻译服务检查完毕：全部正常"));
  // The status line followed the check from service to service.
  QStringList steps;
  // The text is the first argument of the signal. Only the first and the last step are looked for,
  // so other status texts may come between them.
  for (const QList<QVariant>& s : status) steps.append(s[0].toString());
  QVERIFY2(steps.contains(QStringLiteral("正在检查翻译服务：翻译1 英文-中文 (1/6)")), qPrintable(steps.join(u'|')));
  QVERIFY2(steps.contains(QStringLiteral("正在检查翻译服务：翻译3 中文-英文 (6/6)")), qPrintable(steps.join(u'|')));
  // The check leaves the collector's translator as it was, and the collector
  // leaves the report alone.
  QCOMPARE(f.host->activeTranslator(), 1);
  QTest::qWait(1500);
  QCOMPARE(f.host->puts, putsBefore + 1);
  QVERIFY(!f.translation->isBusy());
}

void ChangedLayoutTest::checkCommandNamesTheMissingElements() {
  // Only translator 1 changes its layout; the other two have to stay in order in the same report.
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("changed-layout")}});
  rebuildFromEnvironment({});
  QSignalSpy outcome(f.translation.get(), &web::Translation::outcomeReported);
  f.translation->checkServices();
  const QStringList lines = f.host->resultText().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 8);
  for (int i : {1, 2}) {
    QVERIFY2(lines[i].startsWith(QStringLiteral("故障 翻译1")), qPrintable(lines[i]));
    // The report names the selector it tried, which tells a user what the definition still looks
    // for on the page.
    QVERIFY2(lines[i].contains(QStringLiteral("输入框 未找到（试过 #inputText）")), qPrintable(lines[i]));
    QVERIFY2(lines[i].contains(QStringLiteral("翻译按钮 未找到（试过 #translateBtn）")), qPrintable(lines[i]));
    QVERIFY2(lines[i].contains(QStringLiteral("未试译")), qPrintable(lines[i]));
  }
  // The four lines of translators 2 and 3: one broken service does not end the check.
  for (int i = 3; i <= 6; ++i) QVERIFY2(lines[i].startsWith(QStringLiteral("正常 ")), qPrintable(lines[i]));
  QCOMPARE(lines.last(), QStringLiteral("翻译服务检查完毕：2 项有故障"));
  QCOMPARE(outcome.size(), 1);
}

QTEST_MAIN(ChangedLayoutTest)
#include "tst_changed_layout.moc"
