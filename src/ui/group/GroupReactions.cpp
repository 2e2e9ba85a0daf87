// The reaction picker, sending a reaction to the group, and the emoji window.
#include "ui/group/GroupReactions.h"

#include <QCursor>

#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatReactionPicker.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"

namespace {

const QString kEmojiTitleKey = QStringLiteral("Emoji");

}  // namespace

GroupReactions::GroupReactions(GroupIMViewController& view) : view_(view) {}

GroupReactions::~GroupReactions() {
  closeEmojiWindow();
  delete menu_.data();
}

// ---- The picker ----

IMFeedbackSelectView* GroupReactions::feedbackSelectView() {
  if (!feedbackSelectView_) {
    IMFeedbackSelectView* picker = chatpicker::makeFeedbackSelectView(&view_);
    connect(picker, &IMFeedbackSelectView::imFeedbackSelectViewButtonTap, this,
            &GroupReactions::imFeedbackSelectViewButtonTap);
    connect(picker, &IMFeedbackSelectView::imFeedbackSelectViewBGTap, this, &GroupReactions::imFeedbackSelectViewBGTap);
    connect(picker, &IMFeedbackSelectView::imFeedbackSelectViewMoreEmojiTap, this,
            &GroupReactions::imFeedbackSelectViewMoreEmojiTap);
    feedbackSelectView_ = picker;
  }
  return feedbackSelectView_;
}

bool GroupReactions::feedbackSelectViewShown() const {
  return feedbackSelectView_ && !feedbackSelectView_->isHidden();
}

QPointF GroupReactions::pointerInView() const {
  return view_.mapFromGlobal(QCursor::pos());
}

void GroupReactions::openFeedbackSelectViewForMessage(const std::shared_ptr<MessageProtocol>& message,
                                                      const QPointF& pointInView) {
  if (!message) return;
  feedbackTempMessage = message;
  view_.feedbackMsgGlobalID = message->global_id;
  const std::optional<qint64> globalId = message->global_id;
  const QString me = view_.senderId();
  const QString account = LoginManager::instance().loginAccountName();
  const quint64 request = ++lookupRequest_;
  QPointer<GroupReactions> self(this);
  platform::DispatchQueue::global()->async([self, account, globalId, me, request, pointInView] {
    const chatcells::OwnReaction own =
        globalId ? chatcells::readOwnReaction(account, *globalId, me, true) : chatcells::OwnReaction{};
    platform::DispatchQueue::main()->async([self, own, request, pointInView] {
      if (!self || request != self->lookupRequest_ || !self->feedbackTempMessage) return;
      // Without an earlier reaction no owner is kept (none from a message reacted to before).
      self->view_.feedbackMsgOwner = own.owner;
      self->showFeedbackSelectView(own.value, pointInView);
    });
  });
}

void GroupReactions::showFeedbackSelectView(qint32 value) {
  showFeedbackSelectView(value, pointerInView());
}

void GroupReactions::showFeedbackSelectView(qint32 value, const QPointF& pointInView) {
  view_.feedbackSelectedValue = value;
  chatpicker::showFeedbackSelectView(feedbackSelectView(), &view_, value, pointInView);
}

void GroupReactions::hideFeedbackSelectView() {
  chatpicker::hideFeedbackSelectView(feedbackSelectView_);
}

void GroupReactions::imFeedbackSelectViewButtonTap(qint32 value) {
  if (feedbackTempMessage && feedbackTempMessage->global_id)
    sendInfo(value, feedbackTempMessage->global_id, feedbackTempMessage->sender);
  hideFeedbackSelectView();
  feedbackTempMessage.reset();
}

void GroupReactions::imFeedbackSelectViewBGTap() {
  hideFeedbackSelectView();
  feedbackTempMessage.reset();
}

