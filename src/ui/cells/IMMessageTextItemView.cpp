// The painted content of a text bubble: builds the layout of the parts in the system's
// bottom-left coordinates, converts it once to top-left frames, paints, and handles the mouse
// (selection, links, buttons, the preview card and the location).
#include <QPainter>
#include <QPainterPath>

#include "ui/cells/DrawnText.h"
#include "ui/cells/IMMessageTextItemView.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/RichTextLayout.h"
#include "ui/cells/TextLayoutCache.h"
#include "ui/cells/TextMeasure.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kInset = 8;
constexpr double kTextPadding = 5;  // the painted text view's line-fragment padding
constexpr double kMapHeight = 90;

// A frame in bottom-left coordinates of a container `height` high, as a top-left frame.
QRectF flipped(const QRectF& r, double height) {
  return {r.x(), height - r.y() - r.height(), r.width(), r.height()};
}

QFont headerFont() {
  return DefaultStyle::subFont12(QFont::Normal, false);
}

}  // namespace

void TextItemContent::build() {
  IMMessageTextItem* item = item_;
  size_ = item->mediaViewDisplaySize();
  const double W = size_.width();
  const double H = size_.height();
  const double panelWidth = item->getMaxWidth() - 30;
  const double L = item->messageUIModel()->notDecoded() ? 20 : 0;

  // 1-2. The bottom panel: bot buttons, else the preview card.
  double y = kInset;
  if (auto* sheet = item->actionSheetView()) {
    panel_ = Panel::Buttons;
    const double h = IMActionSheetView::viewRequiredHeightWithInfo(item->actionSheetInfo, panelWidth);
    panelFrame_ = flipped(QRectF(0, 0, W, h), H);
    sheet->frame = panelFrame_;
    y += h;
  } else if (auto* card = item->urlPreviewView()) {
    panel_ = Panel::Preview;
    const double h = IMURLPreviewView::previewViewNeedHeight();
    panelFrame_ = flipped(QRectF(0, 0, W, h), H);
    card->frame = panelFrame_;
    card->textColor = item->textColor();
    y += h;
  }
  // 3. The lock of a text that is not decrypted, centred vertically.
  if (L > 0) {
    lock_ = true;
    lockFrame_ = flipped(QRectF(kInset, (H - 16) / 2, 16, 16), H);
  }
  // 4. The text, held 8 + L from the left and 8 from the right edge.
  const QSizeF textSize = item->textLabelSize();
  const QRectF textBL(kInset + L, y, W - kInset - L - kInset, textSize.height());
  text_ = flipped(textBL, H);
  const double textTop = textBL.y() + textBL.height();

  // 5. Quote, else header line (with the location under it), else the location alone.
  // The quote the sizes were measured with (mediaViewDisplaySize made it): reading it again would
  // copy the quoted message's text once more.
  if (const std::optional<QJsonObject>& quote = item->quoteInfo_) {
    quote_ = true;
    quoteSubText_ = quote->value(QStringLiteral("content")).toString();
    quoteTitleText_ = item->quoteName();
    quoteHasName_ = !quoteTitleText_.isEmpty();
    const QSizeF sub = item->quoteSubTitleLabelSize();
    const QSizeF name = item->quoteTitleLabelSize();
    // Without a name the block is the quoted text's height (17 for its one line), so a quoted
    // text of two lines never reaches above the bubble.
    const double blockH = quoteHasName_ ? sub.height() + name.height() : sub.height();
    const QRectF block(kInset, H - kInset - blockH, W - 2 * kInset, blockH);
    quoteFrame_ = flipped(block, H);
    const double barH = quoteHasName_ ? sub.height() + name.height() : sub.height();
    quoteBar_ = flipped(QRectF(block.x(), block.y(), 4, barH), H);
    quoteSub_ = flipped(QRectF(block.x() + 12, block.y(), sub.width(), sub.height()), H);
    quoteTitle_ = flipped(QRectF(block.x() + 12, block.y() + sub.height(), name.width(), name.height()), H);
  } else if (item->forwardDisplayString) {
    header_ = true;
    double y2 = textTop + 7;
    if (!item->locationInfo.isEmpty()) {
      map_ = true;
      mapFrame_ = flipped(QRectF(0, y2 + 1, W, kMapHeight), H);
      y2 += kMapHeight;
    }
    arrowFrame_ = flipped(QRectF(textBL.x(), y2, 14, 14), H);
    const QSizeF fit = RichTextLayout::measure(*item->forwardDisplayString, headerFont(), 0);
    headerFrame_ = flipped(QRectF(textBL.x() + 14, y2, item->getForwardStringNeedWidth(), fit.height()), H);
    // The header text is centred on the icon's line.
    headerFrame_.moveTop(arrowFrame_.center().y() - fit.height() / 2);
  } else if (!item->locationInfo.isEmpty()) {
    map_ = true;
    mapFrame_ = flipped(QRectF(0, textTop + kInset, W, kMapHeight), H);
  }
  if (map_) item->loadMapImage();
}

