// The window's side of the translation services: "检查翻译服务" at the end of
// the result editor's menu, and the translation server's entries, which show
// only when the user's file names a server.

#include <QtTest>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "viewer/module_registration.h"
#include "fake_services.h"
#include "fake_translation_server.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"

// Both fake services run for the whole test case and are shared; each test resets them and makes
// its own window. A test that wants the server entries writes the user's file before makeWindow(),
// and the entries are then found by object name and triggered directly, without opening a menu.
class ServiceEntriesTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  webtest::FakeTranslationServer server_;
  QTemporaryDir programFolder_;

  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    return std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
  }
  // The registry the window needs stays where the test runner put it; the
  // translator file is read beside it.
  static QString userFilePath() {
    // Needs XDG_CONFIG_HOME to be set: an empty value would make the path relative to the working
    // directory, and init() deletes the file found there.
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorvel/translators.json"));
  }
  // Looks for the action only among the named menu's descendants, so an entry moved to the other
  // menu is not found; null when the menu or the action is missing.
  static QAction* entry(ui::Tfrmmain& window, const char* menu, const char* name) {
    auto* m = window.findChild<QMenu*>(QLatin1String(menu));
    return m ? m->findChild<QAction*>(QLatin1String(name)) : nullptr;
  }

 private slots:
  void initTestCase() {
    const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
    QCOMPARE(viewer::RegisterViewerModule(module).outcome, viewer::RegistrationOutcome::Registered);
    QVERIFY2(services_.start(), qPrintable(services_.error()));
    QVERIFY2(server_.start(), qPrintable(server_.error()));
    services_.exportRoots();
    qputenv("QUORVEL_PAGE_TIMEOUT_MS", "15000");
  }
  void init() {
    services_.reset();
    server_.reset();
    // A failed QVERIFY returns early and skips a test's own cleanup, so the file is removed here
    // too; otherwise a leftover server could show the entries that
    // serverEntriesHiddenWithoutServer expects hidden.
    QFile::remove(userFilePath());
  }

  void checkEntryReportsAsOneUndoableEdit() {
    auto window = makeWindow();
    QAction* check = entry(*window, "pm1", "NCheckServices");
    QVERIFY(check && check->isVisible());
    auto* pm1 = window->findChild<QMenu*>(QStringLiteral("pm1"));
    QCOMPARE(pm1->actions().last(), check);
    auto* editor = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    const QString before = window->resultText();
    check->trigger();
    // Read with no wait in between: the whole check has to be finished when trigger() returns.
    const QString report = window->resultText();
    QVERIFY2(report.startsWith(QStringLiteral("翻译服务检查\r\n正常 翻译1 英文-中文")), qPrintable(report));
    // Counts passing lines by the word with its trailing space, as in "正常 翻译1 英文-中文"; the heading
    // adds nothing, so six services must pass.
    QCOMPARE(report.count(QStringLiteral("正常 ")), 6);
    QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("全部正常")),
             qPrintable(window->statusBar()->currentMessage()));
    // Exactly one undo: a report put in as several edits would leave some of its lines behind and
    // differ from `before`.
    editor->undo();
    QCOMPARE(window->resultText(), before);
  }

  void serverEntriesHiddenWithoutServer() {
    auto window = makeWindow();
    for (const char* name : {"NServerDocZh", "NServerDocEn"}) QVERIFY(!entry(*window, "pm1", name)->isVisible());
    for (const char* name : {"NServerPaneZh", "NServerPaneEn"}) QVERIFY(!entry(*window, "pm2", name)->isVisible());
  }

  void serverEntriesTranslateThePane() {
    QVERIFY(QDir().mkpath(QFileInfo(userFilePath()).path()));
    QFile file(userFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"server": {"url": "%1"}})").arg(server_.url().toString()).toUtf8());
    // Closing flushes QFile's buffer, so the window made next finds the complete JSON on disk.
    file.close();
    auto window = makeWindow();
    for (const char* name : {"NServerDocZh", "NServerDocEn"}) QVERIFY(entry(*window, "pm1", name)->isVisible());
    for (const char* name : {"NServerPaneZh", "NServerPaneEn"}) QVERIFY(entry(*window, "pm2", name)->isVisible());
    QCOMPARE(entry(*window, "pm2", "NServerPaneEn")->text(), QStringLiteral("翻译4 (服务器) 中文-英文"));
    window->findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(QStringLiteral("谢谢 你"));
    entry(*window, "pm2", "NServerPaneEn")->trigger();
    QCOMPARE(window->resultText(), QStringLiteral("thank you"));
    // A failing server: the error text, and the cause in the status line.
    server_.control(QUrlQuery{{QStringLiteral("mode"), QStringLiteral("error")}});
    // The pane still holds its text, and the earlier "thank you" has to give way to the error
    // text.
    entry(*window, "pm2", "NServerPaneZh")->trigger();
    QCOMPARE(window->resultText(), QStringLiteral("翻译程序出现错误，请重试。"));
    QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("HTTP 500")),
             qPrintable(window->statusBar()->currentMessage()));
    file.remove();
  }
};

QTEST_MAIN(ServiceEntriesTest)
#include "service_entries_test.moc"
