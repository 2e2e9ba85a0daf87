/*
 * Compares the rows marked before the view places its unread mark anew with the row it reports
 * afterwards, and reloads the table when they differ, since the mark takes part in a row's height.
 * The mark itself lives in the row models' showUnreadLabel; nothing is kept here between calls.
 * Without a conversation source each entry point returns at once.
 */
#include "ui/chat/ChatUnreadMark.h"

#include <optional>
#include <vector>

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMTableView.h"

namespace chatunreadmark {

namespace {

std::vector<int> markedRows(const QList<IMMessageUIModelPtr>& rows) {
  std::vector<int> marked;
  for (qsizetype row = 0; row < rows.size(); ++row)
    if (rows[row] && rows[row]->showUnreadLabel) marked.push_back(static_cast<int>(row));
  return marked;
}

// The mark placed by the read state now; the list measured again when a row's mark changed (the
// mark changes its height).
void placeByReadState(BaseMessageViewController& view, ConversationSource& conversation,
                      const std::vector<int>& marked) {
  const std::optional<int> now = view.setShowUnreadLabel();
  // With row 4 marked before and 4 answered now, nothing moved; a 7, no row, or two rows marked
  // before lead to the reload.
  if (marked.size() == 1 && now && *now == marked.front()) return;
  if (marked.empty() && !now) return;
  conversation.pageTable().reloadData();
}

}  // namespace

void followReadRows(BaseMessageViewController& view) {
  ConversationSource* conversation = view.source();
  if (!conversation) return;
  const std::vector<int> marked = markedRows(conversation->pageRows());
  if (marked.empty()) return;
  placeByReadState(view, *conversation, marked);
}

void cameBack(BaseMessageViewController& view) {
  ConversationSource* conversation = view.source();
  if (!conversation) return;
  const QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
  // Taken before setShowUnreadLabel, which may change the flags: this list is the sole record of
  // where the mark stood.
  const std::vector<int> marked = markedRows(rows);
  const std::optional<int> now = view.setShowUnreadLabel();
  if (!now) {
    // Nothing came unread: the mark the user has not read past yet stays.
    for (const int row : marked) rows[row]->showUnreadLabel = true;
    // The flags are as they were, so no reload.
    return;
  }
  if (marked.size() == 1 && *now == marked.front()) return;
  conversation->pageTable().reloadData();
}

void readPast(BaseMessageViewController& view) {
  ConversationSource* conversation = view.source();
  if (!conversation) return;
  const QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
  const std::vector<int> marked = markedRows(rows);
  // Without a mark the table is spared a reload.
  if (marked.empty()) return;
  for (const int row : marked) rows[row]->showUnreadLabel = false;
  conversation->pageTable().reloadData();
}

}  // namespace chatunreadmark
