// The group rows whose bubble item later work registers: voice, contact card and sticker.
#include <QJsonObject>
#include <QPointer>

#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/group/GroupIMViewRows.h"

using namespace imrowmodels;

namespace {

// The id text of a payload value (ids come as numbers or as texts).
QString idText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toInteger());
  return QString();
}

}  // namespace

IMMessageUIModelPtr GroupIMViewRows::createVoiceUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  const QUrl location = mediaLocation(nonEmptyText(payload, QStringLiteral("voice_path")));
  if (location.isEmpty()) {
    DLogDebug("createVoiceUIModel voice fileName empty global_id:%@", record->global_id.value_or(0));
    return nullptr;
  }
  IMMessageUIModelPtr row = headerRow(record, false);
  imrowitems::VoiceRecordItemValues values;
  values.url = location;
  values.duration = number(payload, QStringLiteral("voice_duration"));
  values.textColor = context_.baseView().getTextColorByMessage(*record);
  values.forwardDisplayString = forwardLine(*record);
  values.appliesMediaViewMaskAsOutgoing = row->isOutgoing;
  values.maskColor = bubbleColor(*record);
  if (imrowitems::services().voiceRecordItem) row->item = imrowitems::services().voiceRecordItem(values);
  return row;
}

IMMessageUIModelPtr GroupIMViewRows::createContactInfoUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  const QJsonValue name = payloadOf(*record).value(QStringLiteral("user_name"));
  if (!name.isString()) return nullptr;
  BaseMessageViewController& base = context_.baseView();
  std::shared_ptr<Contact> contact;
  if (name.toString() == LoginManager::instance().loginAccountName()) {
    contact = base.loginAccountContactObj;
  } else if (std::shared_ptr<Contact>* cached = base.contactCache().object(name.toString())) {
    contact = *cached;
  } else {
    contact = Contact::readByAccountName(name.toString());
    if (contact) base.contactCache().insert(name.toString(), new std::shared_ptr<Contact>(contact));
  }
  if (!contact) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, false);
  imrowitems::ContactItemValues values;
  values.contact = contact;
  values.appliesMediaViewMaskAsOutgoing = row->isOutgoing;
  values.maskColor = bubbleColor(*record);
  if (imrowitems::services().contactItem) row->item = imrowitems::services().contactItem(values);
  return row;
}

IMMessageUIModelPtr GroupIMViewRows::createStickerUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  if (!payload.contains(QStringLiteral("productId")) || !payload.contains(QStringLiteral("stickerId"))) return nullptr;
  const QString setId = idText(payload.value(QStringLiteral("productId")));
  const QString stickerId = idText(payload.value(QStringLiteral("stickerId")));
  IMMessageUIModelPtr row = headerRow(record, true);
  const imrowitems::Services& services = imrowitems::services();

  std::optional<imrowitems::RowSticker> sticker;
  if (services.getStickerByStickerSetID) sticker = services.getStickerByStickerSetID(setId, stickerId);
  if (!sticker) {
    // A set the user lacks still gets its row, under a placeholder name.
    const QString name = QStringLiteral("temp");
    sticker = services.newSticker ? services.newSticker(name, setId.toLongLong(), stickerId)
                                  : imrowitems::RowSticker{name, setId.toLongLong(), stickerId, {}, {}};
  }
  row->stickerUrl = sticker->URL;
  row->stickerFileUrl = sticker->fileURL;

  imrowitems::StickerItemValues values;
  values.sticker = *sticker;
  values.maskColor = bubbleColor(*record);
  values.appliesMediaViewMaskAsOutgoing = row->isOutgoing;
  values.textColor = context_.baseView().getTextColorByMessage(*record);
  values.quoteGlobalId = record->getQuoteGlobalID();
  auto makeItem = [](BaseMessageViewController& base, imrowitems::StickerItemValues v,
                     const std::shared_ptr<MessageProtocol>& quoted) -> std::shared_ptr<IMMessageItem> {
    if (quoted) {
      v.quoteChat = quoted;
      v.quoteDisplayName = base.getDisplayNameFromAccountName(quoted->sender);
    }
    return imrowitems::services().stickerItem ? imrowitems::services().stickerItem(v) : nullptr;
  };
  BaseMessageViewController& base = context_.baseView();
  if (!values.quoteGlobalId) {
    row->item = makeItem(base, values, nullptr);
    return row;
  }
  if (const auto cached = base.cachedChatByGlobalID(values.quoteGlobalId)) {
    row->item = makeItem(base, values, cached);
    return row;
  }
  // The quoted message is read off the GUI thread; its answer gives the row a new item.
  row->item = makeItem(base, values, nullptr);
  QPointer<BaseMessageViewController> view(&base);
  std::weak_ptr<GroupIMViewRows*> alive = alive_;
  std::weak_ptr<IMMessageUIModel> weakRow = row;
  const std::shared_ptr<GroupInfo> group = context_.roomInfo();
  base.getCacheChatByGlobalID(values.quoteGlobalId, group ? group->groupId : std::nullopt, true,
                              [view, alive, weakRow, values, makeItem](const std::shared_ptr<MessageProtocol>& quoted) {
                                const IMMessageUIModelPtr shown = weakRow.lock();
                                const std::shared_ptr<GroupIMViewRows*> rows = alive.lock();
                                if (!view || !rows || !shown || !quoted) return;
                                shown->item = makeItem(*view, values, quoted);
                                if ((*rows)->context_.messages().contains(shown)) view->reloadMessageTable();
                              });
  return row;
}
