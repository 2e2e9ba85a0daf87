#pragma once
// Renders whole message rows of bubble items in the real cell kinds, one under the other on the
// chat's wallpaper, as the list paints them; saved as a PNG by the snapshot tests.
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <vector>

#include "CellTestSupport.h"
#include "ui/foundation/StyleUtil.h"

namespace mediarows {

class RowStrip : public QWidget {
 public:
  struct Row {
    std::unique_ptr<IMTableCellView> cell;
    double height = 0;
  };

  // Binds a row of the kind and sizes it by the kind's rule.
  IMTableCellView* add(celltest::TestHost& host, celltest::RecordingDelegate& delegate, cells::CellKind kind,
                       const IMMessageUIModelPtr& model, const CellRoomInfo& room = {}) {
    auto cell = cells::makeCell(kind);
    cell->setHost(&host);
    cell->setDelegate(&delegate);
    const qint64 row = static_cast<qint64>(rows_.size());
    cell->setData(model, row, room);
    const double height = cells::rowHeight(kind, *model, row, room);
    rows_.push_back({std::move(cell), height});
    return rows_.back().cell.get();
  }

  // A row bound elsewhere, with its height.
  IMTableCellView* append(std::unique_ptr<IMTableCellView> cell, double height) {
    rows_.push_back({std::move(cell), height});
    return rows_.back().cell.get();
  }
  const std::vector<Row>& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }

  QString save(const QString& name, int width = 640) {
    double total = 0;
    for (auto& r : rows_) {
      r.cell->setFrameSize(QSizeF(width, r.height));
      total += r.height;
    }
    resize(width, static_cast<int>(std::ceil(total)));
    return testsupport::saveSnapshot(this, name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), StyleUtil::colorWithHex(QStringLiteral("C9D4E2")));
    double y = 0;
    for (const auto& r : rows_) {
      painter.save();
      painter.translate(0, y);
      painter.setClipRect(QRectF(0, 0, width(), r.height));
      r.cell->paint(painter);
      painter.restore();
      y += r.height;
    }
  }

 private:
  std::vector<Row> rows_;
};

}  // namespace mediarows
