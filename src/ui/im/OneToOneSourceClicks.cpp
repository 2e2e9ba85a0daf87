// What a click on a row's bubble does in a chat with one person.
#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/OneToOneSource.h"

namespace {

void unavailable(const char* what) {
  DLogInfo("cell click: %s is not available", what);
}

}  // namespace

chatrowclicks::ItemValues OneToOneSource::clickItemValues(const IMMessageUIModel& row) {
  chatrowclicks::ItemValues values = view_.cellClicks().itemValues(row);
  // A sticker's own quote, else the one its record keeps.
  if (!values.stickerQuoteGlobalId && row.msgType == Chat::kTypeSticker && row.tag)
    values.stickerQuoteGlobalId = row.tag->getQuoteGlobalID();
  // A comment notice names its post in its own payload.
  if (!values.commentNoteID && row.msgType == foundation::kTypePostCommented && row.tag)
    values.commentNoteID = chatrowclicks::commentedPostNoteID(*row.tag);
  return values;
}

const chatcells::Transfers& OneToOneSource::clickTransfers() {
  return IMViewCellClicks::services().transfers;
}

void OneToOneSource::clickContactCard(const std::shared_ptr<Contact>& contact) {
  if (!IMViewController::headServices().showContactInfo) return unavailable("the contact card");
  IMViewController::headServices().showContactInfo(view_, contact, imcellclicks::kContactInfoReasonCard);
}

void OneToOneSource::clickGallery(const IMMessageUIModel& row) {
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row.tag);
  // A bot's big picture runs its tap action instead.
  const std::optional<QJsonObject> payload = chat ? chat->txtDict() : std::nullopt;
  const QJsonValue tap = payload ? payload->value(QStringLiteral("tap_action")) : QJsonValue();
  if (chat && chat->isBigDisplayImage() && tap.isObject()) {
    if (!IMViewCellClicks::services().onBotAction) return unavailable("the bot action");
    IMViewCellClicks::services().onBotAction(view_, tap.toObject());
    return;
  }
  view_.onGalleryButton(nullptr);
  chatrowclicks::selectInGallery(QVariant::fromValue(chat));
}

void OneToOneSource::clickQuote(const std::shared_ptr<MessageProtocol>& from, qint64 globalId, bool fromText) {
  view_.cellClicks().jumpToQuotedMessage(std::dynamic_pointer_cast<Chat>(from), globalId, fromText);
}

void OneToOneSource::clickPost(qint64 noteID) {
  imcellclicks::actions().openPostDetailVC(view_, noteID);
}

void OneToOneSource::clickCall() {
  view_.onHeadViewCallButton();
}

std::optional<QString> OneToOneSource::clickKanbanRoom() {
  return view_.createRoomIDString();
}

void OneToOneSource::clickKanbanBoard() {
  view_.openKanbn();
}
