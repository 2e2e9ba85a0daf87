#pragma once
// The painted content of a text bubble (what IMMessageTextItem::mediaView answers): the parts'
// frames in top-left coordinates, painting, and the mouse (selection, links, bot buttons, the
// preview card and the location).
#include <QPointer>
#include <QRectF>
#include <memory>

#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/MessageItemView.h"

class LaidOutText;

class TextItemContent : public MessageItemView {
 public:
  explicit TextItemContent(IMMessageTextItem* item) : item_(item) { build(); }

  void paint(QPainter& painter, const QRectF& rect) const override;
  bool mouseEvent(const CellMouseEvent& event) override;
  Qt::CursorShape cursorAt(const QPointF& pos) const override;
  QString selectedText() const override;
  void clearSelection() override { anchor_ = caret_ = 0; }

  // Top-left frames, for the cell and tests.
  QRectF textFrame() const { return text_; }
  QPointF textOrigin() const;

 private:
  enum class Panel { None, Buttons, Preview };
  void build();
  std::shared_ptr<LaidOutText> layout() const { return item_ ? item_->textLayout() : nullptr; }
  void paintQuote(QPainter& painter) const;
  void paintHeader(QPainter& painter) const;
  void paintMap(QPainter& painter) const;

  QPointer<IMMessageTextItem> item_;
  QSizeF size_;
  Panel panel_ = Panel::None;
  QRectF panelFrame_;
  bool lock_ = false;
  QRectF lockFrame_;
  QImage lockImage_;
  QRectF text_;
  bool quote_ = false;
  bool quoteHasName_ = false;
  QRectF quoteFrame_, quoteBar_, quoteTitle_, quoteSub_;
  QString quoteTitleText_, quoteSubText_;
  bool header_ = false;
  QRectF arrowFrame_, headerFrame_;
  bool map_ = false;
  QRectF mapFrame_;

  // Selection in the text, as positions of the kept layout.
  int anchor_ = 0;
  int caret_ = 0;
  int pressClicks_ = 0;
  QString pressedLink_;
  bool pressInText_ = false;
  bool dragged_ = false;
};
