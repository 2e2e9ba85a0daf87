// The group rows whose bubble item later work registers: voice, contact card and sticker.
#include <QJsonObject>

#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/group/GroupIMViewRows.h"

using namespace imrowmodels;

// The file location is settled before the header is built, so a record with no usable "voice_path"
// costs a log line and leaves no half-made row. The header is asked for with ownAware false, so an
// own row is also named through the view's look-up.
IMMessageUIModelPtr GroupIMViewRows::createVoiceUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  const QUrl location = mediaLocation(nonEmptyText(payload, QStringLiteral("voice_path")));
  if (location.isEmpty()) {
    DLogDebug("createVoiceUIModel voice fileName empty global_id:%@", record->global_id.value_or(0));
    return nullptr;
  }
  IMMessageUIModelPtr row = headerRow(record, false);
  row->item = chatrowbuild::voiceItem(location, payload,
                                      {row->isOutgoing, bubbleColor(*record),
                                       context_.baseView().getTextColorByMessage(*record), forwardLine(*record)});
  return row;
}

IMMessageUIModelPtr GroupIMViewRows::createContactInfoUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  const QJsonValue name = payloadOf(*record).value(QStringLiteral("user_name"));
  // A missing "user_name" and one of another JSON type, such as a number, both end here without a
  // row.
  if (!name.isString()) return nullptr;
  const std::shared_ptr<Contact> contact = chatrowbuild::cardContact(
      context_.baseView(), name.toString(), LoginManager::instance().loginAccountName(), record);
  if (!contact) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, false);
  // The two empty values are the text colour and the forwarded-from line, which a card row leaves
  // unset.
  row->item = chatrowbuild::contactItem(contact, {row->isOutgoing, bubbleColor(*record), {}, {}});
  return row;
}

IMMessageUIModelPtr GroupIMViewRows::createStickerUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  const std::optional<imrowitems::RowSticker> sticker = chatrowbuild::stickerOf(payloadOf(*record));
  // Nothing has been built yet, so a payload that yields no sticker simply makes no row.
  if (!sticker) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, true);
  chatrowbuild::takeSticker(*row, *sticker);
  BaseMessageViewController& base = context_.baseView();
  imrowitems::StickerItemValues values = chatrowbuild::stickerValues(
      *sticker, {row->isOutgoing, bubbleColor(*record), base.getTextColorByMessage(*record), {}});
  // Has to be set before quoteSticker is called, because values is handed over there.
  values.quoteGlobalId = record->getQuoteGlobalID();
  std::weak_ptr<GroupIMViewRows*> alive = alive_;
  const std::shared_ptr<GroupInfo> group = context_.roomInfo();
  // The group may be unknown, in which case no group id is passed. The callback tells by its
  // result whether the row still counts: false once the rows object is gone or the row has left
  // the view's list. It holds the record itself, since the bubble colour is asked for again at
  // that time, but only a weak reference to the rows. The row is not yet in messages() while this
  // method runs; its caller inserts it afterwards.
  chatrowbuild::quoteSticker(base, row, values, group ? group->groupId : std::nullopt, true,
                             [alive, record](const IMMessageUIModelPtr& shown) {
                               const std::shared_ptr<GroupIMViewRows*> rows = alive.lock();
                               if (!rows) return false;
                               // The quoting item is made anew: it takes the colour that came meanwhile.
                               if (shown->item) shown->item->maskColor = (*rows)->bubbleColor(*record);
                               return (*rows)->context_.messages().contains(shown);
                             });
  return row;
}
