// "导出双语PDF…" as a user runs it in the real window: a written PDF with known
// paragraphs is dropped, translated whole on the fake translator pages,
// the entry is clicked in the result editor's menu, the save dialog is
// answered with keys and clicks, and the file the export leaves is read back.

#include <QtTest>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

#include "app/quorvel_application.h"
#include "bilingual_fixture.h"
#include "pdf_inspection.h"
#include "tests/support/small_disk.h"
#include "tests/support/window_actions.h"
#include "tests/support/window_test_setup.h"
#include "ui/bilingual_export_run.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "tests/support/waits.h"

using bilingual::testing::PdfReadBack;
using bilingual::testing::Word;

namespace {

using testsupport::FillDisk;
using testsupport::ModalAnswerer;
using testsupport::SmallDisk;

const Word* FindWord(const QList<Word>& words, const QString& text) {
  for (const Word& word : words)
    if (word.text == text) return &word;
  return nullptr;
}



bool HasChinese(const QString& text) {
  return text.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]")));
}

}  // namespace

class BilingualMenuTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir programFolder_;
  QTemporaryDir data_;     // the translation memory's folder
  QTemporaryDir folder_;   // the document and the exports
  std::unique_ptr<ui::Tfrmmain> window_;
  QString source_;
  QList<QList<bilingual::Paragraph>> paragraphs_;  // as the fixture wrote them

  QString jobStatus() const { return window_->findChild<QLabel*>(QStringLiteral("jobStatus"))->text(); }

  // A right click in the result editor, then a left click on the entry.
  void clickEditorMenuEntry(const char* entry) {
    testsupport::ClickContextEntry(window_.get(), window_->findChild<ui::ResultEditor*>(), entry);
  }

  // The menu's export (the dialog is answered by a ModalAnswerer); the job
  // status once it has ended.
  QString exportThroughMenu() {
    auto* run = window_->findChild<ui::BilingualExportRun*>();
    if (!run) return {};
    QSignalSpy ended(run, &ui::BilingualExportRun::done);
    clickEditorMenuEntry("NExportBilingual");
    if (QTest::currentTestFailed()) return {};
    if (!ended.wait(120000)) return QStringLiteral("<the export did not end>");
    QCoreApplication::processEvents();  // the window's own handling of the end
    return jobStatus();
  }

 private slots:
  void initTestCase() {
    testsupport::WindowTestSetup setup;
    setup.pageTimeoutMs = 15000;
    setup.printNotices = false;  // the failure's message box is read as the user sees it
    const QString problem = testsupport::PrepareWindowTest(services_, setup);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    qunsetenv("QUORVEL_AUTOMATION");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    source_ = folder_.filePath(QStringLiteral("guide.pdf"));
    paragraphs_ = bilingual::testing::WriteFixture(source_);
    QCOMPARE(paragraphs_.size(), 4);

    window_ = std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    ModalAnswerer answerer{QString()};  // a notice on the way is kept, not waited on
    testsupport::DropFile(window_.get(), source_);
    QTRY_COMPARE_WITH_TIMEOUT(window_->currentFile(), source_, 30000);
    // "全文翻译 (英-中)" in the result editor's menu, then the whole document.
    clickEditorMenuEntry("N22");
    QTRY_VERIFY_WITH_TIMEOUT(jobStatus().startsWith(QStringLiteral("全文翻译完成")) || !answerer.notices.isEmpty(),
                             120000);
    QVERIFY2(answerer.notices.isEmpty(), qPrintable(answerer.notices.join(QLatin1Char('\n'))));
    QVERIFY2(jobStatus().endsWith(QStringLiteral("0 段失败")), qPrintable(jobStatus()));
  }

  void cleanupTestCase() { window_.reset(); }

  // Every page beside its translation, each translated paragraph on the
  // right half of its own page starting at its source's height, fonts
  // embedded.
  void exportFromTheMenu() {
    const QString target = folder_.filePath(QStringLiteral("guide_双语.pdf"));
    ModalAnswerer answerer(target);
    const QString status = exportThroughMenu();
    QCOMPARE(answerer.suggestedName, QStringLiteral("guide_双语.pdf"));
    QVERIFY2(answerer.notices.isEmpty(), qPrintable(answerer.notices.join(QLatin1Char('\n'))));
    QVERIFY2(status.startsWith(QStringLiteral("已导出双语PDF（4 页）")), qPrintable(status));

    const PdfReadBack output(target);
    const PdfReadBack input(source_);
    QVERIFY(output.isOpen() && input.isOpen());
    QCOMPARE(output.pageCount(), input.pageCount());
    for (int page = 0; page < paragraphs_.size(); ++page) {
      const qreal half = input.pageSize(page).width();
      QCOMPARE(output.pageSize(page).width(), 2 * half);
      const QList<Word> left = output.wordsBetween(page, 0, half);
      const QList<Word> right = output.wordsBetween(page, half, 2 * half);
      for (int index = 0; index < paragraphs_[page].size(); ++index) {
        // The fake translator upper-cases English: the token stays as it is.
        const QString token = QStringLiteral("S%1P%2").arg(page + 1).arg(index);
        const Word* original = FindWord(left, token);
        const Word* translated = FindWord(right, token);
        QVERIFY2(original, qPrintable(token));
        QVERIFY2(translated, qPrintable(token + QStringLiteral(" is not on the right half of its page")));
        // Its first line starts within a line of its source's height (the
        // source word's own height: a heading's is larger).
        QVERIFY2(qAbs(translated->box.top() - original->box.top()) <= original->box.height(),
                 qPrintable(QStringLiteral("%1 at %2, its source at %3")
                                .arg(token)
                                .arg(translated->box.top())
                                .arg(original->box.top())));
        // The translation, not the source again: the fake upper-cases English words.
        const QString next = paragraphs_[page][index].source.section(QLatin1Char(' '), 1, 1).toUpper();
        const QString words = output.textIn(page, QRectF(half, translated->box.top(), half, 3 * translated->box.height()));
        QVERIFY2(words.contains(token + next), qPrintable(token + QStringLiteral(": ") + words));
      }
    }
    // The heading's translation stays a heading: larger than the text's.
    const QList<Word> right = output.wordsBetween(0, input.pageSize(0).width(), 2 * input.pageSize(0).width());
    const Word* heading = FindWord(right, QStringLiteral("S1P0"));
    const Word* body = FindWord(right, QStringLiteral("S1P1"));
    QVERIFY(heading && body);
    QVERIFY2(heading->box.height() > 1.15 * body->box.height(),
             qPrintable(QStringLiteral("%1 against %2").arg(heading->box.height()).arg(body->box.height())));
    const QStringList notEmbedded = bilingual::testing::FontsNotEmbedded(target);
    QVERIFY2(notEmbedded.isEmpty(), qPrintable(notEmbedded.join(QLatin1Char('\n'))));
  }

  // A disk that fills up while the export writes: a Chinese message says
  // why, the status line does not go on saying that it exports, and no
  // file, whole or half, is left there.
  void exportToAFullDisk() {
    SmallDisk disk;
    if (!disk.mounted()) QSKIP("a file system of its own needs root (mount -t tmpfs)");
    QVERIFY(FillDisk(disk.path(), 4 * 1024));
    const QString target = disk.path() + QStringLiteral("/guide_双语.pdf");
    ModalAnswerer answerer(target);
    const QString status = exportThroughMenu();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.notices.size(), 1, kWaitMs);
    QVERIFY2(answerer.notices[0].startsWith(QStringLiteral("导出双语PDF失败：")) && HasChinese(answerer.notices[0].mid(9)),
             qPrintable(answerer.notices[0]));
    QCOMPARE(status, QStringLiteral("导出双语PDF失败"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("filler")});
  }
};

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  app::QuorvelApplication application(argc, argv);
  BilingualMenuTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "bilingual_menu_test.moc"
