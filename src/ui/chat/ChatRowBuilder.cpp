// The row-building steps the chat views share.
#include "ui/chat/ChatRowBuilder.h"

#include <QPointer>

#include "core/database/records/RecordSupport.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/chat/ConversationSource.h"

using namespace imrowmodels;

namespace chatrowbuild {

namespace {

// The id text of a payload value (ids come as numbers or as texts).
QString idText(const QJsonValue& value) {
  // Both forms give the same text: the number 42 and the text "42" become "42". A number that is
  // not whole, such as 1.5, gives "0", and other types give an empty text.
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toInteger());
  return QString();
}

// One hook for the process, run with the account name just before each contact read, on whichever
// thread does the read.
std::function<void(const QString&)>& cardReadHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

}  // namespace

// Rows without a record in their tag leave no trace. Rows whose record has no chat id cannot be
// told apart, so they set one shared flag.
void ShownRows::add(const IMMessageUIModelPtr& row) {
  if (!row || !row->tag) return;
  if (const std::optional<qint64> id = row->tag->chatId()) {
    ids_.insert(*id);
  } else {
    withoutId_ = true;
  }
}

// Once one row without an id was added, every record without an id counts as shown. With ids 5 and
// 7 added, a record with id 6 is not shown.
bool ShownRows::has(const MessageProtocol& record) const {
  const std::optional<qint64> id = record.chatId();
  return id ? ids_.contains(*id) : withoutId_;
}

void takeTextColor(BaseMessageViewController& base, IMMessageUIModel& row, const MessageProtocol& record) {
  if (row.item) row.item->setTextColor(base.getTextColorByMessage(record));
}

// Puts a row in its place, replacing the first row equal to it, and returns the new index. The old
// row goes before the index is worked out, since removing it shifts the rows after it: in five
// rows with the old one at 1, a row that belongs last gets index 4, not 5.
qsizetype insertRow(QList<IMMessageUIModelPtr>& rows, const IMMessageUIModelPtr& row) {
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i]->isEqual(row.get())) {
      rows.removeAt(i);
      break;
    }
  }
  const qsizetype index = chatrows::insertionIndex(rows, *row);
  // Runs before the insert, while rows[index] is still the row that will end up just below the new
  // one.
  chatrows::checkNewAndDownMessageNeedShowDateLabel(rows, *row, index);
  rows.insert(index, row);
  return index;
}

// The line and each of its runs carry a colour of their own, so both are set. An absent or empty
// line comes back as nullopt.
std::optional<RichText> coloured(std::optional<RichText> line, const QColor& color) {
  if (!line || line->isEmpty()) return std::nullopt;
  line->color = color;
  for (RichTextRun& run : line->runs) run.color = color;
  return line;
}

std::shared_ptr<IMMessageTextItem> textItem(const IMMessageUIModel& row, const ItemLook& look,
                                            IMMessageItemDelegate* delegate, QObject* owner,
                                            IMMessageTextItemDelegate* textDelegate) {
  auto item = std::make_shared<IMMessageTextItem>(row);
  if (look.textColor.isValid()) item->setTextColor(look.textColor);
  item->setBaseDelegate(delegate, owner);
  item->setDelegate(textDelegate);
  // The forward line takes the row's colour, not the look's, so row.textColor must be set before
  // the item is made.
  item->forwardDisplayString = coloured(look.forwardLine, row.textColor);
  item->maskColor = look.maskColor;
  item->appliesMediaViewMaskAsOutgoing = look.outgoing;
  return item;
}

IMMessageUIModelPtr withTextItem(BaseMessageViewController& base, const IMMessageUIModelPtr& row,
                                 const std::shared_ptr<IMMessageTextItem>& item, const QJsonValue& location) {
  if (location.isObject()) item->locationInfo = location.toObject();
  // The row holds its item before the link preview check, which is given the row and not the item.
  row->item = item;
  base.preview().checkMessageLinkPreview(row);
  return row;
}

