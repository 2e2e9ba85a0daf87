#include "ui/chat/ChatReactions.h"

#include <QCursor>

#include "core/conversation/ReactionRules.h"
#include "core/database/records/MessageProtocol.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatReactionPicker.h"
#include "ui/chat/ConversationSource.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

conversation::ReactionRules rulesOf(BaseMessageViewController& view) {
  const ConversationSource* source = view.source();
  return source ? conversation::reactionRules(source->kind()) : conversation::ReactionRules{};
}

}  // namespace

ChatReactions::ChatReactions(BaseMessageViewController& view) : base_(view) {}

ChatReactions::~ChatReactions() {
  closeEmojiWindow();
}

IMFeedbackSelectView* ChatReactions::feedbackSelectView() {
  if (!feedbackSelectView_) {
    IMFeedbackSelectView* picker = chatpicker::makeFeedbackSelectView(&base_);
    connect(picker, &IMFeedbackSelectView::imFeedbackSelectViewButtonTap, this,
            &ChatReactions::imFeedbackSelectViewButtonTap);
    connect(picker, &IMFeedbackSelectView::imFeedbackSelectViewBGTap, this, &ChatReactions::imFeedbackSelectViewBGTap);
    connect(picker, &IMFeedbackSelectView::imFeedbackSelectViewMoreEmojiTap, this,
            &ChatReactions::imFeedbackSelectViewMoreEmojiTap);
    feedbackSelectView_ = picker;
  }
  return feedbackSelectView_;
}

QPointF ChatReactions::pointerInView() const {
  return base_.mapFromGlobal(QCursor::pos());
}

void ChatReactions::showFeedbackSelectView(qint32 value) {
  showFeedbackSelectView(value, pointerInView());
}

void ChatReactions::showFeedbackSelectView(qint32 value, const QPointF& pointInView) {
  base_.feedbackSelectedValue = value;
  chatpicker::showFeedbackSelectView(feedbackSelectView(), &base_, value, pointInView);
}

void ChatReactions::openFeedbackSelectViewForMessage(const std::shared_ptr<MessageProtocol>& message,
                                                     const QPointF& pointInView) {
  if (!message) return;
  feedbackTempMessage = message;
  base_.feedbackMsgGlobalID = message->global_id;
  const std::optional<qint64> globalId = message->global_id;
  const QString me = base_.senderId;
  const bool group = base_.source() && base_.source()->isGroupKind();
  const bool ownerCleared = rulesOf(base_).ownerClearedWithoutOwnReaction;
  const QString account = LoginManager::instance().loginAccountName();
  const quint64 request = ++lookupRequest_;
  QPointer<ChatReactions> self(this);
  platform::DispatchQueue::global()->async([self, account, globalId, me, group, ownerCleared, request, pointInView] {
    const chatcells::OwnReaction own =
        globalId ? chatcells::readOwnReaction(account, *globalId, me, group) : chatcells::OwnReaction{};
    platform::DispatchQueue::main()->async([self, own, ownerCleared, request, pointInView] {
      if (!self || request != self->lookupRequest_ || !self->feedbackTempMessage) return;
      if (ownerCleared || !own.owner.isNull()) self->base_.feedbackMsgOwner = own.owner;
      self->showFeedbackSelectView(own.value, pointInView);
    });
  });
}

void ChatReactions::hideFeedbackSelectView() {
  chatpicker::hideFeedbackSelectView(feedbackSelectView_);
}

void ChatReactions::imFeedbackSelectViewButtonTap(qint32 value) {
  if (feedbackTempMessage && feedbackTempMessage->global_id)
    sendInfo(value, feedbackTempMessage->global_id, feedbackTempMessage->sender);
  hideFeedbackSelectView();
  feedbackTempMessage.reset();
}

void ChatReactions::imFeedbackSelectViewBGTap() {
  hideFeedbackSelectView();
  feedbackTempMessage.reset();
  if (!rulesOf(base_).pickerRemovedOnOutsideClick) return;
  if (IMFeedbackSelectView* picker = feedbackSelectView_) {
    feedbackSelectView_ = nullptr;
    // The picker may be reporting this very click: it goes once the click is over.
    picker->setHidden(true);
    QMetaObject::invokeMethod(
        this, [gone = QPointer<IMFeedbackSelectView>(picker)] { delete gone.data(); }, Qt::QueuedConnection);
  }
}

void ChatReactions::newEmojiWindow(const QString& title) {
  closeEmojiWindow();
  emojiCollectionWindowController_ = new CustomTittleWindowController(title);
  connect(emojiCollectionWindowController_, &CustomTittleWindowController::didCloseWindow, this,
          [this](CustomTittleWindowController* window) {
            if (window == emojiCollectionWindowController_) emojiCollectionViewController_ = nullptr;
          });
}

void ChatReactions::showEmojiContent(QWidget* content) {
  emojiCollectionViewController_ = content;
  emojiCollectionWindowController_->setContentViewController(content);
  emojiCollectionWindowController_->show();
}

void ChatReactions::closeEmojiWindow() {
  if (emojiCollectionWindowController_) {
    emojiCollectionWindowController_->closeWindow();
    emojiCollectionWindowController_->deleteLater();
  }
  emojiCollectionWindowController_ = nullptr;
  emojiCollectionViewController_ = nullptr;
}

chatemoji::EmojiCollectionRequest ChatReactions::emojiRequest(const cells::CatalogueEmojiList& list,
                                                              std::optional<cells::CatalogueEmojiList> recent,
                                                              bool isGroup, std::optional<qint64> chatRoomID,
                                                              std::function<void()> onSent) {
  chatemoji::EmojiCollectionRequest request;
  request.emojiResource = list;
  if (recent && !recent->isEmpty()) request.recentUsedEmojiResource = std::move(recent);
  request.selectedEmojiIndex = base_.feedbackSelectedValue;
  request.feedbackGlobalID = base_.feedbackMsgGlobalID;
  request.isGroup = isGroup;
  request.chatRoomID = chatRoomID;
  request.feedbackMsgOwner = base_.feedbackMsgOwner;
  QPointer<ChatReactions> self(this);
  request.emojiSentCompletion = [self, onSent = std::move(onSent)] {
    if (!self) return;
    if (onSent) onSent();
    self->hideFeedbackSelectView();
    self->closeEmojiWindow();
  };
  return request;
}

void ChatReactions::noEmojiContent() {
  DLogWarn("the emoji window's content is not available");
}
