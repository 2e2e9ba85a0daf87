/*
 * Builds a captcha prompt from a picture, a hint, a boxed text field and two buttons, and passes
 * the outcome on as signals. The constructor runs setupUi(), which creates and connects the
 * widgets, before viewDidLoad(), which styles them through the pointers set there. A click on Done
 * and a Return key caught by eventFilter() both end in onDoneButton(), so they share its check for
 * empty text. The answer itself is not judged here, and the typed text stays in the field after
 * Done.
 */
#include "ui/foundation/CaptchaVerifyViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr int kWidth = 480;
constexpr int kHeight = 292;
constexpr int kImageWidth = 200;
constexpr int kImageHeight = 64;
constexpr int kInputHeight = 40;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 36;

// Changes one role in a copy of the widget's palette and keeps the other roles. Without a colour
// group, setColor() covers active, inactive and disabled alike, so the colour stays when the
// window loses focus.
void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
}

// Return and Enter as the field's "new line" command; Option, Control or Command with them mean
// other commands.
bool isNewline(const QKeyEvent* event) {
  // Key_Enter is the keypad's key. Shift and the keypad flag are not in the mask below, so
  // Shift+Return and keypad Enter still count as a new line.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
}  // namespace

CaptchaVerifyViewController::CaptchaVerifyViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
  viewDidLoad();
}

// The widgets belong to their Qt parents, which delete them; the member pointers own nothing.
CaptchaVerifyViewController::~CaptchaVerifyViewController() = default;

// Replaces the size the layout would suggest. It is a preference, not a limit: the host may still
// give the view another size.
QSize CaptchaVerifyViewController::sizeHint() const {
  return QSize(kWidth, kHeight);
}

void CaptchaVerifyViewController::setupUi() {
  setObjectName(QStringLiteral("CaptchaVerifyViewController"));

  topContentView_ = new QWidget(this);
  captchaImageView_ = new foundation::ImageView(topContentView_);
  captchaImageView_->setFixedSize(kImageWidth, kImageHeight);
  tipLabel_ = new QLabel(topContentView_);
  tipLabel_->setWordWrap(true);
  inputContentView_ = new foundation::LayerView(topContentView_);
  inputContentView_->setFixedHeight(kInputHeight);
  inputTextField_ = new QLineEdit(inputContentView_);

  auto* inputLayout = new QHBoxLayout(inputContentView_);
  // The side margins equal the corner radius set in viewDidLoad(), which keeps the text clear of
  // the rounded corners.
  inputLayout->setContentsMargins(12, 0, 12, 0);
  inputLayout->addWidget(inputTextField_);

  auto* topLayout = new QVBoxLayout(topContentView_);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(12);
  topLayout->addWidget(captchaImageView_, 0, Qt::AlignHCenter);
  topLayout->addWidget(tipLabel_);
  topLayout->addWidget(inputContentView_);

  bottomView_ = new QWidget(this);
  cancelButton_ = new BVStyleButton(bottomView_);
  cancelButton_->initialize();
  doneButton_ = new BVStyleButton(bottomView_);
  doneButton_->initialize();
  for (BVStyleButton* button : {cancelButton_, doneButton_}) button->setFixedSize(kButtonWidth, kButtonHeight);
  auto* bottomLayout = new QHBoxLayout(bottomView_);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->setSpacing(16);
  // Equal stretches on both sides centre the fixed-size buttons. At the hinted width the row has
  // 480 - 64 = 416, the buttons and their gap take 2 * 120 + 16 = 256, and 80 is left on each
  // side.
  bottomLayout->addStretch(1);
  bottomLayout->addWidget(cancelButton_);
  bottomLayout->addWidget(doneButton_);
  bottomLayout->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 20, 32, 24);
  layout->setSpacing(16);
  layout->addWidget(topContentView_);
  layout->addStretch(1);
  layout->addWidget(bottomView_);

  connect(cancelButton_, &QPushButton::clicked, this, &CaptchaVerifyViewController::onCancelButton);
  connect(doneButton_, &QPushButton::clicked, this, &CaptchaVerifyViewController::onDoneButton);
  // Return and Escape reach the field as the focus widget, so the filter sits on the field and not
  // on this view.
  inputTextField_->installEventFilter(this);
}

void CaptchaVerifyViewController::viewDidLoad() {
  setAutoFillBackground(true);
  setPaletteColor(this, QPalette::Window, palette::windowBackground());
  // The two areas stay clear: they paint no background of their own.
  topContentView_->setAutoFillBackground(false);
  bottomView_->setAutoFillBackground(false);

  // The box has the same colour as the window, so only its border sets it apart.
  inputContentView_->setLayerBackgroundColor(palette::windowBackground());
  inputContentView_->setLayerCornerRadius(12);
  inputContentView_->setLayerBorderColor(palette::selectedBackground());
  inputContentView_->setLayerBorderWidth(1);

  cancelButton_->setupStyle(1, foundation::localized(kCancelTextKey));
  doneButton_->setupStyle(2, foundation::localized(kDoneTextKey));

  QFont font = this->font();
  // The hint and the field follow the app's font size, three pixels smaller: a setting of 14 gives
  // 11. Qt rejects a pixel size of zero or less, so the setting has to be above 3.
  font.setPixelSize(InAppSettingManager::getAppFontSize() - 3);
  font.setWeight(QFont::Normal);
  const QColor textColor = palette::mainText();

  tipLabel_->setFont(font);
  setPaletteColor(tipLabel_, QPalette::WindowText, textColor);
  tipLabel_->setText(foundation::localized(kTipTextKey));

  inputTextField_->setFont(font);
  setPaletteColor(inputTextField_, QPalette::Text, textColor);
  // No frame or focus ring: the rounded box is the field's border.
  inputTextField_->setFrame(false);
  inputTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  // A line edit fills itself with the Base colour; a clear one lets the rounded box behind it show
  // through.
  setPaletteColor(inputTextField_, QPalette::Base, Qt::transparent);

  captchaImageView_->setImageScaling(foundation::ImageView::Scaling::AxesIndependently);
}

// Replaces the picture only. Text typed for an earlier picture stays until the host clears it
// through inputTextField().
void CaptchaVerifyViewController::setupImageWithImage(const QImage& image) {
  captchaImageView_->setImage(image);
}

void CaptchaVerifyViewController::onDoneButton() {
  // A copy of the text goes out with the signal, so a connected slot may clear the field and still
  // read what was typed. Only a text of no characters is held back; one made of blanks is
  // reported.
  const QString text = inputTextField_->text();
  if (text.isEmpty()) return;
  Q_EMIT captchaVerifyVCDoneActionWithVc(this, text);
}

void CaptchaVerifyViewController::onCancelButton() {
  Q_EMIT captchaVerifyVCCancelActionWithVc(this);
}

bool CaptchaVerifyViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched != inputTextField_) return QWidget::eventFilter(watched, event);
  // Qt first offers a key as ShortcutOverride and, once that is accepted, delivers it as KeyPress.
  // Both types have to be handled here: the first claims the key, the second acts on it.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool newline = isNewline(key);
  const bool escape = ShortcutKeyUtil::isKeyEsc(key);
  if (!newline && !escape) return QWidget::eventFilter(watched, event);
  // The field takes these keys before any shortcut of the window does.
  key->accept();
  // Acting here as well would run the command twice for one key press, so Done would be reported
  // twice.
  if (event->type() == QEvent::ShortcutOverride) return true;
  if (newline)
    onDoneButton();
  else
    inputTextField_->clear();
  // Stops the event, so the line edit does not handle the key a second time in its own way.
  return true;
}
