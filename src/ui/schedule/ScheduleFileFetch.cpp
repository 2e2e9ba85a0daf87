/*
 * Takes a storage key through a download and turns the bytes that come back into a file held in
 * memory. fetchPendingFile resolves the key to a host and an address and reports to its
 * completion; unzipData opens the archive, and mediaPath names the place where a caller may save
 * the result. The three share no state, so the caller joins them and has to see status 1 before it
 * unpacks.
 */
#include "ui/schedule/ScheduleFileFetch.h"

#include "core/api/DomainConfig.h"
#include "core/filetransfer/StorageDownload.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace schedulefetch {

void fetchPendingFile(filetransfer::StorageDownload& storage, const QString& key, Completion completion) {
  const auto location = filetransfer::StorageDownload::v2RootLocation(key);
  if (!location || location->domain.isEmpty()) {
    DLogError("%s error: not a storage key", __func__);
    // Posted to a queue rather than called here, so that a refused key, like a finished download,
    // completes outside the caller's own call.
    platform::DispatchQueue::global()->async(
        [completion] { completion(std::nullopt, filetransfer::StorageDownload::kRefusedCode); });
    return;
  }
  const QString domain = location->domain;
  storage.downloadFileFromURL(location->url.toString(), nullptr,
                              [completion, domain](const std::optional<QByteArray>& data, qint64 code, const QString&) {
                                if (code != 1) {
                                  DLogError("%s error statuscode = %ld", "downloadUnsendScheduleFile", code);
                                  if (code == 403) DLogWarn("TRACE_S3 receive 403");
                                  if (api::DomainConfig::isStateNeedSwitchDomain(code))
                                    api::DomainConfig::instance().switchS3V2Domain(domain);
                                }
                                completion(code == 1 ? data : std::nullopt, code);
                              });
}

std::optional<QByteArray> unzipData(const QByteArray& data, const QString& password, qint64 maxSize) {
  if (data.isEmpty()) {
    DLogError("%s fail: zipData nil", __func__);
    return std::nullopt;
  }
  if (password.isEmpty()) {
    // Without a password nothing gets unpacked, so the cap is held against the raw size; exactly
    // maxSize bytes still pass.
    if (data.size() > maxSize) return std::nullopt;
    return data;
  }
  auto out = filetransfer::ZipPacking::unzipData(data, password, maxSize);
  if (!out) DLogError("%s unzip fail", __func__);
  return out;
}

QString mediaPath(const QString& safeName) {
  if (safeName.isEmpty()) return QString();
  return DNMRMediaFileManager::getFilePathByFileName(safeName);
}

}  // namespace schedulefetch
