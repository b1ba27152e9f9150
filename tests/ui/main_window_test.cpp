// The main window as it is after creation, with the real viewer module.

#include <QtTest>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWebEngineView>
#include <unistd.h>

#include "viewer/module_registration.h"
#include "tests/support/local_http_server.h"
#include "text/text.h"
#include "text/document_reader.h"
#include "ui/pane_filling.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"
#include "web/hidden_browser.h"
#include "tests/support/waits.h"

namespace {

// What a new window's result editor must hold, with or without an introduction document. The
// comparison through resultText() needs exact CR LF pairs; the red label is checked for the same
// words with two spaces where the two pairs stand.
const QString kInstructions =
    QStringLiteral("将PDF或者TXT，RTF文件拖到这里试试\r\n\r\n拖动完毕记得执行：右键菜单-获得翻译");

// The painter is declared after the writer and so is destroyed first, which ends the painting
// while its device still exists. The file is therefore complete when the function returns and a
// window can open it at once.
void WriteOnePagePdf(const QString& path, const QString& line) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  painter.drawText(QPointF(200, 400), line);
}

// Gives one "name|text|visible" string for each action in menu order, so a single comparison
// covers names, captions, order and visibility. A separator gets "-" for its text, as in
// "N19|-|1". Visibility is the action's own flag, so the menu needn't be open.
QStringList MenuEntries(QMenu* menu) {
  QStringList entries;
  for (QAction* action : menu->actions()) {
    entries << QStringLiteral("%1|%2|%3")
                   .arg(action->objectName(), action->isSeparator() ? QStringLiteral("-") : action->text())
                   .arg(action->isVisible() ? 1 : 0);
  }
  return entries;
}

}  // namespace