std::optional<imrowitems::RowSticker> stickerOf(const QJsonObject& payload) {
  if (!payload.contains(QStringLiteral("productId")) || !payload.contains(QStringLiteral("stickerId")))
    return std::nullopt;
  const QString setId = idText(payload.value(QStringLiteral("productId")));
  const QString stickerId = idText(payload.value(QStringLiteral("stickerId")));
  const imrowitems::Services& services = imrowitems::services();
  std::optional<imrowitems::RowSticker> sticker;
  if (services.getStickerByStickerSetID) sticker = services.getStickerByStickerSetID(setId, stickerId);
  if (sticker) return sticker;
  const QString name = QStringLiteral("temp");
  // A set id that is not a number becomes 0 here, while the sticker id stays a text.
  return services.newSticker ? services.newSticker(name, setId.toLongLong(), stickerId)
                             : imrowitems::RowSticker{name, setId.toLongLong(), stickerId, {}, {}};
}

void takeSticker(IMMessageUIModel& row, const imrowitems::RowSticker& sticker) {
  row.stickerUrl = sticker.URL;
  row.stickerFileUrl = sticker.fileURL;
}

imrowitems::StickerItemValues stickerValues(const imrowitems::RowSticker& sticker, const ItemLook& look) {
  imrowitems::StickerItemValues values;
  values.sticker = sticker;
  values.maskColor = look.maskColor;
  values.appliesMediaViewMaskAsOutgoing = look.outgoing;
  values.textColor = look.textColor;
  return values;
}

// Gives the row a sticker item at once, with the quoted message if it is cached. Otherwise the row
// first shows without the quote and gets a second item when the message arrives. GUI thread, as it
// changes the row and the view's table.
void quoteSticker(BaseMessageViewController& base, const IMMessageUIModelPtr& row,
                  const imrowitems::StickerItemValues& values, std::optional<qint64> roomId, bool isGroup,
                  std::function<bool(const IMMessageUIModelPtr&)> shows) {
  // Captures nothing and takes the values by copy, so it can be kept in the callback below after
  // this function has returned, and filling in the quote leaves the caller's values as they were.
  auto makeItem = [](BaseMessageViewController& view, imrowitems::StickerItemValues v,
                     const std::shared_ptr<MessageProtocol>& quoted) -> std::shared_ptr<IMMessageItem> {
    if (quoted) {
      v.quoteChat = quoted;
      v.quoteDisplayName = view.getDisplayNameFromAccountName(quoted->sender);
    }
    return imrowitems::services().stickerItem ? imrowitems::services().stickerItem(v) : nullptr;
  };
  if (!values.quoteGlobalId) {
    row->item = makeItem(base, values, nullptr);
    return;
  }
  if (const auto cached = base.cachedChatByGlobalID(values.quoteGlobalId)) {
    row->item = makeItem(base, values, cached);
    return;
  }
  // The quoted message is read off the GUI thread; its answer gives the row a new item.
  row->item = makeItem(base, values, nullptr);
  QPointer<BaseMessageViewController> view(&base);
  // Held weakly so that a pending read does not keep a discarded row alive.
  std::weak_ptr<IMMessageUIModel> weakRow = row;
  base.getCacheChatByGlobalID(
      values.quoteGlobalId, roomId, isGroup,
      [view, weakRow, values, makeItem, shows = std::move(shows)](const std::shared_ptr<MessageProtocol>& quoted) {
        const IMMessageUIModelPtr shown = weakRow.lock();
        if (!view || !shown || !quoted) return;
        shown->item = makeItem(*view, values, quoted);
        // A row that is no longer shown still gets its item but causes no reload.
        if (shows(shown)) view->reloadMessageTable();
      });
}

