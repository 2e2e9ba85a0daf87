#pragma once
// Whole message rows painted one under the other on the chat's wallpaper, as the list paints
// them, for the PNG renderings of the cell-drawn rows and the sticker item.
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <vector>

#include "CellTestSupport.h"
#include "ui/foundation/StyleUtil.h"

namespace rowstrip {

class CellStrip : public QWidget {
 public:
  struct Row {
    std::unique_ptr<IMTableCellView> cell;
    double height = 0;
  };
  std::vector<Row> rows;

  void layoutRows(int width) {
    double total = 0;
    for (auto& r : rows) {
      r.cell->setFrameSize(QSizeF(width, r.height));
      total += r.height;
    }
    resize(width, static_cast<int>(std::ceil(total)));
  }
  // A bound row of the kind; its height by the kind's rule.
  IMTableCellView* add(celltest::TestHost& host, celltest::RecordingDelegate& delegate, cells::CellKind kind,
                       const IMMessageUIModelPtr& model, qint64 row, const CellRoomInfo& room = {}) {
    auto cell = cells::makeCell(kind);
    cell->setHost(&host);
    cell->setDelegate(&delegate);
    cell->setData(model, row, room);
    const double height = cells::rowHeight(kind, *model, row, room);
    rows.push_back({std::move(cell), height});
    return rows.back().cell.get();
  }
  QString save(const QString& name, int width = 640) {
    layoutRows(width);
    return testsupport::saveSnapshot(this, name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), StyleUtil::colorWithHex(QStringLiteral("C9D4E2")));
    double y = 0;
    for (const auto& r : rows) {
      painter.save();
      painter.translate(0, y);
      painter.setClipRect(QRectF(0, 0, width(), r.height));
      r.cell->paint(painter);
      painter.restore();
      y += r.height;
    }
  }
};

}  // namespace rowstrip
