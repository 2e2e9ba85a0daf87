#include "ui/chat/ChatUnreadMark.h"

#include <vector>

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMTableView.h"

namespace chatunreadmark {

void followReadRows(BaseMessageViewController& view) {
  ConversationSource* conversation = view.source();
  if (!conversation) return;
  const QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
  std::vector<int> marked;
  for (qsizetype row = 0; row < rows.size(); ++row)
    if (rows[row] && rows[row]->showUnreadLabel) marked.push_back(static_cast<int>(row));
  if (marked.empty()) return;
  const std::optional<int> now = view.setShowUnreadLabel();
  if (marked.size() == 1 && now && *now == marked.front()) return;
  // The mark changes a row's height: the rows are measured again.
  conversation->pageTable().reloadData();
}

}  // namespace chatunreadmark
