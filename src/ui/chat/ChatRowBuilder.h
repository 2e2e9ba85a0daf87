#pragma once
// The row-building steps every kind of chat view takes alike: a page of records into sorted rows,
// one new record's row into the shown rows, and the bubble items of stickers, contact cards,
// voice, photos and videos from their payloads. What a kind decides (who the row is from, its
// colours, its forwarded-from line, which records make no row) comes in as values. GUI thread.
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversation/Paging.h"
#include "core/foundation/MessageKinds.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatRowOrder.h"

class Contact;
class IMMessageTextItem;
class IMMessageTextItemDelegate;

namespace chatrowbuild {

// How one kind draws a row's bubble item.
struct ItemLook {
  bool outgoing = false;  // the item's mask is drawn as the user's own
  QColor maskColor;
  QColor textColor;
  std::optional<RichText> forwardLine;
};

// The row ids of rows, looked up once per batch rather than scanning every row per record: a
// page applied over thousands of rows stays cheap. A record without an id matches a row without.
class ShownRows {
 public:
  void add(const IMMessageUIModelPtr& row);
  bool has(const MessageProtocol& record) const;

 private:
  QSet<qint64> ids_;
  bool withoutId_ = false;
};

// Gives an item the text colour of its record (rows of a page take the colour the view has now).
void takeTextColor(BaseMessageViewController& base, IMMessageUIModel& row, const MessageProtocol& record);

// The records' rows as a new sorted list with date labels, leaving out records whose row is
// shown or already built, and those `build` makes no row for.
template <class Record, class Build>
QList<IMMessageUIModelPtr> rowsOfRecords(BaseMessageViewController& base, const QList<IMMessageUIModelPtr>& shownRows,
                                         const QList<std::shared_ptr<Record>>& records, Build&& build) {
  ShownRows shown;
  for (const IMMessageUIModelPtr& row : shownRows) shown.add(row);
  QList<IMMessageUIModelPtr> result;
  for (const std::shared_ptr<Record>& record : records) {
    if (!record || shown.has(*record)) continue;
    const IMMessageUIModelPtr row = build(record);
    if (!row) continue;
    shown.add(row);
    takeTextColor(base, *row, *record);
    const qsizetype index = chatrows::insertionIndex(result, *row);
    chatrows::checkNewAndDownMessageNeedShowDateLabel(result, *row, index);
    result.insert(index, row);
  }
  return result;
}

// The row of a kind every chat view builds alike through the view base (posts, comments, note
// albums, notices, kanban cards and comments, shared cards, albums); none for another kind.
// `bubbleColor`: whether post rows take their sender's colour; `notice` builds the kind's notice.
template <class Notice>
std::optional<IMMessageUIModelPtr> sharedKindRow(BaseMessageViewController& base,
                                                 const std::shared_ptr<MessageProtocol>& record, bool bubbleColor,
                                                 Notice&& notice);

// The row goes into the shown rows at its sorted place, in place of a row equal to it; its index.
qsizetype insertRow(QList<IMMessageUIModelPtr>& rows, const IMMessageUIModelPtr& row);

// The record's text stored off the GUI thread, from a copy so later changes do not race it.
template <class Record>
void storeText(const std::shared_ptr<Record>& record) {
  std::shared_ptr<Record> copy = record->copy();
  platform::DispatchQueue::global()->async([copy] { copy->updateText(); });
}

// The forwarded-from line in the row's text colour over its whole length; none when empty.
std::optional<RichText> coloured(std::optional<RichText> line, const QColor& color);

// A text row's item, answering through `delegate` (owned by `owner`) and `textDelegate`: the
// forwarded-from line in the row's text colour, the bubble as `look` says. The item takes the
// row's text colour when `look` has one.
std::shared_ptr<IMMessageTextItem> textItem(const IMMessageUIModel& row, const ItemLook& look,
                                            IMMessageItemDelegate* delegate, QObject* owner,
                                            IMMessageTextItemDelegate* textDelegate);
// The text row takes its item, with the location the record carries (when it is an object), and
// its links are looked up for a preview; the row.
IMMessageUIModelPtr withTextItem(BaseMessageViewController& base, const IMMessageUIModelPtr& row,
                                 const std::shared_ptr<IMMessageTextItem>& item, const QJsonValue& location);

// The sticker a payload names ("productId", "stickerId"); none without both keys. A set the user
// lacks still gives one, under a placeholder name. The row takes its addresses.
std::optional<imrowitems::RowSticker> stickerOf(const QJsonObject& payload);
void takeSticker(IMMessageUIModel& row, const imrowitems::RowSticker& sticker);
imrowitems::StickerItemValues stickerValues(const imrowitems::RowSticker& sticker, const ItemLook& look);

// The sticker's item, quoting the record of its quote id: at once when the record cache holds it,
// else once it is read off the GUI thread; then `shows` tells whether the row is still shown, so
// the table is drawn again.
void quoteSticker(BaseMessageViewController& base, const IMMessageUIModelPtr& row,
                  const imrowitems::StickerItemValues& values, std::optional<qint64> roomId, bool isGroup,
                  std::function<bool(const IMMessageUIModelPtr&)> shows);

// The contact a card names: the signed-in user's own (`self`), or one of the view's contact cache.
// Given the card's `record` (a live row of a group), a contact not cached is read on the read pool
// and cached (not stored too), and null is answered now: a stored one gives the record its row then
// (the conversation's addRecordRow). Without a record it is read here. Null when it is not stored.
std::shared_ptr<Contact> cardContact(BaseMessageViewController& base, const QString& name, const QString& self,
                                     const std::shared_ptr<MessageProtocol>& record = nullptr);

// The contacts the cards of a page name and the authors of its post cards (null: not stored), read
// with the page off the GUI thread, so the page's card rows are built without a read.
using CardContacts = QHash<QString, std::shared_ptr<Contact>>;
CardContacts readCardContacts(const conversation::PageRecords& page);
// Keeps them in the view's contact cache, a card not stored too (it then makes no row).
void keepCardContacts(BaseMessageViewController& base, const CardContacts& contacts);
// Tests see every read of a card's contact, on the thread that reads it.
void setCardReadHookForTesting(std::function<void(const QString& name)> hook);

std::shared_ptr<IMMessageItem> voiceItem(const QUrl& location, const QJsonObject& payload, const ItemLook& look);
std::shared_ptr<IMMessageItem> contactItem(const std::shared_ptr<Contact>& contact, const ItemLook& look);

// A photo item's values from the record and its payload, without the thumbnail.
imrowitems::PhotoItemValues photoValues(const std::shared_ptr<MessageProtocol>& record, const QJsonObject& payload,
                                        const ItemLook& look, imrowitems::ImageLoadDone loaded);
// The thumbnail found in memory under the payload's "thumb_path". Without one, an expiry mark
// stands once the photo is old enough (the item then shows the mark); a younger photo was marked
// too early: the payload without the mark comes back, for the record to store. `now` is read
// only then.
std::optional<QJsonObject> findThumbnail(imrowitems::PhotoItemValues& values, const QJsonObject& payload,
                                         double (*now)());

// A video row's length, size and picture size from its payload, at `location`, and its item.
std::shared_ptr<IMMessageItem> videoItem(IMMessageUIModel& row, const std::shared_ptr<MessageProtocol>& record,
                                         const QJsonObject& payload, const QUrl& location, const QString& senderId,
                                         const ItemLook& look, imrowitems::ImageLoadDone loaded);

// A file row's size, name and expiry mask from its payload.
void takeFileFacts(IMMessageUIModel& row, const QJsonObject& payload);

template <class Notice>
std::optional<IMMessageUIModelPtr> sharedKindRow(BaseMessageViewController& base,
                                                 const std::shared_ptr<MessageProtocol>& record, bool bubbleColor,
                                                 Notice&& notice) {
  switch (record->messageType.value_or(0)) {
    case foundation::kTypePostAdded:
    case foundation::kTypePostShared:
      return base.createPostShareMessageUIModel(record, bubbleColor);
    case foundation::kTypePostCommented:
      return base.createPostCommentMessageUIModel(record, bubbleColor);
    case foundation::kTypeAlbumPosted:
    case foundation::kTypeAlbumItemsAdded:
      return base.createNoteAlbumMessageUIModel(record);
    case foundation::kTypeAlbumItemsDeleted:
    case foundation::kTypeAlbumDeleted:
    case foundation::kTypeAlbumRenamed:
    case foundation::kTypeAlbumCoverChanged:
    case foundation::kTypeKanbanDueSoon:
    case foundation::kTypeKanbanOverdue:
    case foundation::kTypeHidden:
    case foundation::kTypeAnnouncement:
      return notice();
    case foundation::kTypeKanbanCardEvent:
      return base.createKanbanCommetnMessageUIModel(record);
    case foundation::kTypeKanbanCardAdded:
    case foundation::kTypeKanbanCardMoved:
    case foundation::kTypeKanbanCardShared:
    case foundation::kTypeKanbanAllCardsMoved:
      return base.createCardShareMessageUIModel(record);
    case foundation::kTypeKanbanDueDateAdded:
      return base.createKanbanAddCalendarMessage(record);
    case foundation::kTypeAlbum:
      return base.createAlbumMessageUIModel(record);
    default:
      return std::nullopt;
  }
}

}  // namespace chatrowbuild
