// Broadcast records into rows: the builder of each kind and the rows without a picture (text,
// file, voice, contact card, sticker). Every row is the signed-in account's own.
#include "ui/broadcast/BroadcastIMViewRows.h"

#include <QDir>
#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "core/shell/FeatureControl.h"
#include "ui/cells/HtmlText.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"

using namespace imrowmodels;

namespace {

// Makes the row for one record. createUIModelByChat deals with undecoded records first, then picks
// the builder for the kind; most builders check the payload, start the row with headerRow and
// attach an item that draws the content. A builder returns null when the record lacks what its row
// needs, and callers have to skip it. The static URL functions also serve live updates, so a
// refreshed row gets its locations by the same rules as a new one.
const QString& kDecodeFailKey = foundation::textkey::kMessageDecodeFailed;
constexpr int kFromThisDevice = 1;

QColor maskColor() {
  return StyleUtil::colorWithHex(QString::fromLatin1(BroadcastIMViewRows::kMaskColor));
}

// The contact a card names when its account is not stored here, from the card's own fields: a card
// the user sent stays in the list after the contact is gone or was never stored.
std::shared_ptr<Contact> contactOfCard(const QJsonObject& payload, const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  const QString display = payload.value(QStringLiteral("display_name")).toString();
  // A missing or empty display name falls back to the account name, so a card for "ann" without
  // one is shown as "ann".
  contact->displayName = display.isEmpty() ? name : display;
  const QJsonValue userId = payload.value(QStringLiteral("user_id"));
  // Only a positive whole number is taken as the id. Text, 0, a negative number or 12.5 (for which
  // toInteger gives its default of 0) leave userId unset.
  if (userId.isDouble() && userId.toInteger() > 0) contact->userId = userId.toInteger();
  contact->photoKey = payload.value(QStringLiteral("photo_key")).toString();
  return contact;
}

}  // namespace

// The context is held by reference, so it has to outlive this object.
BroadcastIMViewRows::BroadcastIMViewRows(BroadcastRowContext& context)
    : context_(context), alive_(std::make_shared<BroadcastIMViewRows*>(this)) {}

BroadcastIMViewRows::~BroadcastIMViewRows() = default;

QUrl BroadcastIMViewRows::ownPathLocation(const BroadcastChat& record, const QString& key) {
  const QString path = nonEmptyText(payloadOf(record), key);
  // A missing or empty entry gives an empty URL, which callers can test with isEmpty.
  if (path.isNull()) return {};
  // Both conditions must hold. An unset fromDevice counts as 0 and so as another device, and a
  // relative path is not taken as it stands even for this device's own record.
  if (record.fromDevice.value_or(0) == kFromThisDevice && QDir::isAbsolutePath(path)) return QUrl::fromLocalFile(path);
  return originalNameLocation(payloadOf(record), key);
}

QUrl BroadcastIMViewRows::fileURLOf(const BroadcastChat& record) {
  return mediaLocation(nonEmptyText(payloadOf(record), QStringLiteral("file_path")));
}

QUrl BroadcastIMViewRows::saveAsFileURLOf(const BroadcastChat& record) {
  return ownPathLocation(record, QStringLiteral("ori_path"));
}

QUrl BroadcastIMViewRows::videoURLOf(const BroadcastChat& record) {
  const QJsonValue video = payloadOf(record).value(QStringLiteral("video_path"));
  // Only an entry that is present and empty selects the original file. If "video_path" is missing
  // or not a string, toString gives an empty text and mediaLocation decides.
  if (video.isString() && video.toString().isEmpty()) return ownPathLocation(record, QStringLiteral("oriPath"));
  return mediaLocation(video.toString());
}

