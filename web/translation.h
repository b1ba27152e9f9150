#pragma once
// The translation side as the main window sees it: the commands of both
// context menus, the intake of documents and the result collection.

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "web/service_settings.h"

class QWebEngineView;

namespace web {

// Shown when a command is chosen while another still waits for its page: the
// second would drive the same browser and leave the first on a wrong page.
inline constexpr char16_t kBusyCommandNotice[] = u"正在翻译，请稍候再试";

class TranslationHost;
class PageDriver;
class Translators;
class ResultCollector;
class DocumentIntake;
class ServerTranslator;
enum class Direction;

class Translation : public QObject {
  Q_OBJECT
 public:
  Translation(TranslationHost& host, QWebEngineView* wb1, const ServiceSettings& settings,
              QObject* parent = nullptr);
  ~Translation() override;

  void navigateWithoutWaiting(const QUrl& address);
  // Translator 2's root with no path; the window opens it at creation.
  QUrl translator2Host() const;

  // Context menu of the result editor.
  void N18Click();
  void N17Click();
  void btn2Click();
  void N6Click();
  // Context menu of the rich-text pane.
  void N13Click();
  void N12Click();
  void N10Click();
  void N11Click();
  void N14Click();

  // Translator 4, the translation server (only when the user's file names
  // one): the pane's text (pm2) or the current document's (pm1).
  bool hasServer() const;
  void paneToServer(Direction direction);
  void documentToServer(Direction direction);

  // "检查翻译服务": the report of every service goes into the result editor.
  void checkServices();
  // A drop on the window: only the first path counts.
  void dropFiles(const QStringList& paths);
  // The viewer opened a document through its own controls.
  void foxRsdk1OpenDocument(const QString& FilePath);

  // The window is closing: every wait ends at once and nothing more starts.
  void shutdown();
  // True while a command runs (and so waits for a page).
  bool isBusy() const;
  // True when the last command that ended pressed a service's translate
  // button, so that a result is on its way.
  bool lastCommandSubmitted() const { return lastCommandSubmitted_; }

  PageDriver& driver() const { return *driver_; }
  ResultCollector& collector() const { return *collector_; }

 signals:
  void busyChanged(bool busy);
  void statusChanged(const QString& status);
  // How a command ended, for the status line after it: a failure's cause or
  // the check's outcome.
  void outcomeReported(const QString& message);

 private:
  // Tells the window what the running command waits for.
  void reportStep();
  void pdfToTranslator1(bool withSourceText);
  void documentToTranslator2(Direction direction);
  void paneToTranslator1(bool withSourceText);
  void paneToTranslator2(Direction direction);
  // Runs a command unless the window is closing; a wait cut short by the
  // closing window ends the command quietly, every other failure goes on to
  // the window's exception report.
  template <typename Command>
  void run(Command command);
  void textToServer(const QString& text, Direction direction);

  TranslationHost& host_;
  ServiceSettings settings_;
  std::unique_ptr<PageDriver> driver_;
  ServerTranslator* server_ = nullptr;  // a child, when configured
  std::unique_ptr<Translators> translators_;
  ResultCollector* collector_;  // a child: its timer lives on this object's thread
  std::unique_ptr<DocumentIntake> intake_;
  bool commandRunning_ = false;  // commands never nest: a second one is refused
  bool lastCommandSubmitted_ = false;
  QString lastStep_;
  QString checkStep_;  // which service the running check is on
};

}  // namespace web
