#pragma once
// An error as the system reports it: a string domain, a numeric code, a message and extra values.
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace platform {

struct Error {
  QString domain;
  qint64 code = 0;
  QString message;
  QVariantMap userInfo;

  Error() = default;
  Error(QString errorDomain, qint64 errorCode, QString text = {}, QVariantMap info = {})
      : domain(std::move(errorDomain)), code(errorCode), message(std::move(text)), userInfo(std::move(info)) {}

  bool operator==(const Error& other) const { return domain == other.domain && code == other.code; }
  // "domain (code): message", for log lines and diagnostics.
  QString description() const;
};

// Domains and codes of the URL loading layer, which the transports map their failures to.
namespace urlerror {
extern const QString kDomain;
constexpr qint64 kTimedOut = -1001;
constexpr qint64 kCannotFindHost = -1003;
constexpr qint64 kCannotConnectToHost = -1004;
constexpr qint64 kNetworkConnectionLost = -1005;
constexpr qint64 kNotConnectedToInternet = -1009;
constexpr qint64 kCancelled = -999;
constexpr qint64 kSecureConnectionFailed = -1200;
constexpr qint64 kServerCertificateUntrusted = -1202;
constexpr qint64 kClientCertificateRequired = -1206;

// The service was not reached at all: its host is unknown, refuses the connection, or the secure
// connection to it cannot be set up. Time-outs and a lost connection are told apart elsewhere.
constexpr bool isServiceUnreachable(qint64 code) {
  return code == kCannotFindHost || code == kCannotConnectToHost ||
         (code <= kSecureConnectionFailed && code >= kClientCertificateRequired);
}
}  // namespace urlerror

}  // namespace platform

Q_DECLARE_METATYPE(platform::Error)
