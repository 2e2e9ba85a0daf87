// The one-to-one rows' heights: the cell kind's, with the reaction bar and the edited mark.
#include "ui/cells/FeedbackCounts.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/im/IMViewController.h"

namespace {

constexpr double kReactionBarHeight = 30;
constexpr double kEditedMarkHeight = 30;

bool isEdited(const IMMessageUIModel& row) {
  const auto* chat = dynamic_cast<const Chat*>(row.tag.get());
  return chat && chat->edited.value_or(0) == 1;
}

}  // namespace

double IMViewController::tableViewHeightOfRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= messages.size()) return 0;
  const IMMessageUIModel& model = *messages[row];
  double height = getIMCellViewNeedHeight(model, row);
  if (model.tag && cells::hasReactions(model.tag->feedback_record())) height += kReactionBarHeight;
  if (model.msgType == Chat::kTypeText && isEdited(model)) height += kEditedMarkHeight;
  return height;
}
