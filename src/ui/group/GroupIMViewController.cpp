// Construction, the views of the group chat view, the message table's rows and heights, the
// hooks of later work and release.
#include "ui/group/GroupIMViewController.h"

#include <QResizeEvent>

#include "core/foundation/Log.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/IMTextView.h"

namespace {

GroupIMViewController::Later& laterHooks() {
  static GroupIMViewController::Later hooks;
  return hooks;
}

}  // namespace

void GroupIMViewController::setLater(Later later) {
  laterHooks() = std::move(later);
}

const GroupIMViewController::Later& GroupIMViewController::later() {
  return laterHooks();
}

GroupIMViewController::GroupIMViewController(QWidget* parent) : BaseMessageViewController(parent), rowBuilder_(*this) {
  buildViews();
}

GroupIMViewController::~GroupIMViewController() {
  DLogDebug("group name: %@ imviewcontroller dealloc", roomInfo_ ? roomInfo_->groupName : QString());
  if (later().removeStickerObserver) later().removeStickerObserver(*this);
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const Token token : loadTokens_ + appearTokens_) center.removeObserver(token);
  for (Token* token : {&noteCompleteToken_, &deleteTimeToken_, &shortcutToken_, &imMessageUpdateNotificationObject,
                       &imMessageMutiUpdateNotificationObject, &imMessageIncomingNotificationObject})
    if (*token) center.removeObserver(std::exchange(*token, 0));
  loadTokens_.clear();
  appearTokens_.clear();
  if (tableView_) tableView_->setDataSource(nullptr);
  rows.clear();
  if (textView) textView->document()->clearUndoRedoStacks();
  roomInfo_.reset();
}

void GroupIMViewController::buildViews() {
  tableView_ = new IMTableView(this);
  dateTipView_ = new IMDateTipView(this);
  dateTipView_->hide();
  buildLayoutViews();
}

void GroupIMViewController::configTableView() {
  // Heights come from the rows; the cells of every kind the group rows use are made on demand.
  for (int k = 0; k <= static_cast<int>(cells::CellKind::GroupAnnounce); ++k) {
    const auto kind = static_cast<cells::CellKind>(k);
    tableView_->registerCellFactory(cells::reuseIdentifier(kind), [kind] { return cells::makeCell(kind); });
  }
}

void GroupIMViewController::resizeEvent(QResizeEvent* event) {
  BaseMessageViewController::resizeEvent(event);
  viewDidLayout();
}

bool GroupIMViewController::showBubbleColor() const {
  return !roomInfo_ || roomInfo_->type.value_or(0) != 1;
}

bool GroupIMViewController::isAdmin() {
  return roomInfo_ && roomInfo_->isAdmin(senderId());
}

void GroupIMViewController::setIsBannedSpeaking(bool banned) {
  isBannedSpeaking_ = banned;
  // The placeholder follows on the next turn, once every field of the change is set.
  QPointer<GroupIMViewController> weakSelf(this);
  platform::DispatchQueue::main()->async([weakSelf] {
    if (weakSelf && later().updateInputPlaceHolder) later().updateInputPlaceHolder(*weakSelf);
  });
}

// ---- The message table ----

int GroupIMViewController::numberOfRowsInTableView(IMTableView* tableView) {
  if (tableView != tableView_) return 0;
  return static_cast<int>(rows.size());
}

double GroupIMViewController::getIMCellViewNeedHeight(const IMMessageUIModel& model, int row) {
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::Group, model, senderId());
  return cells::rowHeight(kind.height, model, row, CellRoomInfo{nullptr, roomInfo_});
}

double GroupIMViewController::tableViewHeightOfRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= rows.size()) return 0;
  return getIMCellViewNeedHeight(*rows[row], row);
}

IMTableCellView* GroupIMViewController::tableViewViewForRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= rows.size()) return nullptr;
  const IMMessageUIModelPtr& model = rows[row];
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::Group, *model, senderId());
  IMTableCellView* cell = tableView->makeViewWithIdentifier(cells::reuseIdentifier(kind.cell));
  if (!cell) return nullptr;
  cell->setDelegate(this);
  const std::optional<qint64> flashId = yellowBGChat ? yellowBGChat->global_id : std::nullopt;
  const bool flash = flashId && model->tag && model->tag->global_id == flashId;
  const QColor color = model->tag ? getTextColorByMessage(*model->tag) : model->textColor;
  cell->setData(model, row, CellRoomInfo{nullptr, roomInfo_});
  if (flash) {
    QPointer<GroupIMViewController> weakSelf(this);
    const qint64 flashed = *flashId;
    cell->showHilgihtAnimatedWithCompletion([weakSelf, flashed](bool) {
      // Played once: a row scrolled out and back does not flash again.
      if (weakSelf && weakSelf->yellowBGChat && weakSelf->yellowBGChat->global_id == flashed)
        weakSelf->yellowBGChat.reset();
    });
  }
  if (model->item) model->item->setTextColor(color);
  model->textColor = color;
  cell->setTextColor(color);
  return cell;
}

double GroupIMViewController::imMessageItemGetMaxWidth(IMMessageItem* /*item*/) {
  return width() - 160;
}

void GroupIMViewController::reloadMessageTable() {
  // Setting the source reloads the table.
  tableView_->setDataSource(this);
}

void GroupIMViewController::resizeMessage() {
  for (const IMMessageUIModelPtr& row : rows)
    if (row && row->item) row->item->clearCachedMediaViews();
  if (tableView_) tableView_->reloadData();
}
