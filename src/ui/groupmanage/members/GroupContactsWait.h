#pragma once
// A member screen's wait for its group's member and bot contacts, which are read off the GUI
// thread: the latest wait alone fills the screen, and the screen's progress mask is up while
// the read runs. Held by the screen; GUI thread only.
#include <QPointer>
#include <functional>

#include "core/groups/GroupInfo.h"

class DNMRAlertBaseViewController;

class GroupContactsWait {
 public:
  explicit GroupContactsWait(DNMRAlertBaseViewController& screen);

  // Runs `fill` once the group's contacts are in (at once when they are), unless a later wait
  // was asked meanwhile or the screen is gone.
  void wait(const GroupInfoPtr& group, std::function<void()> fill);
  // A read is on its way for the latest wait.
  bool loading() const { return loading_; }

 private:
  void setLoading(bool loading);

  QPointer<DNMRAlertBaseViewController> screen_;
  quint64 generation_ = 0;
  bool loading_ = false;
};
