// Whole-document translation in the real window, on the fake translation
// server: the job keeps to the file it started on, its entries (stop, retry
// the failed paragraphs, translate anew) are clicked in the real menus, a
// kept job is offered again when its document is opened, and a message box
// that is open holds nothing up.

#include <QtTest>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QSqlQuery>

#include "app/quorvel_application.h"
#include "core/kept_segments.h"
#include "core/translation_memory.h"
#include "fake_services.h"
#include "fake_translation_server.h"
#include "pdf_maker.h"
#include "ui/document_jobs.h"
#include "ui/bilingual_export_run.h"
#include "ui/tfrmmain.h"
#include "viewer/module_registration.h"
#include "viewer/viewer.h"
#include "tests/support/waits.h"

namespace {

// `count` paragraphs of about 40 characters: two go in a part of at most 100.
QString Paragraphs(const QString& word, int count) {
  // Paragraphs("Alpha", 1) gives "Alpha 01 says hello world to the reader.", 40 characters and a
  // blank line. Two come to 82 with the blank line between them and fit in a part of 100; a third
  // does not. The number is padded to the two digits that NumbersIn looks for, so keep `count`
  // below 100.
  QString text;
  for (int i = 1; i <= count; ++i)
    text += QStringLiteral("%1 %2 says hello world to the reader.\n\n").arg(word).arg(i, 2, 10, QChar(u'0'));
  return text;
}

// The paragraph numbers of `word` (as the fake upper-cases it) in the text, in order.
QList<int> NumbersIn(const QString& text, const QString& word) {
  // The pattern is upper-case and case-sensitive: "ALPHA 07" is counted, a source line "Alpha 07"
  // is not. Repeats are kept, so comparing the list with Range() shows lost, doubled and misplaced
  // paragraphs alike.
  QList<int> numbers;
  const QRegularExpression number(word.toUpper() + QStringLiteral(" (\\d\\d)"));
  for (auto it = number.globalMatch(text); it.hasNext();) numbers.append(it.next().captured(1).toInt());
  return numbers;
}

// Both ends are included: Range(1, 3) is 1, 2, 3. With `from` above `to` the list is empty.
QList<int> Range(int from, int to) {
  QList<int> numbers;
  for (int i = from; i <= to; ++i) numbers.append(i);
  return numbers;
}

// Looks through the menu's own actions by object name, not by the visible text, and does not go
// down into submenus. Returns null when no action has the name.
QAction* Entry(QMenu* menu, const char* name) {
  for (QAction* action : menu->actions())
    if (action->objectName() == QLatin1String(name)) return action;
  return nullptr;
}

}  // namespace

