// Batched changes of the view's room: the rows change on a working copy that replaces the view's
// rows in one step, so the table never sees a half-changed list.
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerLive.h"
#include "ui/im/IMViewPins.h"

namespace {

const QString kRoomKey = QStringLiteral("room");
const QString kChatsKey = QStringLiteral("chats");
const QString kExpiredKey = QStringLiteral("msg_message_expire");
const QString kDecodeFailKey = QStringLiteral("msg_message_decode_fail");
const QString kRemovedKey = QStringLiteral("msg_message_has_been_removed");
// A one-to-one call the callee took.
constexpr int kCallConnectedStatus = 4;

// The row of an expired or undecrypted record: the text of its state, drawn by a text item as
// when the row is loaded. A row without an item would show nothing but its time.
IMMessageUIModelPtr plainRow(IMViewController& vc, const ChatPtr& chat) {
  if (IMMessageUIModelPtr row = vc.createTextInfoUIModel(chat)) return row;
  // A record without any text makes no text row; the state's text then stands alone.
  const std::shared_ptr<Contact> peer = vc.peerContact();
  QString text = foundation::localized(kRemovedKey);
  if (chat->messageType.value_or(0) == foundation::kTypeRemovedByTimer)
    text = foundation::localized(kExpiredKey);
  else if (chat->notDecoded())
    text = foundation::localized(kDecodeFailKey);
  auto row = std::make_shared<IMMessageUIModel>(chat->sender, peer ? peer->searchKey() : QStringLiteral(""),
                                                chat->server_time ? chat->server_time : chat->time, text);
  row->msgType = chat->messageType.value_or(0);
  row->tag = chat;
  return row;
}

IMMessageUIModelPtr removedNoticeRow(const ChatPtr& chat) {
  const QString removed = foundation::localized(kRemovedKey);
  const QString text =
      chat->time ? platform::stringWithFormat("%@\n%@", StyleUtil::announceDateString(chat->time), removed) : removed;
  return BaseMessageViewController::createAnnounceUIModel(text, chat->sender, chat->time, chat->messageType.value_or(0),
                                                          chat, palette::white(), false, palette::mainText(0.2),
                                                          nullptr);
}

QString reactionsOf(const MessageProtocol& record) {
  const QString value = record.feedback_record();
  return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

namespace imlive {

bool payloadExpired(const QJsonObject& payload) {
  const QJsonValue value = payload.value(QStringLiteral("expired"));
  return value.isDouble() && value.toDouble() == 1;
}

bool isSpecial(const Chat& chat) {
  const int kind = chat.messageType.value_or(0);
  return kind == foundation::kTypeHidden || kind == foundation::kTypeRemovedByTimer || chat.notDecoded() ||
         chat.show.value_or(1) == 0 || chat.edited.value_or(0) != 0;
}

void rebuildSpecialRows(IMViewController& vc, Rows& rows, const ChatPtr& chat) {
  // Every row of the record is looked at; the last one is the one changed.
  qsizetype replaceAt = -1;
  qsizetype removeAt = -1;
  IMMessageUIModelPtr replacement;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (!rows[i]->tag || rows[i]->tag->chatId() != chat->chatId()) continue;
    if (chat->show.value_or(1) == 0) {
      removeAt = i;
    } else if (chat->messageType.value_or(0) == foundation::kTypeRemovedByTimer || chat->notDecoded()) {
      replaceAt = i;
      replacement = plainRow(vc, chat);
    } else if (chat->edited.value_or(0) != 0) {
      if (IMMessageUIModelPtr text = vc.createTextInfoUIModel(chat)) {
        replaceAt = i;
        replacement = text;
      }
    } else if (chat->messageType.value_or(0) == foundation::kTypeHidden) {
      replaceAt = i;
      replacement = removedNoticeRow(chat);
    }
  }
  if (replaceAt >= 0 && replacement) rows[replaceAt] = replacement;
  if (removeAt >= 0) rows.removeAt(removeAt);
}

void refreshRowOfRecord(Rows& rows, const ChatPtr& chat, BatchFlags& flags) {
  const qsizetype at = chatrows::firstRowOf(rows, *chat);
  if (at < 0) return;
  IMMessageUIModel& row = *rows[at];
  const bool moves = row.tag && row.tag->checkIsSending() != chat->checkIsSending();
  if (!row.tag || reactionsOf(*row.tag) != reactionsOf(*chat)) flags.heightsChanged = true;
  row.tag = chat;
  flags.changed = true;
  switch (row.msgType) {
    case Chat::kTypeFile:
      patchFileRow(row, chat);
      break;
    case Chat::kTypeVideo:
      patchVideoRowFields(row, chat);
      break;
    case Chat::kTypeCall:
      if (auto call = std::dynamic_pointer_cast<IMMessageConferenceCallItem>(row.item)) {
        if (chat->sendStatus.value_or(0) == kCallConnectedStatus) call->isNormalCallSuccess = true;
        call->callDescription = chat->getCallDescription();
        call->reloadLable();
        // The description may now take another line.
        flags.heightsChanged = true;
      }
      break;
    default:
      break;
  }
  if (moves) chatrows::moveToSortedPlace(rows, at);
}

void albumPhotoChanged(Rows& rows, const AlbumMediaPtr& photo, BatchFlags& flags) {
  qsizetype at = -1;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const auto album = std::dynamic_pointer_cast<Chat>(rows[i]->tag);
    if (rows[i]->msgType == Chat::kTypeAlbum && album && album->unique_id == photo->album_id) {
      at = i;
      break;
    }
  }
  if (at < 0) return;
  const IMMessageUIModelPtr row = rows[at];
  chatrows::moveToSortedPlace(rows, at);
  flags.changed = true;

  // The album item, once built, holds this list too and redraws from it (resetView).
  const auto album = std::dynamic_pointer_cast<Chat>(row->tag);
  QList<AlbumMediaPtr> medias = album->medias;
  const auto listed = std::find_if(medias.begin(), medias.end(),
                                   [&](const AlbumMediaPtr& media) { return media && media->isEqual(*photo); });
  if (listed == medias.end()) return;
  if (photo->show.value_or(1) != 0) {
    *listed = photo;
    album->medias = medias;
    flags.changed = true;
    return;
  }
  medias.erase(listed);
  album->medias = medias;
  flags.structural = true;
  if (medias.isEmpty()) rows.removeOne(row);
}

}  // namespace imlive

