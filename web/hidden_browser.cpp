#include "web/hidden_browser.h"

#include <QAuthenticator>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

#include "web/service_sites.h"

namespace web {

Q_LOGGING_CATEGORY(lcHiddenBrowser, "quorvel.web.browser")

namespace {

bool IsLocalScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isLocalFile() || scheme == u"file" || scheme == u"qrc" || scheme == u"filesystem";
}

void LockDown(QWebEngineSettings* s) {
  using S = QWebEngineSettings;
  // Local content stays local and web content never reaches local files.
  s->setAttribute(S::LocalContentCanAccessFileUrls, false);
  s->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(S::AllowRunningInsecureContent, false);
  s->setAttribute(S::JavascriptCanOpenWindows, false);
  s->setAttribute(S::JavascriptCanAccessClipboard, false);
  s->setAttribute(S::JavascriptCanPaste, false);
  s->setAttribute(S::AllowWindowActivationFromJavaScript, false);
  s->setAttribute(S::AllowGeolocationOnInsecureOrigins, false);
  s->setAttribute(S::PluginsEnabled, false);
  s->setAttribute(S::PdfViewerEnabled, false);
  s->setAttribute(S::FullScreenSupportEnabled, false);
  s->setAttribute(S::ScreenCaptureEnabled, false);
  s->setAttribute(S::WebRTCPublicInterfacesOnly, true);
  s->setAttribute(S::PlaybackRequiresUserGesture, true);
  s->setAttribute(S::HyperlinkAuditingEnabled, false);
  s->setAttribute(S::NavigateOnDropEnabled, false);
  // The view lies under the result editor; a page load must not take the
  // keyboard away from it.
  s->setAttribute(S::FocusOnNavigationEnabled, false);
  s->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
}

}  // namespace

HiddenPage::HiddenPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  refuseRequests();
}

void HiddenPage::refuseRequests() {
  connect(this, &QWebEnginePage::certificateError, this,
          [](const QWebEngineCertificateError& error) {
            auto copy = error;
            copy.rejectCertificate();
          });
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
          });
  connect(this, &QWebEnginePage::fullScreenRequested, this,
          [](QWebEngineFullScreenRequest request) { request.reject(); });
  connect(this, &QWebEnginePage::quotaRequested, this,
          [](QWebEngineQuotaRequest request) { request.reject(); });
  connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
          [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
  connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
          [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
  connect(this, &QWebEnginePage::selectClientCertificate, this,
          [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
  // A null authenticator cancels the request instead of asking anyone.
  connect(this, &QWebEnginePage::authenticationRequired, this,
          [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
  connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
          [](const QUrl&, QAuthenticator* authenticator, const QString&) {
            *authenticator = QAuthenticator();
          });
}

QWebEnginePage* HiddenPage::createWindow(WebWindowType) {
  ++refusedWindows_;
  return nullptr;
}

void HiddenPage::javaScriptAlert(const QUrl&, const QString&) { ++silencedDialogs_; }

bool HiddenPage::javaScriptConfirm(const QUrl&, const QString&) {
  ++silencedDialogs_;
  return false;
}

bool HiddenPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
  ++silencedDialogs_;
  return false;
}

QStringList HiddenPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
  return {};
}

bool HiddenPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // Only the program itself may open local content; a web page may not.
  if (IsLocalScheme(url) && type != NavigationTypeTyped) return false;
  // A page that sends the top window elsewhere would have another site's
  // elements read as the translation.
  if (isMainFrame && type != NavigationTypeTyped && !serviceRoots_.isEmpty() &&
      !IsServiceSite(url, serviceRoots_)) {
    ++refusedNavigations_;
    qCWarning(lcHiddenBrowser, "refused a page's move to another site: %s",
              qPrintable(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    return false;
  }
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QString HiddenBrowser::PlainChromiumUserAgent(const QString& defaultAgent) {
  static const QRegularExpression token(QStringLiteral("\\s*QtWebEngine/[^\\s]+"));
  QString agent = defaultAgent;
  agent.remove(token);
  return agent.simplified();
}

HiddenBrowser::HiddenBrowser(QWidget* parent) : QWebEngineView(parent) {
  // A profile without a storage name is off the record: nothing reaches disk.
  profile_ = new QWebEngineProfile(this);
  profile_->setHttpUserAgent(PlainChromiumUserAgent(profile_->httpUserAgent()));
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  LockDown(profile_->settings());
  page_ = new HiddenPage(profile_, this);
  setPage(page_);
  // Chromium throttles the timers of a hidden page to one run a second (and
  // less after a while); the services write their results from timers. The
  // page therefore stays visible to Chromium whatever Qt does with the view:
  // never shown, hidden, or minimised with its window.
  const auto keepVisible = [this] {
    if (page_ && !page_->isVisible()) page_->setVisible(true);
  };
  connect(page_, &QWebEnginePage::visibleChanged, this, keepVisible);
  // The page's engine side is made at its first load, with the view's state.
  connect(page_, &QWebEnginePage::loadStarted, this, keepVisible);
  keepVisible();
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
}

HiddenBrowser::~HiddenBrowser() {
  // The page tells of its visibility while it is torn down, when it is no
  // longer a HiddenPage; keeping it visible then would touch a half-destroyed
  // object. Only our own connections go: the view's own stay.
  disconnect(page_, &QWebEnginePage::visibleChanged, this, nullptr);
  disconnect(page_, &QWebEnginePage::loadStarted, this, nullptr);
  // The page must go before its profile, which is deleted with the children.
  delete page_.data();
}

QWebEngineView* CreateHiddenBrowser(QWidget* parent) { return new HiddenBrowser(parent); }

}  // namespace web