// The fake servers and the folders for the program and the documents last for the whole run, while
// init() gives each case a fresh memory folder and reset servers. Each case makes its own windows,
// and some make a second one to see what the first left in the memory.
class DocumentJobsTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  webtest::FakeTranslationServer server_;
  QTemporaryDir programFolder_;
  std::unique_ptr<QTemporaryDir> data_;  // the translation memory's folder, new for each case
  // Shared by the cases, so each case uses file names of its own. The rows of a data-driven case
  // write the same file again, which document() truncates first.
  QTemporaryDir documents_;

  // The caller owns the window. The environment and the settings file must be as the case wants
  // them before this call.
  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    auto window = std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
    window->show();
    return window;
  }
  // Returns the path of the written file, or an empty string when it cannot be opened. The file is
  // closed as the function returns, so its text is on disk before a window reads it.
  QString document(const QString& name, const QString& text) {
    const QString path = documents_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(text.toUtf8());
    return path;
  }
  static QString jobStatus(ui::Tfrmmain& window) {
    return window.findChild<QLabel*>(QStringLiteral("jobStatus"))->text();
  }
  // Opens the menu and clicks the entry, as a person does.
  static bool click(ui::Tfrmmain& window, const char* menuName, const char* entryName) {
    // Returns whether the entry was enabled when it was clicked, not whether anything came of the
    // click. A missing menu, a missing entry or a menu that does not open also gives false.
    auto* menu = window.findChild<QMenu*>(QLatin1String(menuName));
    QAction* action = menu ? Entry(menu, entryName) : nullptr;
    if (!action) return false;
    menu->popup(window.mapToGlobal(QPoint(40, 40)));
    if (!QTest::qWaitForWindowExposed(menu)) return false;
    // Read before the click, since the click can start or stop a job and with it change the
    // entry's state.
    const bool enabled = action->isEnabled();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // Clicking a disabled entry leaves the popup open, where it would stand in the way of the next
    // steps.
    if (menu->isVisible()) menu->hide();
    return enabled;
  }
  // Whether the entry is enabled as the menu shows it.
  static bool enabled(ui::Tfrmmain& window, const char* menuName, const char* entryName) {
    // Sends aboutToShow by hand, so that whatever refreshes the entries on that signal runs
    // without a popup appearing. A name that is not in the menu also reads as not enabled.
    auto* menu = window.findChild<QMenu*>(QLatin1String(menuName));
    emit menu->aboutToShow();
    QAction* action = Entry(menu, entryName);
    return action && action->isEnabled();
  }
  // A drop of the file on the window, as the window receives it.
  static void drop(ui::Tfrmmain& window, const QString& path) {
    // Both events are sent synchronously, so `data` on the stack outlives their handling, and the
    // window's drop handler has run by the time this returns. The enter event goes first, as in a
    // real drag.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
  }
  // The texts the server was asked to translate.
  QStringList requests() {
    // One text for each entry of the server's log, in log order. Cases take the size at some point
    // and later compare it, or use mid(), to see what was sent since.
    QStringList texts;
    for (const QJsonValue& entry : server_.log()) texts.append(entry.toObject().value(QStringLiteral("q")).toString());
    return texts;
  }
  // Null while no offer is up, so cases poll for it instead of reading it straight after opening a
  // file.
  static QMessageBox* offer(ui::Tfrmmain& window) {
    return window.findChild<QMessageBox*>(QStringLiteral("jobOffer"));
  }
  // The job starts on the current document, "全文翻译 (英-中)" in the result editor's menu.
  void startJob(ui::Tfrmmain& window, const QString& path) {
    // A QVERIFY that fails in a helper leaves only the helper: the case is marked as failed but
    // runs on to its next line.
    window.setCurrentFile(path);
    QVERIFY(click(window, "pm1", "N22"));
  }
  void waitForEnd(ui::Tfrmmain& window, int parts, int failed) {
    // Waits for the exact end text, such as "全文翻译完成：9 段，1 段失败" for (9, 1). It looks at nothing but
    // the label, so an equal text left by an earlier job would satisfy it at once. Cases that run
    // a job twice with the same counts clear the label in between.
    QTRY_COMPARE_WITH_TIMEOUT(jobStatus(window),
                              QStringLiteral("全文翻译完成：%1 段，%2 段失败").arg(parts).arg(failed), 60000);
  }

 private slots:
  void initTestCase() {
    const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
    QCOMPARE(viewer::RegisterViewerModule(module).outcome, viewer::RegistrationOutcome::Registered);
    QVERIFY2(services_.start(), qPrintable(services_.error()));
    QVERIFY2(server_.start(), qPrintable(server_.error()));
    services_.exportRoots();
    qputenv("QUORVEL_PAGE_TIMEOUT_MS", "15000");
    qputenv("QUORVEL_AUTOMATION", "1");  // notices are printed, not shown
    // Documents go to the server, whole-document jobs too; two paragraphs a part.
    const QString userFile =
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorvel/translators.json"));
    QVERIFY(QDir().mkpath(QFileInfo(userFile).absolutePath()));
    QFile file(userFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The server must already be started, because its address is written here. With partLimit 100
    // the paragraphs go in pairs, so 20 of them make the 10 parts that the cases expect.
    file.write(QStringLiteral(R"({"server": {"url": "%1", "partLimit": 100, "useForDrops": true}})")
                   .arg(server_.url().toString())
                   .toUtf8());
  }
  // Runs before each case and each data row. The memory folder must be new before a window is
  // made: with the old one, the second row of resultsInDocumentOrder would find its paragraphs
  // already translated and its count of 10 requests would not hold.
  void init() {
    services_.reset();
    server_.reset();
    data_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", data_->path().toUtf8());
    // Set again for each case because openMessageBoxHoldsNothingUp removes it.
    qputenv("QUORVEL_AUTOMATION", "1");
  }

  void resultsInDocumentOrder_data() {
    QTest::addColumn<bool>("withSource");
    QTest::newRow("translations") << false;
    QTest::newRow("each source above its translation") << true;
  }
  void resultsInDocumentOrder() {
    QFETCH(bool, withSource);
    const QString path = document(QStringLiteral("order.txt"), Paragraphs(QStringLiteral("Alpha"), 20));
    // The delay on each answer keeps the job running long enough for its progress text and its
    // stop entries to be looked at.
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=300")));
    auto window = makeWindow();
    window->findChild<QAction*>(QStringLiteral("NWithSource"))->setChecked(withSource);
    // N24 in pm1 and N27 in pm2 are enabled while a job runs. They are checked before, during and
    // after it.
    QVERIFY(!enabled(*window, "pm1", "N24"));
    startJob(*window, path);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatus(*window).startsWith(QStringLiteral("全文翻译 第 ")), kWaitMs);
    // The estimate of the minutes left is optional in the pattern, since the status may be read
    // before there is one.
    QVERIFY2(QRegularExpression(QStringLiteral("^全文翻译 第 \\d+/10 段( · 约剩 \\d+ 分钟)?$"))
                 .match(jobStatus(*window))
                 .hasMatch(),
             qPrintable(jobStatus(*window)));
    QVERIFY(enabled(*window, "pm1", "N24"));
    QVERIFY(enabled(*window, "pm2", "N27"));
    waitForEnd(*window, 10, 0);
    QVERIFY(!enabled(*window, "pm1", "N24"));
    const QString result = window->resultText();
    // Holds for both rows: with the sources shown as well, their "Alpha 07" is not upper-case and
    // NumbersIn passes over it. The next check is the one that tells the rows apart.
    QCOMPARE(NumbersIn(result, QStringLiteral("Alpha")), Range(1, 20));
    QCOMPARE(result.contains(QStringLiteral("Alpha 07 says hello world")), withSource);
    QVERIFY2(result.contains(QStringLiteral("ALPHA 07 SAYS 你好 世界 TO THE READER.")), qPrintable(result));
    // 20 paragraphs, two a part, each part sent once.
    QCOMPARE(requests().size(), 10);
  }

  void translatorPagesByDefault_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("translator");
    QTest::newRow("全文翻译 (英-中): translator 1") << QStringLiteral("N22") << 1;
    QTest::newRow("全文翻译 (中-英): translator 2") << QStringLiteral("N23") << 2;
  }
  void translatorPagesByDefault() {
    QFETCH(QString, entry);
    QFETCH(int, translator);
    // Without the server taking the documents, the pages of translator 1 or 2.
    const QString userFile =
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorvel/translators.json"));
    // QFile::rename does not overwrite, so a copy left by a broken run is removed first. The
    // window is then made while the settings file is away, and so starts without the server.
    const QString kept = userFile + QStringLiteral(".kept");
    QFile::remove(kept);
    QVERIFY(QFile::rename(userFile, kept));
    auto window = makeWindow();
    // Put back straight after the window is made and before the other checks, so that a failure
    // further down does not take the server away from the later cases.
    QVERIFY(QFile::rename(kept, userFile));
    const QString path = document(QStringLiteral("pages.txt"), Paragraphs(QStringLiteral("Alpha"), 6));
    window->setCurrentFile(path);
    QVERIFY(click(*window, "pm1", entry.toLatin1().constData()));
    // One part for six paragraphs: the limit of 100 stands in the file that was moved away. With
    // it they would make three parts.
    waitForEnd(*window, 1, 0);
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Alpha")), Range(1, 6));
    QCOMPARE(requests().size(), 0);
    const QString submit = translator == 1 ? QStringLiteral("translateBtn") : QStringLiteral("gt-submit");
    // The two fake pages have different submit buttons. A single click on the right one shows
    // which translator was used and that the document was submitted once.
    QCOMPARE(services_.events(translator, QStringLiteral("click"), submit).size(), 1);
  }

  // Two documents compete for one editor: the job on the first must run to its end in the
  // background, while the editor belongs to the second.
  void secondDocumentDuringJobDoesNotMix() {
    const QString first = document(QStringLiteral("first.txt"), Paragraphs(QStringLiteral("Alpha"), 20));
    const QString second = document(QStringLiteral("second.txt"), Paragraphs(QStringLiteral("Bravo"), 2));
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=500")));
    auto window = makeWindow();
    startJob(*window, first);
    // Two numbers mean that the first part is in. Eight or so parts are still to come at 500 ms
    // each, which leaves time for the drop to land in the middle of the job.
    QTRY_VERIFY_WITH_TIMEOUT(NumbersIn(window->resultText(), QStringLiteral("Alpha")).size() >= 2, kWaitMs);
    // The second document arrives while the job runs: it is shown and
    // translated as a drop is, and takes the editor.
    drop(*window, second);
    QTRY_COMPARE_WITH_TIMEOUT(window->currentFile(), second, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->resultText().contains(QStringLiteral("BRAVO 02")), kWaitMs);
    // The first document's job still counts its 10 parts to the end, although its text is no
    // longer in the editor.
    waitForEnd(*window, 10, 0);
    // Nothing of the first document came into the second's result.
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Alpha")), QList<int>());
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Bravo")), Range(1, 2));
    // No request mixed the documents, and every paragraph went once.
    QList<int> alphaSent;
    for (const QString& text : requests()) {
      QVERIFY2(!(text.contains(QStringLiteral("Alpha")) && text.contains(QStringLiteral("Bravo"))), qPrintable(text));
      // The requests hold the source text, so it is upper-cased for NumbersIn to find it.
      alphaSent += NumbersIn(text.toUpper(), QStringLiteral("Alpha"));
    }
    // Sorted because the order of the requests does not matter here. Equality with 1 to 20 then
    // shows that none was left out and none was sent twice.
    std::sort(alphaSent.begin(), alphaSent.end());
    QCOMPARE(alphaSent, Range(1, 20));
    // The first document again: its translation, whole, from the memory.
    drop(*window, first);
    QTRY_VERIFY_WITH_TIMEOUT(offer(*window), kWaitMs);
    QCOMPARE(offer(*window)->text(), QStringLiteral("上次的全文翻译已完成（10 段），显示译文？"));
    // (The drop itself has sent the document as drops do.)
    const qsizetype sent = requests().size();
    QTest::mouseClick(offer(*window)->findChild<QPushButton*>(QStringLiteral("jobOfferTake")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(NumbersIn(window->resultText(), QStringLiteral("Alpha")), Range(1, 20), kWaitMs);
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Bravo")), QList<int>());
    QTRY_COMPARE_WITH_TIMEOUT(jobStatus(*window), QStringLiteral("全文翻译完成：10 段，0 段失败"), kWaitMs);
    // Taking the offer sent nothing: the whole translation came from the memory.
    QCOMPARE(requests().size(), sent);
  }

  // A document translated before is shown from the memory without being
  // read again: the page-text reader that read the PDF is gone for the
  // second window.
  void finishedDocumentIsNotReadAgain() {
    // The reader is copied to a folder of its own, so that the case can delete it without touching
    // the program's.
    QTemporaryDir programs;
    const QString reader = programs.filePath(QStringLiteral("quorvel-pagetext"));
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel-pagetext"), reader));
    const QString path = documents_.filePath(QStringLiteral("book.pdf"));
    QVERIFY(webtest::WritePdf(path, {{"hello world.", "", "good morning."}, {"thank you."}}));
    QString once;
    QString ended;
    {
      auto window = makeWindow();
      auto* jobs = window->findChild<ui::DocumentJobs*>();
      QVERIFY(jobs);
      jobs->setReaderProgram(reader);
      startJob(*window, path);
      QTRY_VERIFY_WITH_TIMEOUT(jobStatus(*window).startsWith(QStringLiteral("全文翻译完成：")), 60000);
      // The end text is kept and compared later, so the case does not depend on how many parts the
      // PDF makes.
      ended = jobStatus(*window);
      QVERIFY2(ended.endsWith(QStringLiteral("，0 段失败")), qPrintable(ended));
      once = window->resultText();
      QVERIFY2(once.contains(QStringLiteral("谢谢 YOU.")), qPrintable(once));
    }
    const qsizetype sent = requests().size();
    QVERIFY(QFile::remove(reader));
    auto window = makeWindow();
    auto* jobs = window->findChild<ui::DocumentJobs*>();
    QVERIFY(jobs);
    // The path now leads to no file, so an attempt to read the PDF again could not succeed.
    jobs->setReaderProgram(reader);
    QSignalSpy endedAgain(jobs, &ui::DocumentJobs::ended);
    QSignalSpy notices(jobs, &ui::DocumentJobs::notice);
    startJob(*window, path);
    // Waits for whichever comes first, the end or a notice. A failure then shows at once with the
    // notice's own text, instead of as a timeout.
    QTRY_COMPARE_WITH_TIMEOUT(endedAgain.size() + notices.size(), 1, 30000);
    QVERIFY2(notices.isEmpty(), qPrintable(notices.value(0).value(0).toString()));
    QCOMPARE(jobStatus(*window), ended);
    QCOMPARE(window->resultText(), once);
    QCOMPARE(requests().size(), sent);
  }

  void keptJobOfferedAndOnlyMissingSent() {
    const QString path = document(QStringLiteral("kept.txt"), Paragraphs(QStringLiteral("Alpha"), 20));
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=700")));
    {
      auto window = makeWindow();
      startJob(*window, path);
      // Eight numbers are four finished parts out of ten. At 700 ms an answer, the window closes
      // well before the last one.
      QTRY_VERIFY_WITH_TIMEOUT(NumbersIn(window->resultText(), QStringLiteral("Alpha")).size() >= 8, 30000);
    }  // the window goes with its job in the middle
    // Copied before the server is reset for the second run.
    const QStringList firstRun = requests();
    server_.reset();
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=100")));
    {
      // A window closed while the file is hashed for its offer: the hashing
      // is given up with it.
      auto closing = makeWindow();
      closing->openFiles({path});
    }
    auto window = makeWindow();
    window->openFiles({path});
    // The file is hashed off the window's thread: the offer comes after the
    // window has gone back to its events, not within the drop.
    QVERIFY(!offer(*window));
    QTRY_VERIFY_WITH_TIMEOUT(offer(*window), kWaitMs);
    const QRegularExpression offered(QStringLiteral("^继续上次的全文翻译（已完成 (\\d+)/10 段）$"));
    const QRegularExpressionMatch match = offered.match(offer(*window)->text());
    QVERIFY2(match.hasMatch(), qPrintable(offer(*window)->text()));
    const int done = match.captured(1).toInt();
    // At least the four parts seen in the editor must have been kept, and fewer than ten, or the
    // job was not cut off in the middle.
    QVERIFY(done >= 4 && done < 10);
    // Taken once the offer is up, so that requests made by opening the file are not counted as the
    // job's. With 4 parts done, exactly 6 more must follow.
    const qsizetype dropRequests = requests().size();
    QTest::mouseClick(offer(*window)->findChild<QPushButton*>(QStringLiteral("jobOfferTake")), Qt::LeftButton);
    waitForEnd(*window, 10, 0);
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Alpha")), Range(1, 20));
    // Only the parts not done went out again.
    QCOMPARE(requests().size() - dropRequests, qsizetype(10 - done));
    // Each kept part had a request in the first run. There may be more requests than kept parts,
    // since one can be under way when the window closes.
    QVERIFY(firstRun.size() >= done);
  }

  // 40 paragraphs make 20 parts, far more than can be done before the click on N27.
  void stopEntry() {
    const QString path = document(QStringLiteral("stop.txt"), Paragraphs(QStringLiteral("Alpha"), 40));
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=600")));
    auto window = makeWindow();
    startJob(*window, path);
    QTRY_VERIFY_WITH_TIMEOUT(NumbersIn(window->resultText(), QStringLiteral("Alpha")).size() >= 2, kWaitMs);
    QVERIFY(click(*window, "pm2", "N27"));
    // Read without waiting: the job must have stopped by the time the click returns.
    QVERIFY2(jobStatus(*window).startsWith(QStringLiteral("全文翻译已停止：已完成 ")), qPrintable(jobStatus(*window)));
    QVERIFY(!enabled(*window, "pm1", "N24"));
    const qsizetype sent = requests().size();
    // More than three times the server's delay, so a job that was still going would have sent
    // another part by now.
    QTest::qWait(2000);
    QCOMPARE(requests().size(), sent);
    QVERIFY(sent < 20);
  }

  // The same job as in stopEntry, stopped by the key. Here the status is polled for instead of
  // read at once.
  void escapeStopsTheJob() {
    const QString path = document(QStringLiteral("escape.txt"), Paragraphs(QStringLiteral("Alpha"), 40));
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=600")));
    auto window = makeWindow();
    startJob(*window, path);
    QTRY_VERIFY_WITH_TIMEOUT(NumbersIn(window->resultText(), QStringLiteral("Alpha")).size() >= 2, kWaitMs);
    // Esc in the result editor, which otherwise takes the key for itself.
    QWidget* editor = window->findChild<QWidget*>(QStringLiteral("syndtr1"));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY2_WITH_TIMEOUT(jobStatus(*window).startsWith(QStringLiteral("全文翻译已停止：已完成 ")),
                              qPrintable(jobStatus(*window)), kWaitMs);
    QVERIFY(!enabled(*window, "pm1", "N24"));
  }

  void retryOnlyTheFailedParagraphs() {
    // The third part is over the server's limit: it fails after its retries.
    QString text = Paragraphs(QStringLiteral("Alpha"), 4);
    // This paragraph has 93 characters: under the part limit of 100, so it is one part, but over
    // the server's 90. It cannot share a part with a 40-character neighbour, while the pairs of 82
    // pass. The parts are 2 of Alpha, this one as the third, and 6 of Omega: 9 in all, 1 failed.
    text += QStringLiteral("Alpha 05 is a long paragraph that the server refuses while its limit is low, so it fails now.\n\n");
    text += Paragraphs(QStringLiteral("Omega"), 12);
    const QString path = document(QStringLiteral("retry.txt"), text);
    server_.control(QUrlQuery(QStringLiteral("char_limit=90")));
    auto window = makeWindow();
    QVERIFY(!enabled(*window, "pm1", "NRetryFailed"));
    startJob(*window, path);
    waitForEnd(*window, 9, 1);
    QVERIFY2(window->resultText().contains(QStringLiteral("[第 3 段翻译失败]")), qPrintable(window->resultText()));
    QVERIFY(enabled(*window, "pm1", "NRetryFailed"));
    const qsizetype sent = requests().size();
    server_.control(QUrlQuery(QStringLiteral("char_limit=5000")));
    QVERIFY(click(*window, "pm1", "NRetryFailed"));
    waitForEnd(*window, 9, 0);
    const QStringList after = requests().mid(sent);
    // The eight parts that succeeded are not sent again.
    QCOMPARE(after.size(), 1);
    QVERIFY2(after.first().startsWith(QStringLiteral("Alpha 05 is a long paragraph")), qPrintable(after.first()));
    QVERIFY(!window->resultText().contains(QStringLiteral("翻译失败")));
    QVERIFY2(window->resultText().contains(QStringLiteral("ALPHA 05 IS A LONG PARAGRAPH")), qPrintable(window->resultText()));
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Omega")), Range(1, 12));
    // Nothing failed is left, so the entry goes back to disabled.
    QVERIFY(!enabled(*window, "pm1", "NRetryFailed"));
  }

  // When the service fails again and again, the job pauses instead of marking each part as failed.
  // The entry that retries failed parts also resumes a paused job, and the parts that failed
  // before the pause are translated with the rest: 8 paragraphs, 4 parts, none failed.
  void pauseThenRetryGoesOn() {
    const QString path = document(QStringLiteral("pause.txt"), Paragraphs(QStringLiteral("Alpha"), 8));
    server_.control(QUrlQuery(QStringLiteral("mode=error")));
    auto window = makeWindow();
    startJob(*window, path);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatus(*window).startsWith(QStringLiteral("翻译服务连续失败，已暂停：")), 30000);
    QVERIFY(enabled(*window, "pm2", "NRetryFailed"));
    server_.control(QUrlQuery(QStringLiteral("mode=normal")));
    QVERIFY(click(*window, "pm2", "NRetryFailed"));
    waitForEnd(*window, 4, 0);
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Alpha")), Range(1, 8));
  }

  // Six paragraphs make three parts. The count of requests goes 3, 3, 6: the first job asks the
  // server, the repeat is answered by the memory, and the new translation asks for all three
  // again.
  void retranslateSendsEverythingAgain() {
    const QString path = document(QStringLiteral("again.txt"), Paragraphs(QStringLiteral("Alpha"), 6));
    auto window = makeWindow();
    QVERIFY(!enabled(*window, "pm1", "NRetranslate"));
    startJob(*window, path);
    waitForEnd(*window, 3, 0);
    QCOMPARE(requests().size(), 3);
    // Asked again, the memory answers; "重新翻译" asks the service.
    window->findChild<QLabel*>(QStringLiteral("jobStatus"))->clear();
    QVERIFY(click(*window, "pm1", "N22"));
    waitForEnd(*window, 3, 0);
    QCOMPARE(requests().size(), 3);
    window->findChild<QLabel*>(QStringLiteral("jobStatus"))->clear();
    QVERIFY(click(*window, "pm1", "NRetranslate"));
    waitForEnd(*window, 3, 0);
    QCOMPARE(requests().size(), 6);
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Alpha")), Range(1, 6));
  }

  // A document whose segments were kept under older rules (its heading run
  // into its paragraph) goes on with them; "重新翻译" reads it again, to a
  // heading and a paragraph of their own.
  void retranslateReadsADocumentKeptUnderOlderRules() {
    const QString path = documents_.filePath(QStringLiteral("rules.pdf"));
    QVERIFY(webtest::WritePdf(path, {{"Getting started", "", "The program reads a document."}}));
    {
      auto window = makeWindow();
      startJob(*window, path);
      waitForEnd(*window, 1, 0);
      // The result separates its segments with CRLF, so the non-empty lines count them: the
      // heading and the paragraph.
      QCOMPARE(window->resultText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 2);
    }
    const QString joined = QStringLiteral("Getting started The program reads a document.");
    {
      // Opened once the first window is gone, and closed with this block before the next window is
      // made.
      core::TranslationMemory memory;
      const QByteArray hash = core::DocumentHash(path);
      QVERIFY(core::ForgetDocumentSegments(memory, hash));
      // Replaces the two segments just forgotten with a single one, as older rules would have left
      // it.
      QVERIFY(memory.inTransaction(
          [&] { return core::KeepDocumentSegments(memory, hash, {{joined, 0, QRectF(50, 45, 200, 60)}}); }));
      QSqlQuery older(memory.database());
      // Changes every row of the table, which is enough here: the memory is new for this case and
      // this is the only document in it.
      QVERIFY(older.exec(QStringLiteral("UPDATE documents SET segmentation = 1")));
    }
    auto window = makeWindow();
    const qsizetype sent = requests().size();
    startJob(*window, path);
    waitForEnd(*window, 1, 0);
    // One request, with the joined text, shows that the kept segment was used. Reading the PDF
    // again would have given two.
    QCOMPARE(requests().mid(sent), QStringList{joined});
    QCOMPARE(window->resultText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 1);
    window->findChild<QLabel*>(QStringLiteral("jobStatus"))->clear();
    QVERIFY(click(*window, "pm1", "NRetranslate"));
    waitForEnd(*window, 1, 0);
    QCOMPARE(window->resultText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 2);
    core::TranslationMemory memory;
    // The new reading must also store the current rules' number, not only the new segments.
    QCOMPARE(core::KeptSegmentation(memory, core::DocumentHash(path)), std::optional<int>(core::kSegmentationRules));
    QCOMPARE(core::KeptDocumentSegments(memory, core::DocumentHash(path))->size(), 2);
  }

  void openMessageBoxHoldsNothingUp() {
    qunsetenv("QUORVEL_AUTOMATION");  // the notice is a real message box here
    const QString path = document(QStringLiteral("box.txt"), Paragraphs(QStringLiteral("Alpha"), 12));
    const QString bad = document(QStringLiteral("bad.pdf"), QStringLiteral("this is no PDF"));
    server_.control(QUrlQuery(QStringLiteral("mode=slow&delay=300")));
    auto window = makeWindow();
    startJob(*window, path);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatus(*window).startsWith(QStringLiteral("全文翻译 第 ")), kWaitMs);
    // A refused drop: its notice waits for OK. While it is open the job ends.
    QString statusWhileOpen;
    QString boxText;
    // Calls itself every 50 ms until there is a modal box and the job has ended behind it. Only
    // then does it note the status and close the box with Return, so a recorded status proves that
    // the job ended while the box was open. The window is the timers' context, so none fires after
    // it is gone.
    std::function<void()> watch = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        QTimer::singleShot(50, window.get(), watch);
        return;
      }
      boxText = box->text();
      if (!jobStatus(*window).startsWith(QStringLiteral("全文翻译完成"))) {
        QTimer::singleShot(50, window.get(), watch);
        return;
      }
      statusWhileOpen = jobStatus(*window);
      QTest::keyClick(box, Qt::Key_Return);
    };
    // Set before the drop, so that the watcher runs even if the drop does not return until the box
    // is closed.
    QTimer::singleShot(0, window.get(), watch);
    drop(*window, bad);
    QTRY_VERIFY_WITH_TIMEOUT(!statusWhileOpen.isEmpty(), 60000);
    QVERIFY2(boxText.startsWith(QStringLiteral("不是有效的PDF文件")), qPrintable(boxText));
    QCOMPARE(statusWhileOpen, QStringLiteral("全文翻译完成：6 段，0 段失败"));
    // The refused file took nothing away from the editor: the job's result is there in full.
    QCOMPARE(NumbersIn(window->resultText(), QStringLiteral("Alpha")), Range(1, 12));
  }

  void bilingualRequestKeepsPagesAndMissingTranslations() {
    // The segments lie on pages 0, 0 and 2, and `translations` goes with them by index.
    const QList<core::Segment> segments{{QStringLiteral("One"), 0, QRectF(72, 100, 400, 20)},
                                        {QStringLiteral("Two"), 0, QRectF(72, 140, 400, 20)},
                                        {QStringLiteral("Three"), 2, QRectF(72, 90, 400, 40)}};
    const QList<std::optional<QString>> translations{QStringLiteral("一"), std::nullopt, QStringLiteral("三")};
    const bilingual::BilingualRequest request =
        ui::BilingualRequestOf(QStringLiteral("/d/book.pdf"), segments, translations, QStringLiteral("/d/out.pdf"));
    QCOMPARE(request.sourcePath, QStringLiteral("/d/book.pdf"));
    QCOMPARE(request.outputPath, QStringLiteral("/d/out.pdf"));
    // The highest page index is 2, so there are three pages. Page 1 has no segments but keeps its
    // empty place, or the third segment would move to the wrong page.
    QCOMPARE(request.pages.size(), 3);
    QCOMPARE(request.pages[0].size(), 2);
    QCOMPARE(request.pages[1].size(), 0);
    QCOMPARE(request.pages[0][1].source, QStringLiteral("Two"));
    QVERIFY(!request.pages[0][1].translation);  // stands in grey as its source
    QCOMPARE(request.pages[2][0].translation.value_or(QString()), QStringLiteral("三"));
    QCOMPARE(request.pages[2][0].box, QRectF(72, 90, 400, 40));
    // Only the last suffix is cut off; the dot within "my.book" stays.
    QCOMPARE(ui::SuggestedBilingualPath(QStringLiteral("/d/my.book.pdf")), QStringLiteral("/d/my.book_双语.pdf"));
  }

  // Checked before and after the translation, so it is the kind of document, not a missing
  // translation, that keeps the entry disabled at the end.
  void exportNeedsAPdfWithATranslation() {
    const QString path = document(QStringLiteral("plain.txt"), Paragraphs(QStringLiteral("Alpha"), 2));
    auto window = makeWindow();
    QVERIFY(!enabled(*window, "pm1", "NExportBilingual"));
    startJob(*window, path);
    waitForEnd(*window, 1, 0);
    // A text document has no pages to put a translation beside.
    QVERIFY(!enabled(*window, "pm1", "NExportBilingual"));
  }
};

int main(int argc, char** argv) {
  // Qt requires this attribute to be set before the application object is made.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // A refused drop is reported as the program reports it.
  app::QuorvelApplication application(argc, argv);
  // Made after the application and so destroyed before it, along with the servers and folders it
  // holds.
  DocumentJobsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "document_jobs_test.moc"
