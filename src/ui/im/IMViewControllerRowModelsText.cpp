// The text row: text messages, every kind shown as text, and rows not yet decrypted.
#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/HtmlText.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewBotActions.h"
#include "ui/im/IMViewController.h"

namespace {

// Builds a text row in a fixed order: first the words to show, then the row's colour, font and
// HTML flag, then the bubble item made from that finished row. Text replaced by a notice changes
// only what is displayed, as the record itself is not written. The link preview check comes last,
// when the row already carries its item.
const QString& kDecodeFailKey = foundation::textkey::kMessageDecodeFailed;
const QString& kRemovedKey = foundation::textkey::kMessageRemoved;
const QString kExpiredKey = QStringLiteral("msg_message_expire");
// Cleared with the room's history: its text is gone, so the row says what happened to it.

}  // namespace

IMMessageUIModelPtr IMViewController::createTextInfoUIModel(const ChatPtr& chat) {
  // Null and empty text differ here: a record without text gets no row, while one with an empty
  // string does.
  if (!chat || chat->text().isNull()) return nullptr;
  const bool own = chat->sender == senderId;
  const std::shared_ptr<Contact> peer = peerContact();

  QString text = chat->getMessageString();
  const int kind = chat->messageType.value_or(0);
  // The order decides when several cases hold: a record removed by timer that also could not be
  // decoded shows the expiry notice, not the decoding one.
  if (kind == foundation::kTypeRemovedByTimer) {
    text = foundation::localized(kExpiredKey);
  } else if (chat->notDecoded()) {
    text = foundation::localized(kDecodeFailKey);
  } else if (kind == foundation::kTypeHidden) {
    text = foundation::localized(kRemovedKey);
  }
  QString displayName = senderId;
  // Without a contact for the peer, the raw sender name stands in.
  if (!own) displayName = peer ? peer->searchKey() : chat->sender;

  auto row = std::make_shared<IMMessageUIModel>(chat->sender, displayName, chat->time, text);
  row->textColor = getTextColorByMessage(*chat);
  row->msgType = chat->messageType.value_or(0);
  row->tag = chat;
  row->isOutgoing = own;
  // A plain pointer that may be null; peer stays in scope to the end of the method and keeps the
  // contact alive for the bot check below.
  const Contact* author = own ? loginAccountContactObj.get() : peer.get();
  row->isHTMLString = chat->getParseMode() == 1 && htmltext::isHtmlAllowed(*chat, author);
  applyTextRowFont(*row, *chat);

  const QJsonObject payload = chat->txtDict().value_or(QJsonObject());
  const QJsonValue forwardFrom = payload.value(QStringLiteral("forward_from"));
  // Three outcomes: the account's own setting, the peer's chosen number, or an invalid QVariant
  // when the peer has none or is unknown.
  const QVariant bubbleNumber = own ? QVariant(AccountPreferenceManager::instance().getBubbleColor(senderId))
                                    : (peer && peer->textBubbleColor ? QVariant(*peer->textBubbleColor) : QVariant());
  const std::shared_ptr<IMMessageTextItem> item = chatrowbuild::textItem(
      *row,
      {own, StyleUtil::getBubbleColorByNumber(bubbleNumber), row->textColor,
       createForwardDisplayAttrString(forwardFrom.isUndefined() ? QString() : forwardFrom.toString())},
      this, this, this);
  // Other kinds shown as text, such as a removed message, get neither buttons nor a location, even
  // if their payload holds them.
  if (row->msgType == Chat::kTypeText) {
    // Buttons only from bots and official accounts; nobody else's are shown.
    if (IMViewBotActions::honoursBotActions(author))
      item->actionSheetInfo = payload.value(QStringLiteral("reply_markup")).toObject();
    item->locationInfo = payload.value(QStringLiteral("location_info")).toObject();
  }
  row->item = item;

  if (later().checkMessageLinkPreview) later().checkMessageLinkPreview(*this, row);
  return row;
}