// Each test makes its own window, but all share the program folder, the local server, the
// clipboard and the environment. There is no per-test init or cleanup, so whatever a test leaves
// in these is seen by the tests after it. Qt runs initTestCase first wherever it is declared, then
// the tests in the order they are declared.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Stands in for the program's own folder in every window. A test that puts introduce.pdf here
  // changes what later windows open at creation, so it has to take the file away again.
  QTemporaryDir programFolder_;
  testsupport::LocalHttpServer server_;

  // The window comes back unshown and owned by the caller. The path ends in a slash, and
  // currentFile() is later expected to be this folder, one slash and the file name.
  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    return std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
  }
  // A window at its design size, on screen; none if it never showed.
  std::unique_ptr<ui::Tfrmmain> makeExposedWindow() {
    // The size is set before showing, so the first layout is already made at the width that the
    // scrolling and wrapping tests work with.
    auto window = makeWindow();
    window->resize(1061, 503);
    window->show();
    // QVERIFY returns without a value when it fails, so it can't be used in a function that
    // returns a window. Callers get null instead and must check it themselves.
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
  }

 private slots:
  // Text put into the pane a slice at a time reads back as it was given,
  // across slice boundaries and at its ends.
  void paneFilledInSlicesReadsBack_data() {
    QTest::addColumn<QString>("text");
    // Says whether filling is expected to call back between slices: a short text must go in
    // without a single turn, a long one must have at least one.
    QTest::addColumn<bool>("severalSlices");
    QStringList many;
    for (int i = 0; i < 10000; ++i) many.append(QStringLiteral("line %1").arg(i));
    QTest::newRow("one line") << QStringLiteral("one line") << false;
    QTest::newRow("empty lines at both ends") << QStringLiteral("\r\nmiddle\r\n") << false;
    QTest::newRow("lines across slices") << many.join(QStringLiteral("\r\n")) << true;
    // A single paragraph of 100000 characters comes before the 10000 lines, so the text is long
    // before its first line break is reached.
    QTest::newRow("a long paragraph, then lines")
        << QString(100000, u'x') + QStringLiteral("\r\n") + many.join(QStringLiteral("\r\n")) << true;
    QTest::newRow("ends in a line break") << many.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") << true;
  }

  void paneFilledInSlicesReadsBack() {
    QFETCH(QString, text);
    QFETCH(bool, severalSlices);
    QTextEdit pane;
    // The pane starts with other content, so the comparison of the whole text also fails if
    // filling adds to the old text instead of replacing it.
    pane.setPlainText(QStringLiteral("old text"));
    int turns = 0;
    ui::FillPaneWithText(pane, text, [&turns] { ++turns; });
    QCOMPARE(text::DocumentPlainText(*pane.document()), text);
    QCOMPARE(turns > 0, severalSlices);
    // Whatever filling does to the pane on the way, the user must be able to edit it afterwards.
    QVERIFY(!pane.isReadOnly());
  }

  // A failure here keeps the other tests from running. The viewer module is registered and the
  // three translator addresses point to the local server before any test makes a window, so those
  // pages are answered locally.
  void initTestCase() {
    const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
    QCOMPARE(viewer::RegisterViewerModule(module).outcome, viewer::RegistrationOutcome::Registered);
    server_.addPage(QStringLiteral("/"), "<html><body>translator</body></html>");
    for (const char* name : {"QUORVEL_TRANSLATOR1_URL", "QUORVEL_TRANSLATOR2_URL", "QUORVEL_TRANSLATOR3_URL"})
      qputenv(name, server_.url(QString()).toString().toUtf8());
  }

  void componentsAndCaptions() {
    auto window = makeWindow();
    QCOMPARE(window->objectName(), QStringLiteral("frmmain"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(window->size(), QSize(1061, 503));
    auto* pgc1 = window->findChild<QTabWidget*>(QStringLiteral("pgc1"));
    QVERIFY(pgc1);
    QCOMPARE(pgc1->count(), 2);
    QCOMPARE(pgc1->tabText(0), QStringLiteral("其他文档"));
    QCOMPARE(pgc1->tabText(1), QStringLiteral("PDF文档"));
    QCOMPARE(pgc1->currentIndex(), 1);
    QVERIFY(window->findChild<QTextEdit*>(QStringLiteral("redt1")));
    auto* lbl1 = window->findChild<QLabel*>(QStringLiteral("lbl1"));
    QVERIFY(lbl1);
    // Only the beginning is compared, so the label may carry more text after these words.
    QVERIFY(lbl1->text().startsWith(
        QStringLiteral("将PDF或者TXT，RTF文件拖到这里试试  拖动完毕记得执行：右键菜单-获得翻译")));
    QVERIFY(lbl1->font().bold());
    QCOMPARE(lbl1->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(!window->windowIcon().pixmap(32, 32).isNull());
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("pnl1")));
    QCOMPARE(window->findChild<QWidget*>(QStringLiteral("pnl1"))->height(), 33);
    auto* btn2 = window->findChild<QWidget*>(QStringLiteral("btn2"));
    // The window is never shown here, so isVisible() would be false for every widget. isHidden()
    // tells a button that was hidden on purpose from one merely waiting for its window.
    QVERIFY(btn2 && btn2->isHidden());
  }

  void resultEditorHidesBrowser() {
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* syndtr1 = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    auto* wb1 = window->findChild<QWebEngineView*>(QStringLiteral("wb1"));
    QVERIFY(syndtr1 && wb1);
    QCOMPARE(syndtr1->parentWidget(), wb1->parentWidget());
    // Equal geometry under the same parent means the editor covers the browser completely. The
    // window is shown first so that the layout has settled before the two are compared.
    QCOMPARE(syndtr1->geometry(), wb1->geometry());
    // The editor is on top: the browser is the lower sibling.
    const QObjectList siblings = syndtr1->parentWidget()->children();
    // Qt paints siblings in the order of the parent's child list, so the later one lies on top.
    QVERIFY(siblings.indexOf(syndtr1) > siblings.indexOf(wb1));
    QCOMPARE(syndtr1->paper(), QColor(249, 248, 238));
    QCOMPARE(syndtr1->wrapMode(), QsciScintilla::WrapWord);
  }

  void menusHoldEveryEntry() {
    auto window = makeWindow();
    auto* pm1 = window->findChild<QMenu*>(QStringLiteral("pm1"));
    auto* pm2 = window->findChild<QMenu*>(QStringLiteral("pm2"));
    QVERIFY(pm1 && pm2);
    // The whole list is compared, so adding, moving, renaming or hiding an entry means changing it
    // here too. Only the two server entries are hidden in this menu.
    QCOMPARE(MenuEntries(pm1),
             (QStringList{"N5|复制|1", "N4|粘贴|1", "N2|全选|1", "N3|清空|1", "N19|-|1",
                          "N18|自动翻译1 (带原文)|1", "N17|自动翻译1 (无原文)|1",
                          "N1|翻译2 英文-中文|1", "N6|翻译2 中文-英文|1",
                          "NServerDocZh|翻译4 (服务器) 英文-中文|0", "NServerDocEn|翻译4 (服务器) 中文-英文|0",
                          "N22|全文翻译 (英-中)|1", "N23|全文翻译 (中-英)|1", "N24|停止全文翻译|1",
                          "NRetryFailed|重试失败的段落|1", "NRetranslate|重新翻译|1",
                          "NWithSource|全文翻译附原文|1", "N21|-|1", "NSave|保存译文…|1",
                          "NExportBilingual|导出双语PDF…|1", "NCheckServices|检查翻译服务|1"}));
    // NRetryFailed, NRetranslate and NWithSource are names used in both menus, so a search for one
    // of them has to start from the menu meant, not from the window.
    QCOMPARE(MenuEntries(pm2),
             (QStringList{"N8|复制|1", "N9|粘贴|1", "N7|全选|1", "N20|清空|1", "N16|整理断句|1",
                          "N15|-|1", "N13|自动翻译1 (带原文)|1", "N12|自动翻译1 (无原文)|1",
                          "N10|翻译2 英文-中文|1", "N11|翻译2 中文-英文|1",
                          "NServerPaneZh|翻译4 (服务器) 英文-中文|0", "NServerPaneEn|翻译4 (服务器) 中文-英文|0",
                          "N25|全文翻译 (英-中)|1", "N26|全文翻译 (中-英)|1", "N27|停止全文翻译|1",
                          "NRetryFailed|重试失败的段落|1", "NRetranslate|重新翻译|1",
                          "NWithSource|全文翻译附原文|1", "N14|翻译3|0"}));
  }

  void createdWithoutIntroduction() {
    // Makes the test independent of what is in the folder; removing a file that isn't there does
    // no harm.
    QFile::remove(programFolder_.filePath(QStringLiteral("introduce.pdf")));
    auto window = makeWindow();
    // The path is set even though no such file exists, while the PDF source stays without a file.
    // A path in currentFile() is thus no proof that a document is open.
    QCOMPARE(window->currentFile(), programFolder_.path() + QStringLiteral("/introduce.pdf"));
    QCOMPARE(window->pdfSource().filePath(), QString());
    QCOMPARE(window->resultText(), kInstructions);
    QCOMPARE(window->activeTranslator(), std::uint8_t(0));
  }

  void createdWithIntroductionShowsIt() {
    const QString intro = programFolder_.filePath(QStringLiteral("introduce.pdf"));
    // The file must be there before the window is made, since the window opens it during its
    // creation.
    WriteOnePagePdf(intro, QStringLiteral("Welcome"));
    auto window = makeWindow();
    QCOMPARE(window->currentFile(), intro);
    // Canonical paths are compared because the same file may be spelled differently, for instance
    // through a symbolic link to the temporary folder.
    QCOMPARE(QFileInfo(window->pdfSource().filePath()).canonicalFilePath(),
             QFileInfo(intro).canonicalFilePath());
    QCOMPARE(window->pdfSource().pageCount(), 1);
    QVERIFY(window->pdfSource().pageText(0).contains(QStringLiteral("Welcome")));
    QCOMPARE(window->resultText(), kInstructions);
    QFile::remove(intro);
  }

  void resultEditorCommands() {
    auto window = makeWindow();
    // Copying takes the selection, so everything is selected first. CR is dropped from both sides
    // below, so the check doesn't depend on the line ends the clipboard keeps.
    window->N2Click();
    window->N5Click();
    QCOMPARE(QApplication::clipboard()->text().remove(QLatin1Char('\r')),
             QString(kInstructions).remove(QLatin1Char('\r')));
    window->N3Click();
    QCOMPARE(window->resultText(), QString());
    auto* syndtr1 = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    QVERIFY2(!syndtr1->isUndoAvailable(), "clear must drop the undo history");
    QApplication::clipboard()->setText(QStringLiteral("粘贴的文字"));
    window->N4Click();
    QCOMPARE(window->resultText(), QStringLiteral("粘贴的文字"));
    // Putting a result is one undoable edit.
    window->putResult(QStringLiteral("译文"));
    QCOMPARE(window->resultText(), QStringLiteral("译文"));
    syndtr1->undo();
    QCOMPARE(window->resultText(), QStringLiteral("粘贴的文字"));
  }

  void windowCentredOnTheScreen() {
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The available area leaves out panels and taskbars, so the centre meant is that of the space
    // left for windows, not of the whole screen.
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    const QPoint windowCentre = window->geometry().center();
    // Give or take the frame a platform puts around it.
    QVERIFY2(qAbs(screenCentre.x() - windowCentre.x()) <= 4 && qAbs(screenCentre.y() - windowCentre.y()) <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(windowCentre.x()).arg(windowCentre.y())
                            .arg(screenCentre.x()).arg(screenCentre.y())));
  }

  void currentLineTextIsNavy() {
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* syndtr1 = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    window->putResult(QStringLiteral("第一行\r\n第二行\r\n第三行"));
    // Line and column count from 0, so this puts the caret in the second line, after its first
    // character.
    syndtr1->setCursorPosition(1, 1);
    // The editor tells of caret moves when it paints.
    QTRY_VERIFY_WITH_TIMEOUT(syndtr1->isCurrentLineTextMarked(1, 0), kWaitMs);
    // Columns 0 and 2 are the first and last characters of the three in that line, so the whole
    // text is marked and not just the part beside the caret. The lines above and below must stay
    // unmarked.
    QVERIFY(syndtr1->isCurrentLineTextMarked(1, 2));
    QVERIFY(!syndtr1->isCurrentLineTextMarked(0, 1));
    QVERIFY(!syndtr1->isCurrentLineTextMarked(2, 1));
    // The colour follows the caret.
    syndtr1->setCursorPosition(2, 0);
    QTRY_VERIFY_WITH_TIMEOUT(syndtr1->isCurrentLineTextMarked(2, 1), kWaitMs);
    QVERIFY(!syndtr1->isCurrentLineTextMarked(1, 1));
    // Navy (Scintilla's colours are 0xBBGGRR), as a text colour.
    QCOMPARE(syndtr1->SendScintilla(QsciScintilla::SCI_INDICGETFORE, 8UL), 0x800000L);
    // Indicator 8 must recolour the characters themselves; with another style the same colour
    // would be drawn as an underline or a box.
    QCOMPARE(syndtr1->SendScintilla(QsciScintilla::SCI_INDICGETSTYLE, 8UL),
             long(QsciScintilla::INDIC_TEXTFORE));
  }

  void newResultShowsItsBeginning() {
    const auto window = makeExposedWindow();
    QVERIFY(window);
    auto* syndtr1 = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    QStringList lines;
    for (int i = 1; i <= 400; ++i) lines << QStringLiteral("第 %1 行译文").arg(i);
    // The editor still holds the instructions, so it is emptied first and the 400 lines arrive as
    // a new result.
    window->N3Click();
    window->putResult(lines.join(QStringLiteral("\r\n")));
    QCoreApplication::processEvents();
    QCOMPARE(syndtr1->firstVisibleLine(), 0);
    // A reader who scrolled keeps the place while the result grows.
    syndtr1->setFirstVisibleLine(150);
    lines << QStringLiteral("还有一行");
    window->putResult(lines.join(QStringLiteral("\r\n")));
    QCoreApplication::processEvents();
    QCOMPARE(syndtr1->firstVisibleLine(), 150);
  }

  // A long result is put without wrapping every line at once: the lines
  // below the view are wrapped afterwards, while the window is idle, and the
  // text is the result.
  void longResultIsWrappedAsItIsShown() {
    const auto window = makeExposedWindow();
    QVERIFY(window);
    auto* syndtr1 = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    QStringList lines;
    // The repeated part is 14 characters, 25 times over, so 350 characters a line: too long for
    // one row at the window's width.
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("第 %1 行 ").arg(i) + QStringLiteral("words to wrap ").repeated(25);
    const QString result = lines.join(QStringLiteral("\r\n"));
    window->putResult(result);
    // Gives the screen row on which the last of the 300 lines (number 299, from 0) begins. With
    // nothing wrapped that is 299; once each of the 299 lines above takes two rows or more, it is
    // at least 598.
    const auto displayLineOfLast = [syndtr1] {
      return syndtr1->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, 299UL);
    };
    // Each line takes at least two lines on screen once wrapped.
    QVERIFY2(displayLineOfLast() < 2 * 299, qPrintable(QString::number(displayLineOfLast())));
    // No events are handled between putting the result and the check above, so idle wrapping can't
    // have finished by then. This wait runs the event loop and so lets it go on.
    QTRY_VERIFY_WITH_TIMEOUT(displayLineOfLast() >= 2 * 299, kWaitMs);
    QCOMPARE(window->resultText(), result);
    QCOMPARE(syndtr1->firstVisibleLine(), 0);
  }

  void nulInResultIsShown() {
    auto window = makeWindow();
    const QString result = QStringLiteral("前面") + QChar(0) + QStringLiteral("后面的文字也在");
    window->putResult(result);
    // The NUL comes back as the visible sign U+2400, and the words after it must survive; a text
    // cut at the NUL would be just the first two characters.
    QCOMPARE(window->resultText(), QStringLiteral("前面␀后面的文字也在"));
  }

  void saveResult() {
    auto window = makeWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc_译文.txt"));
    // Holds all three kinds of line end: CR LF, LF and a lone CR. Each must become one CR LF in
    // the file, without the existing pair being doubled.
    window->putResult(QStringLiteral("第一行\r\n第二行 ✓\nthird\rfourth"));
    QVERIFY(window->saveResultTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The bytes are compared exactly, so the file must be UTF-8 with no byte order mark and no
    // line end added after the last line.
    QCOMPARE(saved.readAll(), QStringLiteral("第一行\r\n第二行 ✓\r\nthird\r\nfourth").toUtf8());
    // Ctrl+S is the menu entry's shortcut.
    auto* save = window->findChild<QMenu*>(QStringLiteral("pm1"))->findChild<QAction*>(QStringLiteral("NSave"));
    QVERIFY(save && save->shortcut() == QKeySequence(QKeySequence::Save));
    // An action that sits only in a context menu doesn't answer its shortcut while the menu is
    // closed, so the window must have it among its own actions.
    QVERIFY(window->actions().contains(save));
  }

  void failedSaveLosesNothing_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder is a file") << false;
  }

  void failedSaveLosesNothing() {
    QFETCH(bool, readOnlyFolder);
    // Permission bits don't hold root back, so the save would succeed and the row would prove
    // nothing.
    if (readOnlyFolder && geteuid() == 0) QSKIP("root writes into any folder");
    auto window = makeWindow();
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    {
      // The inner block closes the file, so its three bytes are on disk before the folder's rights
      // change and the save is tried.
      QFile file(old);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("old");
    }
    // One row saves over the existing old.txt; the other treats old.txt as a folder, giving
    // "old.txt/new.txt", which can't be created by any user.
    const QString target = readOnlyFolder ? old : old + QStringLiteral("/new.txt");
    if (readOnlyFolder) QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    qputenv("QUORVEL_AUTOMATION", "1");  // the notice is printed, not shown
    window->putResult(QStringLiteral("新的译文"));
    QVERIFY(!window->saveResultTo(target));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.txt")});
    QCOMPARE(window->resultText(), QStringLiteral("新的译文"));
    QString error;
    QVERIFY(!text::SaveTextWithCrLf(target, QStringLiteral("x"), &error));
    QCOMPARE(error, QStringLiteral("无法保存译文：%1（%2）")
                        .arg(QDir::toNativeSeparators(target),
                             readOnlyFolder ? QStringLiteral("没有写入该文件夹的权限") : QStringLiteral("所在的文件夹不存在")));
  }

  void defaultSaveName_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    // A folder that surely exists is needed, because the result goes beside the document only when
    // its folder is there. The documents themselves are never created.
    const QString here = QDir::tempPath();
    QTest::newRow("beside the document") << here + "/报告 1.pdf" << here + "/报告 1_译文.txt";
    // Only the last suffix is taken off: "a.b.txt" gives "a.b", not "a".
    QTest::newRow("two dots") << here + "/a.b.txt" << here + "/a.b_译文.txt";
    QTest::newRow("no document") << QString() << "/home/u/译文.txt";
    // The name still comes from the document, but the place falls back to the home folder passed
    // in. With no document at all, the row above, the bare name is left.
    QTest::newRow("folder gone") << "/no/such/folder/x.pdf" << "/home/u/x_译文.txt";
  }

  void defaultSaveName() {
    QFETCH(QString, document);
    QFETCH(QString, expected);
    QCOMPARE(text::DefaultResultPath(document, QStringLiteral("/home/u")), expected);
  }

  void paneCommands() {
    auto window = makeWindow();
    auto* redt1 = window->findChild<QTextEdit*>(QStringLiteral("redt1"));
    QApplication::clipboard()->setText(QStringLiteral("第一行\n第二行。下一句"));
    window->N9Click();
    // The clipboard's LF reads back as CR LF, because paneText() gives line ends in that form
    // whatever was pasted.
    QCOMPARE(window->paneText(), QStringLiteral("第一行\r\n第二行。下一句"));
    window->N16Click();
    // The break inside the sentence becomes a space, and a new one is put after the full stop: two
    // lines go in and two come out, divided at a different place.
    QCOMPARE(window->paneText(), QStringLiteral("第一行 第二行。\r\n下一句"));
    window->N7Click();
    window->N8Click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("第一行 第二行。\n下一句"));
    window->N20Click();
    QCOMPARE(window->paneText(), QString());
    // Re-flow of a blank pane changes nothing.
    redt1->setPlainText(QStringLiteral("  \n "));
    window->N16Click();
    // toPlainText() is compared instead of paneText(), so the spaces and the single LF are seen
    // exactly as they were set.
    QCOMPARE(redt1->toPlainText(), QStringLiteral("  \n "));
  }

  void pagesGetNoPopupsAndNoDialogs() {
    // The script reports through the page's title, set last, so seeing the title also means that
    // no dialog held the script up. A null from prompt joins as an empty string, hence the colon
    // at the end of the expected title.
    server_.addPage(QStringLiteral("/hostile"),
                    "<html><body><script>"
                    "const w1 = window.open('/'); const w2 = window.open('about:blank', '_blank');"
                    "alert('a'); const c = confirm('b'); const p = prompt('c');"
                    "document.title = ['ran', w1 === null, w2 === null, c, p].join(':');"
                    "</script></body></html>");
    auto window = makeWindow();
    auto* wb1 = qobject_cast<web::HiddenBrowser*>(window->findChild<QWebEngineView*>(QStringLiteral("wb1")));
    QVERIFY(wb1);
    // Counted before the page loads and compared afterwards, since other top-level widgets may
    // exist already; only the difference matters.
    const int windowsBefore = QApplication::topLevelWidgets().size();
    QSignalSpy loaded(wb1, &QWebEngineView::loadFinished);
    wb1->load(server_.url(QStringLiteral("/hostile")));
    // Both pop-ups come back empty, confirm answers no and prompt nothing.
    QTRY_COMPARE_WITH_TIMEOUT(wb1->title(), QStringLiteral("ran:true:true:false:"), 30000);
    // One each for alert, confirm and prompt; the two refused pop-ups don't count as dialogs.
    QCOMPARE(wb1->hiddenPage()->silencedDialogs(), 3);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    // A pop-up must not be turned into a navigation of the browser itself either, so the address
    // is still that of the page loaded.
    QCOMPARE(wb1->url(), server_.url(QStringLiteral("/hostile")));
  }
};

int main(int argc, char** argv) {
  // This attribute has to be set before the application object exists, which is why it stands
  // first. The test object is made after the application and so is destroyed before it, and its
  // members never outlive it.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
