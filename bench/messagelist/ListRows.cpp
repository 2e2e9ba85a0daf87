#include "ListRows.h"

#include <QDate>
#include <QDateTime>
#include <vector>

#include "core/foundation/LocalTime.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowWindow.h"

namespace bench {

namespace {

// The bubble may use the list's width less the avatar and margin room of both sides.
constexpr double kSideRoom = 160;

constexpr cells::CellKind kKinds[] = {
    cells::CellKind::Incoming,       cells::CellKind::Outgoing,       cells::CellKind::ImageIncoming,
    cells::CellKind::ImageOutgoing,  cells::CellKind::FileIncoming,   cells::CellKind::FileOutgoing,
    cells::CellKind::CustomIncoming, cells::CellKind::CustomOutgoing, cells::CellKind::GroupAnnounce,
};

// The day a row's separator shows: the server's time when the record has one, as the cell shows it.
QDate shownDay(const MessageProtocol& record) {
  const std::optional<double> t = record.server_time ? record.server_time : record.time;
  if (!t) return {};
  return foundation::localDateTime(static_cast<qint64>(*t * 1000)).date();
}

// A one-to-one chat view as far as its message list goes: it builds a row per record, sizes it
// by its cell kind's rule and binds the kind's cell, and answers the items and cells it made.
class OneToOneRows final : public BaseMessageViewController, public ListRows {
 public:
  OneToOneRows(IMTableView& table, ChatRoomPtr room, const QString& account) : table_(table) {
    senderId = account;
    roomInfo_.chatRoom = std::move(room);
    for (const cells::CellKind kind : kKinds)
      table_.registerCellFactory(cells::reuseIdentifier(kind), [kind] { return cells::makeCell(kind); });
  }

  void appendNewest(const QList<ChatPtr>& oldestFirst) {
    std::vector<Row> rows = build(oldestFirst, rows_.empty() ? QDate() : shownDay(*rows_.back().model->tag));
    for (Row& row : rows) rows_.push_back(std::move(row));
  }

  // --- ListRows ---
  int prependOlder(const QList<ChatPtr>& oldestFirst) override {
    std::vector<Row> older = build(oldestFirst, QDate());
    const int added = static_cast<int>(older.size());
    if (added == 0) return 0;
    // The former first row shows its separator only when its day differs from the new row above.
    const int former = added;
    if (!rows_.empty()) {
      IMMessageUIModel& first = *rows_.front().model;
      first.showDateLabel = shownDay(*first.tag) != shownDay(*older.back().model->tag);
    }
    older.reserve(older.size() + rows_.size());
    for (Row& row : rows_) older.push_back(std::move(row));
    rows_ = std::move(older);
    std::vector<int> indexes(static_cast<size_t>(added));
    for (int i = 0; i < added; ++i) indexes[static_cast<size_t>(i)] = i;
    table_.insertRowsAtIndexes(indexes);
    if (former < static_cast<int>(rows_.size())) {
      // It is no longer row 0, whose separator always shows: its height and binding change.
      table_.noteHeightOfRowsWithIndexesChanged({former});
      table_.reloadDataForRowIndexes({former});
    }
    letGoOfFarRows();
    return added;
  }
  int rowsLetGo() const override { return letGo_; }

  // --- IMTableViewDataSource ---
  int numberOfRowsInTableView(IMTableView*) override { return static_cast<int>(rows_.size()); }
  double tableViewHeightOfRow(IMTableView*, int row) override {
    const Row& r = rows_[static_cast<size_t>(row)];
    return cells::rowHeight(r.kind.height, *r.model, row, roomInfo_);
  }
  std::optional<double> tableViewEstimatedHeightOfRow(IMTableView*, int row) override {
    return cells::estimatedRowHeight(*rows_[static_cast<size_t>(row)].model);
  }
  IMTableCellView* tableViewViewForRow(IMTableView* tableView, int row) override {
    const Row& r = rows_[static_cast<size_t>(row)];
    IMTableCellView* cell = tableView->makeViewWithIdentifier(cells::reuseIdentifier(r.kind.cell));
    if (!cell) return nullptr;
    cell->setDelegate(this);
    cell->setData(r.model, row, roomInfo_);
    return cell;
  }

  // --- Items and cells ---
  double imMessageItemGetMaxWidth(IMMessageItem*) override { return table_.width() - kSideRoom; }
  QString getDisplayNameByDelegate(const QString& accountName) override {
    return getDisplayNameFromAccountName(accountName);
  }
  std::optional<QString> getIMVCSenderIdByCell(IMTableCellView*) override { return senderId; }
  CellRoomInfo getRoomInfoByCell(IMTableCellView*) override { return roomInfo_; }
  QObject* delegateObject() override { return this; }

 private:
  struct Row {
    IMMessageUIModelPtr model;
    cells::RowKind kind;
  };

  // Rows for records oldest first; `dayBefore` is the day of the row above the first one (none:
  // the first row shows its separator).
  std::vector<Row> build(const QList<ChatPtr>& oldestFirst, QDate dayBefore) {
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(oldestFirst.size()));
    for (const ChatPtr& record : oldestFirst) {
      if (!record) continue;
      IMMessageUIModelPtr model = createNoticeUIModel(record, nullptr);
      if (!model) model = textRow(record);
      const QDate day = shownDay(*record);
      model->showDateLabel = !dayBefore.isValid() || day != dayBefore;
      dayBefore = day;
      rows.push_back({model, cells::chooseRowKind(cells::ChatViewKind::OneToOne, *model, senderId)});
    }
    return rows;
  }

  // The chat view's rule: past its limit, the rows far below the screen go.
  void letGoOfFarRows() {
    const auto [first, last] = chatrows::visibleRows(table_);
    const chatrows::RowSpan span = chatrows::rowsToLetGo(static_cast<int>(rows_.size()), first, last, true);
    if (span.empty()) return;
    rows_.erase(rows_.begin() + span.from, rows_.begin() + span.to);
    std::vector<int> gone;
    for (int r = span.from; r < span.to; ++r) gone.push_back(r);
    table_.removeRowsAtIndexes(gone);
    letGo_ += span.count();
  }

  IMMessageUIModelPtr textRow(const ChatPtr& record) {
    auto model = std::make_shared<IMMessageUIModel>(record->sender, getDisplayNameFromAccountName(record->sender),
                                                    record->time, record->getMessageString());
    model->tag = record;
    model->msgType = record->messageType.value_or(0);
    model->isOutgoing = record->sender == senderId;
    applyTextRowFont(*model, *record);
    // The item keeps its own copy of the model: the font is set first.
    auto item = std::make_shared<IMMessageTextItem>(*model);
    item->appliesMediaViewMaskAsOutgoing = model->isOutgoing;
    item->messageDate = record->time;
    item->setBaseDelegate(this, this);
    item->setDelegate(this);
    model->item = item;
    applyTextColor(*model, *record);
    return model;
  }

  IMTableView& table_;
  CellRoomInfo roomInfo_;
  std::vector<Row> rows_;  // oldest first
  int letGo_ = 0;
};

}  // namespace

std::unique_ptr<ListRows> buildListRows(IMTableView& table, const QList<ChatPtr>& oldestFirst, const ChatRoomPtr& room,
                                        const QString& account) {
  auto rows = std::make_unique<OneToOneRows>(table, room, account);
  rows->appendNewest(oldestFirst);
  return rows;
}

}  // namespace bench
