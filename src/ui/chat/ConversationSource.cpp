// The answers every kind of conversation gives alike: the parts of its chat view the base holds.
#include "ui/chat/ConversationSource.h"

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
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

void ConversationSource::clickSticker(const std::shared_ptr<MessageProtocol>& record) {
  if (ChatComposeBar* bar = chatView_ ? chatView_->composeBar() : nullptr)
    bar->stickerWindow().tapStickerMessage(record);
}

QList<cells::CellKind> ConversationSource::tableCellKinds() const {
  return chatframe::everyCellKind();
}
