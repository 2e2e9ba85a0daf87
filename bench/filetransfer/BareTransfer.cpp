/*
 * Packs and unpacks a one-file archive through libzip's memory sources and moves bytes over HTTPS
 * with one blocking request at a time. Each function reports failure through its return value and
 * puts the reason in error. The HTTPS calls wait in a nested event loop, so other events of the
 * calling thread can run meanwhile. trust() comes before the first request to a server whose
 * authority the system does not know.
 */
#include "BareTransfer.h"

#include <zip.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace bench {

namespace {

constexpr int kRequestTimeoutMs = 120000;

// The text belongs to the error object, so it is copied here before the caller finalizes that
// object.
QString zipErrorText(zip_error_t* error) {
  return QString::fromUtf8(zip_error_strerror(error));
}

// Waits for the reply in a local event loop, bounded.
void finish(QNetworkReply* reply) {
  // A finished reply has already sent its signal; waiting for it now would last the whole timeout.
  if (reply->isFinished()) return;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kRequestTimeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  if (!reply->isFinished()) reply->abort();
}

}  // namespace

std::optional<QByteArray> bareZip(const QString& path, const QByteArray& password, int method, QString& error) {
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerror);
  if (!target) {
    error = QStringLiteral("bare zip: %1").arg(zipErrorText(&zerror));
    zip_error_fini(&zerror);
    return std::nullopt;
  }
  // The opened archive takes over one reference and drops it when it is closed or discarded. This
  // extra reference keeps the buffer alive so the finished bytes can be read back.
  zip_source_keep(target);
  std::optional<QByteArray> out;
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerror);
  if (!archive) {
    error = QStringLiteral("bare zip: %1").arg(zipErrorText(&zerror));
  } else {
    zip_source_t* entry = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    const zip_int64_t index =
        entry ? zip_file_add(archive, QFileInfo(path).fileName().toUtf8().constData(), entry, ZIP_FL_ENC_UTF_8) : -1;
    // libzip takes over the entry's source only when the add succeeds, so after a failed add it is
    // still ours to free.
    if (index < 0 && entry) zip_source_free(entry);
    // The file is read, compressed and encrypted inside zip_close(), so most of the time is spent
    // and many errors appear there. Success frees the archive; after a failure it is still valid,
    // which the error text and zip_discard() below rely on.
    bool ok = index >= 0 &&
              zip_file_set_encryption(archive, zip_uint64_t(index), zip_uint16_t(method), password.constData()) == 0 &&
              zip_close(archive) == 0;
    if (!ok) {
      error = QStringLiteral("bare zip: %1").arg(QString::fromUtf8(zip_strerror(archive)));
      zip_discard(archive);
    } else {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0) {
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
        zip_source_close(target);
        if (n == zip_int64_t(st.size)) out = std::move(bytes);
      }
      if (!out) error = QStringLiteral("bare zip: the archive cannot be read back");
    }
  }
  zip_source_free(target);
  zip_error_fini(&zerror);
  return out;
}

std::optional<QByteArray> bareUnzip(const QByteArray& archiveBytes, const QByteArray& password, QString& error) {
  zip_error_t zerror;
  zip_error_init(&zerror);
  // The 0 tells libzip not to free the buffer. It does not copy it either, so archiveBytes has to
  // stay unchanged until zip_discard().
  zip_source_t* source =
      zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &zerror);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
  if (!archive) {
    error = QStringLiteral("bare unzip: %1").arg(zipErrorText(&zerror));
    if (source) zip_source_free(source);
    zip_error_fini(&zerror);
    return std::nullopt;
  }
  zip_error_fini(&zerror);
  std::optional<QByteArray> out;
  zip_stat_t st;
  zip_stat_init(&st);
  zip_file_t* file = nullptr;
  // An archive with no entry or with two gives no result, as does an entry whose size is unknown,
  // because the buffer is sized from it.
  if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
    file = zip_fopen_index_encrypted(archive, 0, 0, password.constData());
  if (file) {
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    // A short read or the -1 of an error leaves the result empty: 2,047 bytes of 2,048 do not
    // count.
    if (n == zip_int64_t(st.size)) out = std::move(bytes);
  }
  if (!out) error = QStringLiteral("bare unzip: %1").arg(QString::fromUtf8(zip_strerror(archive)));
  // The error text above belongs to the archive, so it is read before this call frees it.
  zip_discard(archive);
  return out;
}

bool BareHttps::trust(const QString& caFile, QString& error) {
  if (!ssl_.addCaCertificates(caFile)) {
    error = QStringLiteral("bare side: the certificate authority file did not load");
    return false;
  }
  return true;
}

bool BareHttps::post(const QJsonObject& entry, const QString& fileName, const QString& mime, const QByteArray& bytes,
                     QString& error) {
  const QJsonObject fields = entry.value(QStringLiteral("fields")).toObject();
  QStringList names = fields.keys();
  // A plain sort puts capitals first, giving "Policy", "acl", "key"; this one gives "acl", "key",
  // "Policy".
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const QString& name : names) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(fields.value(name).toString().toUtf8());
    form->append(part);
  }
  QHttpPart file;
  file.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
  file.setHeader(QNetworkRequest::ContentTypeHeader, mime);
  file.setBody(bytes);
  form->append(file);

  QNetworkRequest request(QUrl(entry.value(QStringLiteral("url")).toString()));
  request.setSslConfiguration(ssl_);
  QNetworkReply* reply = network_.post(request, form);
  // The form has to live until the upload ends. As the reply's child it is freed by the delete
  // below.
  form->setParent(reply);
  finish(reply);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = status == 204;
  if (!ok) error = QStringLiteral("bare side: POST failed: HTTP %1, %2").arg(status).arg(reply->errorString());
  delete reply;
  return ok;
}

std::optional<QByteArray> BareHttps::get(const QString& url, QString& error) {
  QNetworkRequest request{QUrl(url)};
  request.setSslConfiguration(ssl_);
  QNetworkReply* reply = network_.get(request);
  finish(reply);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  std::optional<QByteArray> body;
  // Both tests are needed: a transfer cut off after the headers can carry status 200 along with an
  // error. An empty body with status 200 is still a result.
  if (reply->error() == QNetworkReply::NoError && status == 200) {
    body = reply->readAll();
  } else {
    error = QStringLiteral("bare side: GET failed: HTTP %1, %2").arg(status).arg(reply->errorString());
  }
  delete reply;
  return body;
}

}  // namespace bench
