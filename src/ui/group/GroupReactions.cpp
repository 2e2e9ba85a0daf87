// The group view's reactions: the shared picker (ui/chat/ChatReactions.h) and the album menu's life.
#include "ui/group/GroupReactions.h"

#include "ui/group/GroupIMViewController.h"

GroupReactions::GroupReactions(GroupIMViewController& view) : ChatReactions(view), view_(view) {}

GroupReactions::~GroupReactions() {
  delete menu_.data();
}

// ---- The picker ----

bool GroupReactions::feedbackSelectViewShown() const {
  return feedbackSelectView_ && !feedbackSelectView_->isHidden();
}
