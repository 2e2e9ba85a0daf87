/*
 * Shows a prompt with a title, one text field and two buttons, and reports the outcome through one
 * of two stored callbacks. Construction builds the widgets first and styles them second. The right
 * button and Return share one handler, the left button and a plain Escape share the other, and an
 * empty field sends the first handler into the second. Either way a callback runs first, and the
 * surrounding window is closed afterwards if this object still exists.
 */
#include "ui/chat/InputTextViewController.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RoundedGradientButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kFieldFontSize = 16;
constexpr int kButtonFontSize = 14;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;
constexpr int kCornerRadius = 8;

// Sets the same colour for all three groups, so the text does not change shade when the window
// loses focus or the label is disabled. Starting from the label's own palette keeps its other
// roles.
void setLabelColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

// The order matters: customUI dereferences the label, field and buttons that setupUi creates.
InputTextViewController::InputTextViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
  customUI();
}

InputTextViewController::~InputTextViewController() = default;

void InputTextViewController::setupUi() {
  topLabel_ = new QLabel(this);
  // Markup in a title is shown literally instead of being rendered as rich text.
  topLabel_->setTextFormat(Qt::PlainText);
  topLabel_->setWordWrap(true);
  topLabel_->setTextInteractionFlags(Qt::NoTextInteraction);

  contentView_ = new foundation::LayerView(this);
  inputTextField_ = new QLineEdit(contentView_);
  auto* frame = new QHBoxLayout(contentView_);
  frame->setContentsMargins(8, 4, 8, 4);
  frame->addWidget(inputTextField_);
  contentView_->setFixedHeight(40);

  leftButton_ = new CursorButton(this);
  rightButton_ = new RoundedGradientButton(this);
  for (CursorButton* button : {leftButton_, rightButton_}) {
    button->initialize();
    button->setFixedSize(kButtonWidth, kButtonHeight);
    // Clicking a button leaves the keyboard focus in the field.
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(rightButton_, &QAbstractButton::clicked, this, &InputTextViewController::onRightButton);
  connect(leftButton_, &QAbstractButton::clicked, this, &InputTextViewController::onLeftButton);
  connect(inputTextField_, &QLineEdit::returnPressed, this, &InputTextViewController::onRightButton);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(leftButton_);
  buttons->addWidget(rightButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(0);
  layout->addWidget(topLabel_);
  layout->addSpacing(16);
  layout->addWidget(contentView_);
  // Spare height collects here, above the buttons, while the spacing below keeps a gap of at least
  // 20 when there is none.
  layout->addStretch(1);
  layout->addSpacing(20);
  layout->addLayout(buttons);

  // Giving focus to the controller puts the caret in the field.
  setFocusProxy(inputTextField_);
}

void InputTextViewController::customUI() {
  setAttribute(Qt::WA_StyledBackground, true);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette::windowBackground());
  setPalette(palette);

  topLabel_->setFont(DefaultStyle::systemFont(kTitleFontSize));
  setLabelColor(topLabel_, palette::inkStrong());
  topLabel_->setText(topTitle_);

  contentView_->setLayerBorderWidth(1);
  contentView_->setLayerBorderColor(palette::inkShadow());
  contentView_->setLayerCornerRadius(2);

  inputTextField_->setFont(DefaultStyle::systemFont(kFieldFontSize));
  // No frame and no focus ring: the box around the field is the frame.
  inputTextField_->setFrame(false);
  inputTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  // The transparent background lets the bordered box behind the field show through.
  inputTextField_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));

  const QColor white = palette::white();
  rightButton_->setLayerBackgroundColor(palette::accent());
  rightButton_->setLayerCornerRadius(kCornerRadius);
  rightButton_->setColorArray(StyleUtil::getGradientColorArray());
  rightButton_->setAttributedTitle(
      {foundation::localized(kOKTextKey), white, DefaultStyle::systemFont(kButtonFontSize), std::nullopt});

  leftButton_->setLayerBackgroundColor(palette::buttonBorder());
  leftButton_->setLayerCornerRadius(kCornerRadius);
  leftButton_->setAttributedTitle(
      {foundation::localized(kCancelTextKey), white, DefaultStyle::systemFont(kButtonFontSize), std::nullopt});
}

QSize InputTextViewController::sizeHint() const {
  // Of the 200 height, margins take 40, the box 40, the fixed gaps 36 and the buttons 32, leaving
  // 52 for the title. It wraps at 420 - 48 = 372.
  return QSize(420, 200);
}

void InputTextViewController::setTopTitle(const QString& title) {
  topTitle_ = title;
  // The title is also kept in topTitle_, which customUI reads when it fills the label.
  if (topLabel_) topLabel_->setText(title);
  // A title of another length moves the field at once, not at the next layout pass.
  if (layout()) layout()->activate();
}

void InputTextViewController::onRightButton() {
  // The text is passed on untrimmed, so a single space counts as typed input.
  const QString text = inputTextField_ ? inputTextField_->text() : QString();
  // Nothing typed is a Cancel: the host ends its modal run only from the completions.
  if (text.isEmpty()) {
    onLeftButton();
    return;
  }
  // Copied first: the completion may close the window and with it this controller.
  const SuccessCallback callback = successCallback_;
  // Becomes null if the callback destroys this controller, in which case closeWindow must not be
  // called on it.
  QPointer<InputTextViewController> self(this);
  if (callback) callback(text);
  if (self) closeWindow();
}

void InputTextViewController::onLeftButton() {
  // Copied and guarded as in onRightButton, since this callback may also destroy the controller.
  const GiveupCallback callback = giveupCallback_;
  QPointer<InputTextViewController> self(this);
  if (callback) callback();
  if (self) closeWindow();
}

// The field does not consume Escape, so the key reaches this parent widget. Escape with a modifier
// goes to the base class.
void InputTextViewController::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    onLeftButton();
    return;
  }
  QWidget::keyPressEvent(event);
}

void InputTextViewController::closeWindow() {
  // window() is the top-level ancestor, so the whole host closes, or this widget itself when it
  // has no parent.
  if (QWidget* host = window()) host->close();
}
