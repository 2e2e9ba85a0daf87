/*
 * Runs a reaction from the opening of the picker to the sending of the value. An opening stores
 * the message, reads the user's own reaction on a background queue and shows the picker back on
 * the GUI thread; a tap then sends through the conversation source and closes. The more-emoji path
 * closes the picker first, makes an empty window, asks for the catalogue and fills the window when
 * the answer arrives. Both paths share the message id, owner and selected value kept on the view,
 * so these must be set before a window's content is made.
 */
#include "ui/chat/ChatReactions.h"

#include <QCursor>

#include "core/conversation/ReactionRules.h"
#include "core/database/records/MessageProtocol.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatReactionPicker.h"
#include "ui/chat/ConversationSource.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kReactionNotSentKey = QStringLiteral("reaction_not_sent");
const QString kEmojiUnavailableKey = QStringLiteral("reaction_emoji_unavailable");
// The reaction payload's type of a quick or emoji reaction.
constexpr int kFeedbackType = 1;

// A view that has no source yet gets default-constructed rules, so callers need no null test of
// their own.
conversation::ReactionRules rulesOf(BaseMessageViewController& view) {
  const ConversationSource* source = view.source();
  return source ? conversation::reactionRules(source->kind()) : conversation::ReactionRules{};
}

}  // namespace

ChatReactions::ChatReactions(BaseMessageViewController& view) : base_(view) {}

ChatReactions::~ChatReactions() {
  closeEmojiWindow();
}

// The held pointer is a QPointer, so a picker removed by an outside click, or destroyed elsewhere,
// reads as null here and the next call makes and connects a new one.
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
  // Kept on the view because the emoji window's request reads it later as the selected index,
  // after the picker has gone.
  base_.feedbackSelectedValue = value;
  chatpicker::showFeedbackSelectView(feedbackSelectView(), &base_, value, pointInView);
}

void ChatReactions::openFeedbackSelectViewForMessage(const std::shared_ptr<MessageProtocol>& message,
                                                     const QPointF& pointInView) {
  if (!message) return;
  feedbackTempMessage = message;
  base_.feedbackMsgGlobalID = message->global_id;
  // Everything the background read needs is copied here, on the GUI thread, so that the read
  // itself never touches the view.
  const std::optional<qint64> globalId = message->global_id;
  const QString me = base_.senderId;
  const bool group = base_.source() && base_.source()->isGroupKind();
  const bool ownerCleared = rulesOf(base_).ownerClearedWithoutOwnReaction;
  const QString account = LoginManager::instance().loginAccountName();
  // Each opening takes the next number. If message A takes 1 and message B takes 2 before A's
  // answer is back, A's answer finds 2 in lookupRequest_ and is dropped, so the picker cannot open
  // with A's value for B.
  const quint64 request = ++lookupRequest_;
  QPointer<ChatReactions> self(this);
  platform::DispatchQueue::global()->async([self, account, globalId, me, group, ownerCleared, request, pointInView] {
    // A message without a global id is not looked up; its picker opens with the values of a
    // default OwnReaction.
    const chatcells::OwnReaction own =
        globalId ? chatcells::readOwnReaction(account, *globalId, me, group) : chatcells::OwnReaction{};
    platform::DispatchQueue::main()->async([self, own, ownerCleared, request, pointInView] {
      // A tap or an outside click resets feedbackTempMessage, so a read that ends after such a
      // close does not open the picker again.
      if (!self || request != self->lookupRequest_ || !self->feedbackTempMessage) return;
      // Without the rule, a null owner leaves the owner from an earlier message or reaction in
      // place; with it, the owner is overwritten even by null.
      if (ownerCleared || !own.owner.isNull()) self->base_.feedbackMsgOwner = own.owner;
      self->showFeedbackSelectView(own.value, pointInView);
    });
  });
}

void ChatReactions::hideFeedbackSelectView() {
  chatpicker::hideFeedbackSelectView(feedbackSelectView_);
}

void ChatReactions::imFeedbackSelectViewButtonTap(qint32 value) {
  // Without an open message or a global id nothing is sent, yet the picker still closes and the
  // message is let go.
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
    // Cleared before the deferred delete, so a picker asked for in between is a new one and not
    // the one about to go.
    feedbackSelectView_ = nullptr;
    // The picker may be reporting this very click: it goes once the click is over.
    picker->setHidden(true);
    QMetaObject::invokeMethod(
        this, [gone = QPointer<IMFeedbackSelectView>(picker)] { delete gone.data(); }, Qt::QueuedConnection);
  }
}

// ---- Sending ----

void ChatReactions::sendInfo(qint32 value, std::optional<qint64> globalId, const QString& owner) {
  // The source answers whether it took the payload. A missing source and a refusal end alike: a
  // log line, and an alert only where the kind's rules ask for one.
  const QJsonObject payload = IMManager::feedbackInfoWithGlobalID(globalId, owner, kFeedbackType, value, QString(""));
  ConversationSource* kind = base_.source();
  if (kind && kind->reactionSend(payload)) return;
  DLogWarn("reaction not sent: the chat has nowhere to send it");
  if (rulesOf(base_).unsentReactionTold) base_.showAlert(foundation::localized(kReactionNotSentKey));
}

