#include <QCoreApplication>
#include <QLibrary>

#include "ui/hcaptcha/HCaptchaWebView.h"

namespace hcaptchaweb {

namespace {

// Tried in order: beside the executable, then where the build wrote it.
QStringList candidates() {
  QStringList paths{QCoreApplication::applicationDirPath() + QStringLiteral("/" DNMR_HCAPTCHA_WEB_NAME)};
#ifdef DNMR_HCAPTCHA_WEB_PATH
  paths << QStringLiteral(DNMR_HCAPTCHA_WEB_PATH);
#endif
  return paths;
}

Maker resolve(QString& error) {
  static Maker maker = nullptr;
  static QString failure;
  if (maker || !failure.isEmpty()) {
    error = failure;
    return maker;
  }
  QStringList reasons;
  for (const QString& path : candidates()) {
    // Never unloaded: the engine keeps threads and state for the rest of the process.
    auto* library = new QLibrary(path);
    if (library->load()) {
      maker = reinterpret_cast<Maker>(library->resolve(kMakerSymbol));
      if (maker) return maker;
    }
    reasons << library->errorString();
    delete library;
  }
  failure = reasons.join(QStringLiteral("; "));
  error = failure;
  return nullptr;
}

}  // namespace

HCaptchaWebView* make(const HCaptchaWebView::Spec& spec, QWidget* parent, QString& error) {
  const Maker maker = resolve(error);
  return maker ? maker(spec, parent) : nullptr;
}

}  // namespace hcaptchaweb
