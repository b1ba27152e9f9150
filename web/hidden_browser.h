#pragma once
// The browser the translators drive. It is never meant to be seen: it keeps no
// data on disk, opens no windows, shows no dialogs, accepts no bad
// certificates and lets no web page reach local files.

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

class QWebEngineProfile;

namespace web {

// The page: every request for a window or a dialog is answered silently.
class HiddenPage : public QWebEnginePage {
  Q_OBJECT
 public:
  HiddenPage(QWebEngineProfile* profile, QObject* parent);

  // Counts of what pages asked for and did not get; tests and a curious user
  // can see that a page tried.
  int refusedWindows() const { return refusedWindows_; }
  int silencedDialogs() const { return silencedDialogs_; }
  int refusedNavigations() const { return refusedNavigations_; }

  // The services' roots: a page may send the top window only to their sites.
  // With none set, a page may go anywhere on the web.
  void setServiceRoots(const QList<QUrl>& roots) { serviceRoots_ = roots; }

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                          const QStringList& acceptedMimeTypes) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  void refuseRequests();

  int refusedWindows_ = 0;
  int silencedDialogs_ = 0;
  int refusedNavigations_ = 0;
  QList<QUrl> serviceRoots_;
};

// The view with its own off-the-record profile and a HiddenPage.
class HiddenBrowser : public QWebEngineView {
  Q_OBJECT
 public:
  explicit HiddenBrowser(QWidget* parent = nullptr);
  ~HiddenBrowser() override;

  HiddenPage* hiddenPage() const { return page_; }

  // The user agent the profile gets: the default one without its
  // "QtWebEngine/x.y.z" token, so services see a plain Chromium.
  static QString PlainChromiumUserAgent(const QString& defaultAgent);

 private:
  QPointer<QWebEngineProfile> profile_;
  QPointer<HiddenPage> page_;
};

QWebEngineView* CreateHiddenBrowser(QWidget* parent);

}  // namespace web