// ---- The information panel ----

void ChatReactions::showPhotoReactionInfo(const std::shared_ptr<MessageProtocol>& photo) {
  ConversationSource* kind = base_.source();
  if (!photo || !kind || !BaseMessagePreview::canInfoMessage(photo)) return;
  base_.preview().showMessageInfo(photo, photo->global_id, kind->isGroupKind(), kind->reactionInfoRoom());
}

// ---- The emoji window ----

void ChatReactions::imFeedbackSelectViewMoreEmojiTap() {
  // Closing this way also drops feedbackTempMessage; the window therefore works from the message
  // id and owner kept on the view, which stay set.
  imFeedbackSelectViewBGTap();
  ConversationSource* kind = base_.source();
  std::optional<chatreactions::EmojiWindow> window = kind ? kind->reactionEmojiWindow() : std::nullopt;
  if (!window || !window->getCatalogue) {
    DLogWarn("the emoji catalogue is not available; no emoji window opens");
    return;
  }
  // The window has to exist before the catalogue is asked for, since an answer that finds no
  // window is dropped. The title is also read here before the hooks are moved away.
  newEmojiWindow(window->title);
  emojiWindow_ = std::make_shared<const chatreactions::EmojiWindow>(std::move(*window));
  QPointer<ChatReactions> self(this);
  emojiWindow_->getCatalogue([self](const chatreactions::Catalogue& list) {
    // The answer may come on any thread: nothing of the view is touched before the GUI thread.
    platform::DispatchQueue::main()->async([self, list] {
      if (self && self->emojiCollectionWindowController_) self->emojiCatalogueArrived(list);
    });
  });
}

void ChatReactions::emojiCatalogueArrived(const chatreactions::Catalogue& list) {
  // This copy keeps the hooks alive while they run, even if one of them leads to another tap that
  // replaces emojiWindow_.
  const std::shared_ptr<const chatreactions::EmojiWindow> window = emojiWindow_;
  if (!window) return;
  QPointer<ChatReactions> self(this);
  if (!list) {
    // Downloaded first: a success opens the window then, a failure opens nothing.
    if (!window->downloadCatalogue) return;
    // Read now and carried by value, because the download may answer on another thread, where the
    // view must not be asked.
    const bool tell = rulesOf(base_).emojiDownloadFailureTold;
    window->downloadCatalogue([self, tell](bool ok) {
      platform::DispatchQueue::main()->async([self, ok, tell] {
        if (!self) return;
        if (ok) {
          self->imFeedbackSelectViewMoreEmojiTap();
        } else if (tell) {
          self->base_.showAlert(foundation::localized(kEmojiUnavailableKey));
        }
      });
    });
    return;
  }
  chatemoji::EmojiCollectionRequest request;
  request.emojiResource = *list;
  if (window->recentEmoji) {
    chatreactions::Catalogue recent = window->recentEmoji();
    // An empty recent list is treated like none, leaving the request's field unset.
    if (recent && !recent->isEmpty()) request.recentUsedEmojiResource = std::move(recent);
  }
  request.selectedEmojiIndex = base_.feedbackSelectedValue;
  request.feedbackGlobalID = base_.feedbackMsgGlobalID;
  request.isGroup = window->isGroup;
  request.chatRoomID = window->roomId;
  request.feedbackMsgOwner = base_.feedbackMsgOwner;
  // The window outlives neither the view's helper nor a sent emoji: the guard covers a helper
  // already gone, and the kind's own hook runs while the window is still open.
  request.emojiSentCompletion = [self, sent = window->sent] {
    if (!self) return;
    if (sent) sent();
    self->hideFeedbackSelectView();
    self->closeEmojiWindow();
  };
  QWidget* content = window->makeContent ? window->makeContent(request) : nullptr;
  if (!content) {
    DLogWarn("the emoji window's content is not available");
    return;
  }
  if (window->reloadRecent) window->reloadRecent(content);
  emojiCollectionViewController_ = content;
  emojiCollectionWindowController_->setContentViewController(content);
  emojiCollectionWindowController_->show();
}

void ChatReactions::newEmojiWindow(const QString& title) {
  closeEmojiWindow();
  emojiCollectionWindowController_ = new CustomTittleWindowController(title);
  connect(emojiCollectionWindowController_, &CustomTittleWindowController::didCloseWindow, this,
          [this](CustomTittleWindowController* window) {
            // The sender is compared with the current window, so a close reported by an earlier
            // window does not clear the newer window's content.
            if (window == emojiCollectionWindowController_) emojiCollectionViewController_ = nullptr;
          });
}

void ChatReactions::closeEmojiWindow() {
  if (emojiCollectionWindowController_) {
    emojiCollectionWindowController_->closeWindow();
    // Deleted later because the close can come from emojiSentCompletion, called by content that is
    // still running inside this window.
    emojiCollectionWindowController_->deleteLater();
  }
  emojiCollectionWindowController_ = nullptr;
  emojiCollectionViewController_ = nullptr;
}
