// Hot keys of the conversation, Esc closing one layer at a time, and the bubbles following the
// view's width.
#include "ui/cells/IMMessageItem.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewQuoteEdit.h"

void IMViewController::openSendFileByHotKey() {
  files_->fileBtnAction();
}
void IMViewController::openScreenShotByHotKey() {
  onCaptureButton();
}
void IMViewController::openStickerByHotKey() {
  onStickerButton();
}
void IMViewController::openSettingByHotKey() {
  onMenuChatSettingButton(nullptr);
}
void IMViewController::openChatroomSearchByHotKey() {
  if (later().showSearchView) later().showSearchView(*this, false);
}
void IMViewController::openChatroomSearchMemberByHotKey() {
  if (later().showSearchView) later().showSearchView(*this, true);
}
void IMViewController::openKanbanByHotKey() {
  onHeadViewKanbanButton();
}
void IMViewController::openEditLastTextHotKey() {
  // Only an empty input edits the last message; typed text keeps the arrow for itself.
  if (!inputText().isEmpty()) return;
  editLastMessage();
}

bool IMViewController::checkShouldCloseChatRoomByESC() {
  // The base's layers (message information, selection bar, in-chat search) first, all in one
  // press; a NO there is final.
  const bool baseLayer = later().closeBaseLayersByESC && later().closeBaseLayersByESC(*this);
  const bool selectBar = closeSelectConfirmViewByESC();
  if (baseLayer || selectBar) return false;
  bool close = true;
  if (later().hideStickerSuggestViewIfShown && later().hideStickerSuggestViewIfShown(*this)) close = false;
  if (quoteEdit().closeSelectMessageViewIfShown()) close = false;
  return close;
}

void IMViewController::onWindowResize() {
  remeasureInput();
  resizeMessage();
}

void IMViewController::watchOwnWindow() {
  QWidget* own = window();
  if (own == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = own;
  // The view alone is no window of its own to watch.
  if (own && own != this) own->installEventFilter(this);
}

void IMViewController::resizeMessage() {
  for (const IMMessageUIModelPtr& row : messages)
    if (row && row->item) row->item->clearCachedMediaViews();
  if (tableView_) tableView_->reloadData();
}

double IMViewController::imMessageItemGetMaxWidth(IMMessageItem* /*item*/) {
  double width = this->width() - 160;
  if (later().postListWidth) width -= later().postListWidth(*this);
  return width;
}
