// The account's custom stickers: the list the service keeps, stored in the sticker folder and
// fetched again after a save and when the service announces a change. A reply that does not
// carry the list never replaces the one held.
#include <QJsonArray>
#include <QJsonObject>

#include "core/api/calls/StickerCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

namespace {

// Names the sticker array both in the account's file entry and in the service's list reply, so
// changing it for one breaks reading the other.
const QString kStickersKey = QStringLiteral("stickers");

// The text a failed save shows, by the transport's error code.
QString saveFailureText(qint64 code) {
  // Receives transport error codes and also the status of a refused save. A value outside the
  // named cases lands in the default and is shown in parentheses after the general text, so 7
  // would end in "(7)".
  switch (code) {
    case platform::urlerror::kNotConnectedToInternet:
      return foundation::localized(stickers::kNoNetworkTextKey);
    case stickers::kServiceTimeoutCode:
    case platform::urlerror::kTimedOut:
    case platform::urlerror::kNetworkConnectionLost:
      return foundation::localized(stickers::kTimeoutTextKey);
    default:
      return platform::stringWithFormat("%@ (%ld)", foundation::localized(stickers::kUnknownErrorTextKey), code);
  }
}

}  // namespace

QList<StickerPtr> DNMRStickerServicer::localSelfCustomStickers() const {
  QList<StickerPtr> list;
  const QJsonObject entry = readAccountEntry(DNMRMediaFileManager::getSelfCustomStickerPath());
  // An entry without the array counts as an empty list, and elements that are not objects are
  // skipped.
  for (const QJsonValue& value : foundation::arrayExistForKey(entry, kStickersKey).value_or(QJsonArray())) {
    if (value.isObject()) list.append(Sticker::initWithDictionary(value.toObject()));
  }
  return list;
}

bool DNMRStickerServicer::writeSelfCustomStickerSets(const QList<StickerPtr>& stickerList) const {
  QJsonArray dictionaries;
  for (const StickerPtr& sticker : stickerList) {
    if (!sticker) continue;
    const QJsonObject dictionary = sticker->toDictionary();
    // Null stickers and those with an empty dictionary are left out, the rest keep their order.
    if (!dictionary.isEmpty()) dictionaries.append(dictionary);
  }
  // An empty list still writes an entry with an empty array. Passing a null pointer instead would
  // remove the account's entry.
  const QJsonObject entry{{kStickersKey, dictionaries}};
  if (!writeAccountEntry(DNMRMediaFileManager::getSelfCustomStickerPath(), &entry)) {
    DLogError("writeSelfCustomStickerSets fail");
    return false;
  }
  DLogInfo("writeSelfCustomStickerSets success");
  return true;
}

void DNMRStickerServicer::setSelfCustomStickerSets(const QList<StickerPtr>& stickerList) {
  // As for the other lists: a list its file does not hold is not taken.
  if (!writeSelfCustomStickerSets(stickerList)) return;
  {
    // The lock covers the assignment alone: file work is finished before it, and it is released
    // before post(), so code run by the notification does not find listMutex_ held by this method.
    const std::lock_guard lock(listMutex_);
    selfCustomStickerSets_ = stickerList;
  }
  post(stickers::kStickerSetsUpdateNotification);
}

// The two empty results differ: nullopt means the reply is unusable and the held list stays, while
// an empty list is a valid answer that replaces it.
std::optional<QList<StickerPtr>> DNMRStickerServicer::customStickersOfReply(const QJsonObject& reply) {
  if (api::replyStatus(reply) != 1) {
    DLogWarn("stickerServicer custom stickers refused: status %lld", api::replyStatus(reply));
    return std::nullopt;
  }
  const std::optional<QJsonArray> entries = foundation::arrayExistForKey(reply, kStickersKey);
  const std::optional<qint64> setID = foundation::integerExistForKey(reply, QStringLiteral("productId"));
  // The set id is required even when the array is empty, because it applies to the whole reply and
  // each sticker is built with it.
  if (!entries || !setID || *setID <= 0) {
    DLogWarn("stickerServicer custom stickers reply without its list or set id");
    return std::nullopt;
  }
  QList<StickerPtr> list;
  for (const QJsonValue& entry : *entries) {
    // An entry that is not an object becomes an empty one here, so it has no id to offer.
    const QString stickerID = foundation::stringExistForKey(entry.toObject(), QStringLiteral("stickerId"));
    // The id names the sticker's file: anything but a plain id is refused.
    if (!Sticker::isPlainStickerId(stickerID)) {
      DLogWarn("stickerServicer custom sticker with a malformed id refused");
      // One bad id drops that entry alone: three entries with one malformed give a list of two.
      continue;
    }
    list.append(Sticker::initWithName(QString(), *setID, stickerID));
  }
  return list;
}

void DNMRStickerServicer::getCustomStickersWithCompletion(CustomStickersCompletion completion) {
  api::StickerCalls::instance().customSticker_get(
      userName(), token(),
      [completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                           const std::optional<platform::Error>& error) {
        if (error) return;
        // This tests whether a list was carried, not whether it has elements, so an empty list
        // still reaches the completion.
        if (std::optional<QList<StickerPtr>> list = customStickersOfReply(data.object())) {
          if (completion) completion(*list);
        }
      });
}

void DNMRStickerServicer::loadSelfCustomStickersFromServer() {
  const std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  // The reply arrives on a background queue, but the list may be assigned only on the servicer's
  // queue, hence the second hop. The list is captured by value because the reference ends with
  // this callback.
  getCustomStickersWithCompletion([weak](const QList<StickerPtr>& list) {
    if (const auto self = weak.lock()) {
      self->onQueue([list](DNMRStickerServicer& servicer) {
        // A stopped servicer's token is no longer the account's: its late reply is not kept.
        if (!servicer.terminated_.load()) servicer.setSelfCustomStickerSets(list);
      });
    }
  });
}

void DNMRStickerServicer::saveCustomStickersWithStickerId(const QString& stickerId, SaveCompletion completion) {
  const std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  api::StickerCalls::instance().customSticker_copy(
      userName(), token(), stickerId,
      [weak, completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                                 const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        if (error) {
          if (completion) completion(saveFailureText(error->code));
          return;
        }
        // A refusal in the body is no save: it is reported like any other failure.
        const qint64 status = api::replyStatus(data.json);
        if (status != 1) {
          if (completion) completion(saveFailureText(status));
          return;
        }
        // The reload is started but not waited for, so a successful completion does not mean the
        // held list already contains the new sticker. The sets-update notification tells when a
        // list was taken.
        self->loadSelfCustomStickersFromServer();
        if (completion) completion(QString());
      });
}

void DNMRStickerServicer::onCustomStickerUpdate(const platform::Notification& notification) {
  const QVariant name = notification.userInfo.value(QString::fromLatin1(foundation::kCustomStickerUpdateUserNameKey));
  // Without the validity check, a notification lacking the name would convert to an empty string
  // and match an empty user name.
  if (!name.isValid() || name.toString() != userName()) return;
  loadSelfCustomStickersFromServer();
}

void DNMRStickerServicer::observeCustomStickerUpdates() {
  // A weak pointer keeps the registered observer from extending the servicer's life.
  const std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  const platform::NotificationCenter::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kCustomStickerUpdateNotification, QVariant(), nullptr,
      [weak](const platform::Notification& notification) {
        if (const auto self = weak.lock()) self->onCustomStickerUpdate(notification);
      });
  // Each call registers another observer, so calling this twice would make one notification reload
  // the list twice.
  addObserverToken(token);
}