QPointF TextItemContent::textOrigin() const {
  auto l = layout();
  if (!l) return text_.topLeft();
  // Right-to-left texts end at the text view's right edge, as natural alignment does.
  const bool rtl =
      item_ &&
      (item_->showsStyledText() ? item_->messageUIModel()->attrText->plainText() : item_->shownText()).isRightToLeft();
  const double x = rtl ? text_.right() - kTextPadding - l->size().width() : text_.left() + kTextPadding;
  return {x, text_.top()};
}

void TextItemContent::paint(QPainter& painter, const QRectF& rect) const {
  IMMessageItem* base = item_;
  if (!base) return;
  auto* item = static_cast<IMMessageTextItem*>(base);
  painter.save();
  painter.translate(rect.topLeft());
  painter.setClipRect(QRectF(QPointF(0, 0), size_));
  BubbleBackground& bubble = item->bubbleGradientView();
  bubble.frame = QRectF(QPointF(0, 0), size_);
  bubble.paint(painter, QPointF(0, 0));
  painter.setRenderHint(QPainter::Antialiasing);
  // Parts reaching the bubble's edges (buttons, card, map) keep its rounded corners. Everything
  // else stands inside its insets, clear of the corners, and is drawn without the costlier clip.
  if (panel_ != Panel::None || map_) cells::clipRounded(painter, bubble.frame, bubble.cornerRadius);

  if (panel_ == Panel::Buttons && item->actionSheetView()) item->actionSheetView()->paint(painter);
  if (panel_ == Panel::Preview && item->urlPreviewView()) item->urlPreviewView()->paint(painter);
  if (lock_) {
    const QImage lock = StyleUtil::getImageByName(QStringLiteral("icon_sign_lock_light"), item->textColor());
    painter.drawImage(lockFrame_, lock);
  }
  if (auto l = layout()) l->paint(painter, textOrigin(), anchor_, caret_);
  if (quote_) paintQuote(painter);
  if (header_) paintHeader(painter);
  if (map_) paintMap(painter);
  painter.restore();
}

void TextItemContent::paintQuote(QPainter& painter) const {
  IMMessageTextItem* item = item_;
  painter.save();
  QPainterPath bar;
  bar.addRoundedRect(quoteBar_, 2, 2);
  painter.fillPath(bar, item->quoteBarColor());
  const QColor color = item->quoteLabelColor().isValid() ? item->quoteLabelColor() : palette::mainText();
  painter.setPen(color);
  // Wrapped as the labels were measured: a word wider than the line breaks inside it.
  QTextOption option = textmeasure::wrappingOption(Qt::AlignLeft | Qt::AlignTop);
  option.setTextDirection(painter.layoutDirection());
  if (quoteHasName_)
    DrawnText::draw(painter, quoteTitle_, quoteTitleText_, DefaultStyle::subFont12(QFont::Normal, false), option);
  painter.setClipRect(quoteSub_, Qt::IntersectClip);
  DrawnText::draw(painter, quoteSub_, quoteSubText_, DefaultStyle::subFont12(QFont::Normal, true), option);
  painter.restore();
}

void TextItemContent::paintHeader(QPainter& painter) const {
  IMMessageTextItem* item = item_;
  painter.save();
  painter.drawImage(arrowFrame_, StyleUtil::getImageByName(item->arrowImageName(), item->textColor()));
  painter.setClipRect(headerFrame_.adjusted(0, 0, 1, 0), Qt::IntersectClip);
  RichTextLayout::paintAt(painter, headerFrame_.topLeft(), *item->forwardDisplayString, headerFont(), item->textColor(),
                          0);
  painter.restore();
}

