#include "core/api/UrlSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QThread>
#include <atomic>

#include "platform/Deployment.h"
#include "platform/Error.h"

namespace api {

namespace {
// Counts the changes of the trusted authorities.
std::atomic<quint64> trustGeneration{0};
}  // namespace

struct UrlSession::Private {
  QThread thread;
  std::atomic<QObject*> context{nullptr};
  QNetworkAccessManager* manager = nullptr;
  quint64 managerTrust = 0;

  // A manager keeps its connections to a host with the trust they were made with, whatever a
  // later request carries: once the trusted authorities change, requests go through a new
  // manager, and the old one goes when its replies are done.
  void useCurrentTrust(QObject* context) {
    const quint64 current = trustGeneration.load();
    if (current == managerTrust) return;
    managerTrust = current;
    QNetworkAccessManager* old = std::exchange(manager, new QNetworkAccessManager(context));
    const auto done = [old] {
      for (const QNetworkReply* reply : old->findChildren<QNetworkReply*>())
        if (!reply->isFinished()) return false;
      return true;
    };
    if (done()) {
      old->deleteLater();
      return;
    }
    QObject::connect(old, &QNetworkAccessManager::finished, old, [old, done] {
      if (done()) old->deleteLater();
    });
  }
};

UrlSession::UrlSession() : d_(std::make_unique<Private>()) {
  d_->thread.setObjectName(QStringLiteral("DNMR.URLSession"));
  d_->thread.start();
  QObject* context = new QObject();
  context->moveToThread(&d_->thread);
  d_->context = context;
  QMetaObject::invokeMethod(
      context, [this, context] { d_->manager = new QNetworkAccessManager(context); }, Qt::BlockingQueuedConnection);
}

UrlSession::~UrlSession() {
  stop();
}

namespace {
UrlSession* sharedSession = nullptr;

// With the application object goes the session's thread: requests still running are aborted (their
// completions get the cancelled error) and no Qt object outlives the application.
void stopSharedSession() {
  if (sharedSession) sharedSession->stop();
}
}  // namespace

UrlSession& UrlSession::shared() {
  // Kept to the end of the process (callers may still hold it); only its thread stops.
  static UrlSession* session = [] {
    sharedSession = new UrlSession();
    qAddPostRoutine(stopSharedSession);
    return sharedSession;
  }();
  return *session;
}

void UrlSession::stop() {
  QObject* context = d_->context.load();
  if (!context || !d_->thread.isRunning()) return;
  QMetaObject::invokeMethod(
      context,
      [this, context] {
        d_->context = nullptr;
        for (QNetworkReply* reply : context->findChildren<QNetworkReply*>()) reply->abort();
        delete context;
      },
      Qt::BlockingQueuedConnection);
  d_->thread.quit();
  d_->thread.wait();
}

void UrlSession::perform(std::function<void(QNetworkAccessManager& manager)> work) {
  // After stop() the context is gone and work is dropped.
  QObject* context = d_->context.load();
  if (!context) return;
  QMetaObject::invokeMethod(
      context,
      [this, context, work = std::move(work)] {
        if (!d_->context) return;
        // Read first, so that a request the work makes here carries the trust of the manager.
        sslConfiguration();
        d_->useCurrentTrust(context);
        work(*d_->manager);
      },
      Qt::QueuedConnection);
}

QSslConfiguration UrlSession::sslConfiguration() {
  static QMutex lock;
  static QString loadedPath;
  static QDateTime loadedModified;
  // A missing file is read again at each request; it is told once until it is found.
  static QString warnedPath;
  static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  QString path = platform::Deployment::stringForKey(QStringLiteral("trustedCaCertificateFile"));
  if (path.startsWith(QLatin1String("~/"))) path = QDir::homePath() + path.mid(1);
  // A file replaced under the same name is read again; one read while it was missing or half
  // written is not remembered, so the next request tries again.
  const QDateTime modified = path.isEmpty() ? QDateTime() : QFileInfo(path).lastModified();
  QMutexLocker locker(&lock);
  if (path != loadedPath || modified != loadedModified) {
    const QList<QSslCertificate> before = configuration.caCertificates();
    configuration = QSslConfiguration::defaultConfiguration();
    bool complete = true;
    if (!path.isEmpty()) {
      const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
      if (certificates.isEmpty()) {
        if (warnedPath != path) qWarning("URLSession: no certificate authority in %s", qPrintable(path));
        warnedPath = path;
        complete = false;
      } else {
        warnedPath.clear();
      }
      configuration.addCaCertificates(certificates);
    }
    loadedPath = complete ? path : QString();
    loadedModified = complete ? modified : QDateTime();
    if (configuration.caCertificates() != before) ++trustGeneration;
  }
  return configuration;
}

QNetworkRequest UrlSession::makeRequest(const QUrl& url) {
  QNetworkRequest request(url);
  request.setSslConfiguration(sslConfiguration());
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
  // Time-outs are the callers' own timers.
  request.setTransferTimeout(0);
  return request;
}

qint64 UrlSession::urlErrorCode(int networkError) {
  using namespace platform::urlerror;
  switch (static_cast<QNetworkReply::NetworkError>(networkError)) {
    case QNetworkReply::TimeoutError:
      return kTimedOut;
    case QNetworkReply::OperationCanceledError:
      return kCancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
      return kCannotConnectToHost;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
      return kCannotFindHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return kNetworkConnectionLost;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
      return kNotConnectedToInternet;
    case QNetworkReply::SslHandshakeFailedError:
      return -1202;  // the server's certificate is not trusted
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
      return -1011;  // bad server response
    case QNetworkReply::ContentNotFoundError:
      return -1100;
    default:
      return -1;
  }
}

}  // namespace api
