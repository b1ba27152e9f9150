/*
 * Turns the window's commands into work on one shared browser page or the translation server.
 * Commands go through run(), which refuses a second command, marks the object busy and swallows
 * Cancelled; inside it a command picks the active translator, loads a page where needed and
 * submits text or a file. Waits spin the event loop, so driver signals and further user actions
 * arrive while a command is unfinished; reportStep() turns the former into status text. shutdown()
 * ends the waits, after which run() starts nothing.
 */
#include "web/translation.h"

#include <QScopeGuard>
#include <QWebEngineView>

#include "text/text.h"
#include "web/document_intake.h"
#include "web/hidden_browser.h"
#include "web/page_driver.h"
#include "web/result_collector.h"
#include "web/server_translator.h"
#include "web/service_check.h"
#include "web/translation_host.h"
#include "web/translators.h"

namespace web {

// Construction follows the member order in the class: the driver first, then the translators that
// use it, then the collector, which asks the translators for selectors.
Translation::Translation(TranslationHost& host, QWebEngineView* wb1,
                         const ServiceSettings& settings, QObject* parent)
    : QObject(parent),
      host_(host),
      settings_(settings),
      driver_(std::make_unique<PageDriver>(wb1, settings.pageTimeoutMs)),
      translators_(std::make_unique<Translators>(host, *driver_, settings)),
      collector_(new ResultCollector(host, *driver_, this,
                                     {translators_->definition(0).result.selectors,
                                      translators_->definition(1).result.selectors,
                                      translators_->definition(2).result.selectors})),
      intake_(std::make_unique<DocumentIntake>(host, *translators_)) {
  if (settings.server) server_ = new ServerTranslator(*settings.server, settings.pageTimeoutMs, this);
  translators_->setServer(server_);
  collector_->setSubmissionCount([this] { return translators_->submissions(); });
  intake_->setServerFailureReport([this](const QString& cause) {
    emit outcomeReported(QStringLiteral("翻译4 (服务器) 出错：") + cause);
  });
  // Just a HiddenPage takes the list of sites; with another page class this step is left out.
  if (auto* page = qobject_cast<HiddenPage*>(wb1->page()))
    page->setServiceRoots(settings.serviceSites());
  connect(driver_.get(), &PageDriver::waitingChanged, this, &Translation::reportStep);
  connect(driver_.get(), &PageDriver::loadStateChanged, this, &Translation::reportStep);
}

void Translation::reportStep() {
  if (!commandRunning_) return;
  // A service check has its own text, which wins over the page steps its loads would report.
  if (!checkStep_.isEmpty()) {
    emit statusChanged(QStringLiteral("正在检查翻译服务：") + checkStep_);
    return;
  }
  if (driver_->activeWaits() == 0) {
    // Only a step of ours is taken back: the window may be showing another
    // kind of work, such as the pages being read.
    if (!lastStep_.isEmpty()) {
      lastStep_.clear();
      emit statusChanged(QString());
    }
    return;
  }
  // A page that is loading is being opened; a loaded one is translating.
  const QString step = driver_->isLoading() ? QStringLiteral("正在打开翻译页面…")
                                            : QStringLiteral("正在等待译文…");
  if (step != lastStep_) {
    lastStep_ = step;
    emit statusChanged(step);
  }
}

// Waits are ended before anything is freed. Left to ~QObject, which deletes children after the
// members are gone, the collector would outlive driver_.
Translation::~Translation() {
  shutdown();
  // The collector holds a reference to the driver; it goes first.
  delete collector_;
}

void Translation::navigateWithoutWaiting(const QUrl& address) {
  // Not a command: nothing waits, so the window is not busy.
  if (!driver_->isShutDown()) driver_->Navigate(address);
}

QUrl Translation::translator2Host() const {
  QUrl host = settings_.translator2Root;
  host.setPath(QString());
  return host;
}

void Translation::N18Click() { pdfToTranslator1(true); }
void Translation::N17Click() { pdfToTranslator1(false); }
void Translation::btn2Click() { documentToTranslator2(Direction::EnglishToChinese); }
void Translation::N6Click() { documentToTranslator2(Direction::ChineseToEnglish); }
void Translation::N13Click() { paneToTranslator1(true); }
void Translation::N12Click() { paneToTranslator1(false); }
void Translation::N10Click() { paneToTranslator2(Direction::EnglishToChinese); }
void Translation::N11Click() { paneToTranslator2(Direction::ChineseToEnglish); }

void Translation::N14Click() {
  run([&] {
    // Indexes count from 0, so 2 is translator 3.
    host_.setActiveTranslator(2);
    translators_->SubmitToTranslator3(host_.paneText());
  });
}

void Translation::pdfToTranslator1(bool withSourceText) {
  run([&] {
    host_.setActiveTranslator(0);
    host_.showDocumentTab(1);
    translators_->SubmitToTranslator1(translators_->PdfTextForTranslator1(host_.pdfSource()), withSourceText);
  });
}

void Translation::documentToTranslator2(Direction direction) {
  run([&] {
    // Leaves just the lambda: run() still sends both busy signals, with no submission counted.
    if (host_.currentFile().isEmpty()) return;
    host_.setActiveTranslator(1);
    driver_->NavigateAndWait(translators_->translator2Address(direction));
    translators_->SubmitFileToTranslator2(host_.currentFile());
  });
}

void Translation::paneToTranslator1(bool withSourceText) {
  run([&] {
    host_.setActiveTranslator(0);
    translators_->SubmitToTranslator1(host_.paneText(), withSourceText);
  });
}

void Translation::paneToTranslator2(Direction direction) {
  run([&] {
    if (text::IsBlank(host_.paneText())) return;
    host_.setActiveTranslator(1);
    driver_->NavigateAndWait(translators_->translator2Address(direction));
    // Read anew: the pane may have changed during the wait.
    translators_->SubmitTextToTranslator2(host_.paneText());
  });
}

bool Translation::hasServer() const { return server_ != nullptr; }

void Translation::paneToServer(Direction direction) {
  run([&] { textToServer(host_.paneText(), direction); });
}

void Translation::documentToServer(Direction direction) {
  run([&] {
    // The choice goes by the file's extension; a file without a PDF one, or no file at all, means
    // the pane's text.
    if (text::HasPdfExtension(host_.currentFile())) {
      host_.showDocumentTab(1);
      textToServer(text::ExtractPdfText(host_.pdfSource()), direction);
    } else {
      textToServer(host_.paneText(), direction);
    }
  });
}

void Translation::textToServer(const QString& text, Direction direction) {
  if (!server_) return;
  emit statusChanged(QStringLiteral("正在等待翻译服务器的译文…"));
  // A failure comes back as text, so the waiting status is cleared either way before the cause is
  // reported.
  const QString failure = translators_->SubmitToServer(text, direction);
  emit statusChanged(QString());
  if (!failure.isEmpty()) emit outcomeReported(QStringLiteral("翻译4 (服务器) 出错：") + failure);
}

void Translation::checkServices() {
  run([&] {
    // The collector would copy the check's test translations into the editor.
    const std::uint8_t active = host_.activeTranslator();
    host_.setActiveTranslator(kServerTranslator);
    // A scope guard, since check.run() can leave with Cancelled; the user's translator comes back
    // on that path too.
    const auto restore = qScopeGuard([&] {
      checkStep_.clear();
      host_.setActiveTranslator(active);
    });
    ServiceCheck check(*driver_, driver_->page(), settings_, server_);
    connect(&check, &ServiceCheck::checking, this, [this](const QString& what) {
      checkStep_ = what;
      // Called directly, because a server check drives no page and so brings no driver signal.
      reportStep();
    });
    QStringList report{QStringLiteral("翻译服务检查")};
    // The lines arrive while check.run() is running, so the reference to the local report stays
    // valid.
    connect(&check, &ServiceCheck::lineReady, this, [&report](const QString& line) { report.append(line); });
    const bool allWork = check.run();
    const QString outcome = allWork ? QStringLiteral("翻译服务检查完毕：全部正常")
                                    : QStringLiteral("翻译服务检查完毕：%1 项有故障").arg(check.failures());
    report.append(outcome);
    host_.putResult(report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    emit outcomeReported(outcome);
  });
}
void Translation::dropFiles(const QStringList& paths) {
  // A drop inside a waiting command would continue that command on another
  // page; it is refused instead.
  if (isBusy()) {
    // Shown here, since run() would give the notice for commands instead; a drop without paths is
    // ignored silently.
    if (!paths.isEmpty()) host_.showNotice(QString::fromUtf16(kBusyDropNotice));
    return;
  }
  run([&] { intake_->WMDropFiles(paths); });
}

void Translation::foxRsdk1OpenDocument(const QString& FilePath) {
  run([&] { intake_->foxRsdk1OpenDocument(FilePath); });
}

template <typename Command>
void Translation::run(Command command) {
  if (driver_->isShutDown()) return;
  // One command at a time: a second one would navigate the browser under the
  // first, which then goes on on the wrong page.
  if (isBusy()) {
    host_.showNotice(QString::fromUtf16(kBusyCommandNotice));
    return;
  }
  // A destructor does the closing work, so the busy state also ends when the command throws.
  struct Running {
    Translation& t;
    // Compared at the end: 4 before and 5 after means the command submitted something, 4 and 4
    // that it did not.
    const int submissionsBefore;
    explicit Running(Translation& owner) : t(owner), submissionsBefore(owner.translators_->submissions()) {
      // Set before the signal, so a receiver that asks isBusy() gets the new state.
      t.commandRunning_ = true;
      emit t.busyChanged(true);
    }
    ~Running() {
      t.commandRunning_ = false;
      // Set before busyChanged(false), so that a receiver can read lastCommandSubmitted() for the
      // command just ended.
      t.lastCommandSubmitted_ = t.translators_->submissions() != submissionsBefore;
      emit t.busyChanged(false);
    }
  } running(*this);
  try {
    command();
  } catch (const Cancelled&) {
    // The window is closing; there is no one left to tell.
  }
}

// The destructor calls this as well, so each of the three calls must bear being repeated.
void Translation::shutdown() {
  collector_->stop();
  if (server_) server_->shutdown();
  driver_->shutdown();
}

bool Translation::isBusy() const { return commandRunning_; }

}  // namespace web
