// Batched changes of the group's records ("NOTIFICATION_MESSAGE_UPDATED_MUTLI"): the rows change
// on a working copy that replaces the view's rows in one step, so the table never sees a
// half-changed list.
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupIMViewControllerLive.h"

namespace {

const QString kExpiredKey = QStringLiteral("msg_message_expire");
const QString kDecodeFailKey = QStringLiteral("msg_message_decode_fail");
const QString kRemovedKey = QStringLiteral("msg_message_has_been_removed");
const QString kRemovedByAdminKey = QStringLiteral("This message has been deleted by the admin.");

using grouplive::Rows;

// What a batch did to the working copy.
struct BatchFlags {
  bool rowsChanged = false;
  bool heightsChanged = false;
  bool fullReload = false;
  bool pinAdded = false;
};

QString reactionsOf(const MessageProtocol& record) {
  const QString value = record.feedback_record();
  return value.isNull() ? QStringLiteral("") : value;
}

// The notice row of an expired or undecoded record: its sender, no item.
IMMessageUIModelPtr noticeRow(const GroupChatPtr& chat, const QString& text) {
  const QString displayName = chat->ownContact ? chat->ownContact->searchKey() : chat->sender;
  auto row = std::make_shared<IMMessageUIModel>(chat->sender, displayName,
                                                chat->server_time ? chat->server_time : chat->time, text);
  row->msgType = chat->messageType.value_or(0);
  row->tag = chat;
  return row;
}

// The removed-message row: the removal text under the date line of `when`.
IMMessageUIModelPtr removalRow(bool byAdmin, std::optional<double> when, const QString& sender,
                               std::optional<double> time, const std::shared_ptr<MessageProtocol>& tag) {
  const QString removed = foundation::localized(byAdmin ? kRemovedByAdminKey : kRemovedKey);
  const QString text =
      when ? platform::stringWithFormat("%@\n%@", StyleUtil::announceDateString(when), removed) : removed;
  return BaseMessageViewController::createAnnounceUIModel(text, sender, time, foundation::kTypeHidden, tag,
                                                          palette::white(), false, palette::mainText(0.2), nullptr);
}

bool needsReplacement(const GroupChat& chat) {
  const int kind = chat.messageType.value_or(0);
  return kind == foundation::kTypeHidden || kind == foundation::kTypeRemovedByTimer || chat.notDecoded() ||
         chat.show.value_or(1) == 0 || chat.edited.value_or(0) != 0;
}

// The rows of a hidden, expired, undecoded, edited or removed record are rebuilt or removed:
// every row of the record is looked at, the last one found is the one changed.
void replaceRows(GroupIMViewRows& builder, Rows& rows, const GroupChatPtr& chat) {
  qsizetype replaceAt = -1;
  qsizetype removeAt = -1;
  IMMessageUIModelPtr replacement;
  const int kind = chat->messageType.value_or(0);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (!rows[i]->tag || rows[i]->tag->chatId() != chat->chatId()) continue;
    const auto shown = std::dynamic_pointer_cast<GroupChat>(rows[i]->tag);
    const auto withShownContact = [&] {
      if (shown && shown->ownContact) chat->ownContact = shown->ownContact;
    };
    if (chat->show.value_or(1) == 0) {
      removeAt = i;
    } else if (kind == foundation::kTypeRemovedByTimer) {
      withShownContact();
      replaceAt = i;
      replacement = noticeRow(chat, foundation::localized(kExpiredKey));
    } else if (chat->notDecoded()) {
      withShownContact();
      replaceAt = i;
      replacement = noticeRow(chat, foundation::localized(kDecodeFailKey));
    } else if (chat->edited.value_or(0) != 0) {
      if (IMMessageUIModelPtr text = builder.createTextInfoUIModel(chat)) {
        replaceAt = i;
        replacement = text;
      }
    } else if (kind == foundation::kTypeHidden) {
      replaceAt = i;
      replacement = removalRow(chat->isAdminDelete(), chat->time, chat->sender, chat->time, chat);
    }
  }
  if (replaceAt >= 0 && replacement) rows[replaceAt] = replacement;
  if (removeAt >= 0) rows.removeAt(removeAt);
}

// The first row of the record takes it; it moves when its sending state changed.
void refreshRow(Rows& rows, const GroupChatPtr& chat, BatchFlags& flags) {
  const qsizetype at = chatrows::firstRowOf(rows, *chat);
  if (at < 0) return;
  IMMessageUIModel& row = *rows[at];
  const bool moves = row.tag && row.tag->checkIsSending() != chat->checkIsSending();
  if (!row.tag || reactionsOf(*row.tag) != reactionsOf(*chat)) flags.heightsChanged = true;
  row.tag = chat;
  if (row.msgType == foundation::kTypeFile)
    grouplive::patchFileRow(row, chat);
  else if (row.msgType == foundation::kTypeVideo)
    grouplive::patchVideoRowFields(row, chat);
  flags.rowsChanged = true;
  if (moves) chatrows::moveToSortedPlace(rows, at);
}

