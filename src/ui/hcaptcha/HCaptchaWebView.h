#pragma once
// The challenge window's web view. The web engine is a large library that most runs never need,
// so its view lives in a library of its own, loaded the first time a challenge is shown; the
// program itself does not link the engine.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class HCaptchaWebView : public QWidget {
 public:
  struct Spec {
    QUrl origin;  // scheme, host and port the page is held to
    // Certificate authorities a certificate the engine does not trust may still verify against.
    QList<QSslCertificate> authorities;
    // Each message the page posts to "nativeApp", only while the page shown is of the origin.
    std::function<void(const QVariant&)> received;
    std::function<void(bool ok)> loadFinished;
  };

  using QWidget::QWidget;
  virtual void load(const QUrl& url) = 0;
  virtual void stop() = 0;
  virtual void runJavaScript(const QString& script) = 0;
  virtual QUrl url() const = 0;
};

namespace hcaptchaweb {

// The name the library exports its maker under: HCaptchaWebView* (const Spec&, QWidget* parent).
inline constexpr char kMakerSymbol[] = "dnmrMakeHCaptchaWebView";
using Maker = HCaptchaWebView* (*)(const HCaptchaWebView::Spec& spec, QWidget* parent);

// The view from the library, loaded on first use from the program's folder (or where the build
// put it); null, with the reason in `error`, when it cannot be loaded.
HCaptchaWebView* make(const HCaptchaWebView::Spec& spec, QWidget* parent, QString& error);

}  // namespace hcaptchaweb