// Finds the contact in order of cost: the user's own, the cache, then a read. Null has two
// meanings: the contact is known not to be stored, or a read has started and the row will be added
// from its answer.
std::shared_ptr<Contact> cardContact(BaseMessageViewController& base, const QString& name, const QString& self,
                                     const std::shared_ptr<MessageProtocol>& record) {
  if (name == self) return base.loginAccountContactObj;
  // An entry that holds a null contact is a hit too: it records that nothing is stored under the
  // name and spares another read.
  if (std::shared_ptr<Contact>* cached = base.contactCache().object(name)) return *cached;
  if (!record) {
    // No row to give later: read here.
    if (cardReadHook()) cardReadHook()(name);
    std::shared_ptr<Contact> contact = Contact::readByAccountName(name);
    // Only a found contact is kept on this path, so a missing one is read again at the next call.
    if (contact) base.contactCache().insert(name, new std::shared_ptr<Contact>(contact));
    return contact;
  }
  QPointer<BaseMessageViewController> view(&base);
  platform::DispatchQueue::global()->async([view, name, record] {
    // nullopt: no store to read from, so nothing is kept and a later card asks again.
    auto read = std::make_shared<std::optional<std::shared_ptr<Contact>>>(
        records::fromReadPool<std::optional<std::shared_ptr<Contact>>>(
            [&](database::Connection& db) {
              if (cardReadHook()) cardReadHook()(name);
              return std::optional<std::shared_ptr<Contact>>(Contact::readByAccountName(name, db));
            },
            std::nullopt));
    platform::DispatchQueue::main()->async([view, name, record, read] {
      if (!view || !*read) return;
      // A card whose contact is not stored makes no row: it is kept as none.
      view->contactCache().insert(name, new std::shared_ptr<Contact>(**read));
      if (!**read || !record) return;
      if (ConversationSource* kind = view->source()) {
        kind->addRecordRow(record);
        view->reloadMessageTable();
      }
    });
  });
  return nullptr;
}

// Reads the contacts of a whole page in one go, apart from the view. Names are gathered first, so
// a page without cards or posts never opens the store, and each name is read once: two cards and a
// post of "ann" give one read.
CardContacts readCardContacts(const conversation::PageRecords& page) {
  QStringList names;
  for (const conversation::Records* side : {&page.older, &page.newer, &page.pending})
    for (const conversation::RecordPtr& record : *side) {
      if (!record) continue;
      const int kind = record->messageType.value_or(0);
      const bool post = kind == foundation::kTypePostAdded || kind == foundation::kTypePostShared;
      if (kind != foundation::kTypeContactCard && !post) continue;
      // A post names its creator and a card names its user, under different keys. A name that is
      // not a text is skipped.
      const QJsonValue name =
          payloadOf(*record).value(post ? QStringLiteral("creator_name") : QStringLiteral("user_name"));
      if (name.isString() && !names.contains(name.toString())) names.append(name.toString());
    }
  if (names.isEmpty()) return {};
  return records::fromReadPool<CardContacts>([&](database::Connection& db) {
    CardContacts contacts;
    for (const QString& name : names) {
      if (cardReadHook()) cardReadHook()(name);
      // A contact that is not stored goes in as null, so the answer "none" reaches the cache as
      // well.
      contacts.insert(name, Contact::readByAccountName(name, db));
    }
    return contacts;
  });
}

// Moves the page's answers into the view's cache, nulls included. Done before the rows are built,
// it lets cardContact() answer from the cache instead of starting a read for each card.
void keepCardContacts(BaseMessageViewController& base, const CardContacts& contacts) {
  for (auto it = contacts.cbegin(); it != contacts.cend(); ++it)
    base.contactCache().insert(it.key(), new std::shared_ptr<Contact>(it.value()));
}

void setCardReadHookForTesting(std::function<void(const QString& name)> hook) {
  cardReadHook() = std::move(hook);
}

std::shared_ptr<IMMessageItem> voiceItem(const QUrl& location, const QJsonObject& payload, const ItemLook& look) {
  if (!imrowitems::services().voiceRecordItem) return nullptr;
  imrowitems::VoiceRecordItemValues values;
  values.url = location;
  values.duration = number(payload, QStringLiteral("voice_duration"));
  values.textColor = look.textColor;
  values.forwardDisplayString = look.forwardLine;
  values.appliesMediaViewMaskAsOutgoing = look.outgoing;
  values.maskColor = look.maskColor;
  return imrowitems::services().voiceRecordItem(values);
}

std::shared_ptr<IMMessageItem> contactItem(const std::shared_ptr<Contact>& contact, const ItemLook& look) {
  if (!imrowitems::services().contactItem) return nullptr;
  imrowitems::ContactItemValues values;
  values.contact = contact;
  values.appliesMediaViewMaskAsOutgoing = look.outgoing;
  values.maskColor = look.maskColor;
  return imrowitems::services().contactItem(values);
}

