#include "ui/hcaptcha/HCaptchaWindowController.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/hcaptcha/HCaptchaWebView.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 700;
constexpr int kLoadTimeoutMs = 60 * 1000;

const char kResponseScript[] =
    "function onResponse(token) {\n    window.webkit.messageHandlers.nativeApp.postMessage(token);\n}";

}  // namespace

void HCaptchaWindowController::prepareProcess() {
  // The engine shares its GL contexts with the widgets; it must be told before the application.
  // Without the X11 GL integration there is no context to share (the engine draws in software),
  // and asking for one would only make Qt warn that it cannot create it.
  if (qEnvironmentVariable("QT_XCB_GL_INTEGRATION") != QLatin1String("none"))
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The engine's renderer sandbox refuses to start for the superuser; without this the page
  // would never load there.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

HCaptchaWindowController* HCaptchaWindowController::doHcaptchaOnSuccess(Success onSuccess) {
  auto* controller = new HCaptchaWindowController;
  controller->showWindow();
  controller->successCallBack = [onSuccess = std::move(onSuccess)](const QString& token) {
    if (onSuccess) onSuccess(token);
  };
  return controller;
}

HCaptchaWindowController::HCaptchaWindowController(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kWidth, kHeight);
  widgetcolors::fillWindow(this, Qt::white);

  const QString domain = api::DomainConfig::instance().awsS3ServerPeristenceDomain();
  if (!domain.isEmpty()) {
    urlString_ = api::url::httpsUrl(domain, QStringLiteral("/hcaptcha/verify.html"));
  } else {
    DLogDebug("hcaptcha not loaded because domain not configured");
  }
  const QUrl url(urlString_, QUrl::StrictMode);
  if (url.isValid() && !url.host().isEmpty()) origin_ = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QPointer<HCaptchaWindowController> self(this);
  HCaptchaWebView::Spec spec;
  spec.origin = origin_;
  spec.authorities = api::UrlSession::sslConfiguration().caCertificates();
  spec.received = [self](const QVariant& body) {
    if (self) self->didReceiveScriptMessage(body);
  };
  spec.loadFinished = [self](bool ok) {
    if (self) self->didFinishNavigation(ok);
  };
  QString error;
  webView_ = hcaptchaweb::make(spec, this, error);
  if (webView_) {
    layout->addWidget(webView_);
  } else {
    DLogError("hcaptcha: the web view could not be loaded: %@", error);
  }
}

HCaptchaWindowController::~HCaptchaWindowController() = default;

void HCaptchaWindowController::showWindow() {
  show();
  raise();
  activateWindow();
  if (origin_.isValid() && webView_) {
    webView_->load(QUrl(urlString_));
    QPointer<HCaptchaWindowController> self(this);
    QTimer::singleShot(kLoadTimeoutMs, this, [self] {
      if (self && !self->pageLoaded_) self->webView_->stop();
    });
  }
}

void HCaptchaWindowController::didFinishNavigation(bool ok) {
  if (ok) {
    webView_->runJavaScript(QString::fromLatin1(kResponseScript));
    if (!pageLoaded_) {
      pageLoaded_ = true;
      // The challenge holds the application until it is solved or closed; a window's modality
      // takes effect when it is shown again.
      hide();
      setWindowModality(Qt::ApplicationModal);
      show();
      raise();
      activateWindow();
    }
  }
  Q_EMIT pageFinishedLoading(ok);
}

void HCaptchaWindowController::didReceiveScriptMessage(const QVariant& body) {
  if (body.typeId() != QMetaType::QString) return;
  const QString token = body.toString();
  if (!token.isEmpty() && successCallBack) successCallBack(token);
  close();
}
