/*
 * Numbers each wait and lets only the newest one fill the screen, while its loading callback
 * raises the progress mask.
 */
#include "ui/groupmanage/members/GroupContactsWait.h"

#include "core/groups/GroupContactsRead.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

GroupContactsWait::GroupContactsWait(DNMRAlertBaseViewController& screen) : screen_(&screen) {}

void GroupContactsWait::wait(const GroupInfoPtr& group, std::function<void()> fill) {
  if (!group || !fill) return;
  const quint64 generation = ++generation_;
  // The screen holds this object: while the screen lives, so does `self`.
  const QPointer<DNMRAlertBaseViewController> screen = screen_;
  GroupContactsWait* self = this;
  groupcontacts::whenRead(
      group, screen,
      [self, generation, fill] {
        // After waits 1 and 2, the result of 1 finds generation 2 and leaves both mask and rows
        // alone.
        if (self->generation_ != generation) return;
        self->setLoading(false);
        fill();
      },
      [self, generation](bool loading) {
        if (loading && self->generation_ == generation) self->setLoading(true);
      });
}

void GroupContactsWait::setLoading(bool loading) {
  // Repeated calls with the same state don't reach the mask.
  if (loading_ == loading) return;
  loading_ = loading;
  if (screen_) screen_->hudShow(loading);
}
