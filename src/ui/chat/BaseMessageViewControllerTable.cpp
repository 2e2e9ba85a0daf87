// The message table of every chat view: its rows, cells, heights and select marks, the bubbles'
// width, and what text items ask while they lay out a quote. The kind's source answers what
// differs (ui/chat/ChatTablePlan.h and the source's table operations).
#include <QPointer>

#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/BaseMessageViewController.h"

const BaseMessageViewController::TableBinding& BaseMessageViewController::tableBinding() {
  if (!tableBinding_.table) {
    if (ConversationSource* kind = source()) {
      tableBinding_.table = &kind->pageTable();
      tableBinding_.rows = &kind->pageRows();
      tableBinding_.plan = kind->tablePlan();
    }
  }
  return tableBinding_;
}

int BaseMessageViewController::rowOfCell(IMTableCellView* cell) {
  const TableBinding& table = tableBinding();
  if (!cell || !table.table) return -1;
  const int row = table.table->rowForView(cell);
  return row >= 0 && row < table.rows->size() ? row : -1;
}

IMMessageUIModelPtr BaseMessageViewController::rowModelOfCell(IMTableCellView* cell, int* index) {
  const int row = rowOfCell(cell);
  if (index) *index = row;
  return row >= 0 ? tableBinding_.rows->at(row) : nullptr;
}

// The message table is the only list of a view that asks here; any other gets no rows.
int BaseMessageViewController::numberOfRowsInTableView(IMTableView* tableView) {
  const TableBinding& table = tableBinding();
  if (!table.table || tableView != table.table) return 0;
  return static_cast<int>(table.rows->size());
}

double BaseMessageViewController::getIMCellViewNeedHeight(const IMMessageUIModel& model, int row) {
  const TableBinding& table = tableBinding();
  const cells::RowKind kind = cells::chooseRowKind(table.plan.cells, model, senderId);
  return cells::rowHeight(kind.height, model, row, table.plan.room.get());
}

double BaseMessageViewController::tableViewHeightOfRow(IMTableView* tableView, int row) {
  const TableBinding& table = tableBinding();
  if (!table.table || tableView != table.table || row < 0 || row >= table.rows->size()) return 0;
  return getIMCellViewNeedHeight(*(*table.rows)[row], row);
}

std::optional<double> BaseMessageViewController::tableViewEstimatedHeightOfRow(IMTableView* tableView, int row) {
  const TableBinding& table = tableBinding();
  if (!table.plan.estimatesTextHeights || !table.table || tableView != table.table || row < 0 ||
      row >= table.rows->size())
    return std::nullopt;
  return cells::estimatedRowHeight(*(*table.rows)[row]);
}

IMTableCellView* BaseMessageViewController::tableViewViewForRow(IMTableView* tableView, int row) {
  const TableBinding& table = tableBinding();
  if (!table.table || tableView != table.table || row < 0 || row >= table.rows->size()) return nullptr;
  const QList<IMMessageUIModelPtr>& rows = *table.rows;
  const chattable::Plan& plan = table.plan;
  const IMMessageUIModelPtr& model = rows[row];
  const cells::RowKind kind = cells::chooseRowKind(plan.cells, *model, senderId);
  IMTableCellView* cell = tableView->makeViewWithIdentifier(cells::reuseIdentifier(kind.cell));
  if (!cell) return nullptr;
  cell->setDelegate(this);

  const std::optional<qint64> flashId = plan.flashes ? source()->flashedGlobalId() : std::nullopt;
  const bool flash = flashId && model->tag && model->tag->global_id == flashId;
  if (model->item) model->item->setHightLight(false);
  const QColor color = model->tag ? getTextColorByMessage(*model->tag) : model->textColor;
  const CellRoomInfo room = plan.room.get();
  // The member's name in this group (the contact's name first), before the cell takes the row's values.
  if (plan.namesMembers && room.groupInfo)
    if (const auto* record = dynamic_cast<const GroupChat*>(model->tag.get()))
      model->senderDisplayName = getDisplayNameFromAccountName(record->sender);
  cell->setData(model, row, room);
  if (flash) {
    QPointer<BaseMessageViewController> weakSelf(this);
    const qint64 flashed = *flashId;
    cell->showHilgihtAnimatedWithCompletion([weakSelf, flashed](bool) {
      // Played once: a row scrolled out and back does not flash again.
      if (weakSelf && weakSelf->source()) weakSelf->source()->flashPlayed(flashed);
    });
  }
  cell->setTextColor(color);
  if (plan.colorsRowItems) {
    if (model->item) model->item->setTextColor(color);
    model->textColor = color;
  }

  // Only the lowest row that may be unsent quickly shows the button, and only while the newest
  // message is shown.
  const bool unsendable =
      plan.ticksRows && !messageSelecting() && !haveMoreNewMessage && source()->lowestQuickUnsend(rows, row);
  setupSelectState(cell, model, unsendable);
  return cell;
}