void IMViewController::setupMessageMutiUpdateNotification() {
  if (imMessageMutiUpdateNotificationObject) return;
  imMessageMutiUpdateNotificationObject =
      observe(foundation::kMessageUpdatedMultiNotification, {}, [this](const platform::Notification& n) {
        const ChatRoomPtr room = imlive::roomOf(n.userInfo.value(kRoomKey));
        if (!room || !imlive::isViewRoom(*this, room->chatRoomId())) return;
        const QVariantList chats = n.userInfo.value(kChatsKey).toList();
        if (chats.isEmpty()) return;

        imlive::Rows rows = messages;
        imlive::BatchFlags flags;
        for (const QVariant& value : chats) {
          const std::shared_ptr<MessageProtocol> record = imlive::recordOf(value);
          if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(record)) {
            if (imlive::isSpecial(*chat)) {
              imlive::rebuildSpecialRows(*this, rows, chat);
              flags.structural = true;
            } else if (chat->messageType.value_or(0) == Chat::kTypePin) {
              pins().addPinChat(chat);
              flags.pinSeen = true;
            }
            imlive::refreshRowOfRecord(rows, chat, flags);
          } else if (const AlbumMediaPtr photo = std::dynamic_pointer_cast<AlbumMedia>(record)) {
            imlive::albumPhotoChanged(rows, photo, flags);
          }
        }

        if (flags.changed || flags.structural) messages = rows;
        if (flags.structural) {
          tableView()->setDataSource(this);
          platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                             QVariant::fromValue(roomInfo));
        } else {
          std::vector<int> all(static_cast<size_t>(messages.size()));
          for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
          tableView()->reloadDataForRowIndexes(all);
          if (flags.heightsChanged) tableView()->noteHeightOfRowsWithIndexesChanged(all);
        }
        if (flags.pinSeen) pins().pinTableViewReloadDispatchToMainQueue(true);
      });
}
