// Sending from the broadcast chat view: texts and stickers, the record and show-and-send steps
// every kind ends with, and the sticker picker's state.
#include "ui/broadcast/BroadcastSend.h"

#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/chat/ChatInput.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/IMTextView.h"

namespace {

// One queue for the records of every broadcast view: records are stored in the order sent.
platform::DispatchQueue::Ptr recordQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.Broadcast.Send"));
  return queue;
}

}  // namespace

namespace broadcastsend {

std::optional<QJsonObject> stickerInfo(const imrowitems::RowSticker& sticker) {
  if (sticker.stickerSetID == 0 || sticker.stickerID.isEmpty()) return std::nullopt;
  QJsonObject info{{QStringLiteral("productId"), static_cast<double>(sticker.stickerSetID)},
                   {QStringLiteral("stickerId"), sticker.stickerID}};
  if (!sticker.name.isEmpty()) info.insert(QStringLiteral("name"), sticker.name);
  return info;
}

}  // namespace broadcastsend

BroadcastSend::BroadcastSend(BroadcastIMViewController& view) : view_(view) {}

BroadcastSend::~BroadcastSend() {
  removeStickerObserver();
}

// ---- The sticker picker's state ----

void BroadcastSend::addStickerObserver() {
  view_.composeBar()->addStickerObserver();
}

void BroadcastSend::removeStickerObserver() {
  view_.composeBar()->removeStickerObserver();
}

// ---- Text ----

void BroadcastSend::didPressSendButton() {
  if (!view_.textView) return;
  const std::optional<QJsonObject> style = view_.composeBar()->takeCustomStyle();
  if (style) {
    // Counts that the account has used a text size once; never raised above 1 here.
    AccountPreferenceManager& preferences = AccountPreferenceManager::instance();
    const qint64 count = preferences.getCustomFontCountByAccountName(view_.senderId);
    if (count < 1) preferences.setCustomFontCount(count + 1, view_.senderId);
  }
  sendTextMessageWithText(view_.textView->toPlainText(), style);
  finishSendMessage();
}

void BroadcastSend::sendTextMessageWithText(const QString& text, const std::optional<QJsonObject>& customStyleInfo) {
  // A blank text never reaches the store: nothing to do off the GUI thread.
  if (text.trimmed().isEmpty()) return;
  const TagPtr tag = view_.roomInfo_;
  const QString account = view_.senderId;
  runOffMain([text, customStyleInfo, tag,
              account] { return DNMRIMWebServicer::createChatByText(text, customStyleInfo, tag, account); },
             [this](const BroadcastChatPtr& record) { showAndSend(record, true); });
}

void BroadcastSend::finishSendMessage() {
  if (view_.textView) view_.textView->clear();
  view_.updateTextContentViewLayout(BroadcastInputTools::kTextLineHeight);
}

// ---- Stickers ----

void BroadcastSend::sendStickerMessageWithInfo(const QJsonObject& info) {
  ShowStep step;
  step.scrollOnlyAtBottom = true;
  step.updateGoDownFirst = true;
  sendRecordWithInfo(info, 0, GroupChat::kTypeSticker, step);
}

// ---- The record, then show and send ----

void BroadcastSend::runOffMain(std::function<BroadcastChatPtr()> make,
                               std::function<void(const BroadcastChatPtr&)> done) {
  QPointer<BroadcastIMViewController> weakView(&view_);
  recordQueue()->async([weakView, make = std::move(make), done = std::move(done)] {
    const BroadcastChatPtr record = make();
    platform::DispatchQueue::main()->async([weakView, record, done] {
      // A view gone meanwhile leaves its record stored and unsent: it shows as failed next time.
      if (weakView && record) done(record);
    });
  });
}

void BroadcastSend::sendRecordWithInfo(const QJsonObject& info, int sendStatus, int messageType, ShowStep step) {
  const TagPtr tag = view_.roomInfo_;
  const QString account = view_.senderId;
  runOffMain([info, sendStatus, messageType, tag,
              account] { return DNMRIMWebServicer::createChatWithInfo(info, sendStatus, messageType, tag, account); },
             [this, step](const BroadcastChatPtr& record) { showAndSend(record, step); });
}

void BroadcastSend::showAndSend(const BroadcastChatPtr& record, bool scrollOnlyAtBottom) {
  ShowStep step;
  step.scrollOnlyAtBottom = scrollOnlyAtBottom;
  showAndSend(record, step);
}

void BroadcastSend::showAndSend(const BroadcastChatPtr& record, ShowStep step) {
  if (!record) return;
  // In the cache first: the row must not count as failed while its send runs.
  DNMRIMWebServicer::broadcastCacheAdd(record);
  view_.addDataSourceByNewChat(record);
  if (step.reloadGallery)
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                       QVariant::fromValue(view_.roomInfo_));
  if (step.updateGoDownFirst) view_.updateGoDownButton();
  view_.checkIsBottomAndScrollToBottom(step.scrollOnlyAtBottom);
  if (step.reloadGallery) view_.reloadMessageTable();
  if (const auto& send = BroadcastIMViewController::sendCalls().sendMessageWithChat) send(record, view_.roomInfo_);
}

namespace broadcastsend {

[[gnu::init_priority(101)]] const QString kMediaNotPreparedKey = QStringLiteral("msg_broadcast_media_not_prepared");

}  // namespace broadcastsend
