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

GroupReactions::GroupReactions(GroupIMViewController& view) : ChatReactions(view), view_(view) {}

GroupReactions::~GroupReactions() {
  delete menu_.data();
}

// ---- The picker ----

bool GroupReactions::feedbackSelectViewShown() const {
  return feedbackSelectView_ && !feedbackSelectView_->isHidden();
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

void GroupReactions::imFeedbackSelectViewMoreEmojiTap() {
  imFeedbackSelectViewBGTap();
  newEmojiWindow(foundation::localized(kEmojiTitleKey));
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
      if (self && self->emojiCollectionWindowController()) self->emojiCatalogueArrived(list);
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
        if (self && ok && self->emojiCollectionWindowController()) self->loadEmojiWindow();
      });
    });
    return;
  }
  showEmojiWindowContent(
      view_, hooks, emojiRequest(view_, hooks, *list, true, view_.roomInfo_ ? view_.roomInfo_->groupId : std::nullopt));
}
