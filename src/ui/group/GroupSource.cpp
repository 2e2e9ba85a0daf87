#include "ui/group/GroupSource.h"

#include "ui/group/GroupIMViewController.h"

ConversationSource* GroupIMViewController::source() {
  // An anonymous group is of group type 1; the group shown may change while the view lives.
  if (roomInfo_ && roomInfo_->type.value_or(0) == 1) return &anonymousSource_;
  return &groupSource_;
}
