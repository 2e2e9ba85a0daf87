// The view's cell-delegate operations: each cell report and question goes to the cell events,
// album photos to the reactions.
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupReactions.h"

void GroupIMViewController::tableViewDidClickCustomViewByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickCustomViewByCell(cell);
}
void GroupIMViewController::tableViewDidRightClickCustomViewByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidRightClickCustomViewByCell(cell);
}
void GroupIMViewController::tableViewDidClickImageByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickImageByCell(cell);
}
void GroupIMViewController::tableViewDidRightClickImageByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidRightClickCustomViewByCell(cell);
}
void GroupIMViewController::tableViewDidRightClickTextViewByCell(IMTableCellView* cell, const QString& selected) {
  cellEvents().tableViewDidRightClickTextViewByCell(cell, selected);
}
void GroupIMViewController::tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index) {
  cellEvents().tableViewDidClickBottomLabelByCell(cell, index);
}
void GroupIMViewController::tableViewDidClickAvatarImageByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickAvatarImageByCell(cell);
}
void GroupIMViewController::tableViewDidClickNameLabelByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickNameLabelByCell(cell);
}
void GroupIMViewController::tableViewDidClickFeedbackInfoView(IMTableCellView* cell) {
  cellEvents().tableViewDidClickFeedbackInfoView(cell);
}
std::optional<bool> GroupIMViewController::needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  return cellEvents().needShowTableViewDidClickFeedbackButtonByCell(cell);
}
void GroupIMViewController::tableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickFeedbackButtonByCell(cell);
}
void GroupIMViewController::tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickQuickUnsendButtonByCell(cell);
}
void GroupIMViewController::tableViewDidClickSelectButton(IMTableCellView* cell) {
  cellEvents().tableViewDidClickSelectButton(cell);
}
std::optional<QString> GroupIMViewController::getPhotoKey(const QString& accountName, IMTableCellView* /*cell*/) {
  return cellEvents().getPhotoKey(accountName);
}
std::optional<QString> GroupIMViewController::getIMVCSenderIdByCell(IMTableCellView* /*cell*/) {
  return senderId();
}
std::shared_ptr<GroupRead> GroupIMViewController::getGroupReadByCell(IMTableCellView* /*cell*/) {
  // The members' read times the view keeps (also read by the typing indicator).
  return groupRead;
}
CellRoomInfo GroupIMViewController::getRoomInfoByCell(IMTableCellView* /*cell*/) {
  return CellRoomInfo{nullptr, roomInfo_};
}
std::optional<QVariantMap> GroupIMViewController::tableViewGetFeedbackInfoByRow(int row) {
  return cellEvents().tableViewGetFeedbackInfoByRow(row);
}
QString GroupIMViewController::tableViewGetFeedbackInfoTooltip(int row) {
  return cellEvents().tableViewGetFeedbackInfoTooltip(row);
}
IMMessageAlbumItemDelegate* GroupIMViewController::albumItemDelegate() {
  return &reactions();
}
