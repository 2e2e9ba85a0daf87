/*
 * Lays out one fixed-size panel whose single text field, continue button and error label serve
 * both modes. useVerifyUI and useForgetPasswordUI swap the texts and set viewMode_, which
 * onContinueButton later reads to choose its check. A click on the button and Return in the field
 * both end there, and the outcome is either an error under the field or one signal carrying the
 * typed text. The panel never hides itself, neither on close nor after a confirmed entry: that is
 * left to the receiver of its signals.
 */
#include "ui/signin/InputLoginVerifyCodeView.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Format.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/signin/SigninViewSupport.h"

namespace {

// Interface-text keys of the panel.
constexpr const char* kTitleVerify = "Two-Factor Authentication Required";
constexpr const char* kOpenOnPhone = "Open Brisvane on your phone";
// The blank at the end of this key and of kAndSelect belongs to the lookup key; trimming it would
// ask for a different text.
constexpr const char* kTap = "Tap ";
constexpr const char* kSettings = "Settings";
constexpr const char* kAndSelect = "and select ";
constexpr const char* kCodeGenerator = "Device > Code Generator";
constexpr const char* kEnterCodeOnPhone = "Enter the 6-digit code on your phone screen";
constexpr const char* kEnterCode = "Enter the 6-digit code";
constexpr const char* kTitleForgot = "Forgot Password";
constexpr const char* kForgotTip1 = "msg_forget_pwd_tip_1_1";
constexpr const char* kForgotTip2 = "msg_forget_pwd_tip_1_2";
constexpr const char* kEmailHolder = "msg_change_email_holder";
constexpr const char* kContinue = "continue";
constexpr const char* kCodeNotInput = "msg_verificode_title";
constexpr const char* kEmailError = "msg_email_error";
constexpr const char* kCodeNotMatch =
    "The code you entered doesn't match the one on your phone. Please click the \"Update Code\" button on your phone "
    "and enter the new code.";

// The children are placed by absolute coordinates within this size, so a change here means going
// through the rows in setupUi() as well.
constexpr int kPanelWidth = 630;
constexpr int kPanelHeight = 368;
constexpr int kMargin = 40;

// The keys are read as Latin-1, so a key with characters beyond that range would not survive the
// conversion.
QString localizedKey(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

// HexArgb writes #AARRGGBB, which Qt style sheets accept, so a colour's alpha is kept.
QString css(const QString& hex) {
  return StyleUtil::colorWithHex(hex).name(QColor::HexArgb);
}

}  // namespace

// setupUi() comes first because the other two calls use the widgets it creates. The label is
// hidden here since useVerifyUI() does not touch it.
InputLoginVerifyCodeView::InputLoginVerifyCodeView(QWidget* parent) : QWidget(parent) {
  setupUi();
  errorLabel_->hide();
  useVerifyUI();
}

InputLoginVerifyCodeView::~InputLoginVerifyCodeView() = default;

void InputLoginVerifyCodeView::setupUi() {
  setFixedSize(kPanelWidth, kPanelHeight);
  signinview::roundedBox(this, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND), 4);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(palette::inkFaint());
  // With no offset the blur spreads evenly on all sides.
  shadow->setOffset(0, 0);
  shadow->setBlurRadius(7);
  setGraphicsEffect(shadow);

