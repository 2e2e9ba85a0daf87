#include "core/stickers/DNMRStickerServicer.h"

#include "core/engine/DNMRIMSystem.h"
#include "core/stickers/StickerKeys.h"

void DNMRStickerServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kStickerServicer),
                                                          [] { return std::make_shared<DNMRStickerServicer>(); });
}

DNMRStickerServicer::Ptr DNMRStickerServicer::current() {
  return std::dynamic_pointer_cast<DNMRStickerServicer>(DNMRIMSystem::defaultIMSystem().stickerServicer());
}

QString DNMRStickerServicer::notificationKeyStickerSetsUpdate() {
  return QString::fromLatin1(stickers::kStickerSetsUpdateNotification);
}
QString DNMRStickerServicer::notificationKeyHistoryUpdate() {
  return QString::fromLatin1(stickers::kHistoryUpdateNotification);
}
QString DNMRStickerServicer::notificationKeyGiphyHistoryUpdate() {
  return QString::fromLatin1(stickers::kGiphyHistoryUpdateNotification);
}
