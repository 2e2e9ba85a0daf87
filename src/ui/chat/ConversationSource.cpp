// The answers every kind of conversation gives alike: the parts of its chat view the base holds.
#include "ui/chat/ConversationSource.h"

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatViewFrame.h"

IMTableView& ConversationSource::pageTable() {
  // Every kind's view has its table from construction on.
  return *chatView_->tableView();
}

IMDateTipView* ConversationSource::pageDateTip() {
  return chatView_ ? chatView_->dateTipView() : nullptr;
}

QWidget* ConversationSource::menuOwner() {
  return chatView_;
}

double ConversationSource::pageRowHeight(const IMMessageUIModel& row, int index) {
  return chatView_ ? chatView_->getIMCellViewNeedHeight(row, index) : 0;
}

QList<cells::CellKind> ConversationSource::tableCellKinds() const {
  return chatframe::everyCellKind();
}
