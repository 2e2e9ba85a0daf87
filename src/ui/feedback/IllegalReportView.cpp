/*
 * Builds the report form and keeps one number, selectType_, as the truth behind its check boxes
 * and its Submit button. A click on a box goes through onItemSelect to setSelectType, which
 * rewrites the check marks and then refreshes Submit. The owner hears of a choice only through the
 * two callbacks, and it calls enableButton to lock the form while a request runs.
 */
#include "ui/feedback/IllegalReportView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/feedback/FeedbackLabels.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

// A check box drawn with the application's own box images.
class ReportCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  QSize sizeHint() const override {
    const QSize text = fontMetrics().size(0, this->text());
    // Text starts 26 pixels in, so the 24 + 4 leaves 2 spare at its right. A 100 by 17 text gives
    // 128 by 24, a 30 pixel high one gives a height of 36.
    return {24 + text.width() + 4, std::max(24, text.height() + 6)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage box = StyleUtil::getImageByName(isChecked() ? QStringLiteral("button_control_checkbox_on")
                                                             : QStringLiteral("button_control_checkbox_off"));
    const QRect boxRect(0, (height() - 18) / 2, 18, 18);
    // Set before both drawing calls, so a disabled row fades its box and its text alike.
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.drawImage(boxRect, box);
    painter.setPen(palette::mainText());
    painter.drawText(rect().adjusted(26, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  }
  // The row is painted here rather than by the style, so the click area is set here too: the whole
  // widget, text included.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QLabel* textLabel(const QString& key, int size, const char* colour, QWidget* parent) {
  return feedbacklabels::textLabel(foundation::localized(key), size, colour, parent);
}

}  // namespace

const std::array<QString, 5>& IllegalReportView::categoryKeys() {
  // A key's position is the code that gets reported, so reordering the list changes what a choice
  // means to the receiver.
  static const std::array<QString, 5> keys{QStringLiteral("Harassment"), QStringLiteral("Pretending to be someone"),
                                           QStringLiteral("Fraud"), QStringLiteral("Sharing inappropriate things"),
                                           QStringLiteral("Others")};
  return keys;
}

IllegalReportView::IllegalReportView(QWidget* parent) : QWidget(parent) {
  widgetcolors::fillWindow(this, palette::windowBackground());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);
  column->addWidget(textLabel(QStringLiteral("Let Us Know What’s Going On "), 17, DNMR_HEX_MAIN_TEXT, this));
  column->addWidget(textLabel(QStringLiteral("We use your feedback to help us learn when something’s not right"), 14,
                              DNMR_HEX_SECONDARY_TEXT, this));
  column->addSpacing(8);
  for (int code = 0; code < 5; ++code) {
    auto* box = new ReportCheckBox(foundation::localized(categoryKeys()[code]), this);
    box->setFont(DefaultStyle::systemFont(14));
    box->setCursor(Qt::PointingHandCursor);
    // clicked comes from the user's clicks and not from setChecked, so setSelectType can rewrite
    // the boxes without calling itself again.
    connect(box, &QCheckBox::clicked, this, [this, code](bool checked) { onItemSelect(code, checked); });
    boxes_[code] = box;
    column->addWidget(box);
  }
  column->addSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  cancel_ = new BVStyleButton(this);
  cancel_->setupStyle(1, foundation::localized(foundation::textkey::kCancel));
  submit_ = new BVStyleButton(this);
  submit_->setupStyle(2, foundation::localized(QStringLiteral("btn_submit")));
  for (BVStyleButton* b : {cancel_, submit_}) b->setFixedSize(120, 36);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(submit_);
  column->addLayout(buttons);
  connect(cancel_, &QAbstractButton::clicked, this, [this] {
    // The callback may be unset, and calling an empty std::function throws.
    if (cancelBtnPressed) cancelBtnPressed();
  });
  connect(submit_, &QAbstractButton::clicked, this, [this] {
    if (selectType_ < 0) return;
    if (confirmBtnPressed) confirmBtnPressed(selectType_);
  });
  updateSubmit();
}

IllegalReportView::~IllegalReportView() = default;

QSize IllegalReportView::sizeHint() const {
  return {420, QWidget::sizeHint().height()};
}

void IllegalReportView::onItemSelect(int code, bool checked) {
  // Clicking the checked box again clears the choice. With 2 chosen, a click on 4 moves the choice
  // to 4, and a second click on 4 gives -1.
  setSelectType(checked ? code : -1);
}

void IllegalReportView::setSelectType(int selectType) {
  // Out-of-range codes become -1, so 7 unchecks everything and boxes_ is never searched for a
  // missing code.
  selectType_ = selectType >= 0 && selectType < 5 ? selectType : -1;
  for (int code = 0; code < 5; ++code) boxes_[code]->setChecked(code == selectType_);
  updateSubmit();
}

void IllegalReportView::enableButton(bool enable) {
  // Remembered so that a selection made while the form is locked cannot turn Submit back on.
  enabled_ = enable;
  cancel_->setEnabled(enable);
  for (QAbstractButton* box : boxes_) box->setEnabled(enable);
  updateSubmit();
}

void IllegalReportView::updateSubmit() {
  // Nothing to report until a category is chosen.
  submit_->setEnabled(enabled_ && selectType_ >= 0);
}
