#include "ui/cells/ActionSheetBlock.h"

#include <QJsonArray>
#include <QPainter>

#include "core/foundation/TextCut.h"
#include "ui/cells/DrawnText.h"
#include "ui/cells/TextMeasure.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

QFont buttonFont() {
  return DefaultStyle::bodyFont14(QFont::Normal, false);
}

QJsonArray actionsOf(const QJsonObject& info) {
  return info.value(QStringLiteral("actions")).toArray();
}

// A label as its button shows it: a received label of any length is measured and drawn from its
// start, far more than a button's lines show.
QString labelOf(const QJsonValue& action) {
  return foundation::previewText(action.toObject().value(QStringLiteral("label")).toString());
}

}  // namespace

void IMActionSheetView::setInfo(const QJsonObject& info) {
  info_ = info;
  titles_.clear();
  actions_.clear();
  // Info with entries but no actions still shows its top line.
  hidden_ = info.isEmpty();
  if (hidden_) return;
  const QJsonArray actions = actionsOf(info);
  for (int i = 0; i < std::min<int>(int(actions.size()), kMostButtons); ++i) {
    // Kept by position: two buttons with the same label each report their own action.
    titles_.append(labelOf(actions.at(i)));
    actions_.append(actions.at(i).toObject());
  }
}

QRectF IMActionSheetView::getStringHeight(const QString& title, double maxWidth) {
  if (title.isEmpty()) return {};
  // A word wider than the button breaks inside it, as the button draws it.
  return {QPointF(0, 0), textmeasure::wrappedTextSize(title, buttonFont(), std::max(maxWidth - 16, 1.0))};
}

double IMActionSheetView::getButtonHeightWithTitle(const QString& title, double maxWidth) {
  return getStringHeight(title, maxWidth).height() + 30;
}

double IMActionSheetView::viewRequiredHeightWithInfo(const QJsonObject& info, double maxWidth) {
  const QJsonArray actions = actionsOf(info);
  const int k = std::min<int>(int(actions.size()), kMostButtons);
  if (k == 0) return 1;
  double h = 1 + (k - 1);
  for (int i = 0; i < k; ++i) h += getButtonHeightWithTitle(labelOf(actions.at(i)), maxWidth);
  return h;
}

double IMActionSheetView::viewRequiredWidthWithInfo(const QJsonObject& info, double maxWidth) {
  const QJsonArray actions = actionsOf(info);
  const int k = std::min<int>(int(actions.size()), kMostButtons);
  if (k == 0) return 0;
  double widest = 0;
  for (int i = 0; i < k; ++i) widest = std::max(widest, getStringHeight(labelOf(actions.at(i)), maxWidth).width());
  return widest + 16;
}

QList<QRectF> IMActionSheetView::buttonRects() const {
  QList<QRectF> rects;
  double y = frame.top() + 1;  // under the top line
  for (const QString& title : titles_) {
    const double h = getButtonHeightWithTitle(title, frame.width());
    rects.append(QRectF(frame.left(), y, frame.width(), h));
    y += h + 1;  // the separator under it
  }
  return rects;
}

void IMActionSheetView::paint(QPainter& painter) const {
  if (hidden_ || frame.isEmpty()) return;
  painter.save();
  const QColor lineColor = palette::inkLine();
  painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 1), lineColor);
  painter.setPen(palette::accent());
  QTextOption option = textmeasure::wrappingOption(Qt::AlignCenter);
  option.setTextDirection(painter.layoutDirection());
  const QList<QRectF> rects = buttonRects();
  for (int i = 0; i < rects.size(); ++i) {
    const QRectF r = rects.at(i);
    DrawnText::draw(painter, r.adjusted(8, 0, -8, 0), titles_.at(i), buttonFont(), option);
    if (i + 1 < rects.size()) painter.fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), lineColor);
  }
  painter.restore();
}

int IMActionSheetView::buttonAt(const QPointF& pos) const {
  if (hidden_) return -1;
  const QList<QRectF> rects = buttonRects();
  for (int i = 0; i < rects.size(); ++i)
    if (rects.at(i).contains(pos)) return i;
  return -1;
}

bool IMActionSheetView::click(const QPointF& pos) {
  const int i = buttonAt(pos);
  if (i < 0) return false;
  if (delegate) delegate->messageCellActionSheetView(this, actions_.at(i));
  return true;
}