  closeButton_ = new QPushButton(this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setFlat(true);
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_close"))));
  closeButton_->setIconSize(QSize(20, 20));
  // 630 - 16 - 28 puts the left edge at 586, which leaves 16 free on the right.
  closeButton_->setGeometry(kPanelWidth - 16 - 28, 16, 28, 28);
  closeButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  connect(closeButton_, &QPushButton::clicked, this, &InputLoginVerifyCodeView::onCloseButton);

  const int textWidth = kPanelWidth - 2 * kMargin;
  titleLabel_ = new QLabel(this);
  StyleUtil::styleLabel(titleLabel_, 20, QStringLiteral(DNMR_HEX_MAIN_TEXT), true);
  titleLabel_->setGeometry(kMargin, 36, textWidth, 28);

  descLabel1_ = new QLabel(this);
  descLabel2_ = new QLabel(this);
  descLabel3_ = new QLabel(this);
  // The three lines start at 84, 116 and 148; the last ends at 176, 14 above the input box at 190.
  int y = 84;
  for (QLabel* label : {descLabel1_, descLabel2_, descLabel3_}) {
    StyleUtil::styleLabel(label, 16, QStringLiteral(DNMR_HEX_SECONDARY_TEXT));
    label->setGeometry(kMargin, y, textWidth, 28);
    y += 32;
  }

  inputCodeContentView_ = new QWidget(this);
  signinview::roundedBox(inputCodeContentView_, QStringLiteral(DNMR_HEX_WHITE), 4, QStringLiteral(DNMR_HEX_SEPARATOR));
  inputCodeContentView_->setGeometry(kMargin, 190, textWidth, 44);
  // The surrounding box draws the border and the white ground, so the field itself has no frame
  // and a transparent background.
  inputCodeTextField_ = new QLineEdit(inputCodeContentView_);
  inputCodeTextField_->setFrame(false);
  QFont fieldFont = inputCodeTextField_->font();
  fieldFont.setPixelSize(16);
  inputCodeTextField_->setFont(fieldFont);
  inputCodeTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(css(QStringLiteral(DNMR_HEX_MAIN_TEXT))));
  inputCodeTextField_->setGeometry(12, 6, textWidth - 24, 32);
  // Routes the field's key presses through eventFilter(), which turns Return into continue.
  inputCodeTextField_->installEventFilter(this);

  errorLabel_ = new QLabel(this);
  StyleUtil::styleLabel(errorLabel_, 14, QStringLiteral(DNMR_HEX_DANGER));
  // Wrapped text has 40 of height, from 242 to 282, before the button begins at 296.
  errorLabel_->setWordWrap(true);
  errorLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  errorLabel_->setGeometry(kMargin, 242, textWidth, 40);

  // Gradient and button share this rectangle so that they cover each other exactly.
  const QRect buttonFrame((kPanelWidth - 240) / 2, 296, 240, 44);
  continueGradientView_ = new BVGradientView(this);
  continueGradientView_->setGeometry(buttonFrame);
  continueGradientView_->setColorArray(StyleUtil::getGradientColorArray());
  continueGradientView_->setupView();
  continueGradientView_->redrawView();
  // The mask is in the gradient view's own coordinates, hence the origin 0,0. It is built once for
  // this size and would have to be rebuilt if the view were resized.
  QPainterPath corners;
  corners.addRoundedRect(QRectF(0, 0, buttonFrame.width(), buttonFrame.height()), 12, 12);
  continueGradientView_->setMask(QRegion(corners.toFillPolygon().toPolygon()));

  // Created after the gradient view and therefore stacked above it: the transparent button shows
  // the gradient through and still gets the clicks.
  continueButton_ = new QPushButton(this);
  continueButton_->setObjectName(QStringLiteral("continueButton"));
  continueButton_->setGeometry(buttonFrame);
  continueButton_->setCursor(Qt::PointingHandCursor);
  continueButton_->setText(localizedKey(kContinue));
  QFont buttonFont = continueButton_->font();
  buttonFont.setPixelSize(16);
  continueButton_->setFont(buttonFont);
  continueButton_->setStyleSheet(
      QStringLiteral("QPushButton { border: none; border-radius: 8px; background: transparent; color: %1; }")
          .arg(css(QStringLiteral(DNMR_HEX_WHITE))));
  connect(continueButton_, &QPushButton::clicked, this, &InputLoginVerifyCodeView::onContinueButton);
}

