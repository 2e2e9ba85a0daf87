#pragma once
// The process's one network session: a QNetworkAccessManager on a thread of its own (with its
// own event loop), so requests run whatever the caller's thread is doing. Every HTTPS request
// trusts the system's certificate authorities plus the deployment's own ("trustedCaCertificateFile",
// a PEM file; "~" stands for the home folder); verification is never turned off.
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace api {

class UrlSession {
 public:
  // The shared session, started on first use (needs a QCoreApplication). Any thread.
  static UrlSession& shared();

  // Runs `work` on the session's thread with its manager (asynchronously). Replies made there
  // live on that thread; finish them there.
  void perform(std::function<void(QNetworkAccessManager& manager)> work);

  // The TLS configuration every request carries (system CAs + the deployment's CA file). Re-read
  // when the deployment settings are replaced.
  static QSslConfiguration sslConfiguration();
  // A request for the URL with that configuration, caching off.
  static QNetworkRequest makeRequest(const QUrl& url);

  // Maps a finished reply's failure to the URL-loading error codes (-1001 time-out, -1004 cannot
  // connect, -1009 offline, -999 cancelled, -1202 untrusted certificate, ...).
  static qint64 urlErrorCode(int networkError);

  // Aborts what is running and ends the session's thread; later work is dropped. The shared
  // session stops when the application object goes.
  void stop();

  ~UrlSession();

 private:
  UrlSession();
  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace api
