// The rows of voice, contact-card, sticker, call and file messages, the steps every builder shares
// and the registration of what later work supplies to them.
#include <QPointer>

#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"

using namespace imrowmodels;

namespace {

// The sendStatus a call record must have to be drawn as a successful call; a record without a
// status counts as 0 and so as not connected.
constexpr int kCallConnectedStatus = 4;

}  // namespace

// The services are kept by imrowitems and not by this view, so the builders below read what was
// last set here.
void IMViewController::setRowItemServices(imrowitems::Services s) {
  imrowitems::setServices(std::move(s));
}

const imrowitems::Services& IMViewController::rowItemServices() {
  return imrowitems::services();
}

// Common start of the rows built below: sender, display name, kind, record and direction. It reads
// `chat` without a test, so each builder checks for null first. A received row is named by the
// peer's search key, or by the sender's account when there is no peer.
IMMessageUIModelPtr IMViewController::createKindRowModel(const ChatPtr& chat) {
  const bool own = chat->sender == senderId;
  QString displayName = senderId;
  if (!own) {
    const std::shared_ptr<Contact> peer = peerContact();
    displayName = peer ? peer->searchKey() : chat->sender;
  }
  auto row = std::make_shared<IMMessageUIModel>(chat->sender, displayName, chat->time);
  row->msgType = chat->messageType.value_or(0);
  row->tag = chat;
  row->isOutgoing = own;
  return row;
}

// Own bubbles take the colour stored in the account's preferences, received ones the peer's. With
// no peer, or a peer without a colour, an invalid QVariant is passed and getBubbleColorByNumber
// decides.
QColor IMViewController::rowBubbleColor(bool own) {
  if (own) return StyleUtil::getBubbleColorByNumber(AccountPreferenceManager::instance().getBubbleColor(senderId));
  const std::shared_ptr<Contact> peer = peerContact();
  return StyleUtil::getBubbleColorByNumber(peer && peer->textBubbleColor ? QVariant(*peer->textBubbleColor)
                                                                         : QVariant());
}

// A missing "forward_from" is passed on as a null string.
std::optional<RichText> IMViewController::rowForwardLine(const QJsonObject& payload) {
  const QJsonValue value = payload.value(QStringLiteral("forward_from"));
  return createForwardDisplayAttrString(value.isUndefined() ? QString() : value.toString());
}

// The location is checked before the row is made: a voice message with an empty location gets no
// row at all, not a row without an item.
IMMessageUIModelPtr IMViewController::createVoiceUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  const QJsonObject payload = payloadOf(*chat);
  const QUrl location = mediaLocation(nonEmptyText(payload, QStringLiteral("voice_path")));
  if (location.isEmpty()) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;
  row->item = chatrowbuild::voiceItem(
      location, payload, {own, rowBubbleColor(own), getTextColorByMessage(*chat), rowForwardLine(payload)});
  return row;
}

// Both the name in the payload and the contact found for it are required; if either is missing the
// record gets no row.
IMMessageUIModelPtr IMViewController::createContactInfoUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  const QJsonValue name = payloadOf(*chat).value(QStringLiteral("user_name"));
  if (!name.isString()) return nullptr;
  const std::shared_ptr<Contact> contact = chatrowbuild::cardContact(*this, name.toString(), senderId);
  if (!contact) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  row->item = chatrowbuild::contactItem(contact, {row->isOutgoing, rowBubbleColor(row->isOutgoing), {}, {}});
  return row;
}

IMMessageUIModelPtr IMViewController::createStickerUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  const std::optional<imrowitems::RowSticker> sticker = chatrowbuild::stickerOf(payloadOf(*chat));
  if (!sticker) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;
  chatrowbuild::takeSticker(*row, *sticker);
  imrowitems::StickerItemValues values =
      chatrowbuild::stickerValues(*sticker, {own, rowBubbleColor(own), getTextColorByMessage(*chat), {}});
  // Has to be set before quoteSticker, which is handed these values together with the row.
  values.quoteGlobalId = chat->getQuoteGlobalID();
  QPointer<IMViewController> weakSelf(this);
  const std::optional<qint64> roomId = roomInfo ? roomInfo->chatRoomId() : std::nullopt;
  // Tells the quote code whether the row still matters. It answers false once the view is gone or
  // the row has left `messages`, as when hideBurntRows removes it. The weak pointer lets the
  // callback outlive the view.
  chatrowbuild::quoteSticker(*this, row, values, roomId, false, [weakSelf](const IMMessageUIModelPtr& shown) {
    return weakSelf && weakSelf->messages.contains(shown);
  });
  return row;
}

// Unlike the voice, card and sticker builders, this one has no payload to fail on: any non-null
// record gets a row.
IMMessageUIModelPtr IMViewController::createCallInfoUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  row->text = QStringLiteral("");
  const bool own = row->isOutgoing;

  imrowitems::ConferenceCallItemValues values;
  values.appliesMediaViewMaskAsOutgoing = own;
  values.isSelf = own;
  values.maskColor = rowBubbleColor(own);
  values.textColor = getTextColorByMessage(*chat);
  values.isNormalCall = true;
  values.callDescription = chat->getCallDescription();
  // For example, status 4 gives true, while 3 or no status gives false.
  values.isNormalCallSuccess = chat->sendStatus.value_or(0) == kCallConnectedStatus;
  // Without a registered maker the row is still returned, only with no item.
  if (imrowitems::services().conferenceCallItem) row->item = imrowitems::services().conferenceCallItem(values);
  return row;
}

// Builds file rows for a converted list; a single new file message goes through
// createSingleFileUIModel instead.
IMMessageUIModelPtr IMViewController::createFileUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  // Replaces the peer-based name from createKindRowModel with one looked up from the sender's
  // account; own rows keep theirs.
  if (!row->isOutgoing) row->senderDisplayName = getDisplayNameFromAccountName(chat->sender);
  const QJsonObject payload = payloadOf(*chat);
  // Set in every case, so a record without a usable path still gets its row.
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("file_path"))));
  row->setSaveAsFileURL(originalNameLocation(payload, QStringLiteral("ori_path")));
  chatrowbuild::takeFileFacts(*row, payload);
  row->forwardFrom = rowForwardLine(payload);
  return row;
}
