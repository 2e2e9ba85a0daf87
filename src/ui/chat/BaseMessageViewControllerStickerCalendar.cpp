// Custom stickers and calendar entries from messages: whether a sticker message may be saved into
// the user's own custom stickers, the save with its progress and its answer, and a card's due
// date handed to the calendar.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerSpecialRows.h"

using namespace chatspecial;

namespace {

// The product id of stickers users made, rather than bought in the sticker shop.
constexpr double kCustomStickerProduct = 9999;

// A message without a record, or whose text is not a JSON object, gives an empty object, which the
// product check then rejects.
QJsonObject stickerPayload(const IMMessageUIModel& model) {
  if (!model.tag) return {};
  return MiscUtil::receiveJson(model.tag->text()).object();
}

// The product id has to be a JSON number; the string "9999" does not pass.
bool isCustomStickerPayload(const QJsonObject& payload) {
  const QJsonValue product = payload.value(QStringLiteral("productId"));
  return product.isDouble() && product.toDouble() == kCustomStickerProduct;
}

}  // namespace

bool BaseMessageViewController::canSaveCustomSticker(const IMMessageUIModelPtr& model) {
  if (!model || !model->tag) return false;
  const MessageProtocol* record = model->tag.get();
  if (!dynamic_cast<const Chat*>(record) && !dynamic_cast<const GroupChat*>(record)) return false;
  // A record without a kind is refused too, because an empty optional never equals a value.
  if (record->messageType != foundation::kTypeSticker) return false;
  return isCustomStickerPayload(stickerPayload(*model));
}

// Checks the payload again by itself, so a call for any other sticker has no effect. The outcome
// is reported to the user from the callback.
void BaseMessageViewController::onSaveCustomStickerMenu(const IMMessageUIModelPtr& model) {
  if (!model) return;
  const QJsonObject payload = stickerPayload(*model);
  if (!isCustomStickerPayload(payload)) return;
  // Going through a variant lets the id be a number or a string in the payload; 123 becomes "123".
  const QString stickerId = payload.value(QStringLiteral("stickerId")).toVariant().toString();
  const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
  if (!servicer) {
    DLogWarn("the sticker servicer is not running; the custom sticker is not saved");
    return;
  }
  // Shown only after the early returns, because the callback is the one place here that hides it
  // again.
  hudShow(true);
  QPointer<BaseMessageViewController> weakSelf(this);
  servicer->saveCustomStickersWithStickerId(stickerId, [weakSelf](const QString& message) {
    // Brings the answer to the main queue, where the view may be touched, and checks there whether
    // it still exists.
    platform::DispatchQueue::main()->async([weakSelf, message] {
      if (!weakSelf) return;
      weakSelf->hudShow(false);
      // An empty message means the sticker was saved; any other text is shown as the reason it was
      // not.
      if (!message.isEmpty())
        weakSelf->showAlert(message);
      else
        weakSelf->showToast(foundation::localized(QStringLiteral("Sticker Saved")), QString());
    });
  });
}

void BaseMessageViewController::addToCalendar(const QString& title, double date, const QString& eventKey) {
  // The calendar function is registered together with the row functions and may be absent; calling
  // it empty would throw, so the request ends with a log line.
  if (!specialRowServices().addToCalendar) {
    DLogWarn("calendar events are not available; the due date is not added");
    return;
  }
  specialRowServices().addToCalendar(title, date, eventKey);
}
