#pragma once
// What the contact-card, call and post-share item tests share: whole rows in the real custom
// cell kinds painted one under the other (saved as a PNG), a recording avatar seam, and a way to
// find where a colour was painted.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <functional>
#include <vector>

#include "CellTestSupport.h"
#include "MediaRowStrip.h"
#include "ui/cells/BubbleColors.h"
#include "ui/foundation/StyleUtil.h"

namespace cardtest {

// Rows painted on the chat's wallpaper, as the list paints them.
// The rows, painted as the list paints them, 560 points wide.
class RowStrip : public mediarows::RowStrip {
 public:
  QString save(const QString& name) { return mediarows::RowStrip::save(name, 560); }
};

// A custom-kind row of the one-to-one view showing the item, in the direction of `outgoing`; the
// chat view's text colour is given to the item after binding, as the views do.
inline void addRow(RowStrip& strip, celltest::TestHost& host, celltest::RecordingDelegate& delegate,
                   const std::shared_ptr<IMMessageItem>& item, int kind, bool outgoing, qint64 row) {
  auto chat = celltest::record<Chat>(kind, outgoing ? celltest::kLogin : QStringLiteral("peer"));
  auto m = celltest::model(chat, QStringLiteral("Peer"));
  m->isOutgoing = outgoing;
  m->item = item;
  item->appliesMediaViewMaskAsOutgoing = outgoing;
  const cells::CellKind kindOfCell = outgoing ? cells::CellKind::CustomOutgoing : cells::CellKind::CustomIncoming;
  auto cell = cells::makeCell(kindOfCell);
  cell->setHost(&host);
  cell->setDelegate(&delegate);
  const CellRoomInfo room = celltest::roomWith(celltest::contact(7, QStringLiteral("peer"), QStringLiteral("Peer")));
  cell->setData(m, row, room);
  item->setTextColor(outgoing ? cells::outgoingTextColor() : StyleUtil::colorWithHex(QStringLiteral("03071A")));
  const double height = cells::rowHeight(kindOfCell, *m, row, room);
  strip.append(std::move(cell), height);
}

// A click in the middle of each row's card goes through the cell to the chat view, once per
// click: the items take no clicks of their own.
inline void expectClicksReachTheChatView(RowStrip& strip, celltest::RecordingDelegate& delegate) {
  for (const auto& r : strip.rows()) {
    ASSERT_TRUE(r.cell->customView);
    delegate.calls.clear();
    const QPointF middle = r.cell->customView->frame.center();
    CellMouseEvent press;
    press.type = CellMouseEvent::Type::Press;
    press.pos = middle;
    CellMouseEvent release;
    release.type = CellMouseEvent::Type::Release;
    release.pos = middle;
    r.cell->mouseEvent(press);
    r.cell->mouseEvent(release);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("clickCustom")});
  }
}

// Paints a hosted item view alone at the origin on white.
inline QImage render(MessageItemView& view, QSizeF size) {
  QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  view.paint(painter, QRectF(QPointF(0, 0), size));
  painter.end();
  return image;
}

// How many pixels of the rectangle are close to the colour.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40) {
  int count = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) <=
          tolerance)
        ++count;
    }
  return count;
}

// An avatar seam that records the photo keys asked for, answers from `known` at once and keeps
// the late callbacks for the test to call.
struct RecordingAvatars {
  QStringList asked;
  QHash<QString, QImage> known;
  std::vector<std::pair<QString, IMTableCellView::AvatarArrived>> later;

  void install() {
    IMTableCellView::setAvatarImageProvider([this](const QString& key, IMTableCellView::AvatarArrived arrived) {
      asked << key;
      if (known.contains(key)) return known.value(key);
      later.emplace_back(key, std::move(arrived));
      return QImage();
    });
  }
};

inline QImage solidImage(QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

}  // namespace cardtest
