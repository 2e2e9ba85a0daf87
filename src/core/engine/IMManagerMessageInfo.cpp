// Wire media info: the payload of a media message as it goes on the wire, built from the
// dictionary of the row's stored text. The input is never changed; keys not listed here are left
// out (the sticker builder passes its input through).
#include <cmath>

#include "core/api/DomainConfig.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"

using namespace engine::hub;

namespace {

void copy(const QJsonObject& from, QJsonObject& to, const QString& key) {
  if (from.contains(key)) to.insert(key, from.value(key));
}

void copyText(const QJsonObject& from, QJsonObject& to, const QString& key) {
  if (from.value(key).isString()) to.insert(key, from.value(key));
}

// The download URL of a stored key; left out when the key is not a text (the senders store the
// keys before they build the payload).
void insertUrl(const QJsonObject& from, const QString& storageKey, QJsonObject& to, const QString& urlKey) {
  const QJsonValue key = from.value(storageKey);
  if (!key.isString() || key.toString().isEmpty()) return;
  to.insert(urlKey, api::DomainConfig::instance().getS3URL(key.toString()));
}

// Seconds (a number, or a text holding one) as whole milliseconds, half away from zero; 0 when
// missing or unreadable.
qint64 milliseconds(const QJsonValue& seconds) {
  double value = 0;
  if (seconds.isDouble())
    value = seconds.toDouble();
  else if (seconds.isString())
    value = seconds.toString().toDouble();
  const double ms = value * 1000.0;
  // Out of the 64-bit range (or NaN) a duration is meaningless.
  if (!std::isfinite(ms) || std::fabs(ms) >= 9.2e18) return 0;
  return std::llround(ms);
}

void insertForwardKeys(const QJsonObject& from, QJsonObject& to) {
  copyText(from, to, kForwardFrom);
  copyText(from, to, kForwardFromDisplayName);
}

void insertImageSize(const QJsonObject& from, QJsonObject& to) {
  if (!from.value(kImageWidth).isDouble() || !from.value(kImageHeight).isDouble()) return;
  to.insert(kImageWidth, from.value(kImageWidth));
  to.insert(kImageHeight, from.value(kImageHeight));
}

}  // namespace

QJsonObject IMManager::msgInfo_photoMessageInfo(const QJsonObject& info) {
  QJsonObject out;
  copy(info, out, kThumbKey);
  copy(info, out, kImageKey);
  insertUrl(info, kThumbKey, out, kPreviewImageUrl);
  insertUrl(info, kImageKey, out, kOriginalImageUrl);
  insertForwardKeys(info, out);
  insertImageSize(info, out);
  copyText(info, out, kGifKey);
  if (info.value(kMsg).isString() && !info.value(kMsg).toString().isEmpty()) out.insert(kMsg, info.value(kMsg));
  copyText(info, out, kZipPassword);
  return out;
}

QJsonObject IMManager::msgInfo_videoMessageInfo(const QJsonObject& info) {
  QJsonObject out;
  copy(info, out, kThumbKey);
  copy(info, out, kVideoKey);
  copy(info, out, kVideoSize);
  out.insert(kVideoDuration, milliseconds(info.value(kVideoDuration)));
  insertUrl(info, kThumbKey, out, kPreviewImageUrl);
  insertUrl(info, kVideoKey, out, kVideoUrl);
  insertForwardKeys(info, out);
  insertImageSize(info, out);
  copyText(info, out, kZipPassword);
  return out;
}

QJsonObject IMManager::msgInfo_voiceMessageInfo(const QJsonObject& info) {
  QJsonObject out;
  copy(info, out, kVoiceKey);
  out.insert(kVoiceDuration, milliseconds(info.value(kVoiceDuration)));
  insertUrl(info, kVoiceKey, out, kVoiceUrl);
  insertForwardKeys(info, out);
  copyText(info, out, kZipPassword);
  return out;
}

QJsonObject IMManager::msgInfo_fileMessageInfo(const QJsonObject& info) {
  QJsonObject out;
  copy(info, out, kFileName);
  copy(info, out, kFileKey);
  copy(info, out, kFileSize);
  insertUrl(info, kFileKey, out, kFileUrl);
  insertForwardKeys(info, out);
  // A file's password goes along whatever its form.
  copy(info, out, kZipPassword);
  return out;
}

QJsonObject IMManager::msgInfo_stickerMessageInfo(const QJsonObject& info) {
  return info;
}

std::optional<QJsonObject> IMManager::msgInfo_contactMessageInfo(const QJsonObject& info) {
  if (!info.value(kUserName).isString()) return std::nullopt;
  QJsonObject out{{kUserName, info.value(kUserName)}};
  copy(info, out, kDisplayName);
  copy(info, out, kUserId);
  copy(info, out, kPhotoKey);
  return out;
}

QJsonObject IMManager::msgInfo_gifMessageInfo(const QJsonObject& info) {
  QJsonObject out;
  copy(info, out, kGifKey);
  return out;
}
