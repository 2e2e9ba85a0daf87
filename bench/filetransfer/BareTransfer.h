#pragma once
// The floor of a file transfer: libzip alone packing and unpacking the same one-file archive in
// memory with the same password and method, and one plain HTTPS POST of a presigned storage form
// and one GET back (QNetworkAccessManager on the calling thread, one kept-alive connection, the
// emulator's authority trusted on top of the system's).
#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <optional>

namespace bench {

// The archive of the file at `path` (one entry, its file name), encrypted with `method` (a libzip
// ZIP_EM_* code) under `password`, built in memory; none with the reason in `error`.
std::optional<QByteArray> bareZip(const QString& path, const QByteArray& password, int method, QString& error);
// The bytes of the archive's first entry, opened with the password; none with the reason.
std::optional<QByteArray> bareUnzip(const QByteArray& archive, const QByteArray& password, QString& error);

class BareHttps {
 public:
  // Trusts the certificate authority in the file (PEM) on top of the system's.
  bool trust(const QString& caFile, QString& error);
  // POSTs the presigned entry's form ({"url", "fields"}): the fields sorted by name without regard
  // to case, then the part "file". True only on HTTP 204, as the program counts it.
  bool post(const QJsonObject& entry, const QString& fileName, const QString& mime, const QByteArray& bytes,
            QString& error);
  // GETs the URL; the body on HTTP 200, else none with the reason.
  std::optional<QByteArray> get(const QString& url, QString& error);

 private:
  QNetworkAccessManager network_;
  QSslConfiguration ssl_ = QSslConfiguration::defaultConfiguration();
};

}  // namespace bench
