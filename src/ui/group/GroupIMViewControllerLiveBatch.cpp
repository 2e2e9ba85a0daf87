// The group's part of the batched changes of its records (the batch itself is shared:
// ui/chat/ChatLive.cpp): the rows of records whose state changed, refreshed rows' fields, album
// photos.
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowPatch.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupIMViewControllerLive.h"

namespace {

const QString kExpiredKey = QStringLiteral("msg_message_expire");
const QString& kDecodeFailKey = foundation::textkey::kMessageDecodeFailed;
const QString& kRemovedKey = foundation::textkey::kMessageRemoved;
const QString kRemovedByAdminKey = QStringLiteral("This message has been deleted by the admin.");

using grouplive::Rows;

// The notice row of an expired or undecoded record: its sender, no item.
IMMessageUIModelPtr noticeRow(const GroupChatPtr& chat, const QString& text) {
  // Without a loaded contact the raw sender stands in for the name, which is why rebuiltRow hands
  // over the shown record's contact before it calls this.
  const QString displayName = chat->ownContact ? chat->ownContact->searchKey() : chat->sender;
  auto row = std::make_shared<IMMessageUIModel>(chat->sender, displayName,
                                                chat->server_time ? chat->server_time : chat->time, text);
  // The row keeps the record's own type although it shows just text: the notice of an expired file
  // is still kTypeFile, and patchRefreshedRow would treat it as a file row.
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
  // The row's type is kTypeHidden whatever the record was, and the record goes along as its tag.
  return BaseMessageViewController::createAnnounceUIModel(text, sender, time, foundation::kTypeHidden, tag,
                                                          palette::white(), false, palette::mainText(0.2), nullptr);
}

}  // namespace

namespace grouplive {

// Builds the replacement but does not touch the row list; putting it in place is left to the
// caller.
IMMessageUIModelPtr rebuiltRow(GroupIMViewRows& builder, conversation::Change change, const GroupChatPtr& chat,
                               const IMMessageUIModel& shownRow) {
  // The notice rows keep the sender's contact the shown record had loaded.
  const auto withShownContact = [&] {
    const auto shown = std::dynamic_pointer_cast<GroupChat>(shownRow.tag);
    // A contact missing on the shown record leaves the one in `chat` as it is.
    if (shown && shown->ownContact) chat->ownContact = shown->ownContact;
  };
  switch (change) {
    case conversation::Change::Expired:
      withShownContact();
      return noticeRow(chat, foundation::localized(kExpiredKey));
    case conversation::Change::Undecoded:
      withShownContact();
      return noticeRow(chat, foundation::localized(kDecodeFailKey));
    case conversation::Change::Edited:
      return builder.createTextInfoUIModel(chat);
    case conversation::Change::Hidden:
      // The record's time serves both the date line and the row; the album case below prefers the
      // server time for the date line.
      return removalRow(chat->isAdminDelete(), chat->time, chat->sender, chat->time, chat);
    // Neither change needs a replacement row, so both end in null.
    case conversation::Change::Remove:
    case conversation::Change::Refresh:
      break;
  }
  return nullptr;
}

// The shown row's type decides, not the record's; a row of another type is left untouched, its tag
// included.
void patchRefreshedRow(IMMessageUIModel& row, const GroupChatPtr& chat) {
  if (row.msgType == foundation::kTypeFile)
    chatrows::patchFileRow(row, chat);
  else if (row.msgType == foundation::kTypeVideo)
    patchVideoRowFields(row, chat);
}

void albumPhotoChanged(Rows& rows, const AlbumMediaPtr& photo, chatlive::BatchFlags& flags) {
  IMMessageUIModelPtr lastAlbumRow;
  IMMessageUIModelPtr rowToRemove;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i]->msgType != foundation::kTypeAlbum) continue;
    lastAlbumRow = rows[i];
    const auto album = std::dynamic_pointer_cast<GroupChat>(lastAlbumRow->tag);
    if (!album || album->unique_id != photo->album_id) continue;
    // Set before the row is moved to its sorted place, and kept even when the photo turns out not
    // to be in the list.
    album->server_time = photo->server_time;
    const qsizetype at = chatrows::firstRowOf(rows, *album);
    if (at >= 0) {
      rows[at]->tag = album;
      flags.touch(*rows[at]);
      // The move can shift positions, so the steps below hold the row by pointer and not by index.
      chatrows::moveToSortedPlace(rows, at);
    }
    const auto item = std::dynamic_pointer_cast<IMMessageAlbumItem>(lastAlbumRow->item);
    // The item's list wins over the record's. This is a copy, so each change has to be written
    // back to both.
    QList<AlbumMediaPtr> medias = item ? item->medias : album->medias;
    const auto listed = std::find_if(medias.begin(), medias.end(),
                                     [&](const AlbumMediaPtr& media) { return media && media->isEqual(*photo); });
    if (listed == medias.end()) continue;
    // A photo without a show value counts as 0 and leaves the album.
    if (photo->show.value_or(0) == 1) {
      *listed = photo;
      if (item) item->medias = medias;
      album->medias = medias;
      flags.touch(*lastAlbumRow);
    } else {
      medias.erase(listed);
      if (item) {
        item->medias = medias;
        item->resetView();
      }
      album->medias = medias;
      flags.touch(*lastAlbumRow);
      flags.structural = true;
      // Hiding one of three photos leaves a row with two; hiding a sole photo empties the list,
      // and the row is noted here and taken out after the loop.
      if (medias.isEmpty()) rowToRemove = lastAlbumRow;
    }
    break;
  }
  if (!flags.structural && lastAlbumRow) {
    const auto album = std::dynamic_pointer_cast<GroupChat>(lastAlbumRow->tag);
    // An empty list also passes this test, hence the null checks on `first` below; a null entry
    // fails it.
    const bool allRemoved =
        album && std::all_of(album->medias.begin(), album->medias.end(), [](const AlbumMediaPtr& m) {
          return m && m->messageType.value_or(0) == foundation::kTypeHidden;
        });
    if (allRemoved) {
      const AlbumMediaPtr first = album->medias.isEmpty() ? nullptr : album->medias.first();
      // The first photo alone decides whether the admin text is used; without the flag it is the
      // ordinary one.
      const bool byAdmin =
          first && first->txtDict().value_or(QJsonObject()).value(QStringLiteral("isAdminDelete")).toBool();
      const IMMessageUIModelPtr removal =
          removalRow(byAdmin, album->server_time ? album->server_time : album->time,
                     first ? first->sender : QStringLiteral(""), first ? first->time : std::nullopt, album);
      // Found by pointer, so the notice takes the album's current place even after a move.
      const qsizetype at = rows.indexOf(lastAlbumRow);
      if (at >= 0) rows[at] = removal;
    }
  }
  if (rowToRemove) rows.removeOne(rowToRemove);
}

}  // namespace grouplive
