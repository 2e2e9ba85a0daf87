#pragma once
// The challenge page's web page: top-level navigation only within the challenge's origin, no
// pop-up windows, and the script bridge "nativeApp" through which the page posts its token.
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <functional>

class HCaptchaBridge : public QObject {
  Q_OBJECT

 public:
  explicit HCaptchaBridge(std::function<void(const QVariant&)> received, QObject* parent = nullptr)
      : QObject(parent), received_(std::move(received)) {}

  Q_INVOKABLE void postMessage(const QVariant& body) {
    if (received_) received_(body);
  }

 private:
  std::function<void(const QVariant&)> received_;
};

class HCaptchaPage : public QWebEnginePage {
  Q_OBJECT

 public:
  // `origin`: scheme, host and port of the challenge page; `authorities`: those a certificate the
  // engine does not trust may still verify against; `received`: each message of the bridge, only
  // while the page shown is of that origin.
  HCaptchaPage(const QUrl& origin, QList<QSslCertificate> authorities, std::function<void(const QVariant&)> received,
               QObject* parent = nullptr);

  static bool sameOrigin(const QUrl& a, const QUrl& b);
  // Whether a certificate chain the engine did not trust verifies for the host against the given
  // certificate authorities.
  static bool chainVerifies(const QList<QSslCertificate>& chain, const QString& host,
                            const QList<QSslCertificate>& authorities);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QUrl origin_;
  QList<QSslCertificate> authorities_;
};