// One photo of an album changed: its album row is re-sorted and its photo list follows; an album
// left without photos shows as removed, or goes when its last photo was hidden.
void albumPhotoChanged(Rows& rows, const AlbumMediaPtr& photo, BatchFlags& flags) {
  IMMessageUIModelPtr lastAlbumRow;
  IMMessageUIModelPtr rowToRemove;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i]->msgType != foundation::kTypeAlbum) continue;
    lastAlbumRow = rows[i];
    const auto album = std::dynamic_pointer_cast<GroupChat>(lastAlbumRow->tag);
    if (!album || album->unique_id != photo->album_id) continue;
    album->server_time = photo->server_time;
    const qsizetype at = chatrows::firstRowOf(rows, *album);
    if (at >= 0) {
      rows[at]->tag = album;
      flags.rowsChanged = true;
      chatrows::moveToSortedPlace(rows, at);
    }
    const auto item = std::dynamic_pointer_cast<IMMessageAlbumItem>(lastAlbumRow->item);
    QList<AlbumMediaPtr> medias = item ? item->medias : album->medias;
    const auto listed = std::find_if(medias.begin(), medias.end(),
                                     [&](const AlbumMediaPtr& media) { return media && media->isEqual(*photo); });
    if (listed == medias.end()) continue;
    if (photo->show.value_or(0) == 1) {
      *listed = photo;
      if (item) item->medias = medias;
      album->medias = medias;
      flags.rowsChanged = true;
    } else {
      medias.erase(listed);
      if (item) {
        item->medias = medias;
        item->resetView();
      }
      album->medias = medias;
      flags.fullReload = true;
      if (medias.isEmpty()) rowToRemove = lastAlbumRow;
    }
    break;
  }
  if (!flags.fullReload && lastAlbumRow) {
    const auto album = std::dynamic_pointer_cast<GroupChat>(lastAlbumRow->tag);
    const bool allRemoved =
        album && std::all_of(album->medias.begin(), album->medias.end(), [](const AlbumMediaPtr& m) {
          return m && m->messageType.value_or(0) == foundation::kTypeHidden;
        });
    if (allRemoved) {
      const AlbumMediaPtr first = album->medias.isEmpty() ? nullptr : album->medias.first();
      const bool byAdmin =
          first && first->txtDict().value_or(QJsonObject()).value(QStringLiteral("isAdminDelete")).toBool();
      const IMMessageUIModelPtr removal =
          removalRow(byAdmin, album->server_time ? album->server_time : album->time,
                     first ? first->sender : QStringLiteral(""), first ? first->time : std::nullopt, album);
      const qsizetype at = rows.indexOf(lastAlbumRow);
      if (at >= 0) rows[at] = removal;
    }
  }
  if (rowToRemove) rows.removeOne(rowToRemove);
}

}  // namespace

void GroupIMViewController::messagesUpdatedMulti(const platform::Notification& notification) {
  const QVariantList chats = grouplive::batchOf(*this, notification.userInfo);
  if (chats.isEmpty()) return;

  Rows list = rows;
  BatchFlags flags;
  for (const QVariant& value : chats) {
    const std::shared_ptr<MessageProtocol> record = chatrows::recordOf(value);
    if (const GroupChatPtr chat = std::dynamic_pointer_cast<GroupChat>(record)) {
      if (needsReplacement(*chat)) {
        replaceRows(rowBuilder_, list, chat);
        flags.fullReload = true;
      } else if (chat->messageType.value_or(0) == foundation::kTypePin) {
        addPin(chat);
        flags.pinAdded = true;
      }
      refreshRow(list, chat, flags);
    } else if (const AlbumMediaPtr photo = std::dynamic_pointer_cast<AlbumMedia>(record)) {
      albumPhotoChanged(list, photo, flags);
    }
  }

  if (flags.rowsChanged || flags.fullReload) rows = list;
  if (flags.fullReload) {
    reloadMessageTable();
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                       QVariant::fromValue(roomInfo_));
  } else {
    std::vector<int> all(static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    tableView_->reloadDataForRowIndexes(all);
    if (flags.heightsChanged) tableView_->noteHeightOfRowsWithIndexesChanged(all);
  }
  if (flags.pinAdded) reloadPins();
}