// The record must not be null, as its date is read here. The image is left for findThumbnail(),
// which also needs the message date and forward line set here, so this runs first.
imrowitems::PhotoItemValues photoValues(const std::shared_ptr<MessageProtocol>& record, const QJsonObject& payload,
                                        const ItemLook& look, imrowitems::ImageLoadDone loaded) {
  imrowitems::PhotoItemValues values;
  values.mediaInfo = payload;
  values.messageData = record;
  values.messageDate = shownDate(*record);
  values.imageSize = announcedSize(payload);
  values.appliesMediaViewMaskAsOutgoing = look.outgoing;
  values.maskColor = look.maskColor;
  values.forwardDisplayString = look.forwardLine;
  values.caption = nonEmptyText(payload, QStringLiteral("msg"));
  values.imageLoadDone = std::move(loaded);
  return values;
}

// Takes the thumbnail from the cache or, failing that, settles the expired mark. A returned
// payload is a copy with the mark cleared, for the caller to use; nullopt means the payload stands
// as it is. A cached image ends the work even for a payload marked expired.
std::optional<QJsonObject> findThumbnail(imrowitems::PhotoItemValues& values, const QJsonObject& payload,
                                         double (*now)()) {
  const QString thumbKey = payload.value(QStringLiteral("thumb_path")).toString();
  if (!thumbKey.isEmpty()) values.image = DNMRMediaFileManager::instance().imageFromCacheForKey(thumbKey);
  if (!values.image.isNull() || !markedExpired(payload)) return std::nullopt;
  const double today = now();
  // A message without a date is measured from today to today, which makes it 0 days old.
  const qint64 days = MiscUtil::daysBetweenDate(values.messageDate.value_or(today), today);
  // The mark alone does not decide: the age must have reached kExpiredAfterDays. One day short of
  // it the mark is set to 0, and on the day itself the mask is applied.
  if (days < kExpiredAfterDays) {
    QJsonObject cleared = payload;
    cleared.insert(QStringLiteral("expired"), 0);
    return cleared;
  }
  // Type 3 is for an expired photo with a forward line, type 2 for one without.
  values.maskType = values.forwardDisplayString && !values.forwardDisplayString->isEmpty() ? 3 : 2;
  return std::nullopt;
}

std::shared_ptr<IMMessageItem> videoItem(IMMessageUIModel& row, const std::shared_ptr<MessageProtocol>& record,
                                         const QJsonObject& payload, const QUrl& location, const QString& senderId,
                                         const ItemLook& look, imrowitems::ImageLoadDone loaded) {
  // The row gets its facts before the service is looked for, so they are there even when no item
  // can be made. Without an announced size the row keeps the size it had, and the item below takes
  // that same size from the row.
  if (const std::optional<QSizeF> size = announcedSize(payload)) row.imageSize = *size;
  row.setFileURL(location);
  // The cast drops a fraction: 12.9 becomes 12.
  row.videoDuration = static_cast<int>(number(payload, QStringLiteral("video_duration")));
  row.fileSize = static_cast<qint64>(number(payload, QStringLiteral("video_size")));
  if (!imrowitems::services().videoItem) return nullptr;
  imrowitems::VideoItemValues values;
  values.mediaInfo = payload;
  values.messageData = record;
  values.messageDate = shownDate(*record);
  values.videoDuration = row.videoDuration;
  values.fileSize = row.fileSize;
  values.imageSize = row.imageSize;
  values.fileURL = row.fileURL();
  values.senderId = senderId;
  values.appliesMediaViewMaskAsOutgoing = look.outgoing;
  values.forwardDisplayString = look.forwardLine;
  values.imageLoadDone = std::move(loaded);
  return imrowitems::services().videoItem(values);
}

void takeFileFacts(IMMessageUIModel& row, const QJsonObject& payload) {
  row.fileSize = static_cast<qint64>(number(payload, QStringLiteral("file_size")));
  // For a file the payload's mark decides alone, with no count of days as for photos: marked gives
  // 1, unmarked 0.
  row.maskType = markedExpired(payload) ? 1 : 0;
  row.text = payload.value(QStringLiteral("file_name")).toString();
}

}  // namespace chatrowbuild
