// The rows of voice, contact-card, sticker, call and file messages, the steps every builder shares
// and the registration of what later work supplies to them.
#include <QPointer>

#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"

using namespace imrowmodels;

namespace {

constexpr int kCallConnectedStatus = 4;

// The id text of a payload value (ids come as numbers or as texts).
QString idText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toInteger());
  return QString();
}

}  // namespace

void IMViewController::setRowItemServices(imrowitems::Services s) {
  imrowitems::setServices(std::move(s));
}

const imrowitems::Services& IMViewController::rowItemServices() {
  return imrowitems::services();
}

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

QColor IMViewController::rowBubbleColor(bool own) {
  if (own) return StyleUtil::getBubbleColorByNumber(AccountPreferenceManager::instance().getBubbleColor(senderId));
  const std::shared_ptr<Contact> peer = peerContact();
  return StyleUtil::getBubbleColorByNumber(peer && peer->textBubbleColor ? QVariant(*peer->textBubbleColor)
                                                                         : QVariant());
}

std::optional<RichText> IMViewController::rowForwardLine(const QJsonObject& payload) {
  const QJsonValue value = payload.value(QStringLiteral("forward_from"));
  return createForwardDisplayAttrString(value.isUndefined() ? QString() : value.toString());
}

IMMessageUIModelPtr IMViewController::createVoiceUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  const QJsonObject payload = payloadOf(*chat);
  const QUrl location = mediaLocation(nonEmptyText(payload, QStringLiteral("voice_path")));
  if (location.isEmpty()) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;

  imrowitems::VoiceRecordItemValues values;
  values.url = location;
  values.duration = number(payload, QStringLiteral("voice_duration"));
  values.textColor = getTextColorByMessage(*chat);
  values.forwardDisplayString = rowForwardLine(payload);
  values.appliesMediaViewMaskAsOutgoing = own;
  values.maskColor = rowBubbleColor(own);
  if (imrowitems::services().voiceRecordItem) row->item = imrowitems::services().voiceRecordItem(values);
  return row;
}

IMMessageUIModelPtr IMViewController::createContactInfoUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  const QJsonValue name = payloadOf(*chat).value(QStringLiteral("user_name"));
  if (!name.isString()) return nullptr;
  std::shared_ptr<Contact> contact;
  if (name.toString() == senderId) {
    contact = loginAccountContactObj;
  } else if (std::shared_ptr<Contact>* cached = contactCache().object(name.toString())) {
    contact = *cached;
  } else {
    contact = Contact::readByAccountName(name.toString());
    if (contact) contactCache().insert(name.toString(), new std::shared_ptr<Contact>(contact));
  }
  if (!contact) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);

  imrowitems::ContactItemValues values;
  values.contact = contact;
  values.appliesMediaViewMaskAsOutgoing = row->isOutgoing;
  values.maskColor = rowBubbleColor(row->isOutgoing);
  if (imrowitems::services().contactItem) row->item = imrowitems::services().contactItem(values);
  return row;
}

IMMessageUIModelPtr IMViewController::createStickerUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  const QJsonObject payload = payloadOf(*chat);
  if (!payload.contains(QStringLiteral("productId")) || !payload.contains(QStringLiteral("stickerId"))) return nullptr;
  const QString setId = idText(payload.value(QStringLiteral("productId")));
  const QString stickerId = idText(payload.value(QStringLiteral("stickerId")));
  IMMessageUIModelPtr row = createKindRowModel(chat);
  const bool own = row->isOutgoing;

  std::optional<imrowitems::RowSticker> sticker;
  if (imrowitems::services().getStickerByStickerSetID)
    sticker = imrowitems::services().getStickerByStickerSetID(setId, stickerId);
  if (!sticker) {
    const QString name = QStringLiteral("temp");
    sticker = imrowitems::services().newSticker ? imrowitems::services().newSticker(name, setId.toLongLong(), stickerId)
                                                : imrowitems::RowSticker{name, setId.toLongLong(), stickerId, {}, {}};
  }
  row->stickerUrl = sticker->URL;
  row->stickerFileUrl = sticker->fileURL;

  imrowitems::StickerItemValues values;
  values.sticker = *sticker;
  values.maskColor = rowBubbleColor(own);
  values.appliesMediaViewMaskAsOutgoing = own;
  values.textColor = getTextColorByMessage(*chat);
  values.quoteGlobalId = chat->getQuoteGlobalID();
  auto makeItem = [this](imrowitems::StickerItemValues& v, const std::shared_ptr<MessageProtocol>& quoted) {
    if (quoted) {
      v.quoteChat = quoted;
      v.quoteDisplayName = getDisplayNameFromAccountName(quoted->sender);
    }
    return imrowitems::services().stickerItem ? imrowitems::services().stickerItem(v) : nullptr;
  };
  if (!values.quoteGlobalId) {
    row->item = makeItem(values, nullptr);
    return row;
  }
  if (const auto cached = cachedChatByGlobalID(values.quoteGlobalId)) {
    row->item = makeItem(values, cached);
    return row;
  }
  // The quoted message is read off the GUI thread; its answer gives the row a new item.
  row->item = makeItem(values, nullptr);
  QPointer<IMViewController> weakSelf(this);
  std::weak_ptr<IMMessageUIModel> weakRow = row;
  const std::optional<qint64> roomId = roomInfo ? roomInfo->chatRoomId() : std::nullopt;
  getCacheChatByGlobalID(values.quoteGlobalId, roomId, false,
                         [weakSelf, weakRow, values, makeItem](const std::shared_ptr<MessageProtocol>& quoted) mutable {
                           const IMMessageUIModelPtr shown = weakRow.lock();
                           if (!weakSelf || !shown || !quoted) return;
                           shown->item = makeItem(values, quoted);
                           if (weakSelf->messages.contains(shown)) weakSelf->reloadMessageTable();
                         });
  return row;
}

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
  values.isNormalCallSuccess = chat->sendStatus.value_or(0) == kCallConnectedStatus;
  if (imrowitems::services().conferenceCallItem) row->item = imrowitems::services().conferenceCallItem(values);
  return row;
}

IMMessageUIModelPtr IMViewController::createFileUIModel(const ChatPtr& chat) {
  if (!chat) return nullptr;
  IMMessageUIModelPtr row = createKindRowModel(chat);
  if (!row->isOutgoing) row->senderDisplayName = getDisplayNameFromAccountName(chat->sender);
  const QJsonObject payload = payloadOf(*chat);
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("file_path"))));
  row->setSaveAsFileURL(originalNameLocation(payload, QStringLiteral("ori_path")));
  row->fileSize = static_cast<qint64>(number(payload, QStringLiteral("file_size")));
  const QJsonValue expired = payload.value(QStringLiteral("expired"));
  row->maskType = expired.isDouble() && expired.toDouble() == 1 ? 1 : 0;
  row->text = payload.value(QStringLiteral("file_name")).toString();
  row->forwardFrom = rowForwardLine(payload);
  return row;
}
