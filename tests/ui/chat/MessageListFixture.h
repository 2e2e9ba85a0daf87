#pragma once
// A chat view stand-in that shows real row models in a real message list the way the one-to-one
// and group chat views do: rows built from records (text items, notice items, plain models), the
// cell kind and height of each row from the shared row-kind rules, binding, the flash and the text
// colour; plus the checks the list renderings share.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/engine/GroupRead.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageTextItemView.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/cells/TextLayoutCache.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace listtest {

inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A one-to-one room with the peer "pia" (contact 7) shown as `displayName`.
inline CellRoomInfo oneToOneRoom(const QString& displayName) {
  auto peer = std::make_shared<Contact>();
  peer->setID(7);
  peer->accountName = QStringLiteral("pia");
  peer->displayName = displayName;
  auto room = std::make_shared<ChatRoom>();
  room->ownContact = peer;
  return {room, nullptr};
}

inline double now() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// What the chat views do with their rows, over a list it owns.
class ChatRows : public QObject,
                 public IMTableViewDataSource,
                 public IMTableCellViewDelegate,
                 public IMMessageItemDelegate,
                 public IMMessageTextItemDelegate {
 public:
  ChatRows(BaseMessageViewController& vc, cells::ChatViewKind view, CellRoomInfo room, QSize size)
      : vc_(vc), view_(view), room_(std::move(room)) {
    for (int k = 0; k <= static_cast<int>(cells::CellKind::GroupAnnounce); ++k) {
      const auto kind = static_cast<cells::CellKind>(k);
      table.registerCellFactory(cells::reuseIdentifier(kind), [kind] { return cells::makeCell(kind); });
    }
    table.resize(size);
    table.show();
  }
  ~ChatRows() override { table.setDataSource(nullptr); }

  // ---- Building rows -------------------------------------------------------------------------
  // A text row (kind 0) with its text item, as the row builder makes it; `more` adds the parts a
  // record's payload brings (quote, header line, location, buttons, preview card).
  IMMessageUIModelPtr addText(const std::shared_ptr<MessageProtocol>& record, const QString& displayName,
                              const std::function<void(IMMessageTextItem&)>& more = {}) {
    const bool own = record->sender == vc_.senderId;
    QString text = record->getMessageString();
    if (record->notDecoded()) text = foundation::localized(QStringLiteral("msg_message_decode_fail"));
    auto m = std::make_shared<IMMessageUIModel>(record->sender, own ? vc_.senderId : displayName, record->time, text);
    m->tag = record;
    m->msgType = record->messageType.value_or(0);
    m->isOutgoing = own;
    const std::optional<QJsonObject> payload = record->txtDict();
    m->isHTMLString = payload && payload->value(QStringLiteral("parse_mode")).toString() == QStringLiteral("HTML");
    BaseMessageViewController::applyTextRowFont(*m, *record);
    auto item = std::make_shared<IMMessageTextItem>(*m);
    item->appliesMediaViewMaskAsOutgoing = own;
    item->setDelegate(this);
    item->setBaseDelegate(this, this);
    if (more) more(*item);
    m->item = item;
    vc_.applyTextColor(*m, *record);
    rows.push_back(m);
    return m;
  }
  // A notice row from the chat view's notice builders.
  IMMessageUIModelPtr addNotice(const IMMessageUIModelPtr& m) {
    EXPECT_TRUE(m && m->item);
    if (m) rows.push_back(m);
    return m;
  }
  // A row without an item (GIF, file, conference-call leave, cell-drawn texts).
  IMMessageUIModelPtr addPlain(const std::shared_ptr<MessageProtocol>& record, const QString& displayName,
                               const QString& text = {}) {
    const bool own = record->sender == vc_.senderId;
    auto m = std::make_shared<IMMessageUIModel>(record->sender, displayName, record->time, text);
    m->tag = record;
    m->msgType = record->messageType.value_or(0);
    m->isOutgoing = own;
    rows.push_back(m);
    return m;
  }

  // Shows the rows; the list asks every height and binds the rows on screen.
  void show() {
    table.setDataSource(this);
    table.reloadData();
    testsupport::spinFor(0);
  }

  // ---- The chat view's table operations -------------------------------------------------------
  int numberOfRowsInTableView(IMTableView*) override { return static_cast<int>(rows.size()); }
  double tableViewHeightOfRow(IMTableView*, int row) override {
    const IMMessageUIModel& m = *rows[row];
    double h = cells::rowHeight(cells::chooseRowKind(view_, m, vc_.senderId).height, m, row, room_);
    // The edited mark under an edited text.
    if (m.msgType == 0 && edited(m)) h += 30;
    return h;
  }
  IMTableCellView* tableViewViewForRow(IMTableView* tableView, int row) override {
    const IMMessageUIModelPtr& m = rows[row];
    const cells::CellKind kind = cells::chooseRowKind(view_, *m, vc_.senderId).cell;
    IMTableCellView* cell = tableView->makeViewWithIdentifier(cells::reuseIdentifier(kind));
    if (!cell) return nullptr;
    cell->setDelegate(this);
    const bool flash = flashGlobalId && m->tag && m->tag->global_id == flashGlobalId;
    if (m->item) m->item->setHightLight(false);
    const QColor color = m->tag ? vc_.getTextColorByMessage(*m->tag) : QColor(0x03, 0x07, 0x1A);
    cell->setData(m, row, room_);
    if (flash) cell->showHilgihtAnimatedWithCompletion({});
    if (m->item) m->item->setTextColor(color);
    m->textColor = color;
    cell->textColor = color;
    fillCellDrawnParts(*cell, *m, color);
    return cell;
  }

  // ---- Delegates -----------------------------------------------------------------------------
  QObject* delegateObject() override { return this; }
  // The views' answer: their width less 160 points.
  double imMessageItemGetMaxWidth(IMMessageItem*) override { return table.viewport()->width() - 160; }
  std::shared_ptr<MessageProtocol> getCacheChatByDelegate(qint64 globalId) override { return cache.value(globalId); }
  QString getDisplayNameByDelegate(const QString& account) override { return names.value(account); }
  std::optional<QString> getIMVCSenderIdByCell(IMTableCellView*) override { return vc_.senderId; }
  std::shared_ptr<GroupRead> getGroupReadByCell(IMTableCellView*) override { return reads; }

  // ---- Helpers for the checks ----------------------------------------------------------------
  IMTableCellView* cellAt(int row) { return table.viewAtRow(row, true); }

  std::vector<IMMessageUIModelPtr> rows;
  QMap<qint64, std::shared_ptr<MessageProtocol>> cache;
  QMap<QString, QString> names;
  std::shared_ptr<GroupRead> reads;
  std::optional<qint64> flashGlobalId;
  IMTableView table;

 private:
  static bool edited(const IMMessageUIModel& m) {
    if (const auto* chat = dynamic_cast<const Chat*>(m.tag.get())) return chat->edited.value_or(0) == 1;
    if (const auto* group = dynamic_cast<const GroupChat*>(m.tag.get())) return group->edited.value_or(0) == 1;
    return false;
  }
  // The steps the chat views run for the parts the cell draws itself: a cell-drawn text and the
  // file labels.
  static void fillCellDrawnParts(IMTableCellView& cell, const IMMessageUIModel& m, const QColor& color) {
    if (cell.textView && !m.text.isEmpty()) {
      const QFont font = DefaultStyle::withEmojiFallback(m.textViewFont);
      cell.textView->setString(m.text);
      cell.textView->setFont(font);
      cell.textView->setTextColor(color);
      const QRectF used = StyleUtil::rectForStringDrawing(m.text, font, 379);
      const double w = std::ceil(used.right()) - std::floor(used.left());
      *cell.textViewWidthConstraint = w + 10;
      *cell.textViewHeightConstraint = StyleUtil::heightForStringDrawing(m.text, font, w) + 4;
    }
    if (cell.fileNameLabel && m.msgType == 8) {
      cell.fileNameLabel->setText(m.text);
      cell.fileNameLabel->textColor = color;
      cell.fileCellSizeLabel->setText(StyleUtil::getfileSizeString(m.fileSize));
      cell.fileCellSizeLabel->textColor =
          m.isOutgoing ? QColor(255, 255, 255, 200) : StyleUtil::colorWithHex(QStringLiteral("8D92A6"));
      cell.fileIconImageView->setNamedImage({}, StyleUtil::getFileIcon2FromFileName(m.text));
    }
  }

  BaseMessageViewController& vc_;
  cells::ChatViewKind view_;
  CellRoomInfo room_;
};

