// Construction, the message table's rows and cells of the broadcast chat view, its parts and
// release.
#include "ui/broadcast/BroadcastIMViewController.h"

#include <mutex>

#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastListMenu.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/IMTextView.h"

namespace {

BroadcastIMViewController::SendCalls defaultSendCalls() {
  BroadcastIMViewController::SendCalls calls;
  calls.sendMessageWithChat = [](const BroadcastChatPtr& record, const TagPtr& tag) {
    const QString account = LoginManager::instance().loginAccountName();
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
      web->sendMessageWithChat(record, tag, nullptr);
    else
      DLogWarn("broadcast view: no web servicer for the send");
  };
  return calls;
}

std::mutex& sendCallsMutex() {
  static std::mutex mutex;
  return mutex;
}

BroadcastIMViewController::SendCalls& sendCallsSlot() {
  static BroadcastIMViewController::SendCalls calls = defaultSendCalls();
  return calls;
}

template <typename Part>
Part& made(std::shared_ptr<Part>& part, BroadcastIMViewController& view) {
  if (!part) part = std::make_shared<Part>(view);
  return *part;
}

}  // namespace

void BroadcastIMViewController::setSendCallsForTesting(SendCalls calls) {
  if (!calls.sendMessageWithChat) calls.sendMessageWithChat = defaultSendCalls().sendMessageWithChat;
  std::lock_guard lock(sendCallsMutex());
  sendCallsSlot() = std::move(calls);
}

BroadcastIMViewController::SendCalls BroadcastIMViewController::sendCalls() {
  std::lock_guard lock(sendCallsMutex());
  return sendCallsSlot();
}

BroadcastIMViewController::BroadcastIMViewController(QWidget* parent)
    : BaseMessageViewController(parent), rowBuilder_(*this) {
  buildViews();
}

BroadcastIMViewController::~BroadcastIMViewController() {
  DLogDebug("group name: %@ imviewcontroller dealloc", roomInfo_ ? roomInfo_->groupName() : QString());
  if (sending_) sending_->removeStickerObserver();
  if (imMessageMutiUpdateNotificationObject)
    platform::NotificationCenter::defaultCenter().removeObserver(
        std::exchange(imMessageMutiUpdateNotificationObject, 0));
  if (tableView_) tableView_->setDataSource(nullptr);
  messages.clear();
  if (textView) textView->document()->clearUndoRedoStacks();
  if (inputTools_) inputTools_->closeStickerWindow();
  roomInfo_.reset();
}

std::shared_ptr<DNMRIMWebServicer> BroadcastIMViewController::IMWebServicer() {
  if (!webServicer_)
    webServicer_ =
        DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName());
  return webServicer_;
}

// ---- The message table ----

int BroadcastIMViewController::numberOfRowsInTableView(IMTableView* tableView) {
  if (tableView != tableView_) return 0;
  return static_cast<int>(messages.size());
}

double BroadcastIMViewController::tableViewHeightOfRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= messages.size()) return 0;
  const IMMessageUIModel& model = *messages[row];
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::Broadcast, model, senderId);
  return cells::rowHeight(kind.height, model, row, CellRoomInfo{});
}

IMTableCellView* BroadcastIMViewController::tableViewViewForRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= messages.size()) return nullptr;
  const IMMessageUIModelPtr& model = messages[row];
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::Broadcast, *model, senderId);
  if (model->item) model->item->setHightLight(false);
  const QColor color = model->tag ? getTextColorByMessage(*model->tag) : model->textColor;
  IMTableCellView* cell = tableView->makeViewWithIdentifier(cells::reuseIdentifier(kind.cell));
  if (!cell) return nullptr;
  cell->setDelegate(this);
  cell->setData(model, row, CellRoomInfo{});
  if (!cell->textColor.isValid()) cell->setTextColor(color);
  // Broadcast rows are never ticked and carry no quick unsend.
  cell->showSelectMode(false, false, false);
  cell->quickUnsendButton.hidden = true;
  return cell;
}

double BroadcastIMViewController::imMessageItemGetMaxWidth(IMMessageItem* /*item*/) {
  return width() - 160;
}

void BroadcastIMViewController::reloadMessageTable() {
  BaseMessageViewController::reloadMessageTable();
  if (tableView_) tableView_->reloadData();
}

int BroadcastIMViewController::rowOfCell(IMTableCellView* cell) const {
  if (!cell || !tableView_) return -1;
  const int row = tableView_->rowForView(cell);
  return row >= 0 && row < messages.size() ? row : -1;
}

// ---- Parts ----

BroadcastSend& BroadcastIMViewController::sending() {
  return made(sending_, *this);
}
BroadcastInputTools& BroadcastIMViewController::inputTools() {
  return made(inputTools_, *this);
}
BroadcastActions& BroadcastIMViewController::actions() {
  return made(actions_, *this);
}
BroadcastListMenu& BroadcastIMViewController::listMenu() {
  return made(listMenu_, *this);
}

// ---- Reports handed to the parts ----

void BroadcastIMViewController::tableViewDidClickCustomViewByCell(IMTableCellView* cell) {
  actions().tableViewDidClickCustomViewByCell(cell);
}
void BroadcastIMViewController::tableViewDidRightClickCustomViewByCell(IMTableCellView* cell) {
  actions().showMenuForCell(cell, QString());
}
void BroadcastIMViewController::tableViewDidClickImageByCell(IMTableCellView* cell) {
  actions().tableViewDidClickImageByCell(cell);
}
void BroadcastIMViewController::tableViewDidRightClickImageByCell(IMTableCellView* cell) {
  actions().showMenuForCell(cell, QString());
}
void BroadcastIMViewController::tableViewDidRightClickTextViewByCell(IMTableCellView* cell, const QString& selected) {
  actions().showMenuForCell(cell, selected);
}
void BroadcastIMViewController::tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index) {
  actions().tableViewDidClickBottomLabelByCell(cell, index);
}
void BroadcastIMViewController::messageTextItem(IMMessageTextItem* item, const QString& selected) {
  actions().messageTextItemRightClicked(item, selected);
}
void BroadcastIMViewController::messageTextItemDidClickURLFromTextView(IMMessageTextItem* item, const QString& link) {
  actions().messageTextItemDidClickURL(item, link);
}
void BroadcastIMViewController::messageTextItem(IMMessageTextItem* item, const LinkPreviewInfoPtr& info) {
  if (info) actions().messageTextItemDidClickURLPreviewInfo(item, info->finalUrl);
}
void BroadcastIMViewController::onHeadViewSettingButton() {
  listMenu().onHeadViewSettingButton();
}
void BroadcastIMViewController::onHeadViewAvatarImgOrLabel() {
  listMenu().showEditTagWindow();
}
bool BroadcastIMViewController::checkShouldCloseChatRoomByESC() {
  return inputTools().checkShouldCloseChatRoomByESC();
}
void BroadcastIMViewController::closeAllSubWindow() {
  BaseMessageViewController::closeAllSubWindow();
  if (inputTools_) inputTools_->closeStickerWindow();
  if (listMenu_) listMenu_->closeEditTagWindow();
}
void BroadcastIMViewController::onGlobalDragStart() {
  sending().onGlobalDragStart();
}
void BroadcastIMViewController::onGlobalDragEnd() {
  sending().onGlobalDragEnd();
}
