// The message table's rows, cells and heights, and the double click that quotes a message.
#include <QPointer>

#include "ui/cells/FeedbackCounts.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

constexpr double kReactionBarHeight = 30;
constexpr double kEditedMarkHeight = 30;

bool isEdited(const IMMessageUIModel& row) {
  const auto* chat = dynamic_cast<const Chat*>(row.tag.get());
  return chat && chat->edited.value_or(0) == 1;
}

}  // namespace

// The message table is the only list of this view that asks here; any other gets no rows.
int IMViewController::numberOfRowsInTableView(IMTableView* tableView) {
  if (tableView != tableView_) return 0;
  return static_cast<int>(messages.size());
}

double IMViewController::getIMCellViewNeedHeight(const IMMessageUIModel& model, int row) {
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::OneToOne, model, senderId);
  return cells::rowHeight(kind.height, model, row, CellRoomInfo{roomInfo, nullptr});
}

double IMViewController::tableViewHeightOfRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= messages.size()) return 0;
  const IMMessageUIModel& model = *messages[row];
  double height = getIMCellViewNeedHeight(model, row);
  if (model.tag && cells::hasReactions(model.tag->feedback_record())) height += kReactionBarHeight;
  if (model.msgType == Chat::kTypeText && isEdited(model)) height += kEditedMarkHeight;
  return height;
}

std::optional<double> IMViewController::tableViewEstimatedHeightOfRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= messages.size()) return std::nullopt;
  return cells::estimatedRowHeight(*messages[row]);
}

IMTableCellView* IMViewController::tableViewViewForRow(IMTableView* tableView, int row) {
  if (tableView != tableView_ || row < 0 || row >= messages.size()) return nullptr;
  const IMMessageUIModelPtr& model = messages[row];
  const cells::RowKind kind = cells::chooseRowKind(cells::ChatViewKind::OneToOne, *model, senderId);
  IMTableCellView* cell = tableView->makeViewWithIdentifier(cells::reuseIdentifier(kind.cell));
  if (!cell) return nullptr;
  cell->setDelegate(this);

  const std::optional<qint64> flashId = yellowBGChat ? yellowBGChat->global_id : std::nullopt;
  const bool flash = flashId && model->tag && model->tag->global_id == flashId;
  if (model->item) model->item->setHightLight(false);
  const QColor color = model->tag ? getTextColorByMessage(*model->tag) : model->textColor;
  cell->setData(model, row, CellRoomInfo{roomInfo, nullptr});
  if (flash) {
    QPointer<IMViewController> weakSelf(this);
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

  // Only the lowest row that may be unsent quickly shows the button, and only while the newest
  // message is shown.
  bool quickUnsend = false;
  IMViewMessageMenu& menu = messageMenu();
  if (!messageSelecting() && !haveMoreNewMessage && menu.canQuickUnsend(*model)) {
    quickUnsend = true;
    for (qsizetype below = row + 1; below < messages.size() && quickUnsend; ++below)
      quickUnsend = !menu.canQuickUnsend(*messages[below]);
  }
  cell->quickUnsendButton.hidden = !quickUnsend;
  cellClicks_->setupSelectState(cell, model);
  return cell;
}

void IMViewController::doubleClickEntireCellView(IMTableCellView* cell) {
  const int row = tableView_->rowForView(cell);
  if (row < 0 || row >= messages.size() || messageSelecting()) return;
  const IMMessageUIModelPtr model = messages[row];
  if (messageMenu().checkModelCanQuote(IMViewMessageMenu::MenuModel{model, nullptr}))
    quoteEdit().quoteMessageByObject(model);
}
