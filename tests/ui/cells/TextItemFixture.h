#pragma once
// Text bubble items made from real row models and records, a chat view stand-in that records
// what the items report, and a canvas that paints items for the snapshots.
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPainter>
#include <QWidget>
#include <memory>

#include "core/database/records/Chat.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageTextItemView.h"
#include "ui/cells/TextLayoutCache.h"

namespace textitemtest {

// Serves as both delegates of an item. The three messageTextItem overloads are told apart by the
// type of their second argument, and the prefix they write keeps them apart in calls.
class ChatViewStandIn : public QObject, public IMMessageTextItemDelegate, public IMMessageItemDelegate {
 public:
  double maxWidth = 400;
  // An id that is not in here yields a null pointer, which is how a test plays a quoted message
  // that cannot be found.
  QMap<qint64, std::shared_ptr<MessageProtocol>> cache;
  QMap<QString, QString> names;
  QStringList calls;  // "right:<text>", "left:<text>", "action:<label>", "preview:<title>", "url:<link>"

  void messageTextItem(IMMessageTextItem*, const QString& selected) override { calls << "right:" + selected; }
  void messageTextItemDidLeftClickTextViewWithSelectString(IMMessageTextItem*, const QString& s) override {
    calls << "left:" + s;
  }
  std::shared_ptr<MessageProtocol> getCacheChatByDelegate(qint64 id) override { return cache.value(id); }
  QString getDisplayNameByDelegate(const QString& account) override { return names.value(account); }
  void messageTextItem(IMMessageTextItem*, const QJsonObject& action) override {
    calls << "action:" + action.value("label").toString();
  }
  void messageTextItem(IMMessageTextItem*, const LinkPreviewInfoPtr& info) override {
    calls << "preview:" + info->title;
  }
  void messageTextItemDidClickURLFromTextView(IMMessageTextItem*, const QString& link) override {
    calls << "url:" + link;
  }
  QObject* delegateObject() override { return this; }
  double imMessageItemGetMaxWidth(IMMessageItem*) override { return maxWidth; }
};

struct RowSetup {
  QString text = "Hello there";
  QJsonObject payload;  // extra payload keys ("quote", "parse_mode", ...)
  bool outgoing = false;
  bool notDecoded = false;
  int edited = 0;
  bool html = false;
  int fontPixels = 14;
};

// The msg key is inserted after the extra payload is copied, so setup.text wins over a msg given
// in the payload.
inline std::shared_ptr<Chat> makeRecord(const RowSetup& setup) {
  auto chat = std::make_shared<Chat>();
  chat->sender = setup.outgoing ? "me" : "alice";
  chat->messageType = 0;
  // With -2 the item shows its lock, and a message quoting this record shows the decode failure
  // text.
  chat->sendStatus = setup.notDecoded ? -2 : 4;
  chat->edited = setup.edited;
  chat->global_id = 1000;
  QJsonObject payload = setup.payload;
  payload.insert("msg", setup.text);
  chat->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
  return chat;
}

// With a null view the item gets no delegate at all. Otherwise the same object is set in both
// roles.
inline std::shared_ptr<IMMessageTextItem> makeItem(const RowSetup& setup, ChatViewStandIn* view) {
  IMMessageUIModel model(setup.outgoing ? "me" : "alice", "Alice", 1.7e9, setup.text);
  model.tag = makeRecord(setup);
  model.isHTMLString = setup.html;
  QFont font;
  font.setPixelSize(setup.fontPixels);
  model.textViewFont = font;
  auto item = std::make_shared<IMMessageTextItem>(model);
  item->appliesMediaViewMaskAsOutgoing = setup.outgoing;
  if (view) {
    item->setDelegate(view);
    item->setBaseDelegate(view, view);
  }
  item->setTextColor(QColor(0x03, 0x07, 0x1A));
  return item;
}

// Gives null when the media view is of another type. The tests use the result unchecked, so they
// rely on the item having built its text content.
inline TextItemContent* contentOf(IMMessageTextItem& item) {
  return dynamic_cast<TextItemContent*>(item.mediaView());
}

// Paints the content alone on white, at its display size.
inline QImage render(IMMessageTextItem& item) {
  const QSizeF size = item.mediaViewDisplaySize();
  QImage image(size.toSize(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  item.mediaView()->paint(p, QRectF(QPointF(0, 0), size));
  p.end();
  return image;
}

// The button follows from the type: RightPress carries the right button, every other type the left
// one, moves included.
inline CellMouseEvent mouse(CellMouseEvent::Type type, const QPointF& pos, int clicks = 1, bool dragging = false) {
  CellMouseEvent e;
  e.type = type;
  e.pos = pos;
  e.clickCount = clicks;
  e.dragging = dragging;
  e.button = type == CellMouseEvent::Type::RightPress ? Qt::RightButton : Qt::LeftButton;
  return e;
}

// A column of bubbles, incoming on the left and outgoing on the right, each with a caption.
class BubbleCanvas : public QWidget {
 public:
  struct Row {
    QString caption;
    std::shared_ptr<IMMessageTextItem> item;
  };
  explicit BubbleCanvas(QList<Row> rows, int width = 560) : rows_(std::move(rows)) {
    int h = 12;
    // Reads rows_, since the parameter rows has been moved from by now. The 12 at the top and the
    // 30 per row must match the steps in paintEvent, or the last bubbles fall outside the widget.
    for (const auto& r : rows_) h += int(r.item->mediaViewDisplaySize().height()) + 30;
    resize(width, h);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    double y = 12;
    for (const auto& r : rows_) {
      p.setPen(QColor(0x8D, 0x92, 0xA6));
      QFont f;
      f.setPixelSize(11);
      p.setFont(f);
      p.drawText(QPointF(12, y + 10), r.caption);
      const QSizeF s = r.item->mediaViewDisplaySize();
      const double x = r.item->appliesMediaViewMaskAsOutgoing ? width() - 12 - s.width() : 12;
      r.item->mediaView()->paint(p, QRectF(QPointF(x, y + 16), s));
      y += s.height() + 30;
    }
  }

 private:
  QList<Row> rows_;
};

}  // namespace textitemtest
