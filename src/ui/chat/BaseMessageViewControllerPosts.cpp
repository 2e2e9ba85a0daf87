// The chat view's posts side list: one list for every kind, built from what the kind's source
// answers.
#include "core/foundation/NotificationNames.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatPostList.h"

ChatPostList& BaseMessageViewController::postList() {
  if (postList_) return *postList_;
  std::optional<ChatPostList::Kind> kind = source() ? source()->postListKind() : std::nullopt;
  postList_ = new ChatPostList(*this, kind ? std::move(*kind) : ChatPostList::Kind{});
  return *postList_;
}

bool BaseMessageViewController::postListShown() const {
  return postList_ && postList_->shown();
}

int BaseMessageViewController::postListWidth() const {
  return postList_ ? postList_->width() : 0;
}

void BaseMessageViewController::watchPostList(QList<Token>& tokens) {
  tokens << observe(foundation::kPostCreateOrUpdateNotification,
                    [this](const platform::Notification&) { postList().onPostCreateOrEdit(); });
  // Removed at the first hiding (viewWillDisappear).
  noteCompleteToken_ = observe(foundation::kCreatingNoteCompleteNotification, [this](const platform::Notification& n) {
    postList().onCreatingNoteComplete(n.object);
  });
  postList().loadPostData();
}
