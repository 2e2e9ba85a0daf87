#pragma once
// Work of the sub-group list built elsewhere: the join-group window's content for a clicked
// sub-group. An unset hook is logged and nothing opens. Registered once at start on the GUI thread.
#include <QWidget>
#include <functional>
#include <memory>

class GroupInfo;

namespace subgrouplater {

struct Later {
  // The content of the join-group window for the sub-group (setGroupInfo, then reloadUI); the
  // page's window takes it over. Null: nothing opens.
  std::function<QWidget*(const std::shared_ptr<GroupInfo>& subGroup)> groupJoinViewController;
};

void setLater(Later later);
const Later& later();

}  // namespace subgrouplater