void TextItemContent::paintMap(QPainter& painter) const {
  IMMessageTextItem* item = item_;
  painter.save();
  painter.setClipRect(mapFrame_, Qt::IntersectClip);
  if (!item->mapImage().isNull()) {
    // Not scaled: the picture was made for this width.
    const QImage& image = item->mapImage();
    painter.drawImage(
        QPointF(mapFrame_.center().x() - image.width() / 2.0, mapFrame_.center().y() - image.height() / 2.0), image);
  } else {
    // No map is fetched: a quiet grid behind the pin and the coordinates.
    painter.fillRect(mapFrame_, palette::mapBackground());
    painter.setPen(QPen(palette::mapBorder(), 1));
    for (double x = mapFrame_.left() + 12; x < mapFrame_.right(); x += 24)
      painter.drawLine(QPointF(x, mapFrame_.top()), QPointF(x, mapFrame_.bottom()));
    for (double y = mapFrame_.top() + 12; y < mapFrame_.bottom(); y += 24)
      painter.drawLine(QPointF(mapFrame_.left(), y), QPointF(mapFrame_.right(), y));
  }
  const QRectF pin(mapFrame_.center().x() - 23, mapFrame_.center().y() - 23 - 8, 46, 46);
  painter.drawImage(pin, StyleUtil::getImageByName(QStringLiteral("ic_chatroom_location_pin")));
  const QString coordinates = item->locationText();
  if (!coordinates.isEmpty()) {
    const QFont font = DefaultStyle::subFont12(QFont::Normal, false);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(coordinates) + 12;
    const QRectF tag(mapFrame_.center().x() - w / 2, mapFrame_.bottom() - metrics.height() - 10, w,
                     metrics.height() + 4);
    QPainterPath path;
    path.addRoundedRect(tag, tag.height() / 2, tag.height() / 2);
    painter.fillPath(path, palette::white(220 / 255.0));
    painter.setFont(font);
    painter.setPen(palette::mainText());
    painter.drawText(tag, Qt::AlignCenter, coordinates);
  }
  painter.restore();
}

bool TextItemContent::mouseEvent(const CellMouseEvent& event) {
  IMMessageTextItem* item = item_;
  if (!item) return false;
  const QPointF pos = event.pos;
  auto l = layout();
  const QPointF local = pos - textOrigin();
  switch (event.type) {
    case CellMouseEvent::Type::Press: {
      if (event.button != Qt::LeftButton) return false;
      if (panel_ == Panel::Buttons && item->actionSheetView()->buttonAt(pos) >= 0) {
        return item->actionSheetView()->click(pos);
      }
      if (panel_ == Panel::Preview && item->urlPreviewView()->click(pos)) return true;
      if (map_ && mapFrame_.contains(pos)) {
        item->userClickLocation();
        return true;
      }
      if (!l || !text_.contains(pos)) return false;
      pressInText_ = true;
      dragged_ = false;
      pressClicks_ = event.clickCount;
      pressedLink_ = l->linkAt(local);
      const int p = l->positionAt(local);
      if (event.clickCount == 2) {
        const auto word = l->wordAt(p);
        anchor_ = word.first;
        caret_ = word.second;
      } else if (event.clickCount >= 3) {
        anchor_ = 0;
        caret_ = l->length();
      } else {
        anchor_ = caret_ = p;
      }
      Q_EMIT item->needsDisplay();
      return true;
    }
    case CellMouseEvent::Type::Move:
      if (!pressInText_ || !event.dragging || !l) return false;
      caret_ = l->positionAt(local);
      dragged_ = dragged_ || caret_ != anchor_;
      Q_EMIT item->needsDisplay();
      return true;
    case CellMouseEvent::Type::Release: {
      if (!pressInText_) return false;
      pressInText_ = false;
      if (!dragged_ && !pressedLink_.isEmpty() && l && l->linkAt(local) == pressedLink_) {
        item->textViewClickedOnLink(pressedLink_);
      } else if (pressClicks_ == 1) {
        item->userLeftClickTextViewWithSelectString(selectedText());
      }
      pressedLink_.clear();
      return true;
    }
    case CellMouseEvent::Type::RightPress:
      if (!text_.contains(pos)) return false;
      item->userRightClickTextViewWithSelectString(selectedText());
      return true;
    case CellMouseEvent::Type::Enter:
    case CellMouseEvent::Type::Leave:
      return false;
  }
  return false;
}

Qt::CursorShape TextItemContent::cursorAt(const QPointF& pos) const {
  IMMessageTextItem* item = item_;
  if (!item) return Qt::ArrowCursor;
  if (panel_ == Panel::Buttons && item->actionSheetView()->buttonAt(pos) >= 0) return Qt::PointingHandCursor;
  if (panel_ == Panel::Preview && panelFrame_.contains(pos)) return Qt::PointingHandCursor;
  if (map_ && mapFrame_.contains(pos)) return Qt::PointingHandCursor;
  if (text_.contains(pos)) {
    auto l = layout();
    if (l && !l->linkAt(pos - textOrigin()).isEmpty()) return Qt::PointingHandCursor;
    return Qt::IBeamCursor;
  }
  return Qt::ArrowCursor;
}

QString TextItemContent::selectedText() const {
  auto l = layout();
  if (!l || anchor_ == caret_) return {};
  return l->textBetween(anchor_, caret_);
}

MessageItemView* IMMessageTextItem::mediaView() {
  if (!messageUIModel_) return nullptr;
  if (cachedView_) return cachedView_.get();
  cachedView_ = std::make_unique<TextItemContent>(this);
  retiredView_.reset();
  setHightLight(hightLight_);
  return cachedView_.get();
}
