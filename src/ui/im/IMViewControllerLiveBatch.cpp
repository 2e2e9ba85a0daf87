// The one-to-one view's part of the batched changes (the batch itself is shared:
// ui/chat/ChatLive.cpp): the rows of records whose state changed, refreshed rows' fields, album photos.
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowPatch.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerLive.h"

namespace {

const QString kExpiredKey = QStringLiteral("msg_message_expire");
const QString& kDecodeFailKey = foundation::textkey::kMessageDecodeFailed;
const QString& kRemovedKey = foundation::textkey::kMessageRemoved;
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

}  // namespace

namespace imlive {

IMMessageUIModelPtr rebuiltRow(IMViewController& vc, conversation::Change change, const ChatPtr& chat) {
  switch (change) {
    case conversation::Change::Expired:
    case conversation::Change::Undecoded:
      return plainRow(vc, chat);
    case conversation::Change::Edited:
      return vc.createTextInfoUIModel(chat);
    case conversation::Change::Hidden:
      return removedNoticeRow(chat);
    case conversation::Change::Remove:
    case conversation::Change::Refresh:
      break;
  }
  return nullptr;
}

void patchRefreshedRow(IMMessageUIModel& row, const ChatPtr& chat) {
  switch (row.msgType) {
    case Chat::kTypeFile:
      chatrows::patchFileRow(row, chat);
      break;
    case Chat::kTypeVideo:
      patchVideoRowFields(row, chat);
      break;
    case Chat::kTypeCall:
      if (auto call = std::dynamic_pointer_cast<IMMessageConferenceCallItem>(row.item)) {
        if (chat->sendStatus.value_or(0) == kCallConnectedStatus) call->isNormalCallSuccess = true;
        call->callDescription = chat->getCallDescription();
        call->reloadLable();
      }
      break;
    default:
      break;
  }
}

void albumPhotoChanged(Rows& rows, const AlbumMediaPtr& photo, chatlive::BatchFlags& flags) {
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
  flags.touch(*row);

  // The album item, once built, holds this list too and redraws from it (resetView).
  const auto album = std::dynamic_pointer_cast<Chat>(row->tag);
  QList<AlbumMediaPtr> medias = album->medias;
  const auto listed = std::find_if(medias.begin(), medias.end(),
                                   [&](const AlbumMediaPtr& media) { return media && media->isEqual(*photo); });
  if (listed == medias.end()) return;
  if (photo->show.value_or(1) != 0) {
    *listed = photo;
    album->medias = medias;
    return;
  }
  medias.erase(listed);
  album->medias = medias;
  flags.structural = true;
  if (medias.isEmpty()) rows.removeOne(row);
}

}  // namespace imlive
