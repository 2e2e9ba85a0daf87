// The view's own cell-delegate operations (the rest are the chat base's): each cell report and
// question goes to the cell events, album photos to the reactions.
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupReactions.h"

void GroupIMViewController::tableViewDidClickImageByCell(IMTableCellView* cell) {
  cellEvents().tableViewDidClickImageByCell(cell);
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
QString GroupIMViewController::tableViewGetFeedbackInfoTooltip(int row) {
  return cellEvents().tableViewGetFeedbackInfoTooltip(row);
}
IMMessageAlbumItemDelegate* GroupIMViewController::albumItemDelegate() {
  return &reactions();
}
