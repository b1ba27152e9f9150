// The result editor as the user works with it on the real window, through
// key and mouse events, with results from the fake services: clearing a
// result, undoing the clear of a new translation, saving.

#include <QtTest>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "app/quorvel_application.h"
#include "fake_services.h"
#include "tests/support/window_actions.h"
#include "tests/support/window_test_setup.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "web/page_driver.h"
#include "web/result_collector.h"
#include "web/translation.h"
#include "tests/support/waits.h"

namespace {

// Texts of Qt's own that were left in English: a word of three or more Latin letters.
const QRegularExpression kEnglishWord(QStringLiteral("[A-Za-z]{3,}"));

QStringList EnglishTexts(const QStringList& texts) {
  QStringList english;
  for (const QString& text : texts)
    // A menu entry's shortcut, after its tab, is named by its keys.
    if (kEnglishWord.match(text.section(u'\t', 0, 0)).hasMatch()) english.append(text);
  return english;
}

QStringList ActionTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator()) texts.append(action->text());
  return texts;
}

}  // namespace

class ResultEditingTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir folder_;
  std::unique_ptr<ui::Tfrmmain> window_;

  ui::ResultEditor* editor() { return window_->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1")); }
  web::Translation* translation() { return window_->findChild<web::Translation*>(); }
  // Waits until the collector has ticked `ticks` more times.
  void waitTicks(int ticks) {
    int seen = 0;
    QMetaObject::Connection counting = connect(&translation()->collector().timer(), &QTimer::timeout, this,
                                               [&seen] { ++seen; });
    QTRY_VERIFY_WITH_TIMEOUT(seen >= ticks, 5000 + ticks * 2000);
    disconnect(counting);
  }
  void translatePane(const QString& text) {
    window_->findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(text);
    window_->N12Click();
  }
  // Keys and clicks go to the window as the window system delivers them:
  // to the focus widget, through the shortcuts, the context menu made of a
  // right click.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_->windowHandle(), key, modifiers);
  }
  void typeText(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window_->windowHandle(), *c);
  }
  void clickContextEntry(const char* entry) { testsupport::ClickContextEntry(window_.get(), editor(), entry); }
  void dropFile(const QString& path) { testsupport::DropFile(window_.get(), path); }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(folder_.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return file.fileName();
  }

 private slots:
  void initTestCase() {
    const QString problem = testsupport::PrepareWindowTest(services_, {.pageTimeoutMs = 10000, .printNotices = false});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
  void init() {
    services_.reset();
    window_ = std::make_unique<ui::Tfrmmain>(folder_.path() + QLatin1Char('/'));
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // Once cleared, the result that was put stays away; a changed result on
  // the page, or a new translation, comes in again.
  void clearedResultStaysCleared_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("清空 in the context menu") << true;
    QTest::newRow("Ctrl+A, Delete") << false;
  }
  void clearedResultStaysCleared() {
    QFETCH(bool, byMenu);
    translatePane(QStringLiteral("hello world"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->resultText(), QStringLiteral("你好 世界"), kWaitMs);
    editor()->setFocus();
    if (byMenu) {
      clickContextEntry("N3");
    } else {
      key(Qt::Key_A, Qt::ControlModifier);
      key(Qt::Key_Delete);
    }
    QCOMPARE(window_->resultText(), QString());
    waitTicks(3);
    QCOMPARE(window_->resultText(), QString());

    // The page's result changes: that one is put.
    translation()->driver().SetElementText(QStringLiteral("outputText"), QStringLiteral("改过的译文，比十个字节长"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->resultText(), QStringLiteral("改过的译文，比十个字节长"), kWaitMs);

    // Cleared again, then the same text translated again: its result is put.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    waitTicks(2);
    QCOMPARE(window_->resultText(), QString());
    translatePane(QStringLiteral("hello world"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->resultText(), QStringLiteral("你好 世界"), kWaitMs);
  }

  // A note typed into a result is cleared by the next translation, and one
  // undo brings back the editor as it was, the note with it.
  void undoBringsBackWhatANewTranslationCleared() {
    translatePane(QStringLiteral("hello world"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->resultText(), QStringLiteral("你好 世界"), kWaitMs);
    editor()->setFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    typeText(" my note");
    const QString before = window_->resultText();
    QCOMPARE(before, QStringLiteral("你好 世界 my note"));

    dropFile(writeFile(QStringLiteral("other.txt"), "good morning thank you"));
    QTRY_VERIFY_WITH_TIMEOUT(window_->resultText().contains(QStringLiteral("早上")), kWaitMs);
    waitTicks(2);  // the result has settled and nothing more comes
    editor()->setFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window_->resultText(), before);
    // The collector leaves the user's text alone.
    waitTicks(2);
    QCOMPARE(window_->resultText(), before);
    // And redo brings the new result back.
    key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY2(window_->resultText().contains(QStringLiteral("早上")), qPrintable(window_->resultText()));
  }

  // Saving through the dialog, with the keys a user presses: the dialog is
  // Chinese, and the status line says where the result went.
  void saveIsReportedAndItsDialogIsChinese() {
    translatePane(QStringLiteral("hello world"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->resultText(), QStringLiteral("你好 世界"), kWaitMs);
    const QString target = folder_.filePath(QStringLiteral("result.txt"));
    QStringList english;
    bool answered = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || answered) return;
      answered = true;
      QStringList texts;
      for (const QLabel* label : dialog->findChildren<QLabel*>()) texts.append(label->text());
      for (const QAbstractButton* button : dialog->findChildren<QPushButton*>()) texts.append(button->text());
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      std::unique_ptr<QMenu> editMenu(name->createStandardContextMenu());
      texts += ActionTexts(*editMenu);
      english = EnglishTexts(texts);
      // Set, not typed: the completer's list, which comes when the folder has
      // been read, would take a typed Return for itself.
      name->setText(target);
      name->setFocus();
      QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(100);
    editor()->setFocus();
    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(answered);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()).trimmed(), QStringLiteral("你好 世界"));
    QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("已保存：") + QDir::toNativeSeparators(target));
  }

  // The rich-text pane's own menu and a message box's button are Chinese too.
  void standardMenusAndButtonsAreChinese() {
    std::unique_ptr<QMenu> paneMenu(window_->findChild<QTextEdit*>(QStringLiteral("redt1"))->createStandardContextMenu());
    const QStringList paneEntries = ActionTexts(*paneMenu);
    QVERIFY(!paneEntries.isEmpty());
    QVERIFY2(EnglishTexts(paneEntries).isEmpty(), qPrintable(paneEntries.join(QStringLiteral(" | "))));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  }
};

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Notices are written out instead of waiting for a click.
  qputenv("QUORVEL_AUTOMATION", "1");
  app::QuorvelApplication application(argc, argv);
  ResultEditingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "result_editing_test.moc"
