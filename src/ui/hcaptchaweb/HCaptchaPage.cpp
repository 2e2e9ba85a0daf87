/*
 * Holds the challenge page to one origin and carries its script messages to C++. The constructor
 * injects the Qt web channel library followed by the bridge script, which passes posted bodies
 * over the channel to an HCaptchaBridge, whose callback checks the origin of the page shown before
 * handing them on. Messages, top-level navigation and certificate errors all go through the same
 * sameOrigin test against origin_. A certificate error of that origin then has to pass
 * chainVerifies, an OpenSSL check against authorities_.
 */
#include "ui/hcaptchaweb/HCaptchaPage.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <memory>

namespace {

// Gives the page window.webkit.messageHandlers.nativeApp.postMessage, forwarding to the bridge
// once the channel is up (messages posted before that wait).
const char kBridgeScript[] = R"JS(
(function () {
  var pending = [];
  var bridge = null;
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.nativeApp = {
    postMessage: function (body) {
      if (bridge) bridge.postMessage(body); else pending.push(body);
    }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.nativeApp;
    pending.forEach(function (body) { bridge.postMessage(body); });
    pending = [];
  });
})();
)JS";

// On failure the result is empty. The bridge script then still defines postMessage, but its bodies
// stay in the pending list because QWebChannel is undefined.
QString channelLibrary() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("hcaptcha: the web channel script is missing");
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// d2i_X509 advances the pointer it is given, hence the separate variable. Bytes that do not parse
// give a null pointer, which callers test.
X509Ptr toX509(const QSslCertificate& certificate) {
  const QByteArray der = certificate.toDer();
  const auto* data = reinterpret_cast<const unsigned char*>(der.constData());
  return X509Ptr(d2i_X509(nullptr, &data, der.size()), &X509_free);
}

}  // namespace

HCaptchaPage::HCaptchaPage(const QUrl& origin, QList<QSslCertificate> authorities,
                           std::function<void(const QVariant&)> received, QObject* parent)
    : QWebEnginePage(parent), origin_(origin), authorities_(std::move(authorities)) {
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);

  auto* channel = new QWebChannel(this);
  QPointer<HCaptchaPage> self(this);
  // The channel owns the bridge and the page owns the channel. The origin is compared when a
  // message arrives, since the same channel serves whatever document the page shows by then.
  channel->registerObject(QStringLiteral("nativeApp"),
                          new HCaptchaBridge(
                              [self, received = std::move(received)](const QVariant& body) {
                                if (!self || !sameOrigin(self->url(), self->origin_)) {
                                  qWarning("hcaptcha: a message from another page");
                                  return;
                                }
                                if (received) received(body);
                              },
                              channel));
  // The channel's transport object exists only in the world named here, so the script below must
  // run in the same one; it is the main world because the page's own script has to see
  // window.webkit.
  setWebChannel(channel, QWebEngineScript::MainWorld);

  QWebEngineScript bridge;
  bridge.setName(QStringLiteral("nativeApp"));
  // Runs before the page's own scripts, so the handler exists by the time they post.
  bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
  bridge.setWorldId(QWebEngineScript::MainWorld);
  bridge.setRunsOnSubFrames(false);
  // The library comes first: the bridge script constructs a QWebChannel as soon as it runs.
  bridge.setSourceCode(channelLibrary() + QLatin1String(kBridgeScript));
  scripts().insert(bridge);

  connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
    const QUrl url = error.url();
    if (sameOrigin(url, origin_) && chainVerifies(error.certificateChain(), url.host(), authorities_)) {
      error.acceptCertificate();
      return;
    }
    qWarning().noquote() << "hcaptcha: refused the certificate of" << url.host() << "-" << error.description();
    error.rejectCertificate();
  });
}

// A missing port counts as 443, so a host without a port matches the same host with 443 but not
// with 8443. An invalid URL matches nothing, not even another invalid one, so an unset origin
// refuses everything.
bool HCaptchaPage::sameOrigin(const QUrl& a, const QUrl& b) {
  return a.isValid() && b.isValid() && a.scheme() == b.scheme() && a.host() == b.host() && a.port(443) == b.port(443);
}

bool HCaptchaPage::chainVerifies(const QList<QSslCertificate>& chain, const QString& host,
                                 const QList<QSslCertificate>& authorities) {
  if (chain.isEmpty() || authorities.isEmpty()) return false;
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
  // The store takes its own reference, so each certificate may be released at the end of its turn.
  // One that does not parse is skipped.
  for (const QSslCertificate& authority : authorities)
    if (X509Ptr cert = toX509(authority)) X509_STORE_add_cert(store.get(), cert.get());
  X509Ptr leaf = toX509(chain.first());
  if (!leaf) return false;
  std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> intermediates(
      sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
  // Entry 0 is the leaf, so a chain of three gives intermediates 1 and 2. They only help to build
  // the path and are not trust anchors. release() hands each to the stack, whose deleter frees
  // them.
  for (qsizetype i = 1; i < chain.size(); ++i)
    if (X509* cert = toX509(chain.at(i)).release()) sk_X509_push(intermediates.get(), cert);
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
  // The context borrows the store, leaf and stack; being declared last, it is destroyed before
  // them.
  if (!context || !X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get())) return false;
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  const QByteArray name = host.toUtf8();
  // A literal IP address is matched against the certificate's IP entries, any other host against
  // its DNS names.
  if (QHostAddress(host).isNull())
    X509_VERIFY_PARAM_set1_host(param, name.constData(), name.size());
  else
    X509_VERIFY_PARAM_set1_ip_asc(param, name.constData());
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
  // Failure can be 0 or negative, so only an exact 1 counts as verified.
  return X509_verify_cert(context.get()) == 1;
}

bool HCaptchaPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  Q_UNUSED(type);
  // The challenge's own frames come from its provider; only the window's page is held.
  if (!isMainFrame) return true;
  if (sameOrigin(url, origin_)) return true;
  qWarning().noquote() << "hcaptcha: refused to leave the challenge for" << url.host();
  return false;
}

// Null makes the engine drop the request. This also covers windows that a user's click asks for,
// which the JavascriptCanOpenWindows setting does not stop.
QWebEnginePage* HCaptchaPage::createWindow(WebWindowType type) {
  Q_UNUSED(type);
  return nullptr;
}