// A row's cell painted without the list's clip, `margin` points above and below its row: what
// lands outside [margin, margin + height) would overlap the neighbouring rows.
inline QImage paintUnclipped(const IMTableCellView& cell, int margin) {
  const QSizeF size = cell.frameSize();
  QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())) + 2 * margin,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(0, margin);
  cell.paint(painter);
  painter.end();
  return image;
}

// The lines of the image with a painted (not fully transparent) pixel: the first and the last; -1
// when none.
inline std::pair<int, int> paintedLines(const QImage& image) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) != 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

// Every row's painted content lies inside its row, and every text item's layout inside the
// item's size.
inline void expectRowsHoldTheirContent(ChatRows& rows) {
  constexpr int kMargin = 60;
  for (int row = 0; row < static_cast<int>(rows.rows.size()); ++row) {
    IMTableCellView* cell = rows.cellAt(row);
    ASSERT_TRUE(cell) << "row " << row;
    EXPECT_EQ(cell->frameSize().height(), rows.table.rectOfRow(row).height()) << "row " << row;
    const auto [first, last] = paintedLines(paintUnclipped(*cell, kMargin));
    if (first >= 0) {
      EXPECT_GE(first, kMargin) << "row " << row << " paints above its top";
      EXPECT_LT(last, kMargin + int(std::ceil(cell->frameSize().height()))) << "row " << row << " paints below";
    }
    auto* text = dynamic_cast<IMMessageTextItem*>(rows.rows[row]->item.get());
    if (!text) continue;
    const QSizeF size = text->mediaViewDisplaySize();
    auto* content = dynamic_cast<TextItemContent*>(text->mediaView());
    ASSERT_TRUE(content) << "row " << row;
    const auto layout = text->textLayout();
    ASSERT_TRUE(layout) << "row " << row;
    const QRectF laidOut(content->textOrigin(), layout->size());
    EXPECT_TRUE(QRectF(QPointF(0, 0), size).adjusted(-0.5, -0.5, 0.5, 0.5).contains(laidOut))
        << "row " << row << ": text " << laidOut.width() << "x" << laidOut.height() << " at " << laidOut.x() << ","
        << laidOut.y() << " in a bubble of " << size.width() << "x" << size.height();
    // The cell hosts the item at the item's size.
    ASSERT_TRUE(cell->customView) << "row " << row;
    EXPECT_EQ(cell->customView->frame.size(), size) << "row " << row;
  }
}

