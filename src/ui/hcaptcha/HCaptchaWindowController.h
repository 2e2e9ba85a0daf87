#pragma once
// The window that shows the service's hCaptcha challenge page and hands back the solved token.
// The page lives at "https://<persistence storage domain>/hcaptcha/verify.html" (with the
// deployment's service port when it is not 443); once solved it
// calls a global onResponse(token), which this window gives it after each load.
//
// The page is held to its own origin: no other top-level navigation, no pop-up windows, no
// developer tools or context menu, and a token counts only while the page shown is of that
// origin. A certificate the system does not trust is accepted only when it verifies against the
// certificate authorities the service connections trust (the emulator's, in development).
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class HCaptchaWebView;

class HCaptchaWindowController : public QWidget {
  Q_OBJECT

 public:
  using Success = std::function<void(const QString& token)>;

  // Makes and shows a window; `onSuccess` gets a non-empty token before the window closes. A
  // window closed without a solved challenge calls nothing. The window deletes itself on close.
  static HCaptchaWindowController* doHcaptchaOnSuccess(Success onSuccess);

  // To be called before the application object exists: what the web engine needs of the process.
  static void prepareProcess();

  explicit HCaptchaWindowController(QWidget* parent = nullptr);
  ~HCaptchaWindowController() override;

  // Shows the window in front and loads the page when there is one.
  void showWindow();

  QString urlString() const { return urlString_; }
  Success successCallBack;

  // The page's message under the name "nativeApp" (called by the page's bridge).
  void didReceiveScriptMessage(const QVariant& body);

  // Null when the web engine's library could not be loaded (the window then stays empty).
  HCaptchaWebView* webView() const { return webView_; }
  bool pageLoaded() const { return pageLoaded_; }

 Q_SIGNALS:
  void pageFinishedLoading(bool ok);

 private:
  void didFinishNavigation(bool ok);

  QString urlString_;
  QUrl origin_;
  HCaptchaWebView* webView_ = nullptr;
  bool pageLoaded_ = false;
};