void GroupReactions::sendInfo(qint32 value, std::optional<qint64> globalId, const QString& feedbackMsgOwner) {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group || !group->groupId) {
    DLogWarn("reaction not sent: the view has no group");
    return;
  }
  const QJsonObject info =
      IMManager::feedbackInfoWithGlobalID(globalId, feedbackMsgOwner, kFeedbackType, value, QStringLiteral(""));
  groupcells::calls().sendMessageFeedbackInfo(QStringLiteral(""), *group->groupId, info);
}

// ---- The emoji window ----

void GroupReactions::closeEmojiWindow() {
  if (emojiCollectionWindowController_) {
    emojiCollectionWindowController_->closeWindow();
    emojiCollectionWindowController_->deleteLater();
  }
  emojiCollectionWindowController_ = nullptr;
  emojiCollectionViewController_ = nullptr;
}

void GroupReactions::imFeedbackSelectViewMoreEmojiTap() {
  imFeedbackSelectViewBGTap();
  closeEmojiWindow();
  emojiCollectionWindowController_ = new CustomTittleWindowController(foundation::localized(kEmojiTitleKey));
  connect(emojiCollectionWindowController_, &CustomTittleWindowController::didCloseWindow, this,
          [this](CustomTittleWindowController* window) {
            if (window == emojiCollectionWindowController_) emojiCollectionViewController_ = nullptr;
          });
  loadEmojiWindow();
}

void GroupReactions::loadEmojiWindow() {
  const GroupIMViewController::Later& later = GroupIMViewController::later();
  if (!later.getEmojiJsonInfoWithCompletion) {
    DLogWarn("the emoji catalogue is not available; no emoji window opens");
    return;
  }
  QPointer<GroupReactions> self(this);
  // The catalogue's answer may come on any thread: everything after it runs on the main queue.
  later.getEmojiJsonInfoWithCompletion(view_, [self](const std::optional<cells::CatalogueEmojiList>& list) {
    platform::DispatchQueue::main()->async([self, list] {
      if (self && self->emojiCollectionWindowController_) self->emojiCatalogueArrived(list);
    });
  });
}

void GroupReactions::emojiCatalogueArrived(const std::optional<cells::CatalogueEmojiList>& list) {
  const GroupIMViewController::Later& hooks = GroupIMViewController::later();
  QPointer<GroupReactions> self(this);
  if (!list) {
    // Downloaded first; a success opens the window then, a failure opens nothing.
    if (!hooks.downloadEmojiJsonInfoWithCompletion) return;
    hooks.downloadEmojiJsonInfoWithCompletion(view_, [self](bool ok) {
      platform::DispatchQueue::main()->async([self, ok] {
        if (self && ok && self->emojiCollectionWindowController_) self->loadEmojiWindow();
      });
    });
    return;
  }
  chatemoji::EmojiCollectionRequest request;
  request.emojiResource = *list;
  if (hooks.getRecentUsedEmoji) {
    std::optional<cells::CatalogueEmojiList> recent = hooks.getRecentUsedEmoji(view_);
    if (recent && !recent->isEmpty()) request.recentUsedEmojiResource = recent;
  }
  request.selectedEmojiIndex = view_.feedbackSelectedValue;
  request.feedbackGlobalID = view_.feedbackMsgGlobalID;
  request.isGroup = true;
  request.chatRoomID = view_.roomInfo_ ? view_.roomInfo_->groupId : std::nullopt;
  request.feedbackMsgOwner = view_.feedbackMsgOwner;
  request.emojiSentCompletion = [self] {
    if (!self) return;
    self->hideFeedbackSelectView();
    self->closeEmojiWindow();
  };
  QWidget* content =
      hooks.makeEmojiCollectionViewController ? hooks.makeEmojiCollectionViewController(view_, request) : nullptr;
  if (!content) {
    DLogWarn("the emoji window's content is not available");
    return;
  }
  if (hooks.reloadRecentViewController) hooks.reloadRecentViewController(view_, content);
  emojiCollectionViewController_ = content;
  emojiCollectionWindowController_->setContentViewController(content);
  emojiCollectionWindowController_->show();
}