// Own rows end at the right margin, other rows start right of the avatar; notices are centred.
inline void expectSides(ChatRows& rows) {
  const double width = rows.table.viewport()->width();
  for (int row = 0; row < static_cast<int>(rows.rows.size()); ++row) {
    IMTableCellView* cell = rows.cellAt(row);
    ASSERT_TRUE(cell);
    QRectF content;
    if (cell->customView)
      content = cell->customView->frame;
    else if (cell->thumbImageView)
      content = cell->thumbImageView->frame;
    else if (cell->fileCellBubbleImageView)
      content = cell->fileCellBubbleImageView->frame;
    else if (cell->bubbleImageView)
      content = cell->bubbleImageView->frame;
    else
      continue;  // the conference-call notice has no bubble
    const int kind = rows.rows[row]->msgType;
    if (kind == 4 || kind == 302 || kind == 400 || kind == 903 || kind == 904) {
      EXPECT_NEAR(content.center().x(), width / 2, 1.0) << "notice row " << row << " off centre";
    } else if (rows.rows[row]->isOutgoing) {
      EXPECT_NEAR(content.right(), width - 20, 0.5) << "own row " << row << " not at the right";
      EXPECT_TRUE(cell->isOutgoingCellView()) << "row " << row;
    } else {
      EXPECT_NEAR(content.left(), 20 + 36 + 8, 0.5) << "row " << row << " not at the left";
      EXPECT_FALSE(cell->isOutgoingCellView()) << "row " << row;
    }
  }
}

// Renders the whole list, one screen at a time from the top, as NAME-1, NAME-2, ...
inline QStringList savePages(ChatRows& rows, const QString& name) {
  QStringList paths;
  rows.table.scrollToBeginningOfDocument();
  const int page = rows.table.viewport()->height();
  for (int y = 0, n = 1;; y += page, ++n) {
    rows.table.scrollToPoint(y);
    testsupport::spinFor(0);
    paths << testsupport::saveSnapshot(&rows.table, QStringLiteral("%1-%2").arg(name).arg(n));
    if (y + page >= rows.table.documentHeight()) break;
  }
  return paths;
}

}  // namespace listtest
