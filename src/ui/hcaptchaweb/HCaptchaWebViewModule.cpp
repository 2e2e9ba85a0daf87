// The web engine's side of the challenge window's view: the library the program loads when it
// first shows a challenge.
#include <QDebug>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "ui/hcaptcha/HCaptchaWebView.h"
#include "ui/hcaptchaweb/HCaptchaPage.h"

namespace {

// Wraps a QWebEngineView behind the engine-free HCaptchaWebView interface, so that the calling
// program needs no link to the web engine.
class EngineView final : public HCaptchaWebView {
 public:
  EngineView(const Spec& spec, QWidget* parent) : HCaptchaWebView(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    // The page is a child of the view, and the view of this widget, so both go with it.
    page_ = new HCaptchaPage(spec.origin, spec.authorities, spec.received, view_);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(view_);
    // loadFinished carries only a bool; the reason for a failure is available here.
    QObject::connect(page_, &QWebEnginePage::loadingChanged, this, [](const QWebEngineLoadingInfo& info) {
      if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        qWarning().noquote() << "WebView failed to load:" << info.errorString();
    });
    // Copies the callback, because spec is a reference that may not outlive the constructor.
    QObject::connect(page_, &QWebEnginePage::loadFinished, this, [done = spec.loadFinished](bool ok) {
      if (done) done(ok);
    });
  }

  void load(const QUrl& url) override { view_->load(url); }
  void stop() override { view_->stop(); }
  void runJavaScript(const QString& script) override { page_->runJavaScript(script); }
  QUrl url() const override { return view_->url(); }

 private:
  QWebEngineView* view_ = nullptr;
  HCaptchaPage* page_ = nullptr;
};

}  // namespace

// C linkage keeps the symbol name unmangled for the lookup by name. The loader casts the address
// to Maker unchecked, so this signature must stay identical to that type.
extern "C" Q_DECL_EXPORT HCaptchaWebView* dnmrMakeHCaptchaWebView(const HCaptchaWebView::Spec& spec, QWidget* parent) {
  return new EngineView(spec, parent);
}
