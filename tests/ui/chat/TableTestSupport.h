#pragma once
// A data source of numbered rows of mixed heights and two simple cell kinds that paint their
// row's number and record what they receive, for driving the message list in tests.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "ui/chat/IMTableView.h"

namespace tabletest {

inline const QString kKindA = QStringLiteral("TestCellA");
inline const QString kKindB = QStringLiteral("TestCellB");

// Rows carry a stable id; heights depend on the id only, between 30 and 149 points.
inline double heightForId(int id) {
  return 30.0 + (id * 37) % 120;
}

class TestCell : public IMTableCellView {
 public:
  explicit TestCell(QString kind) : kind_(std::move(kind)) {
    ++alive();
    ++made();
  }
  ~TestCell() override { --alive(); }

  static int& alive() {
    static int count = 0;
    return count;
  }

  static int& made() {
    static int count = 0;
    return count;
  }

  QString cellReuseIdentifier() const override { return kind_; }
  void awakeFromNib() override { ++awakeCount; }
  void prepareForReuse() override {
    ++prepareCount;
    id = -1;
    selection.clear();
    wantsFrames = false;
    framesLeft = -1;
    events.clear();
  }
  void paint(QPainter& painter) const override {
    ++paintCount;
    const QRectF rect(QPointF(0, 0), frameSize());
    painter.fillRect(rect.adjusted(0, 1, 0, -1), kind_ == kKindA ? QColor(0xE6, 0xE9, 0xF2) : QColor(0xD6, 0xEE, 0xDD));
    painter.setPen(QColor(0x03, 0x07, 0x1A));
    painter.drawText(rect.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Row %1  (%2 pt)").arg(id).arg(frameSize().height()));
    if (!selection.isEmpty())
      painter.drawText(rect.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, selection);
  }
  void mouseEvent(const CellMouseEvent& event) override {
    events.push_back(event);
    if (event.type == CellMouseEvent::Type::Press) {
      selection = QStringLiteral("text of row %1").arg(id);
      if (host()) host()->cellBecameFirstResponder(this);
    }
  }
  Qt::CursorShape cursorAt(const QPointF& pos) const override {
    return pos.x() < 100 ? Qt::PointingHandCursor : Qt::IBeamCursor;
  }
  QString toolTipAt(const QPointF& pos) const override {
    if (pos.x() >= 100) return QString();
    return tip.isNull() ? QStringLiteral("row %1").arg(id) : tip;
  }
  QString selectedText() const override { return selection; }
  void clearSelection() override {
    ++clearCount;
    selection.clear();
  }
  bool needsFrames() const override { return wantsFrames; }
  void advanceFrame(qint64 ms) override {
    ++frames;
    lastFrameMs = ms;
    if (framesLeft > 0 && --framesLeft == 0) wantsFrames = false;
  }

  int id = -1;
  int awakeCount = 0;
  int prepareCount = 0;
  int clearCount = 0;
  mutable int paintCount = 0;
  int frames = 0;
  qint64 lastFrameMs = -1;
  bool wantsFrames = false;
  int framesLeft = -1;  // the moving stops by itself after this many frames (-1: never)
  QString selection;
  QString tip;  // null: "row <id>"
  std::vector<CellMouseEvent> events;

 private:
  QString kind_;
};

class TestSource : public IMTableViewDataSource {
 public:
  explicit TestSource(int rows) {
    for (int i = 0; i < rows; ++i) ids.push_back(i);
  }

  int numberOfRowsInTableView(IMTableView*) override { return static_cast<int>(ids.size()); }
  double tableViewHeightOfRow(IMTableView*, int row) override {
    ++heightAsks[ids[row]];
    const auto custom = heightOverride.find(ids[row]);
    return custom != heightOverride.end() ? custom->second : heightForId(ids[row]);
  }
  std::optional<double> tableViewEstimatedHeightOfRow(IMTableView*, int row) override {
    if (ids[row] < estimatedFrom) return std::nullopt;
    return estimate;
  }
  IMTableCellView* tableViewViewForRow(IMTableView* table, int row) override {
    ++binds;
    auto* cell = static_cast<TestCell*>(table->makeViewWithIdentifier(ids[row] % 3 == 0 ? kKindB : kKindA));
    if (cell) cell->id = ids[row];
    return cell;
  }

  int totalHeightAsks() const {
    int total = 0;
    for (const auto& [id, count] : heightAsks) total += count;
    return total;
  }

  std::vector<int> ids;
  std::map<int, double> heightOverride;
  std::map<int, int> heightAsks;
  int binds = 0;
  // Rows of ids from this one on are inserted at this height, measured only when they come near.
  int estimatedFrom = std::numeric_limits<int>::max();
  double estimate = 50;
};

// A shown list of the given size over the source, with both cell kinds registered.
struct TableFixture {
  explicit TableFixture(int rows, QSize size = QSize(480, 600)) : source(rows) {
    for (const QString& kind : {kKindA, kKindB}) {
      table.registerCellFactory(kind, [kind] { return std::make_unique<TestCell>(kind); });
    }
    table.resize(size);
    table.show();
    table.setDataSource(&source);
  }
  ~TableFixture() { table.setDataSource(nullptr); }

  TestCell* cellAt(int row) { return static_cast<TestCell*>(table.viewAtRow(row, false)); }
  int scrollY() const { return table.verticalScrollBar()->value(); }
  // The viewport position of a point inside a row (x from the left, dy from the row's top).
  QPoint pointIn(int row, int x = 40, int dy = 5) const {
    return QPoint(x, static_cast<int>(table.rectOfRow(row).top()) - scrollY() + dy);
  }

  TestSource source;
  IMTableView table;
};

}  // namespace tabletest
