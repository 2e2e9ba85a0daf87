#include "ui/chat/IMDateTipView.h"

#include <QLabel>
#include <QResizeEvent>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

IMDateTipView::IMDateTipView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("IMDateTipView"));
  // The tip only shows; clicks reach the list beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  view_ = new QWidget(this);
  view_->setGeometry(rect());
  dateLabel_ = new QLabel(view_);
  dateLabel_->setObjectName(QStringLiteral("dateLabel"));
  dateLabel_->setAlignment(Qt::AlignCenter);
  awakeFromNib();
}

IMDateTipView::~IMDateTipView() = default;

void IMDateTipView::awakeFromNib() {
  QPalette palette = dateLabel_->palette();
  palette.setColor(QPalette::WindowText, palette::white());
  dateLabel_->setPalette(palette);
  dateLabel_->setFont(DefaultStyle::subFont12(QFont::Normal, false));

  topLabelBGView_ = new foundation::LayerView(view_);
  topLabelBGView_->setObjectName(QStringLiteral("topLabelBGView"));
  topLabelBGView_->setLayerBackgroundColor(palette::dateTipBackground());
  topLabelBGView_->setLayerCornerRadius(kCornerRadius);
  // Just below the label.
  topLabelBGView_->stackUnder(dateLabel_);
  layoutLabel();
}

void IMDateTipView::setText(const QString& text) {
  // The list sets the date on every scroll frame; measuring the same text again and asking the
  // parent to lay out would cost each of those frames.
  if (text == dateLabel_->text()) return;
  dateLabel_->setText(text);
  layoutLabel();
  updateGeometry();
}

QString IMDateTipView::text() const {
  return dateLabel_->text();
}

QSize IMDateTipView::sizeHint() const {
  const int textWidth = dateLabel_->fontMetrics().horizontalAdvance(dateLabel_->text());
  return {textWidth + 2 * kLabelInset, kLabelHeight};
}

void IMDateTipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The root view follows the tip in width and height.
  view_->setGeometry(rect());
  layoutLabel();
}

void IMDateTipView::layoutLabel() {
  const int textWidth = dateLabel_->fontMetrics().horizontalAdvance(dateLabel_->text());
  // The label keeps room for the pill's ends within the tip.
  const int labelWidth = std::max(0, std::min(textWidth, width() - 2 * kLabelInset));
  const int labelHeight = std::min(kLabelHeight, height());
  const int x = (width() - labelWidth) / 2;
  const int y = (height() - labelHeight) / 2;
  dateLabel_->setGeometry(x, y, labelWidth, labelHeight);
  topLabelBGView_->setGeometry(x - kLabelInset, y, labelWidth + 2 * kLabelInset, labelHeight);
}
