/*
 * Shows a warning beside add and block buttons, placing its children by hand instead of with a
 * layout manager. The constructor first creates the children in setupUi, then awakeFromNib gives
 * them colours, fonts and texts and runs the first layoutChildren. After that a resize, or a
 * button being shown or hidden (seen through the event filter), runs layoutChildren again. It
 * measures the buttons, places them and leaves the remaining width to the warning.
 */
#include "ui/chat/IMAddContactView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kMargin = 16;
constexpr int kButtonSpacing = 12;
constexpr int kButtonPadding = 16;
constexpr int kMinButtonWidth = 72;
constexpr int kLabelFontSize = 14;
constexpr int kButtonFontSize = 14;

void styleButton(CursorButton* button, const QString& titleKey, const QString& titleHex) {
  button->initialize();
  button->setCursor(Qt::PointingHandCursor);
  // A momentary button: it lights only while pressed and keeps no on/off state.
  button->setCheckable(false);
  button->setFocusPolicy(Qt::NoFocus);
  button->setLayerBackgroundColor(palette::windowBackground());
  button->setLayerCornerRadius(8);
  button->setAttributedTitle({foundation::localized(titleKey), StyleUtil::colorWithHex(titleHex),
                              DefaultStyle::systemFont(kButtonFontSize), std::nullopt});
}

// Measures the attributed title in its own font when there is one, otherwise the plain text in the
// button's font. A 50 px text gives 50 + 2 * 16 = 82; a 30 px text gives 62 and is raised to the
// minimum of 72.
int buttonWidth(const CursorButton* button) {
  const QString text = button->attributedTitle() ? button->attributedTitle()->text : button->text();
  const QFontMetrics metrics(
      button->attributedTitle() && button->attributedTitle()->font ? *button->attributedTitle()->font : button->font());
  return std::max(kMinButtonWidth, metrics.horizontalAdvance(text) + 2 * kButtonPadding);
}

}  // namespace

IMAddContactView::IMAddContactView(QWidget* parent) : QWidget(parent) {
  setupUi();
  awakeFromNib();
}

IMAddContactView::~IMAddContactView() = default;

void IMAddContactView::setupUi() {
  view_ = new foundation::LayerView(this);
  warningLabel_ = new QLabel(view_);
  warningLabel_->setTextFormat(Qt::PlainText);
  warningLabel_->setWordWrap(true);
  warningLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  addButton_ = new CursorButton(view_);
  blockButton_ = new CursorButton(view_);
  centerAddButton_ = new CursorButton(view_);
  // Showing or hiding a button moves the others and the warning.
  for (CursorButton* button : {addButton_, blockButton_, centerAddButton_}) button->installEventFilter(this);
  resize(sizeHint());
}

void IMAddContactView::awakeFromNib() {
  view_->setLayerBackgroundColor(palette::inkMedium());

  warningLabel_->setFont(DefaultStyle::systemFont(kLabelFontSize));
  // This local does not hide the palette namespace below: a name in front of :: is looked up among
  // namespaces and types only.
  QPalette palette = warningLabel_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, palette::white());
  warningLabel_->setPalette(palette);
  warningLabel_->setText(foundation::localized(kWarningTextKey));

  styleButton(addButton_, kAddTextKey, QStringLiteral(DNMR_HEX_ACCENT));
  styleButton(blockButton_, kBlockTextKey, QStringLiteral(DNMR_HEX_BADGE));
  styleButton(centerAddButton_, kAddTextKey, QStringLiteral(DNMR_HEX_ACCENT));
  centerAddButton_->hide();
  // A widget that is not yet shown gets its resize event later, so the first placement has to be
  // done here.
  layoutChildren();
}

QSize IMAddContactView::sizeHint() const {
  return QSize(400, kBarHeight);
}

void IMAddContactView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

bool IMAddContactView::eventFilter(QObject* watched, QEvent* event) {
  // These two events arrive even while the bar itself is hidden, so the places are already right
  // when it appears.
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) layoutChildren();
  return QWidget::eventFilter(watched, event);
}

void IMAddContactView::layoutChildren() {
  if (!view_ || !warningLabel_ || !addButton_ || !blockButton_ || !centerAddButton_) return;
  view_->setGeometry(rect());
  const int buttonY = (height() - kButtonHeight) / 2;

  // Right to left: block, then add; the warning takes what is left of them.
  int right = width() - kMargin;
  // At width 400 with both buttons shown and 72 wide, block starts at 312, add at 228, and right
  // ends at 216, which leaves the warning 200 px.
  for (CursorButton* button : {blockButton_, addButton_}) {
    const int w = buttonWidth(button);
    button->setGeometry(right - w, buttonY, w, kButtonHeight);
    // isHidden asks about the button's own state; isVisible would be false for a shown button
    // whenever the bar is hidden.
    if (!button->isHidden()) right -= w + kButtonSpacing;
  }

  const int centerWidth = buttonWidth(centerAddButton_);
  const int centerX = (width() - centerWidth) / 2;
  centerAddButton_->setGeometry(centerX, buttonY, centerWidth, kButtonHeight);
  // At width 400 a 72 px centred button starts at 164, so the warning must end by 152.
  if (!centerAddButton_->isHidden()) right = std::min(right, centerX - kButtonSpacing);

  warningLabel_->setGeometry(kMargin, 0, std::max(0, right - kMargin), height());
}