QString InputLoginVerifyCodeView::composedInstruction() {
  // Five pieces on one line: "2. Tap ", bold "Settings ", the settings icon, " and select ",
  // bold " Device > Code Generator". The icon sits centred on the line, close to the small
  // drop below the base line the design asks for.
  const auto text = [](const QString& value) { return value.toHtmlEscaped(); };
  // "white-space: pre" keeps the blanks at the edges of the pieces, which HTML would otherwise
  // collapse. Escaping turns the ">" of "Device > Code Generator" into an entity instead of
  // markup. The four values go into one arg() call, so a "%1" inside a translated piece is not
  // replaced in turn.
  return QStringLiteral(
             "<span style=\"white-space: pre;\">%1<b>%2</b>"
             "<img src=\":/images/settings_login.svg\" width=\"22\" height=\"22\" "
             "style=\"vertical-align: middle;\">%3<b>%4</b></span>")
      .arg(text(platform::stringWithFormat(QStringLiteral("2. %@"), localizedKey(kTap))),
           text(platform::stringWithFormat(QStringLiteral("%@ "), localizedKey(kSettings))),
           text(platform::stringWithFormat(QStringLiteral(" %@"), localizedKey(kAndSelect))),
           text(platform::stringWithFormat(QStringLiteral(" %@"), localizedKey(kCodeGenerator))));
}

void InputLoginVerifyCodeView::useVerifyUI() {
  viewMode_ = kViewModeCode;
  titleLabel_->setText(localizedKey(kTitleVerify));
  // The inner call uses the localized text as the format with the application's name as argument;
  // the outer one puts the step number in front.
  descLabel1_->setText(platform::stringWithFormat(
      QStringLiteral("1. %@"), platform::stringWithFormat(localizedKey(kOpenOnPhone), MiscUtil::getAppName())));
  // Needed on each switch to this mode, since e-mail mode leaves the label on plain text, where
  // the markup would show literally.
  descLabel2_->setTextFormat(Qt::RichText);
  descLabel2_->setText(composedInstruction());
  descLabel3_->setText(platform::stringWithFormat(QStringLiteral("3. %@"), localizedKey(kEnterCodeOnPhone)));
  inputCodeTextField_->setPlaceholderText(localizedKey(kEnterCode));
}

void InputLoginVerifyCodeView::useForgetPasswordUI() {
  viewMode_ = kViewModeEmail;
  titleLabel_->setText(localizedKey(kTitleForgot));
  descLabel1_->setText(localizedKey(kForgotTip1));
  // The composed instruction goes first; the tip is plain text.
  descLabel2_->clear();
  descLabel2_->setTextFormat(Qt::PlainText);
  descLabel2_->setText(localizedKey(kForgotTip2));
  // E-mail mode has only two lines of explanation; the third label stays in place, empty.
  descLabel3_->setText(QString());
  inputCodeTextField_->setPlaceholderText(localizedKey(kEmailHolder));
  errorLabel_->hide();
}

// The text is taken as typed, without trimming. In code mode "abcdef" passes, while "12345" or an
// empty field brings up the same message.
void InputLoginVerifyCodeView::onContinueButton() {
  const QString text = inputCodeTextField_->text();
  if (viewMode_ == kViewModeEmail) {
    if (!MiscUtil::stringIsValidEmail(text)) {
      showEmailNotCorrect();
      return;
    }
    // Returns right after the signal so that an address never reaches the length check meant for
    // codes.
    Q_EMIT onEmailCountinu(text);
    return;
  }
  // Only the length counts; the code's characters are the phone's business.
  if (text.size() != kCodeLength) {
    showCodeNotInput();
    return;
  }
  Q_EMIT onContinueCheckCode(text);
}

void InputLoginVerifyCodeView::onCloseButton() {
  Q_EMIT onClose();
}

// Each message replaces the one before; there is a single error label for all of them.
void InputLoginVerifyCodeView::showError(const QString& text) {
  errorLabel_->setText(text);
  errorLabel_->show();
}

// Not called by the panel's own checks, which know only the length: it is for the owner to call
// when a confirmed code turns out not to match.
void InputLoginVerifyCodeView::showCodeNotMatch() {
  showError(localizedKey(kCodeNotMatch));
}

void InputLoginVerifyCodeView::showCodeNotInput() {
  showError(localizedKey(kCodeNotInput));
}

void InputLoginVerifyCodeView::showEmailNotCorrect() {
  showError(localizedKey(kEmailError));
}

// Mode, texts and error label stay as they are.
void InputLoginVerifyCodeView::resetUI() {
  inputCodeTextField_->clear();
}

bool InputLoginVerifyCodeView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == inputCodeTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the keypad. Returning true ends the
    // event here, so neither the line edit nor a parent widget handles it again.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      onContinueButton();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
