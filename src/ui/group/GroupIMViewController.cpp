// Construction, the message table's rows and heights of the group chat view, and release.
#include "ui/group/GroupIMViewController.h"

#include "core/foundation/Log.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

namespace {

constexpr double kReactionBarHeight = 30;
constexpr double kEditedMarkHeight = 30;
// The introductory end-to-end tip row, never selectable.
constexpr int kIntroductionTipKind = 302;

}  // namespace

GroupIMViewController::GroupIMViewController(QWidget* parent)
    : BaseMessageViewController(parent), rowBuilder_(*this), speakLimits_(std::make_unique<GroupSpeakLimits>(*this)) {
  buildViews();
}

GroupIMViewController::~GroupIMViewController() {
  DLogDebug("group name: %@ imviewcontroller dealloc", roomInfo_ ? roomInfo_->groupName : QString());
  removeStickerObserver();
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

bool GroupIMViewController::showBubbleColor() const {
  return !roomInfo_ || groupfeatures::switchesFor(*roomInfo_).showBubbleColor;
}

bool GroupIMViewController::isAdmin() const {
  return roomInfo_ && roomInfo_->isAdmin(senderId());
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
  const IMMessageUIModel& model = *rows[row];
  double height = getIMCellViewNeedHeight(model, row);
  const auto* record = dynamic_cast<const GroupChat*>(model.tag.get());
  if (record && record->feedbackHaveValue()) height += kReactionBarHeight;
  if (record && model.msgType == MessageProtocol::kTypeText && record->edited.value_or(0) != 0)
    height += kEditedMarkHeight;
  return height;
}

std::optional<double> GroupIMViewController::tableViewEstimatedHeightOfRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= rows.size()) return std::nullopt;
  return cells::estimatedRowHeight(*rows[row]);
}

void GroupIMViewController::setupSelectState(IMTableCellView* cell, const IMMessageUIModelPtr& model, bool unsendable) {
  bool selected = false;
  const bool album = model->msgType == MessageProtocol::kTypeAlbum;
  if (album) {
    // Selected when every photo is (an album without photos counts as selected).
    selected = true;
    if (const auto* record = dynamic_cast<const GroupChat*>(model->tag.get())) {
      for (const auto& photo : record->medias) {
        const bool in =
            std::any_of(selectObjects.begin(), selectObjects.end(), [&](const std::shared_ptr<MessageProtocol>& o) {
              return o.get() == static_cast<const MessageProtocol*>(photo.get());
            });
        if (!in) selected = false;
      }
    }
  } else {
    selected = std::any_of(selectObjects.begin(), selectObjects.end(),
                           [&](const std::shared_ptr<MessageProtocol>& o) { return o && o == model->tag; });
  }
  cell->enableSmallSelectView(album);
  if (!messageSelecting()) {
    cell->showSelectMode(false, false, false);
    cell->quickUnsendButton.hidden = !unsendable;
    return;
  }
  cell->quickUnsendButton.hidden = true;
  const qsizetype at = selectObjects.indexOf(model->tag);
  const qint64 index = at < 0 ? -1 : at + 1;
  switch (messageSelectMode) {
    case 0:
      cell->showSelectMode(true, selected, messageMenu().checkModelCanForward({model, nullptr}));
      break;
    case 2:
      cell->showSelectMode(true, selected, model->msgType == MessageProtocol::kTypeText);
      break;
    case 3:
      cell->showSelectCountMode(true, selected, messageMenu().canAddToKanban({model, nullptr}), index);
      break;
    case 4:
      cell->showSelectCountMode(true, selected, messageMenu().canPostMessage({model, nullptr}), index);
      break;
    default:
      cell->showSelectMode(true, selected, model->msgType != kIntroductionTipKind);
      break;
  }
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
  if (model->item) model->item->setHightLight(false);
  const QColor color = model->tag ? getTextColorByMessage(*model->tag) : model->textColor;
  // The member's name in this group, before the cell takes the row's values.
  if (const auto* record = dynamic_cast<const GroupChat*>(model->tag.get()); record && roomInfo_)
    model->senderDisplayName = roomInfo_->getMemberDisplayName(record->sender);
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
  cell->setTextColor(color);
  if (model->item) model->item->setTextColor(color);
  model->textColor = color;

  // Only the lowest row that may be unsent quickly shows the button, and only while the newest
  // message is shown.
  bool unsendable = !haveMoreNewMessage && messageMenu().canQuickUnsend(*model);
  for (qsizetype below = row + 1; unsendable && below < rows.size(); ++below)
    unsendable = !messageMenu().canQuickUnsend(*rows[below]);
  setupSelectState(cell, model, unsendable);
  return cell;
}

double GroupIMViewController::imMessageItemGetMaxWidth(IMMessageItem* /*item*/) {
  double width = this->width() - 160;
  if (later().postListWidth) width -= later().postListWidth(*this);
  return width;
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

void GroupIMViewController::doubleClickEntireCellView(IMTableCellView* cell) {
  const int row = tableView_->rowForView(cell);
  if (row < 0 || row >= rows.size() || messageSelecting()) return;
  const IMMessageUIModelPtr model = rows[row];
  if (messageMenu().checkModelCanQuote({model, nullptr})) messageOps().quoteMessageByObject({model, nullptr});
}

void GroupIMViewController::onWindowResize() {
  if (!inputText().isEmpty()) measureInput();
  resizeMessage();
}