void BaseMessageViewController::setupSelectState(IMTableCellView* cell, const IMMessageUIModelPtr& model,
                                                 bool unsendable) {
  const chattable::Plan& plan = tableBinding_.plan;
  if (!plan.ticksRows) {
    cell->showSelectMode(false, false, false);
    cell->quickUnsendButton.hidden = true;
    return;
  }
  const IMMessageUIModel& row = *model;
  const bool selecting = messageSelecting();
  const bool album = row.msgType == MessageProtocol::kTypeAlbum;
  bool selected = false;
  if (album) {
    // The album's photos show their own marks: ticked, numbered in the counting modes.
    if (plan.albumPhotosTicked) {
      if (auto item = std::dynamic_pointer_cast<IMMessageAlbumItem>(row.item)) {
        item->selectMode = selecting;
        item->isCountingMode = messageSelectMode == kSelectKanban || messageSelectMode == kSelectPost;
        item->reloadMediaView(selectObjects);
      }
    }
    selected = source()->albumFullyTicked(row, selectObjects);
  } else {
    selected = row.tag && selectObjects.contains(row.tag);
  }
  cell->enableSmallSelectView(album);
  if (!selecting) {
    cell->showSelectMode(false, false, false);
    cell->quickUnsendButton.hidden = !unsendable;
    return;
  }
  cell->quickUnsendButton.hidden = true;
  switch (messageSelectMode) {
    case kSelectForward:
      cell->showSelectMode(true, selected, source()->rowTickable(messageSelectMode, model));
      return;
    case kSelectCopy:
      cell->showSelectMode(true, selected, row.msgType == MessageProtocol::kTypeText);
      return;
    case kSelectKanban:
    case kSelectPost: {
      const qsizetype at = row.tag ? selectObjects.indexOf(row.tag) : -1;
      cell->showSelectCountMode(true, selected, source()->rowTickable(messageSelectMode, model), at >= 0 ? at + 1 : -1);
      return;
    }
    default:
      cell->showSelectMode(true, selected, row.msgType != foundation::kTypeHideoutWelcomeTip);
      return;
  }
}

double BaseMessageViewController::imMessageItemGetMaxWidth(IMMessageItem* /*item*/) {
  double width = this->width() - 160;
  width -= postListWidth();
  return width;
}

void BaseMessageViewController::resizeMessage() {
  const TableBinding& table = tableBinding();
  if (!table.table) return;
  // Rows built since were measured at the width of the time, which no resize has changed.
  const double width = imMessageItemGetMaxWidth(nullptr);
  if (width != table.measuredAtWidth) {
    for (const IMMessageUIModelPtr& row : *table.rows)
      if (row && row->item) row->item->clearCachedMediaViews();
    tableBinding_.measuredAtWidth = width;
  }
  table.table->reloadData();
}

void BaseMessageViewController::reloadMessageTable() {
  // Setting the source reloads the table.
  if (IMTableView* table = tableBinding().table) table->setDataSource(this);
}

std::shared_ptr<MessageProtocol> BaseMessageViewController::getCacheChatByDelegate(qint64 globalId) {
  ConversationSource* kind = source();
  if (!kind || !tableBinding().plan.looksUpQuotes) return nullptr;
  if (const auto cached = cachedChatByGlobalID(globalId)) return cached;
  // Not read yet: the record is read off the GUI thread (lookups of one id share one read); once
  // it is in the cache the rows quoting it are measured again (a list at its end stays there).
  QPointer<BaseMessageViewController> weakSelf(this);
  getCacheChatByGlobalID(globalId, kind->quoteRoomId(), kind->isGroupKind(),
                         [weakSelf, globalId](const std::shared_ptr<MessageProtocol>& found) {
                           if (!weakSelf || !found || !weakSelf->tableBinding_.rows) return;
                           const TableBinding& table = weakSelf->tableBinding_;
                           std::vector<int> quoting;
                           for (int i = 0; i < table.rows->size(); ++i) {
                             const IMMessageUIModelPtr& row = (*table.rows)[i];
                             if (!row || !row->tag || row->tag->getQuoteGlobalID() != globalId || !row->item) continue;
                             row->item->clearCachedMediaViews();
                             quoting.push_back(i);
                           }
                           if (!table.table || quoting.empty()) return;
                           table.table->noteHeightOfRowsWithIndexesChanged(quoting);
                           table.table->reloadDataForRowIndexes(quoting);
                         });
  return nullptr;
}

QString BaseMessageViewController::getDisplayNameByDelegate(const QString& accountName) {
  return getDisplayNameFromAccountName(accountName);
}