// `record` is used without a check, so each builder tests it for null before calling this. The tag
// set here ties the row to its record: the date-line rules read the sending state from it, and
// live updates replace it.
IMMessageUIModelPtr BroadcastIMViewRows::headerRow(const BroadcastChatPtr& record, const QString& sender,
                                                   const QString& text) {
  auto row = std::make_shared<IMMessageUIModel>(sender, context_.accountName(), record->time, text);
  row->msgType = record->messageType.value_or(0);
  row->tag = record;
  row->isOutgoing = true;
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createUIModelByChat(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  BaseMessageViewController& base = context_.baseView();
  // An undecoded record has three outcomes: a live one becomes a text row, a loaded one becomes a
  // row with the decode-failed text if the feature switch allows it, and otherwise it goes on to
  // the builder of its kind like a decoded record.
  if (record->notDecoded()) {
    if (live) return createTextInfoUIModel(record);
    if (FeatureControl::instance().showNeedDecodeMsg()) {
      const QString me = context_.accountName();
      auto row = std::make_shared<IMMessageUIModel>(me, me, record->time, foundation::localized(kDecodeFailKey));
      row->msgType = record->messageType.value_or(0);
      row->tag = record;
      row->isOutgoing = true;
      // Returning here skips the colouring at the end; this row has been given no item to colour.
      return row;
    }
  }
  IMMessageUIModelPtr row;
  switch (record->messageType.value_or(0)) {
    case foundation::kTypeImage:
      row = createPhotoUIModel(record, live);
      break;
    case foundation::kTypeVideo:
      row = createVideoUIModel(record, live);
      break;
    case foundation::kTypeFile:
      row = createFileUIModel(record, live);
      break;
    case foundation::kTypeSticker:
      row = createStickerUIModel(record);
      break;
    case foundation::kTypeGif:
      row = createGIFUIModel(record, live);
      break;
    case foundation::kTypeContactCard:
      row = createContactInfoUIModel(record);
      break;
    case foundation::kTypeVoice:
      row = createVoiceUIModel(record);
      break;
    // Kinds without a case of their own end up as text rows. An unset kind is looked up as 0.
    default:
      row = createTextInfoUIModel(record);
      break;
  }
  // Loaded rows give their item the row's text colour; rows added later keep the item's own.
  if (row && !live && row->item) row->item->setTextColor(base.getTextColorByMessage(*record));
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createTextInfoUIModel(const BroadcastChatPtr& record) {
  // The test is for null, not empty: a record whose text is present but empty still gets a row.
  if (!record || record->text().isNull()) return nullptr;
  BaseMessageViewController& base = context_.baseView();
  IMMessageUIModelPtr row = headerRow(record, record->sender, record->getMessageString());
  row->textColor = base.getTextColorByMessage(*record);
  // Both are needed for HTML: the record must ask for it through its parse mode, and its content
  // must pass isHtmlAllowed. Otherwise the text is shown as plain text.
  row->isHTMLString = record->getParseMode() == 1 && htmltext::isHtmlAllowed(*record, nullptr);
  BaseMessageViewController::applyTextRowFont(*row, *record);

  const QJsonValue from = payloadOf(*record).value(QStringLiteral("forward_from"));
  // The item keeps its own text colour here; a loaded row's gets the row's afterwards.
  const std::shared_ptr<IMMessageTextItem> item =
      chatrowbuild::textItem(*row,
                             {record->sender == context_.accountName(), maskColor(), QColor(),
                              base.createForwardDisplayAttrString(from.isString() ? from.toString() : QString())},
                             context_.itemDelegate(), &base, context_.textItemDelegate());
  return chatrowbuild::withTextItem(base, row, item, record->getLocationInfo());
}

IMMessageUIModelPtr BroadcastIMViewRows::createFileUIModel(const BroadcastChatPtr& record, bool live) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  // A live row carries the record's own sender, while a loaded one is put under the signed-in
  // account.
  IMMessageUIModelPtr row = headerRow(record, live ? record->sender : context_.accountName());
  row->setFileURL(fileURLOf(*record));
  // A loaded file row without its stored copy is left out; a new one stays.
  if (!live && row->fileURL().isEmpty()) return nullptr;
  row->setSaveAsFileURL(saveAsFileURLOf(*record));
  chatrowbuild::takeFileFacts(*row, payload);
  row->maskColor = maskColor();
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createVoiceUIModel(const BroadcastChatPtr& record) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  // Only the presence of the key is tested. With an empty "voice_path" the row is still made, and
  // its item gets whatever mediaLocation returns for a null text.
  if (!payload.contains(QStringLiteral("voice_path"))) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  row->item = chatrowbuild::voiceItem(mediaLocation(nonEmptyText(payload, QStringLiteral("voice_path"))), payload,
                                      {record->sender == context_.accountName(), maskColor(),
                                       context_.baseView().getTextColorByMessage(*record), std::nullopt});
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createContactInfoUIModel(const BroadcastChatPtr& record) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  const QJsonValue name = payload.value(QStringLiteral("user_name"));
  if (!name.isString()) return nullptr;
  std::shared_ptr<Contact> contact =
      chatrowbuild::cardContact(context_.baseView(), name.toString(), context_.accountName());
  // The lookup through the base view comes first, and the card's own fields are used only when it
  // finds nothing. An empty user name can't be rebuilt this way, so without a stored contact such
  // a record makes no row.
  if (!contact && !name.toString().isEmpty()) contact = contactOfCard(payload, name.toString());
  if (!contact) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, record->sender);
  row->item = chatrowbuild::contactItem(contact, {record->sender == context_.accountName(), maskColor(), {}, {}});
  return row;
}

IMMessageUIModelPtr BroadcastIMViewRows::createStickerUIModel(const BroadcastChatPtr& record) {
  if (!record) return nullptr;
  const std::optional<imrowitems::RowSticker> sticker = chatrowbuild::stickerOf(payloadOf(*record));
  if (!sticker) return nullptr;
  // Sticker rows are outgoing by construction: the sender is the signed-in account and the item
  // gets a fixed true, where voice and card rows compare the record's sender with the account.
  IMMessageUIModelPtr row = headerRow(record, context_.accountName());
  chatrowbuild::takeSticker(*row, *sticker);
  // Broadcast stickers quote nothing, so the item comes at once.
  chatrowbuild::quoteSticker(
      context_.baseView(), row,
      chatrowbuild::stickerValues(*sticker, {true, QColor(), context_.baseView().getTextColorByMessage(*record), {}}),
      std::nullopt, false, [](const IMMessageUIModelPtr&) { return false; });
  return row;
}
